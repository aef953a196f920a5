// The appearances we write, drawn by our rasteriser and by pdftoppm and mutool draw: the
// renderers agree inside the comment's rectangle and nothing is drawn outside it.
#include <gtest/gtest.h>

#include <cmath>

#include "annot_fixture.hpp"
#include "comment_kinds.hpp"
#include "page_images.hpp"
#include "quirelet/annot/edit.hpp"
#include "quirelet/annot/new_comment.hpp"
#include "quirelet/annot/style.hpp"

namespace quirelet::annot {
namespace {

// The least share of agreement two renderers must reach. The comparison test uses the same figure
// from the other side: images of different shapes have to stay below it.
constexpr double kRequiredAgreement = 0.98;
const CommentContext kContext{"render-test", "D:20251218101500Z"};

// Pixels count from the upper-left corner with y going down, one pixel to a point. After growing,
// the edges may be negative or lie beyond the page.
struct DeviceBox {
  std::int64_t x0, y0, x1, y1;
};

// The device pixels /Rect covers on a W by H page turned by `rotate`, grown by `grow` pixels.
DeviceBox device_box(const std::vector<double>& rect, double w, double h, int rotate, std::int64_t grow) {
  // The four corners are all mapped and the extremes taken, so the order of the numbers in /Rect
  // and the turn do not matter. For [100 100 300 250] on a page 792 high, x runs from 100 to 300
  // and y from 542 to 692; turned by 90, x runs from 100 to 250 and y from 100 to 300.
  double xs[2] = {rect[0], rect[2]}, ys[2] = {rect[1], rect[3]};
  double dx0 = 1e9, dy0 = 1e9, dx1 = -1e9, dy1 = -1e9;
  for (const double x : xs) {
    for (const double y : ys) {
      // `w` and `h` are the sizes before turning, so at 90 and 270 the device image is `h` wide.
      double dx = x, dy = h - y;
      if (rotate == 90) dx = y, dy = x;
      if (rotate == 180) dx = w - x, dy = y;
      if (rotate == 270) dx = h - y, dy = w - x;
      dx0 = std::min(dx0, dx), dy0 = std::min(dy0, dy), dx1 = std::max(dx1, dx), dy1 = std::max(dy1, dy);
    }
  }
  return {static_cast<std::int64_t>(std::floor(dx0)) - grow, static_cast<std::int64_t>(std::floor(dy0)) - grow,
          static_cast<std::int64_t>(std::ceil(dx1)) + grow, static_cast<std::int64_t>(std::ceil(dy1)) + grow};
}

struct RenderCase {
  std::string name;
  NewComment comment;
  int rotate = 0;
  // Changes made to the dictionary after creation (a dash pattern), then drawn again.
  std::string extra_bs{};
};

// Creates the comment, saves the document and draws the saved bytes, so the writer is tested along
// with the appearance. A failed ASSERT leaves only this function, and the caller goes on with its
// next case.
void check_renders(const RenderCase& c) {
  SCOPED_TRACE(c.name);
  auto doc = test::new_document(1, c.rotate);
  (void)test::add_picture(doc);
  const auto index = create_comment(doc, c.comment, kContext);
  ASSERT_TRUE(index.has_value()) << index.error().describe();
  // Replacing /BS alone would leave the appearance drawn for the old border in place, so it has to
  // be generated again before saving.
  if (!c.extra_bs.empty()) {
    const auto located = locate_comment(doc, 0, *index);
    ASSERT_TRUE(located);
    cos::CosObject copy = *doc.get_object(located->comment.number);
    copy.as_dictionary()->set("BS", cos::CosObject(test::parse_dict(c.extra_bs)));
    doc.replace_object(located->comment.number, std::move(copy));
    ASSERT_TRUE(regenerate_annotation_appearance(doc, located->comment));
  }
  const cos::CosDictionary dict = test::annotation(doc, 0, *index);
  const auto rect = test::numbers_of(dict.get("Rect"));
  ASSERT_EQ(rect.size(), 4U);
  const auto bytes = test::save_bytes(doc);
  const auto ours = test::render_ours(bytes);
  ASSERT_TRUE(ours.has_value());
  // An icon flagged NoRotate stays upright on a turned page, turned about its Rect's upper-left
  // corner, so it leaves its Rect there; the whole page is compared instead.
  constexpr std::int64_t kNoRotate = 16;
  // Without /F the flags count as 0, and the comment turns with the page.
  const bool upright = c.rotate != 0 && (dict.get_integer("F").value_or(0) & kNoRotate) != 0;
  // The single pixel of growth leaves room for antialiased edges.
  const DeviceBox tight = device_box(rect, 612, 792, c.rotate, 1);
  if (!upright) {
    EXPECT_FALSE(test::ink_outside(*ours, tight.x0, tight.y0, tight.x1, tight.y1)) << "drawn outside /Rect";
  }
  const DeviceBox page_area{0, 0, static_cast<std::int64_t>(ours->width), static_cast<std::int64_t>(ours->height)};
  // A margin of 3 pixels brings some background into the comparison, so ink that another renderer
  // puts just outside the box lowers the share.
  const DeviceBox area = upright ? page_area : device_box(rect, 612, 792, c.rotate, 3);
  // A box near the page edge can start at a negative pixel, which would turn into a huge number as
  // an unsigned value.
  const auto clamp = [](std::int64_t v) { return static_cast<std::uint32_t>(std::max<std::int64_t>(v, 0)); };
  for (const std::string tool : {"pdftoppm", "mutool"}) {
    const auto theirs = test::render_with(tool, bytes);
    if (!theirs) continue;  // the tool is not installed
    const double share =
        test::agreement(*ours, *theirs, clamp(area.x0), clamp(area.y0), clamp(area.x1), clamp(area.y1));
    EXPECT_GE(share, kRequiredAgreement) << tool;
  }
}

// The comparison itself must tell shapes apart: a square and an oval in the same rectangle,
// and the same square moved by two points, disagree.
TEST(AppearanceRender, ComparisonSeesDifferentShapes) {
  auto render = [](const NewComment& comment) {
    auto doc = test::new_document();
    EXPECT_TRUE(create_comment(doc, comment, kContext).has_value());
    return *test::render_ours(test::save_bytes(doc));
  };
  NewComment square = test::styled(Rectangle{{100, 100}, {300, 250}});
  square.interior_color = RgbColor{0.2, 0.6, 1};
  // Copying the square keeps its colours and width, so the kind alone makes the images differ.
  NewComment oval = square;
  oval.kind = Oval{{100, 100}, {300, 250}};
  NewComment moved = square;
  moved.kind = Rectangle{{102, 100}, {302, 250}};
  const auto a = render(square);
  const auto b = render(oval);
  const auto c = render(moved);
  // The window holds both squares with 4 pixels around them: x from 100 to 302 becomes 96 to 306,
  // and y from 792 - 250 = 542 to 792 - 100 = 692 becomes 538 to 696.
  EXPECT_LT(test::agreement(a, b, 96, 538, 306, 696), kRequiredAgreement);
  EXPECT_LT(test::agreement(a, c, 96, 538, 306, 696), kRequiredAgreement);
  // An image compared with itself must reach exactly 1, which shows that the low shares above come
  // from the shapes.
  EXPECT_EQ(test::agreement(a, a, 96, 538, 306, 696), 1.0);
}

TEST(AppearanceRender, EveryKindAgreesWithOtherRenderers) {
  for (const int rotate : {0, 90}) {
    for (const auto& k : test::every_kind({6, 0})) {
      check_renders({k.name + " on a page turned by " + std::to_string(rotate), k.comment, rotate, {}});
    }
  }
}

TEST(AppearanceRender, StylesAgreeWithOtherRenderers) {
  std::vector<RenderCase> cases;
  NewComment faint = test::styled(Rectangle{{100, 100}, {300, 250}});
  faint.opacity = 0.5;
  faint.interior_color = RgbColor{0.2, 0.6, 1};
  faint.width = 4;
  cases.push_back({"translucent filled square", faint});
  NewComment dashed = test::styled(Oval{{100, 100}, {300, 250}});
  dashed.width = 3;
  // The extra dictionary replaces /BS as a whole, so the width of 3 has to be given again in it.
  cases.push_back({"dashed circle", dashed, 0, "<< /W 3 /S /D /D [6 3] >>"});
  // The endings are reached by number, so the loop must be extended when LineEnding gains a value
  // above 9. Both ends of the line get the same one.
  for (std::uint8_t e = 1; e <= 9; ++e) {
    NewComment line =
        test::styled(Line{static_cast<LineEnding>(e), static_cast<LineEnding>(e), {150, 300}, {400, 420}});
    line.width = 3;
    line.color = {0, 0.3, 0.7};
    cases.push_back({"line ending " + std::string(line_ending_name(static_cast<LineEnding>(e))), line});
  }
  NewComment cloud = test::styled(Polygon{1, {{150, 150}, {400, 170}, {350, 380}, {180, 330}}});
  cloud.width = 1.5;
  cases.push_back({"cloud of four points", cloud});
  NewComment thick_ink =
      test::styled(Drawing{{{{100, 100}, {200, 300}, {300, 120}, {400, 350}}, {{120, 400}, {130, 410}}}});
  thick_ink.width = 6;
  thick_ink.opacity = 0.7;
  cases.push_back({"thick translucent ink", thick_ink});
  // With the unturned cases above, these reach each branch of device_box.
  for (const int rotate : {90, 180, 270}) {
    cases.push_back(
        {"rotated square " + std::to_string(rotate), test::styled(Rectangle{{100, 100}, {300, 200}}), rotate});
    cases.push_back({"rotated arrow " + std::to_string(rotate),
                     test::styled(Line{LineEnding::None, LineEnding::OpenArrow, {100, 300}, {350, 500}}), rotate});
    // The corners go upper left, upper right, lower left, lower right, with y pointing up.
    cases.push_back({"rotated highlight " + std::to_string(rotate),
                     test::styled(TextMarkup{0, {{100, 520, 300, 520, 100, 500, 300, 500}}}), rotate});
  }
  NewComment framed = test::styled(TextBox{11, {100, 100}, {400, 200}}, "A longer text that wraps over\nseveral lines");
  framed.interior_color = RgbColor{1, 1, 0.8};
  cases.push_back({"free text with background", framed});
  for (const auto& c : cases) check_renders(c);
}

}  // namespace
}  // namespace quirelet::annot
