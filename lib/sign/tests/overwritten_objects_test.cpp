// A form fill that rewrites its field's appearance in place, under the object's own number:
// harmless while only that field reaches the object, but when anything else in the signed file
// reaches it too (another entry of the catalog or the trailer, the form's resources, the
// information dictionary, another field) the rewrite changes what that held as well.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update_fixture.hpp"

namespace quirelet::sign::test {
namespace {

// Where the signed file reaches the shared object from besides the filled field.
struct Placement {
  std::string name;
  std::string catalog;  // entries of the catalog
  std::string form;     // entries of the form dictionary
  std::string info;     // entries of the information dictionary
  std::string widget;   // entries of the second field
  std::string trailer;  // entries of the trailer
};

// SHARED becomes a reference to the shared object, APPEARANCE an appearance entry's value that
// reaches it.
std::string with_shared(std::string text, std::uint32_t shared) {
  const std::string reference = std::to_string(shared) + " 0 R";
  const std::string appearance = shared == 5 ? reference : "<< /N " + reference + " >>";
  for (const auto& [token, value] : {std::pair{std::string("SHARED"), reference}, {"APPEARANCE", appearance}}) {
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at))
      text.replace(at, token.size(), value);
  }
  return text;
}

// 1 catalog, 2 page tree, 3 page, 4 text field drawn by the appearance dictionary 5 whose normal
// appearance is the stream 6, 7 page content, 8 information, 9 a second text field.
std::string form_with_shared_appearance(const Placement& where, std::uint32_t shared) {
  const auto fill = [&](const std::string& text) { return with_shared(text, shared); };
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 9 0 R] /DA (/Helv 0 Tf 0 g) " + fill(where.form) +
          " >> " + fill(where.catalog) + " >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 7 0 R /Annots [4 0 R 9 0 R] >>");
  pdf.add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [50 700 250 720] /P 3 0 R /AP 5 0 R >>");
  pdf.add("<< /N 6 0 R >>");
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 200 20]", "");
  pdf.add_stream("", "BT /F1 12 Tf 72 600 Td (Pay 10 EUR) Tj ET");
  pdf.add("<< /Producer (builder) " + fill(where.info) + " >>");
  pdf.add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (other) /Rect [50 650 250 670] /P 3 0 R " + fill(where.widget) +
          " >>");
  return pdf.build("/Root 1 0 R /Info 8 0 R " + fill(where.trailer));
}

const std::string kFilledAppearance =
    stream_text("/Type /XObject /Subtype /Form /BBox [0 0 200 20]", "BT 2 5 Td (Ann) Tj ET");

// The field gets its value; its appearance stream is rewritten in place.
Bytes8 stream_rewritten(const Signed& s) {
  cos::CosDictionary field = s.dictionary(4);
  field.set("V", cos::CosString::from_text("Ann"));
  return append_update(s, {{4, text_of(field)}, {6, kFilledAppearance}});
}

// The field gets its value; its appearance dictionary is rewritten in place to name a new stream.
Bytes8 dictionary_rewritten(const Signed& s) {
  cos::CosDictionary field = s.dictionary(4);
  field.set("V", cos::CosString::from_text("Ann"));
  return append_update(
      s, {{4, text_of(field)}, {5, "<< /N " + std::to_string(s.size) + " 0 R >>"}, {s.size, kFilledAppearance}});
}

// The field gets its value and names a new appearance dictionary of its own; the one it named
// before is left as it was.
Bytes8 dictionary_replaced(const Signed& s) {
  cos::CosDictionary field = s.dictionary(4);
  field.set("V", cos::CosString::from_text("Ann"));
  field.set("AP", parse_value("<< /N " + std::to_string(s.size) + " 0 R >>"));
  return append_update(s, {{4, text_of(field)}, {s.size, kFilledAppearance}});
}

struct Rewrite {
  std::string name;
  std::uint32_t object;  // what the update rewrites or lets go of, and the placements share
  Bytes8 (*update)(const Signed&);
};

const std::vector<Placement> kPlacements = {
    {"a catalog entry", "/FooBar SHARED", "", "", "", ""},
    {"a trailer entry", "", "", "", "", "/FooBar SHARED"},
    {"the form's default resources", "", "/DR << /XObject << /Logo SHARED >> >>", "", "", ""},
    {"the information dictionary", "", "", "/Logo SHARED", "", ""},
    {"the second field's appearance", "", "", "", "/AP APPEARANCE", ""},
};
const std::array<ChangeVerdict, 4> kReachesBeyond{refused({"other changes"}), refused({"form fill", "other changes"}),
                                                  refused({"other changes"}), refused({"other changes"})};

