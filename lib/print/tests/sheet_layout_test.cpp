// The sheet layouts as pure geometry: one page per sheet, booklets, grids and posters, and the
// options they refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "quirelet/print/print_options.hpp"

namespace quirelet::print {
namespace {

// Width and height in points, 72 to the inch: 8.5 by 11 inches.
constexpr std::pair<double, double> kLetter{612, 792};

PrintOptions options(std::vector<std::uint64_t> pages, PrintLayout layout,
                     SheetOrientation orientation = SheetOrientation::Auto, std::pair<double, double> paper = kLetter) {
  PrintOptions o;
  o.pages = std::move(pages);
  o.layout = std::move(layout);
  o.orientation = orientation;
  o.paper = paper;
  return o;
}

// The layout is Fit whatever is passed; tests of the other scalings build their layout in place.
PrintLayout single(PageScaling::Fit) {
  return PrintLayout{PrintLayout::Single{{PageScaling::Fit{}}}};
}

// Success reads "ok", so one string comparison covers both accepted and refused options.
std::string error_of(const PageSizes& sizes, const PrintOptions& o) {
  const auto result = compute_print_layout(sizes, o);
  return result ? std::string("ok") : result.error().fmt();
}

// Elements are in PDF order a, b, c, d, e, f: x' = a*x + c*y + e and y' = b*x + d*y + f, so the
// last two are the shift.
void expect_matrix(const std::array<double, 6>& got, const std::array<double, 6>& want) {
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << "element " << i;
}

// Page indices in placement order. A blank place has no placement, so it shortens the list instead
// of leaving a gap.
std::vector<std::uint64_t> positions(const PrintSheet& sheet) {
  std::vector<std::uint64_t> out;
  for (const PlacedPage& p : sheet.placements) out.push_back(p.page);
  return out;
}

TEST(SheetLayout, PageListAndPaperChecks) {
  const PageSizes sizes(3, {612, 792});
  // Indices are 0-based, so with three pages both 3 and 4 are out of range and nothing is left to
  // print.
  EXPECT_EQ(error_of(sizes, options({3, 4}, single({}))), "there are no pages to print");
  EXPECT_EQ(error_of(sizes, options({}, single({}))), "there are no pages to print");
  // One inch, 72 points, is the smallest side accepted; 71.9 below is refused.
  EXPECT_EQ(error_of(sizes, options({0}, single({}), SheetOrientation::Auto, {72, 72})), "ok");
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  // Infinity would pass a plain lower bound and NaN makes every ordered comparison false, so both
  // need refusing explicitly or by a check written with them in mind.
  for (const auto& paper :
       {std::pair{71.9, 792.0}, std::pair{612.0, 71.9}, std::pair{kInf, 792.0}, std::pair{kNan, 792.0}})
    EXPECT_EQ(error_of(sizes, options({0}, single({}), SheetOrientation::Auto, paper)), "invalid paper size");
  // Index 5 is dropped without an error, while the repeated 2 is kept and gives two sheets.
  const auto dropped = compute_print_layout(sizes, options({5, 2, 2}, single({})));
  ASSERT_TRUE(dropped);
  ASSERT_EQ(dropped->size(), 2u);
  EXPECT_EQ((*dropped)[0].placements[0].page, 2u);
  // Landscape paper lays out like portrait paper.
  const auto turned = compute_print_layout(sizes, options({0}, single({}), SheetOrientation::Auto, {792, 612}));
  ASSERT_TRUE(turned);
  EXPECT_EQ((*turned)[0].width, 612);
}

TEST(SheetLayout, SinglePageScaling) {
  const PageSizes square = {{100, 100}};
  const auto fit = compute_print_layout(square, options({0}, single({})));
  ASSERT_TRUE(fit);
  EXPECT_EQ((*fit)[0].width, 612);
  EXPECT_EQ((*fit)[0].height, 792);
  // An 18-point margin leaves 576 x 756. The smaller ratio, 576 / 100 = 5.76, sets the scale, and
  // the spare height is halved: 18 + (756 - 576) / 2 = 108.
  expect_matrix((*fit)[0].placements[0].matrix, {5.76, 0, 0, 5.76, 18, 108});
  const auto shrink =
      compute_print_layout(square, options({0}, PrintLayout{PrintLayout::Single{{PageScaling::Shrink{}}}}));
  ASSERT_TRUE(shrink);
  // Shrink never enlarges, so the small page keeps scale 1 and is centred: (612 - 100) / 2 = 256
  // and (792 - 100) / 2 = 346.
  expect_matrix((*shrink)[0].placements[0].matrix, {1, 0, 0, 1, 256, 346});
  const auto custom =
      compute_print_layout(square, options({0}, PrintLayout{PrintLayout::Single{{PageScaling::Custom{250}}}}));
  ASSERT_TRUE(custom);
  EXPECT_NEAR((*custom)[0].placements[0].matrix[0], 2.5, 1e-12);
  for (const double bad :
       {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    EXPECT_EQ(error_of(square, options({0}, PrintLayout{PrintLayout::Single{{PageScaling::Custom{bad}}}})),
              "the scale must be more than 0%");
  // A wide page under Auto turns the sheet, so the paper's long side becomes the width.
  const auto a4 =
      compute_print_layout({{842, 595}}, options({0}, single({}), SheetOrientation::Auto, {595.28, 841.89}));
  ASSERT_TRUE(a4);
  EXPECT_DOUBLE_EQ((*a4)[0].width, 841.89);
  // A page of zero width has no usable ratio; the scale falls back to 1 and the sheet is still
  // produced.
  const auto degenerate = compute_print_layout({{0, 100}}, options({0}, single({})));
  ASSERT_TRUE(degenerate);
  EXPECT_EQ((*degenerate)[0].placements[0].matrix[0], 1);
}

TEST(SheetLayout, Booklets) {
  const PageSizes pages(8, {612, 792});
  // Returns the page indices of each sheet side from left to right. A refused layout gives an
  // empty list, which matches none of the expectations.
  auto booklet = [&](std::vector<std::uint64_t> list, BookletSubset subset, Binding binding) {
    const auto sheets =
        compute_print_layout(pages, options(std::move(list), PrintLayout{PrintLayout::Booklet{subset, binding}}));
    std::vector<std::vector<std::uint64_t>> out;
    if (sheets)
      for (const PrintSheet& s : *sheets) out.push_back(positions(s));
    return out;
  };
  using Sides = std::vector<std::vector<std::uint64_t>>;
  // Eight pages fill two folded sheets, four sides. Fronts pair the last remaining page with the
  // first, {7, 0} then {5, 2}; backs are {1, 6} and {3, 4}. Right binding swaps the two halves of
  // each side.
  EXPECT_EQ(booklet({0, 1, 2, 3, 4, 5, 6, 7}, BookletSubset::Both, Binding::Left),
            (Sides{{7, 0}, {1, 6}, {5, 2}, {3, 4}}));
  EXPECT_EQ(booklet({0, 1, 2, 3, 4, 5, 6, 7}, BookletSubset::Both, Binding::Right),
            (Sides{{0, 7}, {6, 1}, {2, 5}, {4, 3}}));
  EXPECT_EQ(booklet({0, 1, 2, 3, 4, 5, 6, 7}, BookletSubset::Back, Binding::Left), (Sides{{1, 6}, {3, 4}}));
  // The page count is padded to a multiple of four. The three blanks have no placement, so the
  // front lists only page 0 and the back stays as an empty side.
  EXPECT_EQ(booklet({0}, BookletSubset::Both, Binding::Left), (Sides{{0}, {}}));
  const auto one = compute_print_layout(pages, options({0}, PrintLayout{PrintLayout::Booklet{}}));
  ASSERT_TRUE(one);
  EXPECT_EQ((*one)[0].width, 792);
  // The single page sits on the right half, from x = 396.
  EXPECT_GE((*one)[0].placements[0].matrix[4], 396);
}

TEST(GridLayout, PagesPerSheetCounts) {
  // Each entry is a count and its (rows, columns). A count that fills no listed grid exactly gets
  // spare cells, as 3 does in 2 x 2, and 0 is treated like 1.
  const std::pair<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>> grids[] = {
      {2, {1, 2}}, {4, {2, 2}}, {6, {2, 3}}, {9, {3, 3}}, {16, {4, 4}},
      {0, {1, 1}}, {1, {1, 1}}, {3, {2, 2}}, {12, {4, 3}}};
  for (const auto& [count, grid] : grids) {
    const PrintLayout layout = PrintLayout::multiple(count);
    const auto& m = std::get<PrintLayout::Multiple>(layout.kind);
    EXPECT_EQ(std::pair(m.rows, m.columns), grid) << count;
    EXPECT_TRUE(m.auto_rotate);
    EXPECT_FALSE(m.border);
  }
}

TEST(GridLayout, TwoPerSheetAndTurnedPages) {
  const auto two = compute_print_layout(PageSizes(2, {612, 792}), options({0, 1}, PrintLayout::multiple(2)));
  ASSERT_TRUE(two);
  ASSERT_EQ(two->size(), 1u);
  EXPECT_EQ((*two)[0].width, 792);
  // The turned sheet has 756 x 576 inside its margins. Two columns with a 6-point gap are (756 -
  // 6) / 2 = 375 wide, which limits the scale of a 612-point page; the second column starts at 18
  // + 375 + 6 = 399.
  const double s = 375.0 / 612;
  expect_matrix((*two)[0].placements[0].matrix, {s, 0, 0, s, 18, 18 + (576 - 792 * s) / 2});
  EXPECT_NEAR((*two)[0].placements[1].matrix[4], 399, 1e-9);
  const auto turned = compute_print_layout(PageSizes(2, {792, 612}), options({0}, PrintLayout::multiple(2)));
  ASSERT_TRUE(turned);
  // A quarter turn maps x to -s*y + e, so the shift must be the cell's right edge, 18 + 375 = 393,
  // for the page to land inside the cell.
  expect_matrix((*turned)[0].placements[0].matrix, {0, s, -s, 0, 393, 18 + (576 - 792 * s) / 2});
  const auto nearly_square = compute_print_layout({{600, 600.5}}, options({0}, PrintLayout::multiple(2)));
  ASSERT_TRUE(nearly_square);
  // Element 1 is nonzero in a quarter turn, so 0 shows that a page half a point off square stays
  // upright.
  EXPECT_EQ((*nearly_square)[0].placements[0].matrix[1], 0);
  const auto portrait = compute_print_layout(PageSizes(2, {612, 792}),
                                             options({0, 1}, PrintLayout::multiple(2), SheetOrientation::Portrait));
  ASSERT_TRUE(portrait);
  EXPECT_EQ((*portrait)[0].width, 612);
  // On a portrait sheet the two cells are stacked. The y axis points up, so the first page has the
  // larger shift.
  EXPECT_GT((*portrait)[0].placements[0].matrix[5], (*portrait)[0].placements[1].matrix[5]);
}

TEST(GridLayout, CutStackAndBorders) {
  PrintLayout cut = PrintLayout::multiple(4);
  std::get<PrintLayout::Multiple>(cut.kind).order = PageOrder::CutStack;
  std::vector<std::uint64_t> ten(10);
  for (std::uint64_t i = 0; i < 10; ++i) ten[i] = i;
  const auto sheets = compute_print_layout(PageSizes(10, {612, 792}), options(ten, cut));
  ASSERT_TRUE(sheets);
  ASSERT_EQ(sheets->size(), 3u);
  // Ten pages in four cells need three sheets, and cell c of sheet s takes page 3c + s. Once the
  // printed stack is cut, each pile runs in order: 0, 1, 2, then 3, 4, 5. Places past page 9 stay
  // empty.
  EXPECT_EQ(positions((*sheets)[0]), (std::vector<std::uint64_t>{0, 3, 6, 9}));
  EXPECT_EQ(positions((*sheets)[1]), (std::vector<std::uint64_t>{1, 4, 7}));
  EXPECT_EQ(positions((*sheets)[2]), (std::vector<std::uint64_t>{2, 5, 8}));
  // Cut marks belong to the grid, not the pages, so partly filled sheets have all four too.
  for (const PrintSheet& s : *sheets) EXPECT_EQ(s.marks.size(), 4u);
  const auto& mark = (*sheets)[0].marks[0];
  // The mark lies in the middle of the gap between columns: 18 + 285 + 3 = 306, half the paper's
  // width. It runs 8 points up from the margin.
  EXPECT_NEAR(mark[0], 18 + (576 - 6) / 2.0 + 3, 1e-9);
  EXPECT_EQ(mark[1], 18);
  EXPECT_EQ(mark[3], 26);

  PrintLayout framed = PrintLayout::multiple(4);
  std::get<PrintLayout::Multiple>(framed.kind).border = true;
  const auto five = compute_print_layout(PageSizes(5, {612, 792}), options({0, 1, 2, 3, 4}, framed));
  ASSERT_TRUE(five);
  ASSERT_EQ(five->size(), 2u);
  ASSERT_EQ((*five)[1].placements.size(), 1u);
  // Only the filled cell is framed, and the lone page keeps the place and scale it would have on a
  // full sheet.
  ASSERT_EQ((*five)[1].frames.size(), 1u);
  EXPECT_EQ((*five)[0].placements[0].matrix, (*five)[1].placements[0].matrix);
  const SheetRect& frame = (*five)[1].frames[0];
  const auto& m = (*five)[1].placements[0].matrix;
  EXPECT_NEAR(frame.x0, m[4], 1e-9);
  // The frame follows the scaled page rather than its cell; the page is upright, so element 0 is
  // its scale.
  EXPECT_NEAR(frame.x1 - frame.x0, 612 * m[0], 1e-9);

  PrintLayout reversed = PrintLayout::multiple(4);
  std::get<PrintLayout::Multiple>(reversed.kind).order = PageOrder::VerticalReversed;
  const auto vr = compute_print_layout(PageSizes(2, {612, 792}), options({0, 1}, reversed));
  ASSERT_TRUE(vr);
  // The first page goes to the top of the right column, the second below it.
  EXPECT_GT((*vr)[0].placements[0].matrix[4], 300);
  EXPECT_GT((*vr)[0].placements[0].matrix[5], (*vr)[0].placements[1].matrix[5]);
}

TEST(GridLayout, Refusals) {
  auto grid = [](std::uint64_t rows, std::uint64_t columns) {
    PrintLayout::Multiple m;
    m.rows = rows;
    m.columns = columns;
    return PrintLayout{m};
  };
  const PageSizes pages(2, {612, 792});
  // 16 x 16 = 256 cells is accepted even on this small paper, where cells remain about 18 points
  // wide; 17 x 16 = 272 is over the limit.
  EXPECT_EQ(error_of(pages, options({0}, grid(16, 16), SheetOrientation::Portrait, {419.53, 595.28})), "ok");
  EXPECT_EQ(error_of(pages, options({0}, grid(17, 16))), "invalid number of pages per sheet");
  EXPECT_EQ(error_of(pages, options({0}, grid(0, 4))), "invalid number of pages per sheet");
  // The product 2^66 wraps to 0 in 64 bits, so an upper limit checked on the product alone would
  // not catch it.
  EXPECT_EQ(error_of(pages, options({0}, grid(1ULL << 33, 1ULL << 33))), "invalid number of pages per sheet");
  // 200 cells are within the count limit, but their 199 gaps of 6 points take 1194, more than
  // either side of the paper.
  EXPECT_EQ(error_of(pages, options({0}, grid(1, 200))), "the page grid does not fit on the paper");
  EXPECT_EQ(error_of({{612, 792}, {0, 5}}, options({0, 1}, grid(2, 2))), "invalid page size");
  EXPECT_EQ(error_of({{612, 792}, {std::numeric_limits<double>::quiet_NaN(), 5}}, options({0, 1}, grid(2, 2))),
            "invalid page size");
  // The size is positive, yet dividing a cell by such a tiny number overflows to infinity, so the
  // scale needs its own check.
  EXPECT_EQ(error_of({{1e-320, 1e-320}}, options({0}, grid(2, 2))), "page size cannot be scaled to the grid");
}

TEST(PosterLayout, TilesOfALetterPage) {
  const PrintLayout poster{PrintLayout::Poster{false, 100, 0}};
  const auto tiles = compute_print_layout({{612, 792}}, options({0}, poster));
  ASSERT_TRUE(tiles);
  ASSERT_EQ(tiles->size(), 4u);
  // Tiles are 576 x 756, taken from the page's top left, so the first starts at y = 792 - 756 =
  // 36. Its shift brings the clip's lower left corner to the margin: 18 - 0 and 18 - 36 = -18.
  EXPECT_EQ((*tiles)[0].placements[0].clip, (SheetRect{0, 36, 576, 792}));
  expect_matrix((*tiles)[0].placements[0].matrix, {1, 0, 0, 1, 18, -18});
  EXPECT_EQ((*tiles)[1].placements[0].clip, (SheetRect{576, 36, 1152, 792}));
  expect_matrix((*tiles)[1].placements[0].matrix, {1, 0, 0, 1, -558, -18});
  // The lower row begins at 36 - 756 = -720. Clips keep the full tile size even where they reach
  // past the page.
  EXPECT_EQ((*tiles)[2].placements[0].clip, (SheetRect{0, -720, 576, 36}));
  expect_matrix((*tiles)[2].placements[0].matrix, {1, 0, 0, 1, 18, 738});
  EXPECT_TRUE((*tiles)[0].marks.empty());

  const auto doubled = compute_print_layout({{612, 792}}, options({0}, PrintLayout{PrintLayout::Poster{true, 200, 0}}));
  ASSERT_TRUE(doubled);
  // At 200% the page is 1224 x 1584, and both 1224 / 576 and 1584 / 756 are a little over 2, so
  // three tiles are needed each way.
  EXPECT_EQ(doubled->size(), 9u);
  // Two marks at each of the four corners. They start 2 points outside the tile and run 14 points
  // outwards, so they never touch the printed content.
  ASSERT_EQ((*doubled)[0].marks.size(), 8u);
  EXPECT_EQ((*doubled)[0].marks[0], (std::array<double, 4>{16, 18, 2, 18}));
  EXPECT_EQ((*doubled)[0].marks[1], (std::array<double, 4>{18, 16, 18, 2}));
}

TEST(PosterLayout, Refusals) {
  const PageSizes letter = {{612, 792}};
  auto poster = [](double scale, double overlap) { return PrintLayout{PrintLayout::Poster{true, scale, overlap}}; };
  EXPECT_EQ(error_of(letter, options({0}, poster(0, 0))), "invalid tile scale or overlap");
  EXPECT_EQ(error_of(letter, options({0}, poster(100, -1))), "invalid tile scale or overlap");
  EXPECT_EQ(error_of(letter, options({0}, poster(std::numeric_limits<double>::quiet_NaN(), 0))),
            "invalid tile scale or overlap");
  // 288 is half the tile's 576-point width and already refused; 287.9 just passes.
  EXPECT_EQ(error_of(letter, options({0}, poster(100, 288))), "the overlap is larger than the tile");
  EXPECT_EQ(error_of(letter, options({0}, poster(100, 287.9))), "ok");
  // This tile count fits no 64-bit integer, so the limit has to be applied before any conversion
  // from double.
  EXPECT_EQ(error_of(letter, options({0}, poster(1e300, 0))), "the poster would need more than 1024 sheets");
  // 32 x 32 tiles pass, 33 x 32 fail.
  const PageSizes exact = {{576.0 * 32, 756.0 * 32}};
  EXPECT_EQ(error_of(exact, options({0}, poster(100, 0), SheetOrientation::Portrait)), "ok");
  const PageSizes over = {{576.0 * 33, 756.0 * 32}};
  EXPECT_EQ(error_of(over, options({0}, poster(100, 0), SheetOrientation::Portrait)),
            "the poster would need more than 1024 sheets");
}

}  // namespace
}  // namespace quirelet::print
