// The graphics-state stack across q and Q, balanced or not, and the context's constructors.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "interpret_fixture.hpp"

namespace quirelet::pdf_interpret {
namespace {

using testing::BareRun;

// interpret_content saves a state on entry and restores on exit down to where it began. Saves left
// open are undone, surplus Q operators stop at the bottom state, and 2 w changes only the copy, so
// the width underneath stays 1.
TEST(InterpreterState, TheStreamWorksOnItsOwnCopy) {
  const struct {
    const char* content;
    std::size_t states_after;
  } cases[] = {{"q q Q", 1}, {"Q Q Q", 1}, {"q q q q", 1}, {"2 w", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const BareRun run(c.content);
    EXPECT_EQ(run.context.states.size(), c.states_after);
    EXPECT_EQ(run.context.top().line_width, 1.0F);  // the bottom state is never changed
  }
}

TEST(InterpreterState, SaveAndRestoreScopeTheParameters) {
  const BareRun run("2 w q 5 w 0 0 m 1 1 l S Q 0 0 m 1 1 l S");
  ASSERT_EQ(run.device.calls.size(), 2u);
  // The spaces around the value keep a width such as 50 or 2.5 from matching.
  EXPECT_NE(run.device.calls[0].find(" w=5 "), std::string::npos);
  EXPECT_NE(run.device.calls[1].find(" w=2 "), std::string::npos);
}

TEST(InterpreterState, RestoreHandsTheDeviceTheRestoredSoftMask) {
  // Once for the Q, once for the restore that ends the stream.
  const BareRun run("q Q", true);
  EXPECT_EQ(run.device.calls, (std::vector<std::string>{"soft_mask none", "soft_mask none"}));
}

TEST(InterpreterState, EveryDrawingGetsMaskAndBlendFirst) {
  const BareRun run("f", true);
  // Mask, blend and fill make three; the fourth is the soft mask handed over by the restore at the
  // end of the stream.
  ASSERT_EQ(run.device.calls.size(), 4u);
  EXPECT_TRUE(run.device.calls[2].starts_with("fill"));
  EXPECT_EQ(run.device.calls[0], "soft_mask none");
  EXPECT_EQ(run.device.calls[1], "blend 0");
}

// The matrix given to the constructor becomes both the current matrix and the first base
// transform, and the rectangle becomes the first clip bounds. Horizontal scaling is kept in
// percent, so 100 means unscaled.
TEST(InterpreterState, NewContextStartsFromDefaults) {
  const InterpreterContext context = testing::bare_context(Matrix{2, 0, 0, 2, 1, 1}, Rect{0, 0, 5, 5});
  ASSERT_EQ(context.states.size(), 1u);
  const GraphicsState& s = context.top();
  EXPECT_EQ(s.ctm, (Matrix{2, 0, 0, 2, 1, 1}));
  EXPECT_EQ(s.font_size, 1.0F);
  EXPECT_EQ(s.horizontal_scaling, 100.0F);
  EXPECT_EQ(s.render_mode, 0);
  EXPECT_FALSE(s.font.has_value());
  EXPECT_EQ(context.base_transforms, std::vector<Matrix>{(Matrix{2, 0, 0, 2, 1, 1})});
  EXPECT_EQ(context.clip_bounds, std::vector<Rect>{(Rect{0, 0, 5, 5})});
  EXPECT_TRUE(context.visibility.empty());
  EXPECT_EQ(context.depth, 0u);
}

// Clip flags and the text clip are held by value: growing or emptying them in the clone must not
// reach the saved state, or a later Q would pop the wrong clips.
TEST(InterpreterState, CopiesEvolveIndependently) {
  GraphicsState state = GraphicsState::make_default(kIdentityMatrix);
  state.clip_flags.push_back(true);
  state.text_clip.emplace_back(path_el::MoveTo{{1, 1}});
  GraphicsState copy = state.clone();
  copy.clip_flags.push_back(false);
  copy.text_clip.clear();
  EXPECT_EQ(state.clip_flags.size(), 1u);
  EXPECT_EQ(state.text_clip.size(), 1u);
  EXPECT_EQ(copy.fill_color_space, state.fill_color_space);  // shared, not copied
}

TEST(InterpreterState, TextStateOperators) {
  InterpreterContext context = testing::bare_context();
  testing::RecordingDevice device;
  // Modes run from 0 to 7. Values outside, such as -1 and 9, end as 0, and 2.9 is cut to 2. The
  // rows share one context and run in place, so each starts from the mode the row before it left.
  const struct {
    const char* content;
    std::uint8_t mode;
  } modes[] = {{"-1 Tr", 0}, {"9 Tr", 0}, {"7 Tr", 7}, {"2.9 Tr", 2}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.content);
    testing::run_in_place(context, device, m.content);
    EXPECT_EQ(context.top().render_mode, m.mode);
  }
}

TEST(InterpreterState, CancellationStopsBeforeTheNextOperation) {
  // Set before the run begins, so the outcome does not depend on timing.
  auto flag = std::make_shared<std::atomic<bool>>(true);
  InterpreterSettings settings = InterpreterSettings::make_default();
  settings.cancel_flag = flag;
  InterpreterContext context(kIdentityMatrix, testing::kPageBox, InterpreterCache::create(), nullptr, settings);
  testing::RecordingDevice device;
  interpret_content(quirelet::testing::bytes("q f f"), pdf_syntax::SyntaxResources(), context, device);
  // The flag is seen before the first operator, so neither f paints. The single state shows that a
  // cancelled run still leaves the stack balanced.
  EXPECT_TRUE(device.calls.empty());
  EXPECT_EQ(context.states.size(), 1u);
}

}  // namespace
}  // namespace quirelet::pdf_interpret
