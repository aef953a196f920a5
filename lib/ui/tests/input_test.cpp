#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "quirelet/ui/shell/input_apply.hpp"
#include "quirelet/ui/shell/key_names.hpp"
#include "quirelet/ui/shell/synthetic_input.hpp"

namespace quirelet::ui::shell {
namespace {

// Applying input needs only the toolkit's IO, not a window.
class ToolkitIo : public ::testing::Test {
 protected:
  void SetUp() override { ImGui::CreateContext(); }
  void TearDown() override { ImGui::DestroyContext(); }
  ImGuiIO& io() { return ImGui::GetIO(); }
};

TEST_F(ToolkitIo, PressAndReleaseOfOneButtonTrickleIntoTwoFrames) {
  InputBatch events{PointerMoved{10, 20}, PointerButtonEvent{10, 20, PointerButton::Primary, true, {}},
                    PointerButtonEvent{10, 20, PointerButton::Primary, false, {}}, TextEvent{"x"}};
  AppliedInput first = apply_input(std::move(events), io(), {});
  EXPECT_TRUE(io().MouseDown[0]);
  EXPECT_EQ(io().MousePos.x, 10);
  ASSERT_EQ(first.rest.size(), 2u);  // the release and what follows it wait
  AppliedInput second = apply_input(std::move(first.rest), io(), {});
  EXPECT_FALSE(io().MouseDown[0]);
  EXPECT_TRUE(second.rest.empty());
}

TEST_F(ToolkitIo, DifferentKeysChangeInTheSameFrame) {
  AppliedInput applied =
      apply_input(InputBatch{KeyEvent{GLFW_KEY_A, true, false, {}}, KeyEvent{GLFW_KEY_B, true, false, {}}}, io(), {});
  EXPECT_TRUE(applied.rest.empty());
  EXPECT_TRUE(io().KeysDown[GLFW_KEY_A]);
  EXPECT_TRUE(io().KeysDown[GLFW_KEY_B]);
  applied =
      apply_input(InputBatch{KeyEvent{GLFW_KEY_A, false, false, {}}, KeyEvent{GLFW_KEY_A, true, false, {}}}, io(), {});
  EXPECT_FALSE(io().KeysDown[GLFW_KEY_A]);
  EXPECT_EQ(applied.rest.size(), 1u);
}

TEST_F(ToolkitIo, AnEventsModifiersLastOnlyForItsFrame) {
  Modifiers command;
  command.command = true;
  apply_input(InputBatch{KeyEvent{GLFW_KEY_S, true, false, command}}, io(), {});
  EXPECT_TRUE(io().KeyCtrl);  // command is Control on this platform
  apply_input(InputBatch{}, io(), {});
  EXPECT_FALSE(io().KeyCtrl);
  Modifiers held;
  held.shift = true;
  apply_input(InputBatch{}, io(), held);
  EXPECT_TRUE(io().KeyShift);
}

TEST_F(ToolkitIo, AModifierOfASyntheticPressStaysHeldUntilTheButtonIsLetGo) {
  Modifiers ctrl;
  ctrl.ctrl = true;
  PressModifiers press;
  const std::vector<InputBatch> drag = drag_batches({10, 10}, {20, 20}, 2, PointerButton::Primary, ctrl);
  std::vector<bool> held;
  for (const InputBatch& batch : drag) {
    apply_input(batch, io(), press.follow(batch));
    held.push_back(io().KeyCtrl);
  }
  // Move, press, two moves, release: Ctrl from the press to the release.
  EXPECT_EQ(held, (std::vector<bool>{false, true, true, true, true}));
  apply_input(InputBatch{}, io(), press.follow({}));
  EXPECT_FALSE(io().KeyCtrl) << "let go with the button";
  // Left down, the button keeps the modifier through frames without input.
  for (const InputBatch& batch : drag_batches({10, 10}, {20, 20}, 1, PointerButton::Primary, ctrl, false)) {
    apply_input(batch, io(), press.follow(batch));
  }
  apply_input(InputBatch{}, io(), press.follow({}));
  EXPECT_TRUE(io().KeyCtrl);
  // A plain click afterwards carries no modifier.
  for (const InputBatch& batch : click_batches(5, 5, PointerButton::Primary)) {
    apply_input(batch, io(), press.follow(batch));
  }
  apply_input(InputBatch{}, io(), press.follow({}));
  EXPECT_FALSE(io().KeyCtrl);
}

TEST_F(ToolkitIo, AKeyCanBeHeldDownAcrossFramesAndLetGoLater) {
  const auto down = key_batches(GLFW_KEY_SPACE, {}, KeyStroke::Press);
  ASSERT_EQ(down.size(), 1u);
  apply_input(down[0], io(), {});
  apply_input(InputBatch{}, io(), {});
  EXPECT_TRUE(io().KeysDown[GLFW_KEY_SPACE]);
  const auto up = key_batches(GLFW_KEY_SPACE, {}, KeyStroke::Release);
  ASSERT_EQ(up.size(), 1u);
  apply_input(up[0], io(), {});
  EXPECT_FALSE(io().KeysDown[GLFW_KEY_SPACE]);
}

// The keyboard's repeat arrives as a release and a press of the held key, one frame each: in
// the release's frame the key counts as repeating, so that whoever asks still finds it held; a
// real release does not.
TEST_F(ToolkitIo, AKeyTheKeyboardRepeatsCountsAsHeldInTheRepeatsReleaseFrame) {
  AppliedInput applied = apply_input(InputBatch{KeyEvent{GLFW_KEY_SPACE, true, false, {}}}, io(), {});
  EXPECT_TRUE(applied.repeating_keys.empty());
  applied = apply_input(InputBatch{KeyEvent{GLFW_KEY_SPACE, false, true, {}}, KeyEvent{GLFW_KEY_SPACE, true, true, {}}},
                        io(), {});
  EXPECT_FALSE(io().KeysDown[GLFW_KEY_SPACE]);
  EXPECT_EQ(applied.repeating_keys, std::vector<int>{GLFW_KEY_SPACE});
  ASSERT_EQ(applied.rest.size(), 1u);
  applied = apply_input(std::move(applied.rest), io(), {});
  EXPECT_TRUE(io().KeysDown[GLFW_KEY_SPACE]);
  EXPECT_TRUE(applied.repeating_keys.empty());
  applied = apply_input(InputBatch{KeyEvent{GLFW_KEY_SPACE, false, false, {}}}, io(), {});
  EXPECT_FALSE(io().KeysDown[GLFW_KEY_SPACE]);
  EXPECT_TRUE(applied.repeating_keys.empty());
}

TEST_F(ToolkitIo, AccessibilityClicksAreHandedBackAndTextReachesTheToolkit) {
  AppliedInput applied = apply_input(InputBatch{AccessClick{42}, TextEvent{"請求書"}, WheelEvent{0, -2, {}},
                                                WheelEvent{1, 0, {}}, WheelEvent{0, -1, {}}},
                                     io(), {});
  ASSERT_EQ(applied.access_clicks.size(), 1u);
  EXPECT_EQ(applied.access_clicks[0], 42u);
  EXPECT_EQ(io().InputQueueCharacters.Size, 3);
  // The toolkit sees the frame's sum; each turn is kept for those who count notches.
  EXPECT_EQ(io().MouseWheel, -3);
  EXPECT_EQ(applied.wheel_turns, (std::vector<float>{-2, 0, -1}));
}

// What follows a press that may move the keyboard focus waits for the next frame, so it reaches
// the field the focus lands on rather than the one it leaves; text that comes with a key stays
// in that key's frame.
TEST_F(ToolkitIo, EventsAfterAFocusMovingPressWaitForTheNextFrame) {
  io().KeyMap[ImGuiKey_Tab] = GLFW_KEY_TAB;
  const KeyEvent tab_down{GLFW_KEY_TAB, true, false, {}};
  const KeyEvent tab_up{GLFW_KEY_TAB, false, false, {}};
  const KeyEvent x_down{GLFW_KEY_X, true, false, {}};
  const PointerButtonEvent press{4, 4, PointerButton::Primary, true, {}};
  const struct {
    const char* what;
    InputBatch events;
    std::size_t taken;
  } cases[] = {
      {"Tab, then a letter", {tab_down, tab_up, x_down, TextEvent{"X"}}, 1},
      {"a letter, then Tab", {x_down, TextEvent{"X"}, tab_down, tab_up}, 3},
      {"a press, then text", {PointerMoved{4, 4}, press, TextEvent{"X"}}, 2},
      {"two letters", {x_down, TextEvent{"X"}, KeyEvent{GLFW_KEY_Y, true, false, {}}, TextEvent{"y"}}, 4},
  };
  for (const auto& c : cases) {
    ImGui::DestroyContext();
    ImGui::CreateContext();
    io().KeyMap[ImGuiKey_Tab] = GLFW_KEY_TAB;
    EXPECT_EQ(frame_share(c.events, io()), c.taken) << c.what;
    const AppliedInput applied = apply_input(c.events, io(), {});
    EXPECT_EQ(applied.rest.size(), c.events.size() - c.taken) << c.what;
  }
}

// A drag read in one batch, its moves and its release together, gives the moves a frame of their
// own with the button still down; a release that did not move, or one whose button was up, stays.
TEST_F(ToolkitIo, TheMovesOfADragGetAFrameBeforeItsRelease) {
  const PointerButtonEvent release{30, 30, PointerButton::Primary, false, {}};
  const struct {
    const char* what;
    bool held;
    InputBatch events;
    std::size_t taken;
  } cases[] = {
      {"moves, then the release", true, {PointerMoved{10, 10}, PointerMoved{30, 30}, release}, 2},
      {"the release alone", true, {release, PointerMoved{40, 40}}, 2},
      {"moves with the button up", false, {PointerMoved{10, 10}, PointerMoved{30, 30}}, 2},
      {"press, move and release",
       false,
       {PointerButtonEvent{5, 5, PointerButton::Primary, true, {}}, PointerMoved{30, 30}, release},
       1},
  };
  for (const auto& c : cases) {
    io().MouseDown[0] = c.held;
    EXPECT_EQ(frame_share(c.events, io()), c.taken) << c.what;
  }
  // The frame after the press holds the moves, the one after them the release: the toolkit sees
  // the pointer dragged before the button comes up.
  io().MouseDown[0] = false;
  AppliedInput applied = apply_input(
      {PointerButtonEvent{5, 5, PointerButton::Primary, true, {}}, PointerMoved{30, 30}, release}, io(), {});
  applied = apply_input(std::move(applied.rest), io(), {});
  EXPECT_TRUE(io().MouseDown[0]);
  EXPECT_EQ(io().MousePos.x, 30);
  applied = apply_input(std::move(applied.rest), io(), {});
  EXPECT_FALSE(io().MouseDown[0]);
  EXPECT_TRUE(applied.rest.empty());
}

// A focus request made in one frame is resolved by the toolkit in the next: input waits while it
// is pending and flows again once the field has the focus.
TEST_F(ToolkitIo, AFocusRequestIsMovingUntilTheNextFrameResolvesIt) {
  io().IniFilename = nullptr;
  io().DisplaySize = ImVec2(400, 300);
  io().DeltaTime = 1.0F / 60;
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  io().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  char first[16] = "";
  char second[16] = "";
  ImGuiID second_id = 0;
  const auto frame = [&](bool request) {
    ImGui::NewFrame();
    ImGui::Begin("fields");
    ImGui::InputText("first", first, sizeof first);
    if (request) ImGui::SetKeyboardFocusHere(0);
    second_id = ImGui::GetID("second");
    ImGui::InputText("second", second, sizeof second);
    ImGui::End();
    ImGui::Render();
  };
  frame(false);
  EXPECT_FALSE(focus_moving());
  frame(true);
  EXPECT_TRUE(focus_moving());
  for (int i = 0; i < 3 && focus_moving(); ++i) frame(false);
  EXPECT_FALSE(focus_moving());
  EXPECT_EQ(ImGui::GetActiveID(), second_id);
}

// Modifier keys are down from their own event on, as the frames take the events: a burst read
// halfway into a Shift does not shift the Tab typed before that Shift (it would go back a field).
TEST_F(ToolkitIo, ModifierKeysHoldFromTheirOwnEventAsTheFramesTakeThem) {
  io().KeyMap[ImGuiKey_Tab] = GLFW_KEY_TAB;
  const KeyEvent tab_down{GLFW_KEY_TAB, true, false, {}};
  const KeyEvent tab_up{GLFW_KEY_TAB, false, false, {}};
  Modifiers shifted;
  shifted.shift = true;
  AppliedInput applied = apply_input({tab_down, tab_up, KeyEvent{GLFW_KEY_LEFT_SHIFT, true, false, {}}}, io(), {});
  EXPECT_FALSE(io().KeyShift);
  EXPECT_FALSE(applied.keys_held.shift);
  applied = apply_input(std::move(applied.rest), io(), {}, applied.keys_held);
  EXPECT_TRUE(io().KeyShift);
  EXPECT_TRUE(applied.keys_held.shift);
  applied = apply_input({KeyEvent{GLFW_KEY_X, true, false, shifted}, TextEvent{"X"}}, io(), {}, applied.keys_held);
  EXPECT_TRUE(io().KeyShift);
  applied =
      apply_input({KeyEvent{GLFW_KEY_X, false, false, shifted}, KeyEvent{GLFW_KEY_LEFT_SHIFT, false, false, shifted}},
                  io(), {}, applied.keys_held);
  EXPECT_FALSE(applied.keys_held.shift);
  applied = apply_input({tab_down}, io(), {}, applied.keys_held);
  EXPECT_FALSE(io().KeyShift);
}

// A burst typed across Tab into three fields, as a password manager types it, while every frame
// takes longer than the toolkit waits before repeating a held key (a loaded machine): the frames
// feed input as the window does, holding it while the focus moves. Each field gets its own text,
// whatever the frames' length; a Tab whose release waited behind the hold repeated and sent the
// focus round the fields.
TEST_F(ToolkitIo, KeysTypedStraightAfterTabReachTheNextFieldHoweverSlowTheFrames) {
  for (const float frame_time : {1.0F / 60, 0.3F, 0.9F}) {
    ImGui::DestroyContext();
    ImGui::CreateContext();
    io().IniFilename = nullptr;
    io().DisplaySize = ImVec2(400, 300);
    io().DeltaTime = frame_time;
    io().KeyMap[ImGuiKey_Tab] = GLFW_KEY_TAB;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    std::array<std::array<char, 32>, 3> fields{};
    InputBatch queued;
    bool moving = false;
    const auto frame = [&] {
      const std::size_t share = moving ? held_share(queued) : frame_share(queued, io());
      InputBatch rest(queued.begin() + static_cast<std::ptrdiff_t>(share), queued.end());
      queued.resize(share);
      AppliedInput applied = apply_input(std::move(queued), io(), {});
      queued = std::move(applied.rest);
      queued.insert(queued.end(), rest.begin(), rest.end());
      ImGui::NewFrame();
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(400, 300));
      ImGui::Begin("fields", nullptr, ImGuiWindowFlags_NoTitleBar);
      for (std::size_t i = 0; i < fields.size(); ++i) {
        ImGui::InputText(("field " + std::to_string(i)).c_str(), fields[i].data(), fields[i].size());
      }
      ImGui::End();
      ImGui::Render();
      moving = focus_moving();
    };
    frame();
    // A click into the first field, then the burst.
    queued = {PointerMoved{60, 12}, PointerButtonEvent{60, 12, PointerButton::Primary, true, {}},
              PointerButtonEvent{60, 12, PointerButton::Primary, false, {}}};
    for (const char c : std::string_view("Unit\tXyz0\tJane")) {
      const int key = c == '\t' ? GLFW_KEY_TAB : GLFW_KEY_A + (c % 26);
      queued.emplace_back(KeyEvent{key, true, false, {}});
      if (c != '\t') queued.emplace_back(TextEvent{std::string(1, c)});
      queued.emplace_back(KeyEvent{key, false, false, {}});
    }
    for (int i = 0; i < 200 && !queued.empty(); ++i) frame();
    frame();
    EXPECT_TRUE(queued.empty()) << frame_time;
    EXPECT_STREQ(fields[0].data(), "Unit") << frame_time;
    EXPECT_STREQ(fields[1].data(), "Xyz0") << frame_time;
    EXPECT_STREQ(fields[2].data(), "Jane") << frame_time;
  }
}

// A wheel turn with Ctrl held reaches the toolkit as Ctrl and the wheel, the way zooming asks.
TEST_F(ToolkitIo, AWheelTurnCarriesTheKeysHeldForIt) {
  Modifiers ctrl;
  ctrl.ctrl = true;
  apply_input(InputBatch{WheelEvent{0, 3, ctrl}}, io(), {});
  EXPECT_TRUE(io().KeyCtrl);
  EXPECT_EQ(io().MouseWheel, 3);
}

TEST(SyntheticBatches, GesturesAreOneEventPerBatch) {
  EXPECT_EQ(click_batches(10, 20, PointerButton::Primary).size(), 3u);
  EXPECT_EQ(key_batches(GLFW_KEY_ENTER, {}).size(), 2u);
  EXPECT_EQ(type_batches("").size(), 1u);
  Modifiers shift;
  shift.shift = true;
  const auto drag = drag_batches({0, 0}, {100, 50}, 4, PointerButton::Secondary, shift);
  ASSERT_EQ(drag.size(), 7u);
  const auto& press = std::get<PointerButtonEvent>(drag[1][0]);
  EXPECT_TRUE(press.pressed);
  EXPECT_TRUE(press.modifiers.shift);
  EXPECT_EQ(press.button, PointerButton::Secondary);
  const float want[4][2] = {{25, 12.5f}, {50, 25}, {75, 37.5f}, {100, 50}};
  for (int i = 0; i < 4; ++i) {
    const auto& move = std::get<PointerMoved>(drag[static_cast<std::size_t>(2 + i)][0]);
    EXPECT_FLOAT_EQ(move.x, want[i][0]);
    EXPECT_FLOAT_EQ(move.y, want[i][1]);
  }
  const auto& release = std::get<PointerButtonEvent>(drag[6][0]);
  EXPECT_FALSE(release.pressed);
  EXPECT_EQ(release.x, 100);
}

TEST(SyntheticBatches, QueueCountsFedBatchesAndClears) {
  SyntheticInput input;
  EXPECT_EQ(input.queue_input_batches(click_batches(1, 1, PointerButton::Primary)), 4u);
  EXPECT_TRUE(input.take().has_value());
  EXPECT_EQ(input.fed(), 1u);
  input.clear();
  EXPECT_FALSE(input.waiting());
  EXPECT_FALSE(input.take().has_value());
  EXPECT_EQ(input.fed(), 1u);
}

TEST(KeyNames, NamesMapToKeysAndBack) {
  const struct {
    std::string_view name;
    std::optional<int> key;
  } cases[] = {
      {"A", GLFW_KEY_A},
      {"Z", GLFW_KEY_Z},
      {"3", GLFW_KEY_3},
      {"Num7", GLFW_KEY_7},
      {"Enter", GLFW_KEY_ENTER},
      {"Escape", GLFW_KEY_ESCAPE},
      {"ArrowDown", GLFW_KEY_DOWN},
      {"F5", GLFW_KEY_F5},
      {"F12", GLFW_KEY_F12},
      {",", GLFW_KEY_COMMA},
      {"Comma", GLFW_KEY_COMMA},
      {"a", std::nullopt},
      {"F0", std::nullopt},
      {"F05", std::nullopt},
      {"F99", std::nullopt},
      {"", std::nullopt},
      {"enter", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(key_from_name(c.name), c.key);
  }
  EXPECT_EQ(key_name(GLFW_KEY_DOWN), "ArrowDown");
  EXPECT_EQ(key_name(GLFW_KEY_F5), "F5");
  EXPECT_EQ(key_name(GLFW_KEY_COMMA), "Comma");
}

}  // namespace
}  // namespace quirelet::ui::shell
