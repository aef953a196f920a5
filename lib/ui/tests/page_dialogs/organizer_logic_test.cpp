// The organizer's decisions without a window: selection with Shift and Ctrl, thumbnail size
// steps, the grid's shape and rows, where a drop lands and what it moves, the page filters and
// the bar's texts.
#include "page_dialogs/organizer_logic.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "page_dialogs/organizer_pictures.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

struct Click {
  std::uint64_t page;
  SelectModifiers modifiers;
};

struct SelectionCase {
  const char* name;
  PageSet before;
  std::optional<std::uint64_t> anchor;
  std::uint64_t current;
  bool seed;
  std::vector<Click> clicks;
  PageSet after;
  std::optional<std::uint64_t> anchor_after;
};

constexpr SelectModifiers kPlain{};
constexpr SelectModifiers kShift{true, false};
constexpr SelectModifiers kCtrl{false, true};

TEST(OrganizerSelection, ClicksWithModifiersFollowTheFileListRule) {
  const std::vector<SelectionCase> cases = {
      {"shift without anchor ranges from the current page",
       {},
       std::nullopt,
       2,
       false,
       {{5, kShift}},
       {2, 3, 4, 5},
       std::nullopt},
      {"shift on the anchor itself", {}, 4, 0, false, {{4, kShift}}, {4}, 4},
      {"shift after ctrl ranges from the ctrl page even when it was removed",
       {1, 3},
       1,
       0,
       false,
       {{3, kCtrl}, {6, kShift}},
       {3, 4, 5, 6},
       3},
      {"successive shift clicks extend from one anchor", {}, 3, 0, false, {{5, kShift}, {1, kShift}}, {1, 2, 3}, 3},
      {"plain click on a selected page of many keeps it alone", {1, 2, 3}, 1, 0, false, {{2, kPlain}}, {2}, 2},
      {"ctrl on the only selected page empties the selection", {4}, 4, 0, false, {{4, kCtrl}}, {}, 4},
      {"seeded ctrl adds the current page first", {}, std::nullopt, 4, true, {{7, kCtrl}}, {4, 7}, 7},
      {"seeded ctrl on the current page selects it alone", {}, std::nullopt, 4, true, {{4, kCtrl}}, {4}, 4},
      {"the grid does not seed", {}, std::nullopt, 4, false, {{7, kCtrl}}, {7}, 7},
      {"a page at the page count changes nothing", {2}, 2, 0, false, {{10, kPlain}, {10, kShift}}, {2}, 2},
      {"shift with ctrl held still ranges", {}, 1, 0, false, {{3, {true, true}}}, {1, 2, 3}, 1},
  };
  for (const SelectionCase& c : cases) {
    PageSelectionState selection{c.before, c.anchor};
    for (const Click& click : c.clicks) {
      select_page_with_modifiers(selection, click.page, 10, c.current, click.modifiers, c.seed);
    }
    EXPECT_EQ(selection.selected_pages, c.after) << c.name;
    EXPECT_EQ(selection.selection_anchor, c.anchor_after) << c.name;
  }
  // Pages that an edit took away leave the selection, and so does an anchor on one of them.
  PageSelectionState shrunk{{1, 4, 6}, 6};
  shrunk.drop_pages_from(5);
  EXPECT_EQ(shrunk.selected_pages, (PageSet{1, 4}));
  EXPECT_FALSE(shrunk.selection_anchor.has_value());
  PageSelectionState kept{{1, 4}, 4};
  kept.drop_pages_from(5);
  EXPECT_EQ(kept.selected_pages, (PageSet{1, 4}));
  EXPECT_EQ(kept.selection_anchor, 4U);
  EXPECT_EQ(pages_to_act_on({}, 3), std::vector<std::uint64_t>{3});
  EXPECT_EQ(pages_to_act_on({5, 1}, 3), (std::vector<std::uint64_t>{1, 5}));
}

