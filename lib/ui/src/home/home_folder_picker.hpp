#pragma once
// The folder dialog for pinning, run as a child process on a "file-picker" thread: zenity (or
// kdialog), or the program QUIRELET_FOLDER_PICKER names, which prints the chosen folder on its
// first line and ends with 0, or ends otherwise when cancelled. The answer goes into the slot
// and the UI is woken.
#include <memory>
#include <string>

#include "home/home_state.hpp"
#include "quirelet/ui/shell/shell.hpp"

namespace quirelet::gui {

// False when the thread could not be started.
[[nodiscard]] bool start_folder_picker(std::string title, std::shared_ptr<FolderPickerSlot> slot,
                                       std::shared_ptr<ui::shell::UiHandle> wake);

}  // namespace quirelet::gui
