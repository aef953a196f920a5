// The page-mark dialogs' rules without a window: the defaults reach the edits, the rule that
// enables OK, the insert buttons and Bates numbering, the picture file sent, the titles and
// captions, and the preview's texts and watermark size.
#include "page_dialogs/page_marks_rules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <variant>

namespace quirelet::gui {
namespace {

using Op = engine::EditOperation;
using engine::StampKind;

// Takes a view, so a literal's length comes from its terminating NUL and a zero byte inside it
// would cut the data short. The bytes are copied into a vector, so the result does not depend on
// the text staying alive.
base::SharedBytes bytes_of(std::string_view text) {
  return base::SharedBytes(std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Returns a reference into `op`, so callers keep the operation in a named local for as long as
// they read the result. On a wrong alternative the expectation is recorded without ending the
// test, and the shared default `none` stands in so that later reads don't dereference null. `T`
// must therefore be default constructible.
template <class T>
const T& as(const Op& op) {
  const T* got = op.get_if<T>();
  EXPECT_NE(got, nullptr);
  static const T none{};
  return got != nullptr ? *got : none;
}

TEST(PageMarksRules, DefaultsReachEachKindsEdit) {
  MarksDialogState state;
  state.kind = StampKind::Watermark;
  state.watermark_text = "  Draft ";
  // The second argument is the document's page count. Edits carry zero-based pages, so 3 pages
  // give 0, 1, 2.
  const Op mark_op = marks_operation(state, 3);
  const auto& mark = as<Op::SetWatermark>(mark_op);
  EXPECT_EQ(mark.pages, (engine::PageList{0, 1, 2}));
  EXPECT_EQ(mark.options.text, "  Draft ");  // sent as typed
  EXPECT_EQ(mark.options.font_size, 0);      // fitted to the page
  EXPECT_EQ(mark.options.color, (annot::RgbColor{0.6, 0.6, 0.6}));
  EXPECT_EQ(mark.options.opacity, 0.5);
  EXPECT_EQ(mark.options.rotation, 45);
  EXPECT_EQ(mark.options.scale, 0.5);
  EXPECT_FALSE(mark.options.behind);
  EXPECT_FALSE(mark.picture.has_value());
  EXPECT_FALSE(mark.update);

  // The same state is carried on with its watermark text still set. Switching the kind alone must
  // select the background's own colour, opacity and scale, here 1 and 1 against the watermark's
  // 0.5 and 0.5.
  state.kind = StampKind::Background;
  const Op background_op = marks_operation(state, 2);
  const auto& background = as<Op::SetBackground>(background_op);
  EXPECT_EQ(background.pages, (engine::PageList{0, 1}));
  EXPECT_EQ(background.options.color, (annot::RgbColor{1, 1, 0.85}));
  EXPECT_EQ(background.options.opacity, 1);
  EXPECT_EQ(background.options.scale, 1);
  EXPECT_FALSE(background.picture.has_value());

  state.kind = StampKind::HeaderFooter;
  // The six boxes run through the header first, then the footer: 0 is the left header, 1 the
  // centre header, 4 the centre footer and 5 the right footer. The spaces around the macro must
  // survive into the edit.
  state.header_footer_texts[4] = " <<1>> ";
  state.mark_update = true;
  const Op header_op = marks_operation(state, 1);
  const auto& header = as<Op::SetHeaderFooter>(header_op);
  EXPECT_EQ(header.pages, (engine::PageList{0}));
  EXPECT_EQ(header.options.center_footer, " <<1>> ");
  EXPECT_EQ(header.options.font_size, 8);
  EXPECT_EQ(header.options.color, (annot::RgbColor{0, 0, 0}));
  EXPECT_EQ((std::array<double, 4>{header.options.margin_top, header.options.margin_bottom, header.options.margin_left,
                                   header.options.margin_right}),
            (std::array<double, 4>{36, 36, 72, 72}));
  EXPECT_EQ(header.options.first_number, 1u);
  EXPECT_FALSE(header.options.underline);
  EXPECT_TRUE(header.update);
}

TEST(PageMarksRules, ChosenSettingsReachTheEdit) {
  MarksDialogState state;
  state.kind = StampKind::Watermark;
  state.watermark_text = "Copy";
  // With fitting on, the edit carries size 0 whatever the size field holds. Turning it off is what
  // lets the 30 through.
  state.fit_to_page = false;
  state.watermark_font_size = 30;
  state.rotation = -45;
  state.behind_page = true;
  state.watermark_opacity = 0.37;
  // The range is one-based and inclusive, and parity goes by the page number the user sees. Pages
  // 3 to 7 hold the even pages 4 and 6, sent as indices 3 and 5; testing parity on the indices
  // would wrongly give 2, 4 and 6.
  state.mark_pages = {3, 7, PageRangeSubset::Even, false};
  const Op mark_op = marks_operation(state, 10);
  const auto& mark = as<Op::SetWatermark>(mark_op);
  EXPECT_EQ(mark.pages, (engine::PageList{3, 5}));
  EXPECT_EQ(mark.options.font_size, 30);
  EXPECT_EQ(mark.options.rotation, -45);
  EXPECT_TRUE(mark.options.behind);
  // Compared exactly, so the opacity must pass through without rounding.
  EXPECT_EQ(mark.options.opacity, 0.37);

  state.kind = StampKind::HeaderFooter;
  state.header_footer_texts = {"a", "", "", "", "", "z"};
  state.font_size = 12.5;
  // The first margin is the top and the last is the right. All four differ, so a swapped pair
  // shows up in the checks below.
  state.margins = {90, 18, 36, 54};
  state.start_page = 7;
  state.underline = true;
  state.text_color = {1, 0, 0};
  const Op header_op = marks_operation(state, 10);
  const auto& header = as<Op::SetHeaderFooter>(header_op);
  EXPECT_EQ(header.options.left_header, "a");
  EXPECT_EQ(header.options.right_footer, "z");
  EXPECT_EQ(header.options.font_size, 12.5);
  EXPECT_EQ(header.options.margin_top, 90);
  EXPECT_EQ(header.options.margin_right, 54);
  EXPECT_EQ(header.options.first_number, 7u);
  EXPECT_TRUE(header.options.underline);
  EXPECT_EQ(header.options.color, (annot::RgbColor{1, 0, 0}));
}

TEST(PageMarksRules, OkNeedsContentAndAPage) {
  // Each row changes a default state through `set` and names itself in `what`, which is printed
  // when its expectation fails.
  struct Case {
    const char* what;
    StampKind kind;
    std::function<void(MarksDialogState&)> set;
    std::uint64_t page_count;
    bool enabled;
  };
  // Declared before the table because one row's lambda captures it by reference and runs later, in
  // the loop.
  const StampSourceFile png{"logo.png", bytes_of("\x89PNG....")};
  // OK needs both content for the chosen source and at least one page left after the range and
  // subset. Spaces and tabs count as blank, and one filled box is enough. In file mode only the
  // file counts: text can't replace it, nor is text needed beside it. A plain colour background
  // needs no further content. A one-page document has only page 1, so Odd keeps a page and Even
  // leaves none.
  const Case cases[] = {
      {"blank boxes", StampKind::HeaderFooter, [](auto& s) { s.header_footer_texts.fill("  \t"); }, 5, false},
      {"one box", StampKind::HeaderFooter, [](auto& s) { s.header_footer_texts[3] = " x"; }, 5, true},
      {"range beyond the document", StampKind::HeaderFooter,
       [](auto& s) {
         s.header_footer_texts[0] = "x";
         s.mark_pages = {12, 20, PageRangeSubset::All, false};
       },
       10, false},
      {"no pages at all", StampKind::Background, [](auto&) {}, 0, false},
      {"blank watermark text", StampKind::Watermark, [](auto& s) { s.watermark_text = "   "; }, 5, false},
      {"watermark text", StampKind::Watermark, [](auto& s) { s.watermark_text = "DRAFT"; }, 5, true},
      {"file source without a file", StampKind::Watermark,
       [](auto& s) {
         s.watermark_text = "DRAFT";
         s.mark_source_is_file = true;
       },
       5, false},
      {"file source with a file", StampKind::Watermark,
       [&](auto& s) {
         s.mark_source_is_file = true;
         s.mark_file = png;
       },
       5, true},
      {"colour background", StampKind::Background, [](auto&) {}, 5, true},
      {"file background without a file", StampKind::Background, [](auto& s) { s.mark_source_is_file = true; }, 5,
       false},
      {"odd pages of one page", StampKind::Background, [](auto& s) { s.mark_pages.subset = PageRangeSubset::Odd; }, 1,
       true},
      {"even pages of one page", StampKind::Background, [](auto& s) { s.mark_pages.subset = PageRangeSubset::Even; }, 1,
       false},
  };
  for (const Case& c : cases) {
    // A new state for each row keeps one case's settings from leaking into the next.
    MarksDialogState state;
    state.kind = c.kind;
    c.set(state);
    EXPECT_EQ(marks_ok_enabled(state, c.page_count), c.enabled) << c.what;
  }
}

TEST(PageMarksRules, InsertButtonsAppendToTheFocusedBox) {
  MarksDialogState state;
  insert_page_number_macro(state);
  EXPECT_EQ(state.header_footer_texts[1], "<<1>>");  // the centre header until a box is focused
  state.focused_box = 3;
  state.header_footer_texts[3] = "Page";
  state.page_number_format = 4;
  insert_page_number_macro(state);
  state.date_format = 5;
  insert_date_macro(state);
  // Both macros go after what the box already holds, in the order of the calls, with no separator
  // added.
  EXPECT_EQ(state.header_footer_texts[3], "Page<<Page 1 of n>><<mmmm d, yyyy>>");
  // The preview drops the brackets but leaves the placeholders unexpanded. It also trims outer
  // spaces, which the edit itself keeps.
  EXPECT_EQ(preview_box_text(state.header_footer_texts[3]), "PagePage 1 of nmmmm d, yyyy");
  EXPECT_EQ(preview_box_text("  <<1/n>> "), "1/n");
}

TEST(PageMarksRules, MenuTextsLoseOnlyTheOuterBrackets) {
  // Brackets go only from the two ends, so those between "a" and "c" stay. Text made of nothing
  // but brackets becomes empty, and text without them is unchanged.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"<<1 of n>>", "1 of n"}, {"<<mmmm d, yyyy>>", "mmmm d, yyyy"}, {"<a<b>c>", "a<b>c"}, {"<<>>", ""}, {"x", "x"}};
  for (const auto& [text, shown] : cases) EXPECT_EQ(trim_angle_brackets(text), shown) << text;
}

TEST(PageMarksRules, BatesGoesIntoTheRightFooterOnce) {
  MarksDialogState fresh;
  fresh.header_footer_texts[0] = "Case 12";
  fresh.header_footer_texts[5] = "old";
  // The macro replaces "old" instead of being appended to it, and the other boxes are left alone.
  prepare_bates(fresh);
  EXPECT_EQ(fresh.header_footer_texts[5], "<<Bates Number#6#1##>>");
  EXPECT_EQ(fresh.header_footer_texts[0], "Case 12");
  EXPECT_EQ(fresh.focused_box, kRightFooterBox);

  MarksDialogState numbered;
  // A Bates macro in another box, with other parameters, still counts as present. No box may
  // change then, yet the focus still moves to the right footer.
  numbered.header_footer_texts[2] = "ID <<Bates Number#4#100#X#>>";
  numbered.focused_box = 0;
  const auto before = numbered.header_footer_texts;
  prepare_bates(numbered);
  EXPECT_EQ(numbered.header_footer_texts, before);
  EXPECT_EQ(numbered.focused_box, kRightFooterBox);
}

TEST(PageMarksRules, PictureFileIsSentOnlyInFileMode) {
  MarksDialogState state;
  state.kind = StampKind::Background;
  // A file is chosen while the source is still the colour. The edit must leave it out until file
  // mode is switched on.
  state.mark_file = StampSourceFile{"cover.pdf", bytes_of("%PDF-1.7 ...")};
  EXPECT_TRUE(is_pdf_file(*state.mark_file));
  EXPECT_FALSE(is_pdf_file({"logo.png", bytes_of("\x89PNG")}));
  // "%PD" begins like a PDF signature but ends too early, so the check must cope with input
  // shorter than what it looks for.
  EXPECT_FALSE(is_pdf_file({"short", bytes_of("%PD")}));
  const Op colour_op = marks_operation(state, 1);
  EXPECT_FALSE(as<Op::SetBackground>(colour_op).picture.has_value());

  state.mark_source_is_file = true;
  // The dialog's file page is one-based and the edit's is zero-based, so 3 becomes 2. A page of 0
  // must stay 0, since subtracting one from an unsigned zero would wrap to a huge index.
  const std::pair<std::uint64_t, std::uint64_t> pages[] = {{3, 2}, {1, 0}, {0, 0}};
  for (const auto& [page, index] : pages) {
    state.mark_file_page = page;
    const Op background_op = marks_operation(state, 1);
    const auto& background = as<Op::SetBackground>(background_op);
    // An assertion that ends the test, because the next lines dereference the optional.
    ASSERT_TRUE(background.picture.has_value());
    EXPECT_EQ(background.picture->file_name, "cover.pdf");
    EXPECT_EQ(background.picture->bytes.size(), 12u);
    EXPECT_EQ(background.picture->page, index) << page;
  }
  state.kind = StampKind::Watermark;
  state.mark_file_page = 2;
  const Op mark_op = marks_operation(state, 1);
  const auto& mark = as<Op::SetWatermark>(mark_op);
  ASSERT_TRUE(mark.picture.has_value());
  EXPECT_EQ(mark.picture->page, 1u);
}

TEST(PageMarksRules, TitlesAndCaptions) {
  MarksDialogState state;
  // Relies on the defaults: a new state is a header and footer being added, not updated.
  EXPECT_EQ(marks_title(state), "Add Header and Footer");
  state.kind = StampKind::Watermark;
  state.mark_update = true;
  EXPECT_EQ(marks_title(state), "Update Watermark");
  state.kind = StampKind::Background;
  state.mark_update = false;
  EXPECT_EQ(marks_title(state), "Add Background");
  EXPECT_EQ(applies_to_text(1), "Applies to 1 page");
  // Only a count of exactly 1 takes the singular; zero is plural.
  EXPECT_EQ(applies_to_text(0), "Applies to 0 pages");
  EXPECT_EQ(applies_to_text(12), "Applies to 12 pages");
}

TEST(PageMarksRules, WatermarkPreviewText) {
  MarksDialogState state;
  state.watermark_text = "  ";
  EXPECT_EQ(watermark_preview_text(state), "CONFIDENTIAL");
  // Preview scale: a page 792 points high is drawn 190 high, so 612 by 792 becomes about 146.8 by
  // 190, with a diagonal near 240.1.
  const double s = 190.0 / 792;
  const double w = 612 * s;
  const double h = 792 * s;
  // Twelve bytes fitted to a letter page.
  EXPECT_NEAR(watermark_preview_size(state, w, h, s), 0.5 * std::hypot(w, h) / 6.6, 1e-9);
  EXPECT_NEAR(watermark_preview_size(state, w, h, s), 18.2, 0.05);
  // One byte would fit at about 218 and 400 bytes at about 0.55, so these two texts reach the
  // upper and lower limits.
  state.watermark_text = "A";
  EXPECT_EQ(watermark_preview_size(state, w, h, s), 80);  // kept within 6 to 80 points
  state.watermark_text = std::string(400, 'x');
  EXPECT_EQ(watermark_preview_size(state, w, h, s), 6);
  // A fixed size skips the fitting and is only scaled: 100 gives about 24. The text is still 400
  // bytes long and must no longer matter.
  state.fit_to_page = false;
  state.watermark_font_size = 100;
  EXPECT_NEAR(watermark_preview_size(state, w, h, s), 100 * s, 1e-9);
  // 6 scales to about 1.4, below the floor. The floor for fixed sizes is 5, not the 6 used when
  // fitting.
  state.watermark_font_size = 6;
  EXPECT_EQ(watermark_preview_size(state, w, h, s), 5);
}

}  // namespace
}  // namespace quirelet::gui
