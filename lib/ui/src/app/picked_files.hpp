#pragma once
// Files the user chose in an open dialog, read whole on the UI thread before a flow uses them.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/platform/file_dialog.hpp"

namespace quirelet::gui {

struct PickedFile {
  std::string name;  // without its folder
  base::SharedBytes bytes;
};

// The name a chosen file is shown and handed on by: its path's last component as text (bytes that
// are not UTF-8 become U+FFFD), empty when the path ends in no name ("/", "a/.."); a slash or "." at the end names the
// folder before it.
[[nodiscard]] std::string picked_file_name(const std::string& path);

// Every chosen file read whole, in order, named by its path's last component; the first that
// cannot be read stops the set with "Couldn't read {name}: {e}".
[[nodiscard]] std::expected<std::vector<PickedFile>, std::string> read_picked_files(
    const std::vector<std::string>& paths);

// The filters of dialogs that take PDFs, images and text files alike.
[[nodiscard]] std::vector<platform::FileFilter> pdf_images_and_text_filters();

}  // namespace quirelet::gui
