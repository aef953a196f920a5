// The font list (identity, subset tags, embedding, encodings, order) and the form-field walk.
#include <gtest/gtest.h>

#include "inspection_fixture.hpp"

namespace quirelet::render {
namespace {

using test::build_document;
using test::DocumentSpec;
using test::inspect;

// Thirteen font entries go in and eleven come out. Name without its subset tag, subtype and
// embedding tell fonts apart; encoding and tag do not. Objects 6, 7 and 15 are all embedded
// TrueType Arial, so they give one row that keeps the encoding and subset mark of object 6. Object
// 13 has no font file and stays a row of its own.
TEST(Fonts, ListsDistinctFontsInNameOrder) {
  DocumentSpec spec;
  // Two pages sharing a resources object; the second page adds its own fonts.
  spec.pages = {"/Resources 5 0 R",
                "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Arial >> "
                "/F9 << /Subtype /Type1 /BaseFont /helvetica >> >> >>"};
  // With two pages the extra objects start at 5, so the list position plus 5 is the object number.
  // Inserting a body in the middle shifts each later reference. Object 17 is the descriptor with
  // the font file, which 6, 7, 15 and the descendant font 20 share.
  spec.objects = {
      "<< /Font << /A 6 0 R /B 7 0 R /C 8 0 R /D 9 0 R /E 10 0 R /F 11 0 R /G 12 0 R /H 13 0 R /I 14 0 R "
      "/J 15 0 R /K 16 0 R >> >>",
      "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Arial /FontDescriptor 17 0 R /Encoding /WinAnsiEncoding >>",
      "<< /Type /Font /Subtype /TrueType /BaseFont /GHIJKL+Arial /FontDescriptor 17 0 R >>",
      "<< /Type /Font /Subtype /Type3 /Encoding << /Differences [0 /a] >> >>",
      "<< /Type /Font /Subtype /Type0 /BaseFont 18 0 R /Encoding 19 0 R /DescendantFonts [20 0 R] >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FontDescriptor << /FontName /Helvetica >> >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /abcdef+Arial >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDE+Arial >>",
      "<< /Type /Font /Subtype /TrueType /BaseFont /Arial >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Arial-Bold >>",
      "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FontDescriptor 17 0 R >>",
      "<< /Type /Font /BaseFont /NoSubtype >>",
      "<< /Type /FontDescriptor /FontFile2 21 0 R >>",
      "/Indirect",
      "<< /Length 0 >>\nstream\n\nendstream",
      "<< /Type /Font /Subtype /CIDFontType2 /FontDescriptor 17 0 R >>",
      "<< /Length 0 >>\nstream\n\nendstream",
  };
  const DocumentInspection inspection = inspect(build_document(spec));
  std::vector<std::string> listed;
  for (const FontSummary& font : inspection.fonts) {
    // One string per font lets a single comparison check fields, row count and order together; "-"
    // stands for an absent encoding.
    listed.push_back(font.name + "|" + font.subtype + "|" + font.encoding.value_or("-") + "|" +
                     (font.embedded ? "emb" : "") + "|" + (font.subset ? "sub" : ""));
  }
  // Names sort by byte value: "(" before capitals, capitals before small letters. Equal names keep
  // the order in which they were met, so Type3 (object 8) precedes Type0 (object 9). A tag counts
  // only as six capitals and a plus sign, so "ABCDE+" and "abcdef+" stay in the name. The Type0
  // font is unnamed because its /BaseFont is a reference, and embedded through its descendant.
  EXPECT_EQ(listed, (std::vector<std::string>{
                        "(unnamed)|Type3|Custom|emb|",
                        "(unnamed)|Type0|Embedded CMap|emb|",
                        "ABCDE+Arial|Type1|-||",
                        "Arial|TrueType|WinAnsiEncoding|emb|sub",
                        "Arial|TrueType|-||",
                        "Arial|Type1|-||",
                        "Arial-Bold|Type1|-||",
                        "Helvetica|Type1|-||",
                        "NoSubtype||-||",
                        "abcdef+Arial|Type1|-||",
                        "helvetica|Type1|-||",
                    }));
}

// Fields: the AcroForm /Fields array is `fields`; objects from 4 (one page, object 3).
DocumentInspection inspect_fields(const std::string& fields, std::vector<std::string> objects, std::string page = "",
                                  std::string form_extra = "") {
  DocumentSpec spec;
  spec.pages = {std::move(page)};
  // The form dictionary sits directly in the catalog, so form_extra can add keys such as /XFA
  // beside /Fields without shifting object numbers.
  spec.catalog = "/AcroForm << /Fields [" + fields + "] " + form_extra + " >>";
  spec.objects = std::move(objects);
  return inspect(build_document(spec));
}

// Object 4 is the parent of 5 and 6, and 7 is a radio field with widgets 8 and 9. Kids without /T
// are widgets of their field and add neither a row nor a name part, so three fields remain. The
// type /Tx stands only on the parent, and both text fields take it from there.
TEST(Fields, JoinsNamesAndInheritsTypeAndFlags) {
  const DocumentInspection inspection = inspect_fields(
      "4 0 R 4 0 R 7 0 R",
      {"<< /T (parent) /FT /Tx /Kids [5 0 R 6 0 R] >>", "<< /T (a) /Rect [0 0 10 20] /P 3 0 R /V (first) /TU (Tip) >>",
       "<< /T (b) /Kids [<< /Rect [5 5 1 1] /A << /S /JavaScript >> >>] >>",
       "<< /T (radio) /FT /Btn /Ff 49152 /Kids [8 0 R 9 0 R] /V /On >>", "<< /Subtype /Widget /Rect [0 0 1 1] >>",
       "<< /Subtype /Widget /Rect [2 2 3 3] >>"},
      "/Annots [8 0 R]");
  ASSERT_EQ(inspection.fields.size(), 3u);  // the repeated reference is walked once
  EXPECT_EQ(inspection.fields[0].name, "parent.a");
  EXPECT_EQ(inspection.fields[0].kind, FieldKind::Text);
  EXPECT_EQ(inspection.fields[0].value, "first");
  EXPECT_EQ(inspection.fields[0].tooltip, "Tip");
  // Here the page comes from /P, since the page's /Annots lists object 8 alone.
  EXPECT_EQ(inspection.fields[0].page_index, 0u);
  EXPECT_EQ(inspection.fields[0].rect, (Rect4{0, 0, 10, 20}));
  EXPECT_EQ(inspection.fields[1].name, "parent.b");
  // The widget gives [5 5 1 1]; the corners are put in order, lower left first.
  EXPECT_EQ(inspection.fields[1].rect, (Rect4{1, 1, 5, 5}));  // from the first widget kid
  EXPECT_TRUE(inspection.fields[1].has_actions);
  EXPECT_FALSE(inspection.fields[1].page_index.has_value());  // a direct widget has no reference to find
  EXPECT_EQ(inspection.fields[2].name, "radio");
  // 49152 is 32768 + 16384, and 32768 is the PDF radio flag; a /Btn without flags is a check box.
  EXPECT_EQ(inspection.fields[2].kind, FieldKind::Radio);
  EXPECT_EQ(inspection.fields[2].value, "On");
  EXPECT_EQ(inspection.fields[2].page_index, 0u);  // found through the page's /Annots
  EXPECT_TRUE(inspection.has_javascript);
}

TEST(Fields, AWidgetIsOnThePageThatListsItWhateverItsPageEntrySays) {
  // Pages 3, 4, 5; every widget names page 3 in /P, as copies of a form's pages keep it. Page 5
  // lists the radio's second kid only, and the last field no page lists.
  DocumentSpec spec;
  spec.pages = {"/Annots [6 0 R]", "/Annots [7 0 R 10 0 R]", "/Annots [9 0 R]"};
  spec.catalog = "/AcroForm << /Fields [6 0 R 7 0 R 8 0 R 11 0 R] >>";
  // Three pages put the first extra object at 6. The radio is object 8, and its first kid, 12, is
  // on no page's list while its second, 9, is on the last page's. A listing found for any kid
  // therefore has to win over the /P of an earlier one. Object 10 is listed but belongs to no
  // field, so it must not add a row.
  spec.objects = {"<< /T (first) /FT /Tx /Rect [0 0 1 1] /P 3 0 R >>",
                  "<< /T (second) /FT /Tx /Rect [0 0 1 1] /P 3 0 R >>",
                  "<< /T (radio) /FT /Btn /Ff 49152 /Kids [12 0 R 9 0 R] >>",
                  "<< /Subtype /Widget /Rect [0 0 1 1] /P 3 0 R >>",
                  "<< /Subtype /Widget /Rect [0 0 1 1] /P 3 0 R >>",
                  "<< /T (unlisted) /FT /Tx /Rect [0 0 1 1] /P 4 0 R >>",
                  "<< /Subtype /Widget /Rect [0 0 1 1] /P 3 0 R >>"};
  const DocumentInspection inspection = inspect(build_document(spec));
  std::vector<std::pair<std::string, std::optional<std::uint64_t>>> pages;
  for (const FieldSummary& field : inspection.fields) pages.emplace_back(field.name, field.page_index);
  // Indexes count from 0. "unlisted" falls back to its /P, object 4, which is the second page and
  // so index 1.
  EXPECT_EQ(pages, (std::vector<std::pair<std::string, std::optional<std::uint64_t>>>{
                       {"first", 0}, {"second", 1}, {"radio", 2}, {"unlisted", 1}}));
}

TEST(Fields, DerivesKindsAndValues) {
  const struct {
    std::string_view name;
    std::string field;
    // An empty kind means the field is still reported, but its /FT is not a known type.
    std::optional<FieldKind> kind;
    std::optional<std::string> value;
  } cases[] = {
      {"push button", "<< /T (f) /FT /Btn /Ff 65536 >>", FieldKind::PushButton, std::nullopt},
      {"check box", "<< /T (f) /FT /Btn >>", FieldKind::CheckBox, std::nullopt},
      {"combo", "<< /T (f) /FT /Ch /Ff 131072 >>", FieldKind::Combo, std::nullopt},
      {"flags by reference ignored", "<< /T (f) /FT /Ch /Ff 5 0 R >>", FieldKind::List, std::nullopt},
      {"list of strings", "<< /T (f) /FT /Ch /V [(first) /x (second)] >>", FieldKind::List, "first, second"},
      {"signed", "<< /T (f) /FT /Sig /V << /Type /Sig >> >>", FieldKind::Signature, "signed"},
      {"text with dictionary value", "<< /T (f) /FT /Tx /V << >> >>", FieldKind::Text, std::nullopt},
      {"unknown type", "<< /T (f) /FT /Zz >>", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The second body becomes object 5, a plain integer that the by-reference case names in /Ff.
    // Followed, 131072 would make the field a Combo; the expected List shows that only a direct
    // number counts.
    const DocumentInspection inspection = inspect_fields("4 0 R", {c.field, "131072"});
    ASSERT_EQ(inspection.fields.size(), 1u);
    EXPECT_EQ(inspection.fields[0].kind, c.kind);
    // In the list case the name /x is dropped and the two strings are joined with a comma. A
    // signature reports the fixed word "signed" instead of its dictionary.
    EXPECT_EQ(inspection.fields[0].value, c.value);
  }
}

TEST(Fields, StopsBelowDepthThirtyTwoAndMarksXfa) {
  std::vector<std::string> chain;
  // Objects 4 to 43 each name the next as their only kid, which puts the leaf, object 44, forty
  // levels below the root. It lies past the limit, and the nodes above it are not reported in its
  // place.
  for (int i = 0; i < 40; ++i)
    chain.push_back("<< /T (l" + std::to_string(i) + ") /Kids [" + std::to_string(5 + i) + " 0 R] >>");
  chain.push_back("<< /T (leaf) /FT /Tx >>");
  EXPECT_TRUE(inspect_fields("4 0 R", chain).fields.empty());

  // The /XFA references point at objects that do not exist, so the presence of the key is enough.
  // The result is true when the form has no ordinary fields, false when it has some, and empty
  // without the key.
  EXPECT_EQ(inspect_fields("", {}, "", "/XFA 4 0 R").xfa, true);
  EXPECT_EQ(inspect_fields("4 0 R", {"<< /T (a) /FT /Tx >>"}, "", "/XFA 5 0 R").xfa, false);
  EXPECT_EQ(inspect_fields("4 0 R", {"<< /T (a) /FT /Tx >>"}).xfa, std::nullopt);
}

TEST(Layers, ReadsStatesAndRadioGroups) {
  DocumentSpec spec;
  spec.catalog =
      "/OCProperties << /OCGs [4 0 R 5 0 R 6 0 R 4 0 R << /Name (direct) >>] /D << /BaseState /Unchanged /OFF [5 0 R] "
      "/ON [5 0 R] /RBGroups [[4 0 R 5 0 R] [6 0 R] [4 0 R (x) 6 0 R]] >> >> /MarkInfo << /Marked true >>";
  spec.objects = {"<< /Type /OCG /Name (One) >>", "<< /Type /OCG /Name (Two) >>", "<< /Type /OCG >>"};
  const DocumentInspection inspection = inspect(build_document(spec));
  // The repeated reference to object 4 keeps its own row, while the direct dictionary is left out
  // because it has no object number to serve as an id.
  ASSERT_EQ(inspection.layers.size(), 4u);
  EXPECT_EQ(inspection.layers[0].name, "One");
  // Object 4 is in neither /ON nor /OFF, and under /Unchanged such a layer counts as visible.
  EXPECT_TRUE(inspection.layers[0].visible);
  EXPECT_FALSE(inspection.layers[1].visible);  // OFF wins over ON
  EXPECT_EQ(inspection.layers[2].name, "Layer");
  EXPECT_EQ(inspection.layers[3].id, (ObjectId{4, 0}));
  // The group holding only object 6 is dropped, as one member excludes nothing. The string in the
  // third group is skipped and its two references remain.
  EXPECT_EQ(inspection.rb_groups, (std::vector<std::vector<ObjectId>>{{{4, 0}, {5, 0}}, {{4, 0}, {6, 0}}}));
  EXPECT_TRUE(inspection.tagged);
}

TEST(Layers, RadioGroupsShareOneAllowance) {
  std::string big;
  for (int i = 0; i < 5000; ++i) big += "4 0 R ";
  DocumentSpec spec;
  // The groups draw on the allowance in order: 1 for the first, then 4,096 - 1 = 4,095 of the
  // 5,000 in the second, and nothing for the third. Repeated members count each time and are kept,
  // and they need not appear in /OCGs.
  spec.catalog = "/OCProperties << /OCGs [] /D << /RBGroups [[4 0 R] [" + big + "] [4 0 R 4 0 R]] >> >>";
  spec.objects = {"<< /Type /OCG >>"};
  const DocumentInspection inspection = inspect(build_document(spec));
  ASSERT_EQ(inspection.rb_groups.size(), 1u);
  EXPECT_EQ(inspection.rb_groups[0].size(), 4095u);  // the one-member group used one of 4,096
}

}  // namespace
}  // namespace quirelet::render
