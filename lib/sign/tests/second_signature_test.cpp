// A second signature into a field prepared before the first one was made, written the way a
// common desktop signer writes it: the file keeps its objects in object streams, the update
// restates the XMP metadata, gives the prepared widget its appearance together with the default
// appearance and appearance characteristics it is drawn from, and adds the font it uses to the
// form's resources. The prepared field is either merged with its widget or holds it as its one
// nameless kid (listed directly or in an indirect array), on a page whose /Annots is an indirect
// array.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "quirelet/cos/writer.hpp"
#include "update_fixture.hpp"

namespace quirelet::sign::test {
namespace {

std::string xmp(const std::string& modified) {
  return "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
         "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
         "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:ModifyDate=\"" +
         modified + "\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

enum class Widget { MergedWithField, NamelessKid, KidInIndirectArray };

// Two prepared signature fields Sig1 and Sig2 on one page, rewritten in full with object streams.
// Sig2's widget only asks to be printed, so a signer that locks what it signs changes its flags.
// Sig2 is merged with its widget on a page listing its annotations in a direct array, or holds
// the widget as a nameless kid and the page lists its annotations in an indirect array.
Bytes8 prepared_fields(Widget widget) {
  const bool kid = widget != Widget::MergedWithField;
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R /Metadata 4 0 R >>");
  pdf.add("<< /Type /Pages /Kids [5 0 R] /Count 1 >>");
  pdf.add("<< /Fields [6 0 R 7 0 R] /DR << /Font << /Helv 8 0 R >> >> /DA (/Helv 0 Tf 0 g) >>");
  pdf.add_stream("/Type /Metadata /Subtype /XML", xmp("2024-01-01T00:00:00Z"));
  pdf.add(std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 9 0 R /Annots ") +
          (kid ? "13 0 R" : "[6 0 R 7 0 R]") + " >>");
  pdf.add(
      "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Sig1) /Rect [50 50 250 110] /P 5 0 R /F 132 "
      "/AP << /N 10 0 R >> >>");
  pdf.add(widget == Widget::NamelessKid ? "<< /FT /Sig /T (Sig2) /Kids [12 0 R] >>"
          : widget == Widget::KidInIndirectArray
              ? "<< /FT /Sig /T (Sig2) /Kids 15 0 R >>"
              : "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Sig2) /Rect [300 50 500 110] /P 5 0 R /F 4 "
                "/AP << /N 11 0 R >> >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  pdf.add_stream("", "BT /Helv 12 Tf 72 700 Td (Contract) Tj ET");
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 200 60]", "");
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 200 60]", "");
  pdf.add(
      "<< /Type /Annot /Subtype /Widget /Parent 7 0 R /Rect [300 50 500 110] /P 5 0 R /F 4 "
      "/AP << /N 11 0 R >> >>");
  pdf.add("[6 0 R 12 0 R]");
  pdf.add("<< /Producer (builder) >>");
  pdf.add("[12 0 R]");
  cos::SaveOptions options;
  options.object_streams = true;
  auto rewritten = cos::save_document(load(pdf.build("/Root 1 0 R /Info 14 0 R")), options);
  EXPECT_TRUE(rewritten) << rewritten.error().describe();
  return rewritten ? *rewritten : Bytes8{};
}

SignOptions second_options() {
  SignOptions options = visible_options();
  options.field_name = "Sig2";
  options.reason = "second";
  options.date = cos::format_pdf_date(static_cast<std::int64_t>(std::time(nullptr)) + 60);
  return options;
}

std::uint32_t widget_of(const cos::CosDocument& document, const std::string& field) {
  for (const SignatureField& found : list_signature_fields(document)) {
    if (found.name == field && !found.widgets.empty() && found.widgets.front().id) {
      return found.widgets.front().id->number;
    }
  }
  ADD_FAILURE() << "no widget of " << field;
  return 0;
}

void set_entries(cos::CosDocument& document, std::uint32_t number, const std::string& entries) {
  cos::CosDictionary dict = dictionary_of(*document.get_object(number))->clone();
  const cos::CosObject added = parse_value("<< " + entries + " >>");
  for (const cos::CosDictEntry& entry : added.as_dictionary()->entries()) {
    dict.set(entry.key, entry.value);
  }
  document.replace_object(number, std::move(dict));
}

std::uint32_t reference_in(const cos::CosDocument& document, std::uint32_t number, std::string_view key) {
  return dictionary_of(*document.get_object(number))->get_reference(key)->number;
}

// What the desktop signer writes beside the signature itself; `widget_entries` go into the
// prepared widget, `font_name` names the font it adds to the form's resources.
void write_as_desktop_signer(cos::CosDocument& document, const std::string& widget_entries,
                             const std::string& font_name) {
  const std::uint32_t catalog = document.root_id()->number;
  document.replace_object(reference_in(document, catalog, "Metadata"),
                          parse_value(stream_text("/Type /Metadata /Subtype /XML", xmp("2024-06-01T00:00:00Z"))));
  set_entries(document, widget_of(document, "Sig2"), widget_entries);
  const std::uint32_t form = reference_in(document, catalog, "AcroForm");
  const cos::ObjectRef form_object = document.get_object(form);
  cos::CosDictionary resources = dictionary_of(*form_object)->get("DR")->as_dictionary()->clone();
  cos::CosDictionary fonts = resources.get("Font")->as_dictionary()->clone();
  const std::uint32_t font =
      document.add_object(parse_value("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"));
  fonts.set(font_name, cos::ObjectId{font, 0});
  resources.set("Font", std::move(fonts));
  set_entries(document, form, "/DR " + text_of(resources));
}

using Update = std::function<void(cos::CosDocument&)>;

struct SecondSignature {
  std::string name;
  Update before_signing;
  std::array<ChangeVerdict, 4> verdict;  // categories in any order
};

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::ranges::sort(names);
  return names;
}

class SecondSignatureIntoPreparedField : public ::testing::TestWithParam<Widget> {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new Scratch;
    id_ = new DigitalId(make_identity(*scratch_, "ec -pkeyopt ec_paramgen_curve:P-256", "Ann Lee"));
  }
  static void TearDownTestSuite() {
    delete id_;
    delete scratch_;
  }

