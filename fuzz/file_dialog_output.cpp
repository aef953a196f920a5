// What the desktop's dialog and clipboard programs print: chosen paths one a line, and the media
// types a clipboard offers. Any output must give paths that are whole non-empty lines, at most
// one unless several files were asked for, and a media type only from the offered lines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "quirelet/platform/clipboard_image.hpp"
#include "quirelet/platform/file_dialog.hpp"

namespace {

constexpr std::size_t kMaxInput = 64 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  const std::string output(reinterpret_cast<const char*>(data), size);
  using quirelet::platform::FileDialogKind;
  for (const FileDialogKind kind :
       {FileDialogKind::OpenFile, FileDialogKind::OpenFiles, FileDialogKind::ChooseFolder, FileDialogKind::SaveFile}) {
    const auto paths = quirelet::platform::parse_dialog_output(kind, output);
    if (kind != FileDialogKind::OpenFiles && paths.size() > 1) __builtin_trap();
    for (const std::string& path : paths) {
      if (path.empty() || path.find('\n') != std::string::npos) __builtin_trap();
      if (output.find(path) == std::string::npos) __builtin_trap();
    }
  }
  if (const auto type = quirelet::platform::preferred_image_type(output)) {
    if (*type != "image/png" && *type != "image/bmp" && *type != "image/jpeg") __builtin_trap();
    if (output.find(*type) == std::string::npos) __builtin_trap();
  }
  return 0;
}
