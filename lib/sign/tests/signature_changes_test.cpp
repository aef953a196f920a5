// Updates appended after signing, written by hand the way an attacker (or another program)
// would: every update is judged by what it changes on the page, in the page tree, the catalog
// and the signed fields, for an approval signature and for certifications at every level.
#include "quirelet/sign/signature_changes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <functional>
#include <map>
#include <string>

#include "quirelet/sign/pdf_signature_fields.hpp"
#include "quirelet/sign/time.hpp"
#include "update_fixture.hpp"

namespace quirelet::sign::test {
namespace {

// Two pages under a nested page tree; the first page draws with an indirect resource dictionary
// and font, lists its annotations in an indirect array, and carries a text field and an empty
// signature field; the catalog declares a developer extension in an indirect dictionary.
//   1 catalog, 2 page-tree root, 3 page one, 4 text field, 5 page one's content, 6 information,
//   7 resources, 8 font, 9 /Annots array, 10 empty signature field, 11 page two,
//   12 page-tree node above page one, 13 page two's content, 14 extensions.
std::string two_page_form() {
  testing::PdfBuilder pdf;
  pdf.add(
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 10 0 R] /DA (/Helv 0 Tf 0 g) >> "
      "/Extensions 14 0 R >>");
  pdf.add("<< /Type /Pages /Kids [12 0 R 11 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 12 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources 7 0 R /Annots 9 0 R >>");
  pdf.add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [50 700 250 720] /P 3 0 R >>");
  pdf.add_stream("", "BT /F1 12 Tf 72 600 Td (Pay 10 EUR) Tj ET");
  pdf.add("<< /Producer (builder) >>");
  pdf.add("<< /Font << /F1 8 0 R >> >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.add("[4 0 R 10 0 R]");
  pdf.add("<< /Type /Annot /Subtype /Widget /FT /Sig /T (empty) /Rect [300 400 500 460] /P 3 0 R /F 4 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 13 0 R >>");
  pdf.add("<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1 >>");
  pdf.add_stream("", "BT /F1 12 Tf 72 600 Td (Page two) Tj ET");
  pdf.add("<< /ADBE << /BaseVersion /1.7 /ExtensionLevel 3 >> >>");
  return pdf.build("/Root 1 0 R /Info 6 0 R");
}

// The first page's /Annots array with `extra` appended.
std::string annots_with(const Signed& base, const std::string& extra) {
  std::string array = text_of(*base.document.get_object(9));
  array.insert(array.rfind(']'), " " + extra);
  return array;
}

Bytes8 comment_added(const Signed& s) {
  const std::uint32_t note = s.size;
  return append_update(s, {{9, annots_with(s, std::to_string(note) + " 0 R")},
                           {note, "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (looks good) >>"}});
}

Bytes8 link_added(const Signed& s) {
  const std::uint32_t link = s.size;
  return append_update(
      s, {{9, annots_with(s, std::to_string(link) + " 0 R")},
          {link, "<< /Type /Annot /Subtype /Link /Rect [0 0 612 792] /A << /S /URI /URI (http://x.test) >> >>"}});
}

Bytes8 field_filled(const Signed& s) {
  const std::uint32_t appearance = s.size;
  cos::CosDictionary field = s.dictionary(4);
  field.set("V", cos::CosString::from_text("Ann"));
  cos::CosDictionary ap;
  ap.set("N", cos::ObjectId{appearance, 0});
  field.set("AP", std::move(ap));
  return append_update(
      s, {{4, text_of(field)},
          {appearance, stream_text("/Type /XObject /Subtype /Form /BBox [0 0 200 20]", "BT 2 5 Td (Ann) Tj ET")}});
}

// The resources swapped for a font that reads differently, dressed up with a key that the
// old sorting took for something harmless.
std::function<Bytes8(const Signed&)> fonts_swapped(const std::string& disguise) {
  return [disguise](const Signed& s) {
    const std::uint32_t font = s.size;
    return append_update(s, {{7, "<< " + disguise + " /Font << /F1 " + std::to_string(font) + " 0 R >> >>"},
                             {font, "<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>"}});
  };
}

Bytes8 content_replaced(const Signed& s) {
  return append_update(s, {{5, stream_text("/Type /Sig", "BT /F1 12 Tf 72 600 Td (Pay 9000 EUR) Tj ET")}});
}

// A new catalog named by the trailer shows only the subtree under node 12: one page of two.
Bytes8 root_replaced(const Signed& s) {
  cos::CosDictionary catalog = s.dictionary(1);
  catalog.set("Pages", cos::ObjectId{12, 0});
  return append_update(s, {{s.size, text_of(catalog)}}, std::to_string(s.size) + " 0 R");
}

Bytes8 open_action_added(const Signed& s) {
  cos::CosDictionary catalog = s.dictionary(1);
  cos::CosDictionary action;
  action.set("S", cos::CosName{"JavaScript"});
  action.set("JS", cos::CosString::from_text("app.alert('hi')"));
  catalog.set("OpenAction", std::move(action));
  return append_update(s, {{1, text_of(catalog)}});
}

// Permissions that name the signature already there: as if it had certified, or granted usage
// rights it never signed.
Bytes8 permissions_forged(const Signed& s) {
  cos::CosDictionary catalog = s.dictionary(1);
  cos::CosDictionary perms;
  perms.set("DocMDP", cos::ObjectId{s.signature, 0});
  perms.set("UR3", cos::ObjectId{s.signature, 0});
  catalog.set("Perms", std::move(perms));
  return append_update(s, {{1, text_of(catalog)}});
}

Bytes8 signature_widget_enlarged(const Signed& s) {
  const std::uint32_t appearance = s.size;
  cos::CosDictionary widget = s.dictionary(s.widget);
  widget.set("Rect", cos::CosArray{0.0, 0.0, 612.0, 792.0});
  cos::CosDictionary ap;
  ap.set("N", cos::ObjectId{appearance, 0});
  widget.set("AP", std::move(ap));
  return append_update(s, {{s.widget, text_of(widget)},
                           {appearance, stream_text("/Type /XObject /Subtype /Form /BBox [0 0 612 792]",
                                                    "BT /Helv 40 Tf 50 400 Td (PAY 1,000,000 EUR) Tj ET")}});
}

// The signed widget's appearance stream rewritten in place, under its own number.
Bytes8 signature_appearance_rewritten(const Signed& s) {
  const cos::CosDictionary widget = s.dictionary(s.widget);
  const std::uint32_t appearance = widget.get("AP")->as_dictionary()->get_reference("N")->number;
  return append_update(s, {{appearance, stream_text("/Type /XObject /Subtype /Form /BBox [0 0 200 60]",
                                                    "BT /Helv 12 Tf 5 20 Td (Approved: PAY 1,000,000 EUR) Tj ET")}});
}

// The signature dictionary restated with another reason, place, name and a time long before
// the certificate was issued; /ByteRange and /Contents are copied as they were.
Bytes8 signature_dictionary_rewritten(const Signed& s) {
  cos::CosDictionary dict = s.dictionary(s.signature);
  dict.set("Reason", cos::CosString::from_text("forged reason"));
  dict.set("Location", cos::CosString::from_text("forged place"));
  dict.set("Name", cos::CosString::from_text("Mallory"));
  dict.set("M", cos::CosObject::new_string("D:20010101000000Z"));
  return append_update(s, {{s.signature, text_of(dict)}});
}

// Validation data added for long-term validation: a store with a certificate stream and a
// per-signature entry; `extra` may put a key in the store that does not belong there.
std::function<Bytes8(const Signed&)> store_added(const std::string& extra) {
  return [extra](const Signed& s) {
    const std::uint32_t store = s.size;
    const std::string certificate = std::to_string(store + 1) + " 0 R";
    cos::CosDictionary catalog = s.dictionary(1);
    catalog.set("DSS", cos::ObjectId{store, 0});
    return append_update(s, {{1, text_of(catalog)},
                             {store, "<< /Type /DSS /Certs [" + certificate + "] /VRI << /ABCD << /Cert [" +
                                         certificate + "] >> >> " + extra + " >>"},
                             {store + 1, stream_text("", "0\x82 certificate bytes")}});
  };
}

Bytes8 garbage_appended(const Signed& s) {
  Bytes8 out = s.bytes;
  const std::string tail = "\n% a mail gateway's footer\x01\x02 not PDF at all\n";
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

Bytes8 page_removed(const Signed& s) {
  return append_update(s, {{2, "<< /Type /Pages /Kids [12 0 R] /Count 1 >>"}});
}

const std::string kIsoDeclaration =
    "/ISO_ [<< /Type /DeveloperExtensions /BaseVersion /2.0 /ExtensionLevel 32002 "
    "/URL (https://www.iso.org/standard/45875.html) /ExtensionRevision (:2022) >>]";

// The declarations of object 14 restated with `entries`; `beside` writes more objects with them.
std::function<Bytes8(const Signed&)> extensions_updated(const std::string& entries, Objects beside = {}) {
  return [entries, beside](const Signed& s) {
    Objects objects = beside;
    objects[14] = "<< " + entries + " >>";
    return append_update(s, objects);
  };
}

// The catalog declares the version its new extension builds on and lists the declarations
// directly instead of through object 14.
Bytes8 extensions_declared_directly(const Signed& s) {
  cos::CosDictionary catalog = s.dictionary(1);
  catalog.set("Extensions",
              parse_value("<< /ADBE << /BaseVersion /1.7 /ExtensionLevel 8 >> " + kIsoDeclaration + " >>"));
  catalog.set("Version", cos::CosName{"2.0"});
  return append_update(s, {{1, text_of(catalog)}});
}

SignOptions second_options(std::optional<std::string> field) {
  SignOptions options = visible_options();
  options.rect = {50, 100, 250, 160};
  options.reason = "second";
  // A minute later, so that its save moves the information dictionary's modification date.
  options.date = cos::format_pdf_date(static_cast<std::int64_t>(std::time(nullptr)) + 60);
  options.field_name = std::move(field);
  return options;
}

struct UpdateCase {
  std::string name;
  std::function<Bytes8(const Signed&, const DigitalId&)> update;
  std::array<ChangeVerdict, 4> verdict;  // after an approval signature, then P = 1, 2, 3
};

std::function<Bytes8(const Signed&, const DigitalId&)> by_hand(std::function<Bytes8(const Signed&)> f) {
  return [f = std::move(f)](const Signed& s, const DigitalId&) { return f(s); };
}

Bytes8 sign_again(const Signed& s, const DigitalId& id, std::optional<std::string> field, bool certify = false) {
  SignOptions options = second_options(std::move(field));
  options.certify = certify;
  auto file = sign_into_field(s.document, id, options);
  EXPECT_TRUE(file) << file.error().fmt();
  return file ? *file : s.bytes;
}

// The second signature's update declares an extension as well.
Bytes8 sign_declaring_extension(const Signed& s, const DigitalId& id) {
  cos::CosDocument edited = s.document.clone();
  edited.replace_object(14,
                        parse_value("<< /ADBE << /BaseVersion /1.7 /ExtensionLevel 3 >> " + kIsoDeclaration + " >>"));
  auto file = sign_into_field(edited, id, second_options("empty"));
  EXPECT_TRUE(file) << file.error().fmt();
  return file ? *file : s.bytes;
}

std::vector<UpdateCase> update_cases() {
  const auto all = at_every_level;
  const ChangeVerdict page_content = refused({"page content"});
  const ChangeVerdict signed_field = refused({"other changes"});
  // Signing the empty field leaves the catalog (1) as it was, so the information dictionary (6)
  // comes first; a new field joins the catalog's form.
  const ChangeVerdict into_empty_field = permitted({"metadata", "signature"});
  const ChangeVerdict into_new_field = permitted({"signature", "metadata"});
  return {
      {"comment added",
       by_hand(comment_added),
       {permitted({"comments"}), refused({"comments"}), refused({"comments"}), permitted({"comments"})}},
      {"text field filled with a new appearance",
       by_hand(field_filled),
       {permitted({"form fill"}), refused({"form fill"}), permitted({"form fill"}), permitted({"form fill"})}},
      {"link added", by_hand(link_added), all(refused({"links"}))},
      {"fonts swapped under /Type /Sig", by_hand(fonts_swapped("/Type /Sig")), all(page_content)},
      {"fonts swapped under /Producer", by_hand(fonts_swapped("/Producer (x)")), all(page_content)},
      {"fonts swapped under /Subtype and /Rect", by_hand(fonts_swapped("/Subtype /Text /Rect [0 0 1 1]")),
       all(page_content)},
      {"fonts swapped under /DR", by_hand(fonts_swapped("/DR << >>")), all(page_content)},
      {"content stream replaced", by_hand(content_replaced), all(page_content)},
      {"new catalog showing a page subtree", by_hand(root_replaced), all(refused({"document structure"}))},
      {"open action script added", by_hand(open_action_added), all(refused({"document structure"}))},
      {"page removed", by_hand(page_removed), all(refused({"pages added or removed"}))},
      {"permissions naming the signature added", by_hand(permissions_forged), all(refused({"document structure"}))},
      {"signature widget enlarged with a new appearance", by_hand(signature_widget_enlarged), all(signed_field)},
      {"signature appearance rewritten in place", by_hand(signature_appearance_rewritten), all(signed_field)},
      {"signature dictionary rewritten", by_hand(signature_dictionary_rewritten), all(signed_field)},
      {"document security store added", by_hand(store_added("")), all(permitted({"document security store"}))},
      {"store with a foreign key added", by_hand(store_added("/OpenAction 1 0 R")), all(refused({"other changes"}))},
      {"garbage after the last %%EOF", by_hand(garbage_appended), all(kUnchanged)},
      {"second signature into the empty field",
       [](const Signed& s, const DigitalId& id) { return sign_again(s, id, "empty"); }, all(into_empty_field)},
      {"second signature on a page with an indirect /Annots",
       [](const Signed& s, const DigitalId& id) { return sign_again(s, id, std::nullopt); }, all(into_new_field)},
      // The catalog's /Perms then names the new signature; what the first one covers is unchanged.
      {"second signature certifying",
       [](const Signed& s, const DigitalId& id) { return sign_again(s, id, std::nullopt, true); }, all(into_new_field)},
      // Declaring which extensions of the format the file uses changes nothing it shows.
      {"extension declared beside the first",
       by_hand(extensions_updated("/ADBE << /BaseVersion /1.7 /ExtensionLevel 3 >> " + kIsoDeclaration)),
       as_form_fill({"form fill"})},
      {"extension level raised", by_hand(extensions_updated("/ADBE << /BaseVersion /1.7 /ExtensionLevel 8 >>")),
       as_form_fill({"form fill"})},
      {"extensions declared in the catalog itself", by_hand(extensions_declared_directly), as_form_fill({"form fill"})},
      {"second signature declaring an extension", sign_declaring_extension,
       as_form_fill({"metadata", "signature", "form fill"})},
      {"extension declaration carrying a script",
       by_hand(extensions_updated("/ADBE << /BaseVersion /1.7 /ExtensionLevel 8 /JS (app.alert(1)) >>")),
       all(refused({"other changes"}))},
      {"extensions naming the page's resources",
       by_hand(extensions_updated("/ADBE << /BaseVersion /1.7 /ExtensionLevel 8 >> /XYZ 7 0 R")),
       all(refused({"other changes"}))},
      {"extension level raised together with the page's content",
       by_hand(extensions_updated("/ADBE << /BaseVersion /1.7 /ExtensionLevel 8 >>",
                                  {{5, stream_text("", "BT /F1 12 Tf 72 600 Td (Pay 9000 EUR) Tj ET")}})),
       {page_content, refused({"page content", "form fill"}), page_content, page_content}},
  };
}

class ChangesAfterSigning : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new Scratch;
    id_ = new DigitalId(make_identity(*scratch_, "ec -pkeyopt ec_paramgen_curve:P-256", "Ann Lee"));
  }
  static void TearDownTestSuite() {
    delete id_;
    delete scratch_;
  }

