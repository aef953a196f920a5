/*
 * Turns a frame's key presses into window-wide actions and removes those presses from the batch.
 * Without the unsaved-changes question, each call flattens the command table into a list ordered
 * by modifier count, and the first row that matches a press wins. With the question open that list
 * stays empty and only the question's own keys are tried.
 */
#include "app/window_keys.hpp"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <optional>

#include "app/app.hpp"
#include "quirelet/engine/command_table.hpp"
#include "quirelet/ui/shell/key_names.hpp"

namespace quirelet::gui {
namespace {

// `ctrl` stands for Command or Ctrl alike, while `modifier_count` counts the two separately and
// serves only the sort.
struct Shortcut {
  std::string_view id;
  int key = 0;
  bool ctrl = false;
  bool shift = false;
  bool while_typing = true;
  int modifier_count = 0;
};

// The table's shortcuts, those with the most modifiers first (table order among equals), so
// that Ctrl+Shift+S is found before Ctrl+S.
std::vector<Shortcut> shortcuts() {
  std::vector<Shortcut> list;
  for (const engine::CommandSpec& row : engine::command_table()) {
    if (!row.shortcut) continue;
    const auto key = ui::shell::key_from_name(row.shortcut->key);
    if (!key) continue;
    const bool ctrl = row.shortcut->command || row.shortcut->ctrl;
    list.push_back({row.id, *key, ctrl, row.shortcut->shift, row.while_typing,
                    int(row.shortcut->command) + int(row.shortcut->ctrl) + int(row.shortcut->shift)});
  }
  std::ranges::stable_sort(list,
                           [](const Shortcut& a, const Shortcut& b) { return a.modifier_count > b.modifier_count; });
  return list;
}

bool ctrl_held(const ui::shell::Modifiers& m) {
  return m.ctrl || m.command;
}

// Shift or Alt held beyond what the shortcut asks still match it; Ctrl must agree.
bool matches(const Shortcut& shortcut, const ui::shell::KeyEvent& key) {
  return key.key == shortcut.key && ctrl_held(key.modifiers) == shortcut.ctrl &&
         (!shortcut.shift || key.modifiers.shift);
}

// Enter and Escape answer whatever modifiers are held; D and N need one, so a plain letter gives
// no answer and stays in the batch.
std::optional<CloseChoice> prompt_answer(const ui::shell::KeyEvent& key) {
  const auto& m = key.modifiers;
  if (key.key == GLFW_KEY_ENTER || key.key == GLFW_KEY_KP_ENTER) return CloseChoice::Save;
  if (key.key == GLFW_KEY_ESCAPE) return CloseChoice::Cancel;
  if ((key.key == GLFW_KEY_D && (ctrl_held(m) || m.alt)) || (key.key == GLFW_KEY_N && m.alt)) {
    return CloseChoice::DontSave;
  }
  return std::nullopt;
}

}  // namespace

std::vector<WindowKeyAction> take_window_keys(ui::shell::InputBatch& input, bool close_prompt_open, bool typing) {
  std::vector<WindowKeyAction> actions;
  const std::vector<Shortcut> table = close_prompt_open ? std::vector<Shortcut>{} : shortcuts();
  // The predicate both records and selects: returning true removes the event, so its action is
  // added before each such return.
  std::erase_if(input, [&](const ui::shell::InputEvent& event) {
    const auto* key = std::get_if<ui::shell::KeyEvent>(&event);
    if (key == nullptr || !key->pressed) return false;
    if (close_prompt_open) {
      const auto answer = prompt_answer(*key);
      if (answer) actions.emplace_back(*answer);
      return answer.has_value();
    }
    for (const Shortcut& shortcut : table) {
      // Skipping goes on to the next row, so another shortcut may still take the press.
      if (typing && !shortcut.while_typing) continue;
      if (!matches(shortcut, *key)) continue;
      actions.emplace_back(shortcut.id);
      return true;
    }
    return false;
  });
  return actions;
}

}  // namespace quirelet::gui