TEST(OrganizerThumbnails, SizeStepsStopAtTheBoundsAndIgnoreNonNumbers) {
  std::vector<std::string> up;
  float scale = 1;
  for (int i = 0; i < 6; ++i) {
    up.push_back(thumbnail_scale_label(scale));
    scale = apply_thumbnail_scale(scale, scale * 1.25F);
  }
  EXPECT_EQ(up, (std::vector<std::string>{"100%", "125%", "156%", "195%", "244%", "300%"}));
  std::vector<std::string> down;
  scale = 1;
  for (int i = 0; i < 5; ++i) {
    down.push_back(thumbnail_scale_label(scale));
    scale = apply_thumbnail_scale(scale, scale / 1.25F);
  }
  EXPECT_EQ(down, (std::vector<std::string>{"100%", "80%", "64%", "51%", "50%"}));
  EXPECT_EQ(apply_thumbnail_scale(1.5F, std::numeric_limits<float>::quiet_NaN()), 1.5F);
  EXPECT_EQ(apply_thumbnail_scale(1.5F, std::numeric_limits<float>::infinity()), 1.5F);
  EXPECT_EQ(apply_thumbnail_scale(2.0F, 4.0F), 3.0F);
}

// A zoom of the thumbnails scales the factor only over the grid and outside a middle-button pan;
// otherwise a size the controls asked for applies and is taken. Bounds hold either way.
TEST(OrganizerThumbnails, ZoomInputScalesTheFactorWithinItsBounds) {
  struct Case {
    const char* name;
    float current;
    float zoom;
    bool inside;
    bool pan_busy;
    std::optional<float> requested;
    std::optional<float> result;
    bool request_left;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"twice at 2.0 stops at 3.0", 2.0F, 2.0F, true, false, std::nullopt, 3.0F, false},
      {"a tenth at 1.0 stops at 0.5", 1.0F, 0.1F, true, false, std::nullopt, 0.5F, false},
      {"zoom wins over a request, which waits", 1.0F, 1.5F, true, false, 2.0F, 1.5F, true},
      {"outside the grid the request applies", 1.0F, 1.5F, false, false, 2.0F, 2.0F, false},
      {"a pan holds the zoom back", 1.0F, 1.5F, true, true, std::nullopt, std::nullopt, false},
      {"no zoom and no request", 1.0F, 1.0005F, true, false, std::nullopt, std::nullopt, false},
      {"not a number changes nothing", 1.0F, 1.0F, true, false, nan, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<float> requested = c.requested;
    EXPECT_EQ(next_thumbnail_scale(c.current, c.zoom, c.inside, c.pan_busy, requested), c.result);
    EXPECT_EQ(requested.has_value(), c.request_left);
  }
}

// The page that keeps its place: the one under the pointer, else the first reaching into view.
TEST(OrganizerThumbnails, TheZoomAnchorIsThePageUnderThePointerElseTheFirstInView) {
  const std::vector<GridCell> cells = {
      {0, 0, -200, 100, -50}, {1, 100, -200, 200, -50}, {2, 0, -50, 100, 100}, {3, 100, -50, 200, 100}};
  const auto under = zoom_anchor(cells, 0, std::array{150.0F, 20.0F});
  ASSERT_TRUE(under);
  EXPECT_EQ(under->page, 3u);
  EXPECT_EQ(under->offset, -50);
  const auto first = zoom_anchor(cells, 0, std::array{500.0F, 20.0F});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->page, 2u);
  EXPECT_EQ(zoom_anchor({}, 0, std::nullopt), std::nullopt);
}

TEST(OrganizerGrid, ShapeRowsAndPaperFollowTheCellSize) {
  const auto cell = organizer_cell_size(1);
  EXPECT_EQ(cell, (std::array<float, 2>{190, 250}));
  // Narrower than a cell and its margin: still one column.
  EXPECT_EQ(grid_shape(100, 3, cell).columns, 1u);
  EXPECT_EQ(grid_shape(100, 3, cell).rows, 3u);
  const GridShape wide = grid_shape(1000, 11, cell);
  EXPECT_EQ(wide.columns, 5u);
  EXPECT_EQ(wide.rows, 3u);
  EXPECT_FLOAT_EQ(wide.left_offset, (1000 - 5 * 190) / 2.0F);
  EXPECT_EQ(grid_shape(1000, 0, cell).rows, 0u);

  EXPECT_EQ(grid_rows_in_view(0, 600, 250, 100), (std::array<std::size_t, 2>{0, 4}));
  EXPECT_EQ(grid_rows_in_view(2520, 3120, 250, 100), (std::array<std::size_t, 2>{9, 14}));
  EXPECT_EQ(grid_rows_in_view(2520, 3120, 250, 12), (std::array<std::size_t, 2>{9, 12}));

  // A page of the box's proportions fills the box; a wider one keeps the box's width.
  const GridCell box{0, 0, 0, 190, 250};
  const GridCell same = paper_rect(box, 146, 194);
  EXPECT_FLOAT_EQ(same.x1 - same.x0, 146);
  EXPECT_FLOAT_EQ(same.y1 - same.y0, 194);
  EXPECT_FLOAT_EQ(same.y0, 16);
  const GridCell landscape = paper_rect(box, 300, 200);
  EXPECT_FLOAT_EQ(landscape.x1 - landscape.x0, 146);
  EXPECT_FLOAT_EQ((landscape.x0 + landscape.x1) / 2, 95);
}