  static Scratch* scratch_;
  static DigitalId* id_;
};

Scratch* SecondSignatureIntoPreparedField::scratch_ = nullptr;
DigitalId* SecondSignatureIntoPreparedField::id_ = nullptr;

TEST_P(SecondSignatureIntoPreparedField, IsPermittedAsASignature) {
  const bool kid = GetParam() != Widget::MergedWithField;
  const std::string appearance_setup = "/DA (/TiRo 0 Tf 0 g) /MK << >>";
  const ChangeVerdict signing = permitted({"metadata", "signature"});
  const std::vector<SecondSignature> cases = {
      {"as the signing program writes it", [](cos::CosDocument&) {}, at_every_level(signing)},
      {"as the desktop signer writes it",
       [&](cos::CosDocument& document) { write_as_desktop_signer(document, appearance_setup, "TiRo"); },
       at_every_level(signing)},
      // Beside the signature: the widget moved, or a font the form's fields were drawn with redefined.
      {"moving the prepared widget",
       [&](cos::CosDocument& document) {
         write_as_desktop_signer(document, appearance_setup + " /Rect [0 0 612 792]", "TiRo");
       },
       at_every_level(refused({"other changes"}))},
      // The signer locks the widget it signs; it may not hide it, nor touch the signed field's widget
      // or the page.
      {"locking the prepared widget",
       [&](cos::CosDocument& document) { write_as_desktop_signer(document, appearance_setup + " /F 132", "TiRo"); },
       at_every_level(signing)},
      {"hiding the prepared widget",
       [&](cos::CosDocument& document) { write_as_desktop_signer(document, appearance_setup + " /F 6", "TiRo"); },
       at_every_level(refused({"other changes"}))},
      {"unlocking the signed widget",
       [&](cos::CosDocument& document) {
         write_as_desktop_signer(document, appearance_setup + " /F 132", "TiRo");
         set_entries(document, widget_of(document, "Sig1"), "/F 4");
       },
       at_every_level(refused({"other changes"}))},
      {"rewriting the page's content",
       [&](cos::CosDocument& document) {
         write_as_desktop_signer(document, appearance_setup + " /F 132", "TiRo");
         const std::uint32_t page = reference_in(document, widget_of(document, "Sig2"), "P");
         document.replace_object(reference_in(document, page, "Contents"),
                                 parse_value(stream_text("", "BT /Helv 12 Tf 72 700 Td (Void) Tj ET")));
       },
       at_every_level(refused({"page content"}))},
      {"redefining a form font",
       [&](cos::CosDocument& document) { write_as_desktop_signer(document, appearance_setup, "Helv"); },
       {permitted({"form fill", "metadata", "signature"}), refused({"form fill"}),
        permitted({"form fill", "metadata", "signature"}), permitted({"form fill", "metadata", "signature"})}},
  };
  const Bytes8 prepared = prepared_fields(GetParam());
  ASSERT_FALSE(prepared.empty());
  ASSERT_NE(std::string(prepared.begin(), prepared.end()).find("/ObjStm"), std::string::npos);
  const bool oracle = pdfsig_available();
  for (std::size_t k = 0; k < kKinds.size(); ++k) {
    SignOptions first_options = visible_options();
    first_options.field_name = "Sig1";
    first_options.certify = kKinds[k].certify;
    first_options.mdp_permission = kKinds[k].level;
    auto first = sign_into_field(load(prepared), *id_, first_options);
    ASSERT_TRUE(first) << first.error().fmt();
    for (const SecondSignature& c : cases) {
      SCOPED_TRACE(kKinds[k].name + ": " + c.name);
      cos::CosDocument document = load(*first);
      c.before_signing(document);
      auto second = sign_into_field(document, *id_, second_options());
      ASSERT_TRUE(second) << second.error().fmt();
      const auto reports = validate_uncached(load(*second), *second, {});
      const SignatureReport* report = find_report(reports, "Sig1");
      ASSERT_NE(report, nullptr);
      const ChangeVerdict& expected = c.verdict[k];
      EXPECT_EQ(report->changes.kind, expected.kind) << verdict_text(report->changes);
      EXPECT_EQ(sorted(report->changes.categories), sorted(expected.categories)) << verdict_text(report->changes);
      const SignatureReport* later = find_report(reports, "Sig2");
      ASSERT_NE(later, nullptr);
      EXPECT_TRUE(later->is_signed);
      EXPECT_EQ(later->changes, ChangeVerdict{});
      EXPECT_TRUE(openssl_verifies(*scratch_, *second, last_byte_range(*second)));
      // pdfsig reads the value of a field with a nameless kid from the widget, where it finds none.
      if (oracle) {
        EXPECT_EQ(std::ranges::count(pdfsig_verdicts(*scratch_, *second), "valid"), kid ? 1 : 2)
            << scratch_->last_output;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Widgets, SecondSignatureIntoPreparedField,
                         ::testing::Values(Widget::MergedWithField, Widget::NamelessKid, Widget::KidInIndirectArray),
                         [](const auto& info) {
                           switch (info.param) {
                             case Widget::MergedWithField: return "MergedWithField";
                             case Widget::NamelessKid: return "NamelessKid";
                             case Widget::KidInIndirectArray: return "KidInIndirectArray";
                           }
                           return "";
                         });

}  // namespace
}  // namespace quirelet::sign::test
