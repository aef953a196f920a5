#pragma once
// Popups attached to a widget and the menus inside them: entries with a shortcut text,
// nested submenus and selectable choices. Every entry records its accessibility node, and an
// accessibility click opens a submenu or chooses an entry as a pointer click would.
#include <imgui.h>

#include <optional>
#include <string>
#include <string_view>

#include "quirelet/ui/kit/response.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/kit/widgets.hpp"

namespace quirelet::ui::kit {

// Opens the popup `id` of the current toolkit scope when closed, closes it when open.
void toggle_popup(const char* id);

// The popup `id` of the current scope, drawn while open; entries inside it are its children
// in the accessibility tree.
class PopupScope {
 public:
  // `at` places the popup's top-left corner when it appears (the pointer's place otherwise).
  PopupScope(Ui& ui, const char* id, float min_width = 0, std::optional<ImVec2> at = std::nullopt);
  ~PopupScope();
  PopupScope(const PopupScope&) = delete;
  PopupScope& operator=(const PopupScope&) = delete;
  [[nodiscard]] bool open() const noexcept { return open_; }

 private:
  Ui& ui_;
  bool open_ = false;
};

// A submenu entry of the enclosing menu; its contents are drawn while `open()`.
class SubmenuScope {
 public:
  SubmenuScope(Ui& ui, std::string_view label, bool enabled = true);
  ~SubmenuScope();
  SubmenuScope(const SubmenuScope&) = delete;
  SubmenuScope& operator=(const SubmenuScope&) = delete;
  [[nodiscard]] bool open() const noexcept { return open_; }

 private:
  Ui& ui_;
  bool open_ = false;
};

struct MenuEntryOptions {
  bool enabled = true;
  // Drawn selected and reported so.
  bool selected = false;
  // Shown dimmed at the right end; binds no key.
  std::string shortcut{};
  std::string id{};
};

// A menu entry; a click closes the menus it lies in.
Response menu_entry(Ui& ui, std::string_view label, const MenuEntryOptions& options = {});
// One entry of a set of choices in a menu: a circle before the label, filled for the chosen one
// (`options.selected`); a click closes the menus it lies in.
Response menu_radio_entry(Ui& ui, std::string_view label, const MenuEntryOptions& options = {});
void menu_separator();
// Closes the innermost popup and the submenus it belongs to, as a chosen entry does.
void close_menus();

}  // namespace quirelet::ui::kit
