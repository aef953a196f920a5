#pragma once
// Files the user chose in an open dialog, read whole on the UI thread before a flow uses them.
#include <expected>
#include <string>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/platform/file_dialog.hpp"

namespace quirelet::gui {

struct PickedFile {
  std::string name;  // without its folder
  base::SharedBytes bytes;
};

// Every chosen file read whole, in order, named by its path's last component; the first that
// cannot be read stops the set with "Couldn't read {name}: {e}".
[[nodiscard]] std::expected<std::vector<PickedFile>, std::string> read_picked_files(
    const std::vector<std::string>& paths);

// The filters of dialogs that take PDFs, images and text files alike.
[[nodiscard]] std::vector<platform::FileFilter> pdf_images_and_text_filters();

}  // namespace quirelet::gui