class OverwrittenObjects : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new Scratch;
    id_ = new DigitalId(make_identity(*scratch_, "ec -pkeyopt ec_paramgen_curve:P-256", "Ann Lee"));
  }
  static void TearDownTestSuite() {
    delete id_;
    delete scratch_;
  }
  static Signed sign(const std::string& document, const SignatureKind& kind) {
    SignOptions options = visible_options();
    options.certify = kind.certify;
    options.mdp_permission = kind.level;
    auto file = sign_into_field(load(document), *id_, options);
    EXPECT_TRUE(file) << file.error().fmt();
    return describe(file ? *file : Bytes8{});
  }
  // The first signature's verdict once `rewrite` filled the field of a document signed as `kind`.
  static void expect_verdict(const Placement& where, const Rewrite& rewrite, const SignatureKind& kind,
                             const ChangeVerdict& expected) {
    SCOPED_TRACE("also reached from " + where.name);
    const Signed base = sign(form_with_shared_appearance(where, rewrite.object), kind);
    ASSERT_NE(base.signature, 0U);
    const Bytes8 updated = rewrite.update(base);
    const auto reports = validate_uncached(load(updated), updated, {});
    const SignatureReport* first = find_report(reports, "Signature1");
    ASSERT_NE(first, nullptr);
    expect_changes(*first, expected);
  }

  static Scratch* scratch_;
  static DigitalId* id_;
};

Scratch* OverwrittenObjects::scratch_ = nullptr;
DigitalId* OverwrittenObjects::id_ = nullptr;

TEST_F(OverwrittenObjects, AnswerToEveryPathThatReachesThem) {
  const std::vector<Rewrite> rewrites = {{"appearance stream", 6, stream_rewritten},
                                         {"appearance dictionary", 5, dictionary_rewritten}};
  for (const Rewrite& rewrite : rewrites) {
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
      SCOPED_TRACE(rewrite.name + ", " + kKinds[k].name);
      // Reached from nothing but the filled field, it is the field's to rewrite.
      expect_verdict({"nothing else", "", "", "", "", ""}, rewrite, kKinds[k], as_form_fill({"form fill"})[k]);
      for (const Placement& where : kPlacements) expect_verdict(where, rewrite, kKinds[k], kReachesBeyond[k]);
    }
  }
}

// Naming a new appearance instead of the shared one leaves the shared object as it was, but the
// field no longer draws what the other path still reaches: beyond the field, unless that path is
// another field's appearance.
TEST_F(OverwrittenObjects, AnAppearanceLetGoOfAnswersToItsOtherPaths) {
  const Rewrite rewrite{"appearance dictionary replaced", 5, dictionary_replaced};
  for (std::size_t k = 0; k < kKinds.size(); ++k) {
    SCOPED_TRACE(kKinds[k].name);
    expect_verdict({"nothing else", "", "", "", "", ""}, rewrite, kKinds[k], as_form_fill({"form fill"})[k]);
    for (const Placement& where : kPlacements) {
      const bool another_field = !where.widget.empty();
      expect_verdict(where, rewrite, kKinds[k], another_field ? as_form_fill({"form fill"})[k] : kReachesBeyond[k]);
    }
  }
}

// A list that only names a field, like the form's calculation order, does not draw with it: the
// field filled is a form fill however many such lists name it.
TEST_F(OverwrittenObjects, ListsNamingAFieldDoNotShareIt) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /CO [4 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R /Annots [5 0 R] >>");
  pdf.add("<< /FT /Tx /T (total) /Kids [5 0 R] >>");
  pdf.add("<< /Type /Annot /Subtype /Widget /Parent 4 0 R /Rect [50 700 250 720] /P 3 0 R >>");
  pdf.add_stream("", "BT /F1 12 Tf 72 600 Td (Pay 10 EUR) Tj ET");
  pdf.add("<< /Producer (builder) >>");
  const std::string document = pdf.build("/Root 1 0 R /Info 7 0 R");
  for (std::size_t k = 0; k < kKinds.size(); ++k) {
    SCOPED_TRACE(kKinds[k].name);
    const Signed base = sign(document, kKinds[k]);
    cos::CosDictionary field = base.dictionary(4);
    field.set("V", cos::CosString::from_text("42"));
    cos::CosDictionary widget = base.dictionary(5);
    widget.set("AP", parse_value("<< /N " + std::to_string(base.size) + " 0 R >>"));
    const Bytes8 filled =
        append_update(base, {{4, text_of(field)}, {5, text_of(widget)}, {base.size, kFilledAppearance}});
    const auto reports = validate_uncached(load(filled), filled, {});
    const SignatureReport* report = find_report(reports, "Signature1");
    ASSERT_NE(report, nullptr);
    expect_changes(*report, as_form_fill({"form fill"})[k]);
  }
}

}  // namespace
}  // namespace quirelet::sign::test