TEST(OrganizerGrid, DropsLandAtTheNearestCellAndMoveOnlyWhenSomethingChanges) {
  const std::vector<GridCell> cells = {{0, 0, 0, 100, 100}, {1, 100, 0, 200, 100}, {2, 0, 100, 100, 200}};
  EXPECT_EQ(organizer_drop_index({}, 5, 5), std::nullopt);
  EXPECT_EQ(organizer_drop_index(cells, 10, 50), 0u);
  EXPECT_EQ(organizer_drop_index(cells, 90, 50), 1u);
  // As near the cell above as the cell to the left: page 1 decides, and its centre counts as right.
  EXPECT_EQ(organizer_drop_index(cells, 150, 150), 2u);
  EXPECT_EQ(organizer_drop_index(cells, 500, 50), 2u);   // right of the last cell of a row
  EXPECT_EQ(organizer_drop_index(cells, 60, 1000), 3u);  // far below the last page: after it
  // Equally near two cells: the earlier one decides.
  EXPECT_EQ(organizer_drop_index(cells, 100, -10), 1u);
  // An inverted rectangle is infinitely far: any real cell beats it, and among inverted ones alone
  // the first decides.
  const std::vector<GridCell> inverted = {{4, 100, 0, 0, 100}, {5, 300, 0, 400, 100}, {6, 0, 100, 100, 0}};
  EXPECT_EQ(organizer_drop_index(inverted, 10, 50), 5u);
  const std::vector<GridCell> all_inverted = {{4, 100, 0, 0, 100}, {6, 0, 100, 100, 0}};
  EXPECT_EQ(organizer_drop_index(all_inverted, 10, 50), 4u);
  EXPECT_EQ(organizer_drop_index(all_inverted, 90, 50), 5u);

  struct MoveCase {
    std::vector<std::uint64_t> dragged;
    std::uint64_t index;
    std::optional<std::uint64_t> target;
  };
  const std::vector<MoveCase> moves = {
      {{1, 2}, 5, 3},
      {{1, 2}, 1, std::nullopt},
      {{1, 2}, 2, std::nullopt},
      {{1, 2}, 3, std::nullopt},
      {{1, 3}, 2, 1},
      {{1, 3}, 1, 1},
      {{0}, 3, 2},
      {{4}, 0, 0},
      {{}, 2, std::nullopt},
  };
  for (const MoveCase& m : moves) {
    const auto move = drop_move(m.dragged, m.index);
    ASSERT_EQ(move.has_value(), m.target.has_value()) << m.index;
    if (move) {
      EXPECT_EQ(move->target, *m.target);
      EXPECT_EQ(move->pages, m.dragged);
    }
  }
}

TEST(OrganizerFilters, PagesAreChosenByParityAndDisplayedOrientation) {
  std::vector<render::PageInfo> pages(5);
  pages[0].width = 612, pages[0].height = 792;
  pages[1].width = 792, pages[1].height = 612;  // a portrait page turned a quarter
  pages[2].width = 500, pages[2].height = 500;
  pages[3].width = 612, pages[3].height = 792;
  pages[4].width = 900, pages[4].height = 300;
  EXPECT_EQ(pages_matching(pages, PageFilter::All), (PageSet{0, 1, 2, 3, 4}));
  EXPECT_EQ(pages_matching(pages, PageFilter::Odd), (PageSet{0, 2, 4}));
  EXPECT_EQ(pages_matching(pages, PageFilter::Even), (PageSet{1, 3}));
  EXPECT_EQ(pages_matching(pages, PageFilter::Landscape), (PageSet{1, 4}));
  EXPECT_EQ(pages_matching(pages, PageFilter::Portrait), (PageSet{0, 2, 3}));
  EXPECT_EQ(pages_matching(pages, PageFilter::None), PageSet{});
}

