#pragma once
// Escape closes the pop-up the keyboard is in front of: the one drawn last of those open, so a
// submenu closes before the menu it came from. The toolkit's own way to this needs its keyboard
// navigation, which the window does not turn on.
namespace quirelet::ui::kit {

// Called inside a pop-up's Begin/End, once it is known to be open; true when it closed it.
bool close_popup_on_escape();

}  // namespace quirelet::ui::kit
