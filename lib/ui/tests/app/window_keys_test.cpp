// Which presses the window takes for itself, and what they ask for.
#include "app/window_keys.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/app.hpp"

namespace quirelet::gui {
namespace {

using ui::shell::KeyEvent;
using ui::shell::Modifiers;

KeyEvent press(int key, Modifiers modifiers = {}) {
  return KeyEvent{key, true, false, modifiers};
}
constexpr Modifiers kCtrl{.ctrl = true, .command = true};
constexpr Modifiers kCtrlShift{.ctrl = true, .shift = true, .command = true};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kAlt{.alt = true};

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
    ui::shell::InputBatch input{c.key, ui::shell::TextEvent{"x"}};
    const auto actions = take_window_keys(input, false, c.typing);
    if (c.command) {
      ASSERT_EQ(actions.size(), 1u);
      EXPECT_EQ(std::get<std::string_view>(actions[0]), *c.command);
      EXPECT_EQ(input.size(), 1u);
    } else {
      EXPECT_TRUE(actions.empty());
      EXPECT_EQ(input.size(), 2u);
    }
  }
}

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

}  // namespace
}  // namespace quirelet::gui