TEST(OrganizerTexts, StatusAndCountsAreWrittenPlainly) {
  EXPECT_EQ(organizer_status(0, 0, 12), "Page 1 of 12");
  EXPECT_EQ(organizer_status(1, 0, 12), "1 page selected");
  EXPECT_EQ(organizer_status(3, 0, 12), "3 pages selected");
  EXPECT_EQ(page_count_text(1), "1 page");
  EXPECT_EQ(page_count_text(1000), "1000 pages");
}

// The same texts in the interface language: German here, English again afterwards.
TEST(OrganizerTexts, StatusAndCountsFollowTheInterfaceLanguage) {
  ui::set_current_language(*ui::UiLanguage::find("de"));
  const std::vector<std::string> german = {organizer_status(0, 0, 12), organizer_status(1, 0, 12),
                                           organizer_status(3, 0, 12), page_count_text(1), page_count_text(4)};
  ui::set_current_language(ui::english());
  EXPECT_EQ(german, (std::vector<std::string>{"Seite 1 von 12", "1 Seite ausgewählt", "3 Seiten ausgewählt", "1 Seite",
                                              "4 Seiten"}));
  EXPECT_EQ(organizer_status(0, 0, 12), "Page 1 of 12");
}

// Where each page of the document stood before an edit, which the grid's pictures follow.
TEST(OrganizerLogic, PagesBeforeAnEditFollowWhatTheEditDid) {
  using Op = engine::EditOperation;
  using Before = std::vector<std::optional<std::uint64_t>>;
  constexpr auto none = std::nullopt;
  const struct {
    const char* what;
    engine::EditOperation operation;
    std::uint64_t old_count;
    std::uint64_t new_count;
    Before expected;
  } cases[] = {
      {"two pages deleted", Op::DeletePages{{1, 3}}, 5, 3, {0, 2, 4}},
      {"a block moved behind two staying pages", Op::MovePages{{0, 1}, 2}, 5, 5, {2, 3, 0, 1, 4}},
      {"a block moved past the end", Op::MovePages{{1}, 9}, 3, 3, {0, 2, 1}},
      {"a blank page inserted", Op::InsertBlankPage{1, {}}, 3, 4, {0, none, 1, 2}},
      {"two pages of a file inserted at the end",
       Op::InsertPagesFromFile{"f.pdf", std::nullopt, {}, 3},
       3,
       5,
       {0, 1, 2, none, none}},
      {"pages turned keep their places", Op::RotatePages{{0}, 90}, 2, 2, {0, 1}},
      {"a count the operation cannot give", Op::DeletePages{{0}}, 3, 3, {none, none, none}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pages_before_edit(c.operation, c.old_count, c.new_count), c.expected) << c.what;
  }
}

// A cell whose thumbnail is too coarse asks for a preview at the paper's width, unless the preview
// it holds is of this state of the document and 0.9 to 1.6 times as wide as the paper needs, or
// the page's drawing failed.
TEST(OrganizerPictures, APreviewIsAskedForOnlyWhileTheHeldOneDoesNotServe) {
  struct Case {
    const char* name;
    std::optional<HeldPreview> held;
    bool failed;
    std::optional<float> scale;
  };
  // A paper 300 pixels wide for a page 600 points wide.
  const CellPictureWish wish{.page = 4, .page_count = 9, .needed_px = 300, .page_width = 600, .visible = true};
  const Case cases[] = {
      {"none held", std::nullopt, false, 0.5F},
      {"fitting", HeldPreview{300, false}, false, std::nullopt},
      {"at 0.9", HeldPreview{270, false}, false, std::nullopt},
      {"at 1.6", HeldPreview{480, false}, false, std::nullopt},
      {"too narrow", HeldPreview{260, false}, false, 0.5F},
      {"too wide", HeldPreview{490, false}, false, 0.5F},
      {"stale", HeldPreview{300, true}, false, 0.5F},
      {"failed", std::nullopt, true, std::nullopt},
      {"failed, too narrow", HeldPreview{100, false}, true, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(preview_scale_to_ask(c.held, wish, c.failed), c.scale) << c.name;
  CellPictureWish narrow_page = wish;
  narrow_page.page_width = 0.25F;
  EXPECT_EQ(preview_scale_to_ask(std::nullopt, narrow_page, false), 300.0F);
}

}  // namespace
}  // namespace quirelet::gui
