/*
 * Checks the rules behind the print dialog on plain values, without a window or a printer. Most
 * tests fill a PrintDialogState, hand it to to_print_options with a page count and one label per
 * page, and compare the pages, layout, paper or error text that come back. The rest cover what a
 * reopened dialog keeps, and the small helpers for paper, file names, the preview sheet and
 * printer options. Several tests go on changing one state from step to step, so their later checks
 * depend on the earlier assignments.
 */
#include "page_dialogs/print_rules.hpp"

#include <gtest/gtest.h>

#include <variant>

#include "page_dialogs/print_paper.hpp"

namespace quirelet::gui {
namespace {

using Pages = std::vector<std::uint64_t>;

// Labels run from "1" while page indices run from 0, so the range "2-4" means indices 1 to 3.
std::vector<std::string> labels(std::uint64_t count) {
  std::vector<std::string> all;
  for (std::uint64_t i = 1; i <= count; ++i) all.push_back(std::to_string(i));
  return all;
}

// Each case expects either zero-based page indices in printing order or the exact error text.
TEST(PrintDialogRules, ChosenPagesFollowTheChoiceSubsetAndReversal) {
  struct Case {
    const char* what;
    PrintPageChoice choice;
    std::string range;
    Pages selected;
    // 0 keeps every entry, 1 the odd ones and 2 the even ones, counted by position in the chosen
    // list and not by page number. "2-6" with 1 keeps the first, third and fifth entries, which
    // are pages 2, 4 and 6, indices 1, 3 and 5. A single current page is entry one, so 2 leaves
    // nothing, even for page 7.
    std::uint8_t subset;
    bool reverse;
    std::expected<Pages, std::string> expected;
  };
  const Case cases[] = {
      {"all", PrintPageChoice::All, "", {}, 0, false, Pages{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"current page 7", PrintPageChoice::Current, "", {}, 0, false, Pages{6}},
      {"current page 7, even only",
       PrintPageChoice::Current,
       "",
       {},
       2,
       false,
       std::unexpected("there are no pages to print")},
      {"range reversed", PrintPageChoice::Range, "2-4", {}, 0, true, Pages{3, 2, 1}},
      {"range odd entries", PrintPageChoice::Range, "2-6", {}, 1, false, Pages{1, 3, 5}},
      {"selection reversed", PrintPageChoice::Selected, "", {1, 3, 5}, 0, true, Pages{5, 3, 1}},
  };
  for (const Case& c : cases) {
    PrintDialogState state;
    state.page_choice = c.choice;
    state.range_text = c.range;
    state.selected_pages = c.selected;
    // Zero-based: this is page 7, and only the Current cases read it.
    state.current_page = 6;
    state.subset = c.subset;
    state.reverse = c.reverse;
    const auto options = state.to_print_options(10, labels(10));
    if (c.expected) {
      ASSERT_TRUE(options.has_value()) << c.what << ": " << options.error();
      EXPECT_EQ(options->pages, *c.expected) << c.what;
    } else {
      ASSERT_FALSE(options.has_value()) << c.what;
      EXPECT_EQ(options.error(), c.expected.error()) << c.what;
    }
  }
  PrintDialogState wrong;
  wrong.page_choice = PrintPageChoice::Range;
  // "12" lies past the ten labels and "two" matches none of them.
  for (const char* text : {"12", "two"}) {
    wrong.range_text = text;
    EXPECT_FALSE(wrong.to_print_options(10, labels(10)).has_value()) << text;
  }
  wrong.page_choice = PrintPageChoice::Selected;
  // Index 2 exists but 11 is past the last index, 9; one bad entry refuses the whole selection.
  wrong.selected_pages = {2, 11};
  EXPECT_FALSE(wrong.to_print_options(10, labels(10)).has_value());
}

TEST(PrintDialogRules, LayoutPaperAndTheCutAndStackConflict) {
  PrintDialogState state;
  state.mode = PrintMode::Multiple;
  // Each grid is rows, then columns: 6 gives two rows of three. 5 has no exact grid and gets three
  // rows of two, with one cell to spare.
  const std::pair<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>> grids[] = {
      {2, {1, 2}}, {4, {2, 2}}, {6, {2, 3}}, {9, {3, 3}}, {16, {4, 4}}, {5, {3, 2}}};
  for (const auto& [per_sheet, grid] : grids) {
    state.per_sheet = per_sheet;
    const auto options = state.to_print_options(3, labels(3));
    ASSERT_TRUE(options.has_value());
    // std::get throws if the layout holds another kind, so this also checks that the mode chose
    // the layout.
    const auto& multiple = std::get<print::PrintLayout::Multiple>(options->layout.kind);
    EXPECT_EQ(std::pair(multiple.rows, multiple.columns), grid) << per_sheet;
  }
  state.order = 4;
  state.two_sided = 1;
  EXPECT_EQ(state.to_print_options(3, labels(3)).error(),
            "Cut and stack needs Two-sided: Off. Print single-sided sheets.");
  state.two_sided = 0;
  EXPECT_EQ(std::get<print::PrintLayout::Multiple>(state.to_print_options(3, labels(3))->layout.kind).order,
            print::PageOrder::CutStack);
  // Any other mode lets two-sided printing pass, whatever order is kept for Multiple.
  state.two_sided = 1;
  state.mode = PrintMode::Size;
  EXPECT_TRUE(state.to_print_options(3, labels(3)).has_value());

  // The custom percentage is always the field's, also edited after "Custom scale:" was chosen.
  state.size_mode = SizeMode{SizeMode::Kind::Custom, 150};
  state.custom_scale = 64;
  // Kept in a named variable because `scaling` refers into it; a temporary would be gone by the
  // next statement.
  const auto single = state.to_print_options(3, labels(3));
  const auto& scaling = std::get<print::PrintLayout::Single>(single->layout.kind).scaling;
  EXPECT_EQ(std::get<print::PageScaling::Custom>(scaling.mode).scale, 64);

  state.mode = PrintMode::Poster;
  state.tile_scale = 250;
  state.overlap = 9;
  state.cut_marks = false;
  state.paper = 4;
  const auto poster = state.to_print_options(3, labels(3));
  const auto& tiles = std::get<print::PrintLayout::Poster>(poster->layout.kind);
  EXPECT_EQ(std::tuple(tiles.scale, tiles.overlap, tiles.cut_marks), std::tuple(250.0, 9.0, false));
  EXPECT_EQ(poster->paper, std::pair(595.28, 841.89));
  state.paper = 17;
  EXPECT_EQ(state.to_print_options(3, labels(3))->paper, std::pair(419.53, 595.28));
}

TEST(PrintDialogRules, AnOpeningTakesTheTabsSelectionAndKeepsTheRest) {
  PrintDialogState used;
  used.printer = "Office";
  used.printers = {{"Office", true}};
  used.copies = 3;
  used.paper = 4;
  used.range_text = "2-3";
  used.preview_sheet = 5;
  // The tab's selection arrives unordered and comes out ascending; the last argument is the
  // current page's index.
  PrintDialogState state = reopen_print_state(used, {5, 1, 3}, 2);
  EXPECT_EQ(state.page_choice, PrintPageChoice::Selected);
  EXPECT_EQ(state.selected_pages, (Pages{1, 3, 5}));
  EXPECT_EQ(state.printer, std::nullopt);
  EXPECT_TRUE(state.printers.empty());
  EXPECT_EQ(state.preview_sheet, 0u);
  EXPECT_EQ(std::tuple(state.copies, state.paper, state.range_text, state.current_page),
            std::tuple(std::uint32_t{3}, std::size_t{4}, std::string("2-3"), std::uint64_t{2}));

  // Without a selection a selection choice falls back to "All"; other choices remain.
  EXPECT_EQ(reopen_print_state(state, {}, 0).page_choice, PrintPageChoice::All);
  state.page_choice = PrintPageChoice::Current;
  EXPECT_EQ(reopen_print_state(state, {}, 0).page_choice, PrintPageChoice::Current);
}

// Either orientation matches, and so does a small rounding difference: 596 is 0.72 points off A4's
// width and passes, while 590 is 5.28 off and does not.
TEST(PrintDialogRules, APageIsMatchedToThePaperItWasMadeFor) {
  const struct {
    double width, height;
    std::optional<std::string_view> paper;
  } pages[] = {
      {595.28, 841.89, "A4"},  {841.89, 595.28, "A4"}, {596, 842, "A4"}, {612, 792, "US Letter"}, {419.5, 595.3, "A5"},
      {612, 1008, "US Legal"}, {500, 500, {}},         {0, 0, {}},       {590, 841.89, {}},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(std::to_string(page.width) + " x " + std::to_string(page.height));
    const auto found = paper_for_page(page.width, page.height);
    // Compared on its own because the name check below is skipped when either side is empty.
    EXPECT_EQ(found.has_value(), page.paper.has_value());
    if (found && page.paper) {
      EXPECT_EQ(print::paper_sizes[*found].name, *page.paper);
    }
  }
}

TEST(PrintDialogRules, FileNamePaperTextAndPreviewSheet) {
  // The ending is dropped in any letter case and repeatedly, so "a.pdf.pdf" leaves "a"; a name
  // without it still gains ".pdf".
  const std::pair<std::string_view, std::string_view> names[] = {{"Report.pdf", "Report (print).pdf"},
                                                                 {"scan.PDF", "scan (print).pdf"},
                                                                 {"a.pdf.pdf", "a (print).pdf"},
                                                                 {"notes", "notes (print).pdf"}};
  for (const auto& [name, file] : names) EXPECT_EQ(print_file_name(name), file);
  // There are 72 points to the inch: 612 / 72 = 8.50 and 792 / 72 = 11.00. Width stays first, also
  // for landscape.
  EXPECT_EQ(paper_size_text(612, 792), "8.50 \u00d7 11.00 in");
  EXPECT_EQ(paper_size_text(841.89, 595.28), "11.69 \u00d7 8.27 in");
  // Sheets count from 0, so the last of two is 1. With no sheets the result is 0, where count - 1
  // would wrap around.
  EXPECT_EQ(clamp_preview_sheet(7, 2), 1u);
  EXPECT_EQ(clamp_preview_sheet(7, 0), 0u);
  EXPECT_EQ(clamp_preview_sheet(1, 3), 1u);
}

TEST(PrintDialogRules, DriverOptionsKeepOnlyWhatDiffersFromTheDefault) {
  const PrinterOption tray{"tray", "Paper tray", "Paper", "auto", {{"auto", "Automatic"}, {"2", "Tray 2"}}};
  std::map<std::string, std::string> chosen;
  // With no entry under the option's key "tray", its default "auto" is the value.
  EXPECT_EQ(driver_option_value(chosen, tray), "auto");
  choose_driver_option(chosen, tray, "2");
  EXPECT_EQ(chosen, (std::map<std::string, std::string>{{"tray", "2"}}));
  EXPECT_EQ(driver_option_value(chosen, tray), "2");
  // Picking the default again forgets the entry, so nothing is left to reset.
  choose_driver_option(chosen, tray, "auto");
  EXPECT_TRUE(chosen.empty());
  EXPECT_EQ(driver_option_value(chosen, tray), "auto");
}

// Runs are half-open index pairs. "Paper" returning after the ungrouped option starts a run of its
// own, {3, 4}, instead of joining {0, 2}.
TEST(PrintDialogRules, PrinterOptionsRunByConsecutiveGroups) {
  const auto option = [](const char* group) { return PrinterOption{"k", "l", group, "", {}}; };
  const std::vector<PrinterOption> options = {option("Paper"), option("Paper"), option(""), option("Paper"),
                                              option("Finishing")};
  using Runs = std::vector<std::pair<std::size_t, std::size_t>>;
  EXPECT_EQ(printer_option_runs(options), (Runs{{0, 2}, {2, 3}, {3, 4}, {4, 5}}));
  EXPECT_TRUE(printer_option_runs({}).empty());
}

}  // namespace
}  // namespace quirelet::gui
