#pragma once
// Menus that pop up over the window: a drop-down anchored to a button or a context menu of an
// item. The menu is a container of the accessibility tree while it is open, its entries are
// buttons that close it when chosen, and a menu can be opened by an accessibility click on the
// widget it belongs to (the caller passes that widget's Response).
#include <optional>
#include <string_view>

#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/response.hpp"
#include "quirelet/ui/kit/ui.hpp"

namespace quirelet::ui::kit {

// Opens the menu `id` on the next frame.
void open_popup_menu(std::string_view id);

class PopupMenuScope {
 public:
  PopupMenuScope(Ui& ui, std::string_view id, std::string_view label);
  ~PopupMenuScope();
  PopupMenuScope(const PopupMenuScope&) = delete;
  PopupMenuScope& operator=(const PopupMenuScope&) = delete;
  [[nodiscard]] bool open() const noexcept { return open_; }

 private:
  Ui& ui_;
  bool open_ = false;
};

// One entry; true on the frame it is chosen, which also closes the menu.
bool menu_entry(Ui& ui, std::string_view label, bool enabled = true);

}  // namespace quirelet::ui::kit
