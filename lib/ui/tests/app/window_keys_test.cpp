// Which presses the window takes for itself, and what they ask for.
#include "app/window_keys.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/window_key_step.hpp"

namespace quirelet::gui {
namespace {

using ui::shell::KeyEvent;
using ui::shell::Modifiers;

// The second field marks the key as going down. The one event in the table below that is built by
// hand with false there, Ctrl+S coming up, must give no command.
KeyEvent press(int key, Modifiers modifiers = {}) {
  return KeyEvent{key, true, false, modifiers};
}
// Both flags go together, since a Ctrl press here counts as Command as well.
constexpr Modifiers kCtrl{.ctrl = true, .command = true};
constexpr Modifiers kCtrlShift{.ctrl = true, .shift = true, .command = true};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kAlt{.alt = true};

// The most exact shortcut has to win: Ctrl+Shift+S gives file.save_as and not file.save, yet
// Ctrl+Shift+O still gives file.open. So Shift cannot simply be ignored, nor can it rule a match
// out.
TEST(WindowKeys, ShortcutsBecomeTheirCommandsAndAreTakenOutOfTheInput) {
  struct Case {
    KeyEvent key;
    bool typing;
    std::optional<std::string_view> command;  // none: the press stays for the widgets
  };
  const Case cases[] = {
      {press(GLFW_KEY_S, kCtrl), false, "file.save"},
      {press(GLFW_KEY_S, kCtrlShift), false, "file.save_as"},
      {press(GLFW_KEY_Z, kCtrl), false, "edit.undo"},
      {press(GLFW_KEY_Z, kCtrlShift), false, "edit.redo"},
      // A text field keeps its own undo keys, while saving still works from it.
      {press(GLFW_KEY_Z, kCtrl), true, std::nullopt},
      {press(GLFW_KEY_S, kCtrl), true, "file.save"},
      // Shift or Alt held beyond the shortcut's own modifiers still match it; Ctrl must agree.
      {press(GLFW_KEY_O, kCtrlShift), false, "file.open"},
      {press(GLFW_KEY_O, Modifiers{.alt = true, .ctrl = true, .command = true}), false, "file.open"},
      {press(GLFW_KEY_O), false, std::nullopt},
      {press(GLFW_KEY_O, kShift), false, std::nullopt},
      // Command is Control here, so Command+Control+H is Ctrl+H.
      {press(GLFW_KEY_H, kCtrl), false, "view.read_mode"},
      {KeyEvent{GLFW_KEY_S, false, false, kCtrl}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key.key << " ctrl " << c.key.modifiers.ctrl << " shift "
                                    << c.key.modifiers.shift << " typing " << c.typing);
    // The text event is a bystander. A press that becomes a command must leave it behind, so the
    // batch goes from two events to one; a press left for the widgets keeps both.
    ui::shell::InputBatch input{c.key, ui::shell::TextEvent{"x"}};
    const auto actions = take_window_keys(input, false, c.typing);
    if (c.command) {
      // Fatal on purpose, because the next line indexes the first action.
      ASSERT_EQ(actions.size(), 1u);
      EXPECT_EQ(std::get<std::string_view>(actions[0]), *c.command);
      EXPECT_EQ(input.size(), 1u);
    } else {
      EXPECT_TRUE(actions.empty());
      EXPECT_EQ(input.size(), 2u);
    }
  }
}

// While the question is open the ordinary shortcuts are off: Ctrl+S gives no file.save and stays
// in the batch, as do a plain N and a plain D. D answers with either Ctrl or Alt, N with Alt.
TEST(WindowKeys, WithTheCloseQuestionOpenOnlyItsAnswerKeysCount) {
  struct Case {
    KeyEvent key;
    std::optional<CloseChoice> choice;
  };
  const Case cases[] = {
      {press(GLFW_KEY_ENTER), CloseChoice::Save},        {press(GLFW_KEY_ESCAPE), CloseChoice::Cancel},
      {press(GLFW_KEY_D, kCtrl), CloseChoice::DontSave}, {press(GLFW_KEY_D, kAlt), CloseChoice::DontSave},
      {press(GLFW_KEY_N, kAlt), CloseChoice::DontSave},  {press(GLFW_KEY_N), std::nullopt},
      {press(GLFW_KEY_S, kCtrl), std::nullopt},          {press(GLFW_KEY_D), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.key);
    // The key is alone here, so an answer taken from the batch leaves it empty.
    ui::shell::InputBatch input{c.key};
    const auto actions = take_window_keys(input, true, false);
    if (c.choice) {
      ASSERT_EQ(actions.size(), 1u);
      EXPECT_EQ(std::get<CloseChoice>(actions[0]), *c.choice);
      EXPECT_TRUE(input.empty());
    } else {
      EXPECT_TRUE(actions.empty());
      EXPECT_EQ(input.size(), 1u);
    }
  }
}

// Each step stands for one call with the keys as they are then. With note chosen, pressing the bar
// returns the hand, holding it returns nothing, and letting go returns note. H pressed during the
// hold drops the tool to come back, so letting go returns nothing; V replaces it with Select.
TEST(WindowKeys, TheSpaceBarLendsTheHandAndVAndHChooseTools) {
  const ToolChoice select;
  const ToolChoice hand{{ToolFamily::Hand, 0}, {}};
  const ToolChoice note{{ToolFamily::Comment, 1}, "comment.note"};
  struct Step {
    ToolKeys keys;
    std::optional<ToolChoice> chosen;  // none: the tool stays
  };
  struct Case {
    const char* name;
    ToolChoice start;
    std::vector<Step> steps;
    ToolChoice end;
  };
  const ToolKeys space{.space_held = true};
  const ToolKeys none{};
  const Case cases[] = {
      {"held and let go gives the tool back", note, {{space, hand}, {space, std::nullopt}, {none, note}}, note},
      {"H while held keeps the hand",
       select,
       {{space, hand}, {{.h_pressed = true, .space_held = true}, hand}, {none, std::nullopt}},
       hand},
      {"V while held makes Select the tool that comes back",
       note,
       {{space, hand}, {{.v_pressed = true, .space_held = true}, hand}, {none, select}},
       select},
      {"the hand already chosen saves nothing", hand, {{space, std::nullopt}, {none, std::nullopt}}, hand},
      {"a text field keeps the bar and the letters",
       select,
       {{{.blocked = true, .h_pressed = true, .space_held = true}, std::nullopt}, {none, std::nullopt}},
       select},
      {"with a modifier held the letters do nothing",
       select,
       {{{.modifier_held = true, .h_pressed = true}, std::nullopt}},
       select},
      {"let go while blocked still gives the tool back", note, {{space, hand}, {{.blocked = true}, note}}, note},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowKeyState state;
    // The state is told the current tool at each call and does not set it, so the loop must feed
    // every returned choice back in. Otherwise the next step would see a stale tool.
    ToolChoice current = c.start;
    for (const Step& step : c.steps) {
      const auto chosen = state.tool_keys(step.keys, current);
      EXPECT_EQ(chosen, step.chosen);
      if (chosen) current = *chosen;
    }
    EXPECT_EQ(current, c.end);
    // No case may end with the hand still on loan, including those where the bar never lent it.
    EXPECT_FALSE(state.holding_hand());
  }
}

// A command runs only if its document matches the one asked for. With 7 only file.save runs,
// file.close for 8 is passed over, and file.open, kept without a document, runs only when none is
// given.
TEST(WindowKeys, DeferredCommandsRunOnceForTheirOwnDocumentWhenTheValueWasCommitted) {
  WindowKeyState state;
  state.defer("file.save", 7);
  state.defer("file.close", 8);
  state.defer("file.open", std::nullopt);
  // Taking the list also empties it, so it is kept here for the three calls below.
  const std::vector<DeferredCommand> kept = state.take_deferred();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_TRUE(state.take_deferred().empty()) << "the list waits one frame only";
  EXPECT_EQ(deferred_to_run(kept, true, 7), std::vector<std::string>{"file.save"});
  EXPECT_EQ(deferred_to_run(kept, true, std::nullopt), std::vector<std::string>{"file.open"});
  EXPECT_TRUE(deferred_to_run(kept, false, 7).empty()) << "a value that failed to commit stops them all";
}

}  // namespace
}  // namespace quirelet::gui
