#pragma once
// Files the user chose in an open dialog, read whole on the UI thread before a flow uses them.
#include <cstdint>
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

class App;

// What the files chosen in an Open dialog are for: the one byte its answer carries.
enum class PickPurpose : std::uint8_t {
  Combine = 0,        // added to the combine list
  InsertPages = 1,    // inserted into the active document
  ReplacePages = 2,   // the first one replaces pages of the active document
  RecognizeText = 3,  // their text is recognised
  CreatePdf = 4,      // one new PDF is made of them
  Open = 255,         // each opens as a document of its own
};

// The answer of an Open dialog: with Open every path is opened in order (a path the
// document already shows brings its tab forward), else the files go on for their purpose.
void open_picked_paths(PickPurpose purpose, App& app, std::vector<std::string> paths);

}  // namespace quirelet::gui
