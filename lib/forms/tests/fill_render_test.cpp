// Filled forms saved, checked by qpdf and drawn by pdftoppm and mutool draw: the values show,
// and the other renderers agree with ours.
#include <gtest/gtest.h>

#include "form_fixture.hpp"
#include "page_ink.hpp"
#include "quirelet/forms/fill.hpp"
#include "quirelet/testing/qpdf.hpp"

namespace quirelet::forms {
namespace {

// Builds one page with five fields, fills each by name, saves the document and from then on judges
// only the saved bytes. Those bytes are read back, checked by qpdf when it is present, drawn by
// our renderer and drawn again by pdftoppm and mutool. Each drawing must show ink in every field's
// box, and the outside ones must also match ours.
TEST(FillRender, FilledValuesShowInEveryRenderer) {
  auto doc = test::form_document(
      "/Fields [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R] /DA (/Helv 12 Tf 0 g)", "[5 0 R 6 0 R 7 0 R 8 0 R 9 0 R]",
      {test::text_field("name", "50 700 300 724"),
       test::text_field("total", "50 650 300 674",
                        "/Q 2 /AA << /F << /JS (AFNumber_Format\\(2, 0, 0, 0, '$', true\\);) >> >>"),
       "<< /FT /Btn /T (agree) /Type /Annot /Subtype /Widget /Rect [50 600 70 620] /P 3 0 R >>",
       "<< /FT /Ch /T (fruit) /Ff 131072 /Opt [(Apple) (Banana)] /Type /Annot /Subtype /Widget "
       "/Rect [50 550 300 574] /P 3 0 R >>",
       test::text_field("notes", "50 450 300 530", "/Ff 4096")});
  NoScriptRunner runner;
  ASSERT_TRUE(set_field_value_by_name(doc, "name", FieldValue::Text{"Vellumor Forms"}, runner));
  ASSERT_TRUE(set_field_value_by_name(doc, "total", FieldValue::Text{"1234.5"}, runner));
  ASSERT_TRUE(set_field_value_by_name(doc, "agree", FieldValue::Check{true}, runner));
  ASSERT_TRUE(set_field_value_by_name(doc, "fruit", FieldValue::Text{"Banana"}, runner));
  ASSERT_TRUE(
      set_field_value_by_name(doc, "notes", FieldValue::Text{"Several words that wrap onto more lines here"}, runner));
  const auto saved = test::save_bytes(doc);

  // Reopened, the values read back.
  const auto reopened = test::load_bytes(std::string(saved.begin(), saved.end()));
  EXPECT_EQ(test::value_of(reopened, "name"), "Vellumor Forms");
  // The number format shapes what is drawn, not what is stored: /V keeps 1234.5 without currency
  // sign or grouping.
  EXPECT_EQ(test::value_of(reopened, "total"), "1234.5");
  // The box has no /AP that names an on-state, so the fill uses Yes.
  EXPECT_EQ(test::value_of(reopened, "agree"), "Yes");
  EXPECT_EQ(test::value_of(reopened, "fruit"), "Banana");

  if (testing::qpdf_available()) {
    const auto check = testing::run_qpdf("--check", saved, testing::QpdfOutput::None);
    EXPECT_EQ(check.exit_code, 0) << check.messages;
  }

  const auto ours = annot::test::render_ours(saved);
  ASSERT_TRUE(ours.has_value());
  // Each number is a field's top edge. The 20 points below it stay inside the field, even for the
  // check box at 600 to 620.
  for (const double top : {724.0, 674.0, 620.0, 574.0, 530.0})
    EXPECT_TRUE(test::has_ink(*ours, 50, top - 20, 300, top));
  for (const std::string tool : {"pdftoppm", "mutool"}) {
    const auto theirs = annot::test::render_with(tool, saved);
    if (!theirs) continue;
    // The agreement covers the whole page, so the ink tests below look at each box by itself.
    EXPECT_GE(annot::test::agreement(*ours, *theirs, 0, 0, ours->width, ours->height), 0.98) << tool;
    for (const double top : {724.0, 674.0, 620.0, 574.0, 530.0})
      EXPECT_TRUE(test::has_ink(*theirs, 50, top - 20, 300, top)) << tool << " at " << top;
  }
}

}  // namespace
}  // namespace quirelet::forms