  static Signed sign_base(const SignatureKind& kind) {
    SignOptions options = visible_options();
    options.certify = kind.certify;
    options.mdp_permission = kind.level;
    auto file = sign_into_field(load(two_page_form()), *id_, options);
    EXPECT_TRUE(file) << file.error().fmt();
    return describe(file ? *file : Bytes8{});
  }

  static Scratch* scratch_;
  static DigitalId* id_;
};

Scratch* ChangesAfterSigning::scratch_ = nullptr;
DigitalId* ChangesAfterSigning::id_ = nullptr;

TEST_F(ChangesAfterSigning, EachUpdateIsJudgedByWhatItChanges) {
  const bool oracle = pdfsig_available();
  for (std::size_t k = 0; k < kKinds.size(); ++k) {
    const SignatureKind& kind = kKinds[k];
    const Signed base = sign_base(kind);
    ASSERT_NE(base.widget, 0U) << kind.name;
    if (oracle) {
      EXPECT_EQ(pdfsig_verdicts(*scratch_, base.bytes), std::vector<std::string>{"valid"}) << scratch_->last_output;
    }
    for (const UpdateCase& c : update_cases()) {
      SCOPED_TRACE(kind.name + ": " + c.name);
      const Bytes8 updated = c.update(base, *id_);
      ASSERT_TRUE(std::equal(base.bytes.begin(), base.bytes.end(), updated.begin()));
      const cos::CosDocument document = load(updated);
      const auto reports = validate_uncached(document, updated, {});
      const auto first = std::ranges::find(reports, "Signature1", &SignatureReport::field_name);
      ASSERT_NE(first, reports.end());
      EXPECT_EQ(first->certified, kind.certify);
      expect_changes(*first, c.verdict[k]);
      // What the signer claimed is read from the signed revision, whatever the update restated.
      EXPECT_EQ(first->reason, "approval");
      EXPECT_EQ(first->signer_name, "Ann Lee");
      EXPECT_EQ(std::ranges::count(first->sentences, "The signer's certificate was not valid at the time of signing."),
                0);
      // A second signature made here is sound for the independent checker too.
      if (oracle && reports.size() > 1 && reports.back().is_signed && reports.back().field_name != "Signature1") {
        const auto verdicts = pdfsig_verdicts(*scratch_, updated);
        EXPECT_EQ(std::ranges::count(verdicts, "valid"), 2) << scratch_->last_output;
      }
    }
  }
}

TEST_F(ChangesAfterSigning, ClaimsComeFromTheSignedDictionary) {
  const Signed base = sign_base(kKinds[0]);
  const Bytes8 updated = signature_dictionary_rewritten(base);
  const cos::CosDocument document = load(updated);
  // The current revision does carry the forged texts.
  EXPECT_EQ(text_entry(document, *dictionary_of(*document.get_object(base.signature)), "Reason"), "forged reason");
  const auto reports = validate_uncached(document, updated, {});
  const auto report = std::ranges::find(reports, "Signature1", &SignatureReport::field_name);
  ASSERT_NE(report, reports.end());
  EXPECT_EQ(report->reason, "approval");
  EXPECT_EQ(report->location, std::nullopt);
  const auto signed_time = text_entry(base.document, base.dictionary(base.signature), "M");
  ASSERT_TRUE(signed_time);
  EXPECT_EQ(report->modification_text, signed_time);
  EXPECT_EQ(report->claimed_signing_time, pdf_date_to_utc(*signed_time));
}

// Objects nothing reaches, and an update that restates every object unchanged, change nothing.
TEST_F(ChangesAfterSigning, UnreachedAndRestatedObjectsAreHarmless) {
  const Signed base = sign_base(kKinds[1]);
  const Bytes8 updated = append_update(base, {{base.size, "<< /Type /Sig /Subtype /Widget /Rect [0 0 9 9] >>"},
                                              {7, text_of(*base.document.get_object(7))},
                                              {base.size + 1, stream_text("", "BT (unused) Tj ET")}});
  const auto verdict = classify_changes(load(updated), load(base.bytes), true, 1);
  EXPECT_EQ(verdict, kUnchanged);
}

}  // namespace
}  // namespace quirelet::sign::test
