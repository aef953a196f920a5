/*
 * Draws short contours with an OutlinePath pen and compares the Path it fills, element by element,
 * with the expected one. In the table test each row runs its callback on a fresh pen and path, so
 * no state passes between rows, and then checks contour_open(). A second test pins the precision
 * that coordinates keep on their way into the path.
 */
#include "quirelet/pdf-interpret/outline_path.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace quirelet::pdf_interpret {
namespace {

// Coordinates are 16.16 fixed point: 10 << 16 is 655360, which pt() turns into 10.0.
constexpr FixedPoint kA{0, 0};
constexpr FixedPoint kB{10 << 16, 0};
constexpr FixedPoint kC{10 << 16, 10 << 16};

// Coordinates pass through a 32-bit float, as the pen converts them.
Point pt(FixedPoint p) {
  return {static_cast<float>(p.x) / 65536.0F, static_cast<float>(p.y) / 65536.0F};
}

struct CloseCase {
  std::string_view name;
  std::function<void(OutlinePath&)> draw;
  Path want;
  // What contour_open() must report once draw has run. The row that ends in finish() without a
  // close sets it to true.
  bool open_after = false;
};

TEST(OutlinePath, ClosingDropsTheReturnLineAndClosesOnce) {
  // One unit is 1/65536. The end must match the start exactly for the return line to go, and this
  // point stays distinct after the float conversion too.
  const FixedPoint a_plus_one{kA.x + 1, kA.y};
  const CloseCase cases[] = {
      {"line back to the start is dropped",
       [](OutlinePath& pen) {
         pen.move_to(kA);
         pen.line_to(kB);
         pen.line_to(kC);
         pen.line_to(kA);
         pen.close();
       },
       {path_el::MoveTo{pt(kA)}, path_el::LineTo{pt(kB)}, path_el::LineTo{pt(kC)}, path_el::ClosePath{}}},
      {"open triangle side kept",
       [](OutlinePath& pen) {
         pen.move_to(kA);
         pen.line_to(kB);
         pen.close();
       },
       {path_el::MoveTo{pt(kA)}, path_el::LineTo{pt(kB)}, path_el::ClosePath{}}},
      {"a lone move leaves nothing",
       [](OutlinePath& pen) {
         pen.move_to(kA);
         pen.close();
       },
       {}},
      {"two closes give one close element",
       [](OutlinePath& pen) {
         pen.move_to(kA);
         pen.line_to(kB);
         pen.close();
         pen.close();
       },
       {path_el::MoveTo{pt(kA)}, path_el::LineTo{pt(kB)}, path_el::ClosePath{}}},
      {"one unit off the start is a real side",
       [a_plus_one](OutlinePath& pen) {
         pen.move_to(kA);
         pen.line_to(kB);
         pen.line_to(a_plus_one);
         pen.close();
       },
       {path_el::MoveTo{pt(kA)}, path_el::LineTo{pt(kB)}, path_el::LineTo{pt(a_plus_one)}, path_el::ClosePath{}}},
      {"a curve back to the start is kept",
       [](OutlinePath& pen) {
         pen.move_to(kA);
         // The curve ends on the start point like the dropped return line, but it has a shape of
         // its own, so it must stay.
         pen.curve_to(kB, kC, kA);
         pen.close();
       },
       {path_el::MoveTo{pt(kA)}, path_el::CurveTo{pt(kB), pt(kC), pt(kA)}, path_el::ClosePath{}}},
      {"a second line to the same point is dropped",
       [](OutlinePath& pen) {
         pen.move_to(kA);
         pen.line_to(kB);
         pen.line_to(kB);
         pen.line_to(kC);
         pen.close();
       },
       {path_el::MoveTo{pt(kA)}, path_el::LineTo{pt(kB)}, path_el::LineTo{pt(kC)}, path_el::ClosePath{}}},
      {"a line to where a curve ended is dropped",
       [](OutlinePath& pen) {
         pen.move_to(kA);
         pen.curve_to(kB, kC, kB);
         // The curve left the current point at kB, so this line has no length.
         pen.line_to(kB);
         pen.close();
       },
       {path_el::MoveTo{pt(kA)}, path_el::CurveTo{pt(kB), pt(kC), pt(kB)}, path_el::ClosePath{}}},
      {"unclosed contour stays open",
       [](OutlinePath& pen) {
         pen.move_to(kA);
         pen.line_to(kB);
         pen.finish();
       },
       {path_el::MoveTo{pt(kA)}, path_el::LineTo{pt(kB)}},
       true},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    Path path;
    OutlinePath pen(path);
    c.draw(pen);
    EXPECT_EQ(path, c.want);
    EXPECT_EQ(pen.contour_open(), c.open_after);
  }
}

// A float keeps 24 bits: 256 units and one 16.16 step comes out as 256, and the second step
// survives only below that.
TEST(OutlinePath, CoordinatesPassThroughAFloat) {
  Path path;
  OutlinePath pen(path);
  // x is 16777217, one more than 2^24, and rounds to 16777216, giving 256.0. y is 16711681, which
  // fits in 24 bits and keeps its last step.
  pen.move_to({(256 << 16) + 1, (255 << 16) + 1});
  // A line has to follow: the table above shows that a move closed straight away leaves the path
  // empty, and front() needs an element.
  pen.line_to(kB);
  pen.finish();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), (PathElement{path_el::MoveTo{{256.0, 255.0 + 1.0 / 65536.0}}}));
}

}  // namespace
}  // namespace quirelet::pdf_interpret
