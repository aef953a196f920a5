// Paths, painting and clipping: operator sequences and the device calls they produce.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpret_fixture.hpp"

namespace quirelet::pdf_interpret {
namespace {

using testing::BareRun;

// One content string and the exact device calls it must give, in order, including those made when
// the stream's own state is restored at the end.
struct CallsCase {
  const char* name;
  const char* content;
  std::vector<std::string> want;
};

// The whole list is compared, so a surplus call fails a case as much as a missing one. The content
// runs without resources, which is why /Nope can never resolve to a colour space.
void expect_calls(const CallsCase& c) {
  SCOPED_TRACE(c.name);
  const BareRun run(c.content);
  EXPECT_EQ(run.device.calls, c.want);
}

TEST(InterpreterPaths, ConstructionAndPainting) {
  // The tail of a paint call under the initial state: identity matrix, gray 0, alpha 1. A stroke
  // adds the line style after it.
  const std::string black = " ctm=[1 0 0 1 0 0] gray(0)a1";
  const std::string solid = " w=1 cap=0 join=0 dash=[]@0";
  // The wanted strings fix the edge behaviour. A fractional operand is cut, so 2.9 J gives cap 2,
  // while 7 j lies outside the join styles and leaves 0. Two translations by (10, 20) add up to
  // (20, 40). After re, the next l continues without a new move. An operator with a wrongly typed
  // operand stops the run, so the valid f behind it is not reached.
  const CallsCase cases[] = {
      {"line before any move is dropped", "10 10 l S", {"stroke []" + black + solid}},
      {"zero-length line is nudged", "0 0 m 0 0 l S", {"stroke [M 0 0 L 0.0001 0]" + black + solid}},
      {"move then close adds nothing", "5 5 m h f", {"fill nz [M 5 5]" + black}},
      {"second close is dropped", "0 0 m 10 0 l h h f", {"fill nz [M 0 0 L 10 0 Z]" + black}},
      {"re keeps the current point",
       "1 2 m 0 0 10 20 re 3 4 l f",
       {"fill nz [M 1 2 M 0 0 L 10 0 L 10 20 L 0 20 Z L 3 4]" + black}},
      {"v takes the current point as first control", "0 0 m 1 1 2 2 v f", {"fill nz [M 0 0 C 0 0 1 1 2 2]" + black}},
      {"y repeats the end as second control", "0 0 m 1 1 2 2 y f", {"fill nz [M 0 0 C 1 1 2 2 2 2]" + black}},
      {"painting an empty path still calls the device", "f", {"fill nz []" + black}},
      {"B fills then strokes",
       "0 0 m 5 0 l B",
       {"fill nz [M 0 0 L 5 0]" + black, "stroke [M 0 0 L 5 0]" + black + solid}},
      {"b* closes first and fills even-odd",
       "0 0 m 5 0 l 5 5 l b*",
       {"fill eo [M 0 0 L 5 0 L 5 5 Z]" + black, "stroke [M 0 0 L 5 0 L 5 5 Z]" + black + solid}},
      {"n paints nothing", "0 0 m 5 5 l n", {}},
      {"bad operands end the stream", "0 0 m (x) 5 l 9 9 m f", {}},
      {"cm multiplies on the left",
       "1 0 0 1 10 20 cm 1 0 0 1 10 20 cm f",
       {"fill nz [] ctm=[1 0 0 1 20 40] gray(0)a1"}},
      {"line style as stored",
       "3 w 2.9 J 7 j 0 0 m 1 1 l S",
       {"stroke [M 0 0 L 1 1]" + black + " w=3 cap=2 join=0 dash=[]@0"}},
      {"dash stops at the first non-number",
       "[3 /x 5] 2 d 0 0 m 1 1 l S",
       {"stroke [M 0 0 L 1 1]" + black + " w=1 cap=0 join=0 dash=[3]@2"}},
      {"colours replace the paint",
       "0.5 g 1 0 0 RG 0 0 m 1 1 l B",
       {"fill nz [M 0 0 L 1 1] ctm=[1 0 0 1 0 0] gray(0.5)a1",
        "stroke [M 0 0 L 1 1] ctm=[1 0 0 1 0 0] rgb(1 0 0)a1" + solid}},
      {"cmyk fill", "0 0.25 0.5 1 k f", {"fill nz [] ctm=[1 0 0 1 0 0] cmyk(0 0.25 0.5 1)a1"}},
      {"cs selects a family and its initial colour", "/DeviceRGB cs f", {"fill nz [] ctm=[1 0 0 1 0 0] rgb(0 0 0)a1"}},
      {"sc sets components only",
       "/DeviceRGB cs 0.1 0.2 0.3 sc f",
       {"fill nz [] ctm=[1 0 0 1 0 0] rgb(0.1 0.2 0.3)a1"}},
      {"unknown colour space resource falls back to gray",
       "0.3 g /Nope cs f",
       {"fill nz [] ctm=[1 0 0 1 0 0] gray(0)a1"}},
  };
  for (const CallsCase& c : cases) expect_calls(c);
}

TEST(InterpreterPaths, Clipping) {
  // The bounds are the 100 by 100 page box. A clip that holds them changes nothing and is not sent
  // to the device. The rectangle 0.003 -0.003 99.995 100.005 ends at x 99.998, so it misses the
  // box by 0.003 on the left and 0.002 on the right, both under 1/256 (about 0.0039). In the
  // scaled case x = 10 becomes 2 * 10 + 5 = 25. Where no Q follows, the pop_clip comes from the
  // restore that ends the stream.
  const CallsCase cases[] = {
      {"non-rectangular clip is pushed and popped",
       "q 0 0 m 50 0 l 0 50 l h W n Q",
       {"push_clip nz [M 0 0 L 50 0 L 0 50 Z]", "pop_clip"}},
      {"clip to a rectangle holding the bounds is skipped", "q 0 0 100 100 re W n Q", {}},
      {"within 1/256 still holds the bounds", "q 0.003 -0.003 99.995 100.005 re W n Q", {}},
      {"smaller rectangle clips",
       "q 10 10 50 50 re W* n Q",
       {"push_clip eo [M 10 10 L 60 10 L 60 60 L 10 60 Z]", "pop_clip"}},
      {"W applies after the painting of its path",
       "10 10 20 20 re W f",
       {"fill nz [M 10 10 L 30 10 L 30 30 L 10 30 Z] ctm=[1 0 0 1 0 0] gray(0)a1",
        "push_clip nz [M 10 10 L 30 10 L 30 30 L 10 30 Z]", "pop_clip"}},
      {"clip path goes to device space",
       "2 0 0 2 5 5 cm 0 0 m 10 0 l 0 10 l W n",
       {"push_clip nz [M 5 5 L 25 5 L 5 25]", "pop_clip"}},
      {"W without a path-ending operator does nothing", "0 0 m 10 0 l 0 10 l W", {}},
      {"Q pops the stream's own copy, then nothing",
       "0 0 m 10 0 l 0 10 l W n Q Q",
       {"push_clip nz [M 0 0 L 10 0 L 0 10]", "pop_clip"}},
  };
  for (const CallsCase& c : cases) expect_calls(c);
}

TEST(InterpreterPaths, ClipBoundsFollowClipsAndRestores) {
  BareRun nested("q 10 10 50 50 re W n q 20 20 10 10 re W n");
  // Two clips in two saved states; the loop restored both on exit.
  EXPECT_EQ(nested.device.calls.size(), 4u);
  // Calls 0 and 1 are the two pushes, so the pops start at index 2. Only the initial bounds remain
  // afterwards.
  EXPECT_EQ(nested.device.calls[2], "pop_clip");
  EXPECT_EQ(nested.context.clip_bounds.size(), 1u);

  InterpreterContext context = testing::bare_context();
  testing::RecordingDevice device;
  // Run in place, because the restore around a normal stream would remove the clips before they
  // could be inspected.
  testing::run_in_place(context, device, "0 0 100 100 re W n 200 200 10 10 re W n");
  // The page-sized clip adds no bounds, so the two entries are the initial box and the second
  // clip. The assertion is fatal because index 1 is read next.
  ASSERT_EQ(context.clip_bounds.size(), 2u);
  // Disjoint from the page box: a zero-size box at the intersection's lower corner.
  EXPECT_EQ(context.clip_bounds[1], (Rect{200, 200, 200, 200}));
  // Redundant clips leave a false flag, real ones a true flag, in the state they were made in.
  EXPECT_EQ(context.top().clip_flags, (std::vector<bool>{false, true}));
  // Two flags but one call: the redundant clip is remembered in the state without reaching the
  // device.
  EXPECT_EQ(device.calls.size(), 1u);
}

// With a single state on the stack, restore_state has nothing to return to. Repeated calls must
// leave the clip, its flag and its bounds in place, or the three would no longer agree.
TEST(InterpreterPaths, ClipsOfTheBottomStateAreNeverPopped) {
  InterpreterContext context = testing::bare_context();
  testing::RecordingDevice device;
  Path triangle{path_el::MoveTo{{0, 0}}, path_el::LineTo{{10, 0}}, path_el::LineTo{{0, 10}}};
  // Pushed straight through the context, so the clip belongs to the bottom state and not to a
  // stream's copy.
  context.push_clip(device, triangle, FillRule::NonZero);
  context.restore_state(device);
  context.restore_state(device);
  EXPECT_EQ(device.calls, std::vector<std::string>{"push_clip nz [M 0 0 L 10 0 L 0 10]"});
  EXPECT_EQ(context.top().clip_flags, std::vector<bool>{true});
  EXPECT_EQ(context.clip_bounds.size(), 2u);
}

TEST(InterpreterPaths, PathToRect) {
  using path_el::ClosePath;
  using path_el::CurveTo;
  using path_el::LineTo;
  using path_el::MoveTo;
  // Raises the fourth corner by `off`. The bounding box grows with it, which leaves the corner at
  // (10, 10) short of the top edge by the same amount.
  const auto square = [](double off) {
    return Path{MoveTo{{0, 0}}, LineTo{{10, 0}}, LineTo{{10, 10}}, LineTo{{0, 10 + off}}, ClosePath{}};
  };
  EXPECT_EQ(path_to_rect(square(0)), (Rect{0, 0, 10, 10}));
  // The tolerance is 1/256 = 0.00390625, so 0.0039 is just inside it and 0.004 just outside.
  EXPECT_TRUE(path_to_rect(square(0.0039)).has_value());
  EXPECT_FALSE(path_to_rect(square(0.004)).has_value());
  // The same square twice has the bounds of one square, but a second subpath is refused all the
  // same.
  Path two = square(0);
  const Path more = square(0);
  two.insert(two.end(), more.begin(), more.end());
  EXPECT_FALSE(path_to_rect(two).has_value());
  // The curve ends on a corner and its control points lie on the right edge, so it draws a
  // straight side. A curve segment is refused without regard to its shape.
  EXPECT_FALSE(path_to_rect(Path{MoveTo{{0, 0}}, LineTo{{10, 0}}, CurveTo{{10, 0}, {10, 10}, {10, 10}}, LineTo{{0, 10}},
                                 ClosePath{}})
                   .has_value());
  // Every point is a corner of the box, yet the move in the middle breaks the outline into two
  // subpaths.
  EXPECT_FALSE(
      path_to_rect(Path{MoveTo{{0, 0}}, LineTo{{10, 0}}, MoveTo{{10, 10}}, LineTo{{0, 10}}, ClosePath{}}).has_value());
  // A diagonal point is not on the box's edges.
  EXPECT_FALSE(path_to_rect(Path{MoveTo{{0, 0}}, LineTo{{10, 0}}, LineTo{{10, 10}}, LineTo{{5, 5}}, LineTo{{0, 10}}})
                   .has_value());
}

}  // namespace
}  // namespace quirelet::pdf_interpret
