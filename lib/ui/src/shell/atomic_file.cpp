#include "quirelet/ui/shell/atomic_file.hpp"

#include "quirelet/base/byte_views.hpp"
#include "quirelet/platform/file_write.hpp"

namespace quirelet::ui::shell {

std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                                                       unsigned mode) {
  // A path that names no file ("out/", "/") could only fail at the rename, after a temporary file
  // was made, so it is refused before anything is written.
  if (!target.has_filename()) return std::unexpected(std::string("not a file name"));
  if (auto written = platform::write_file_atomically(target, base::byte_view(bytes), mode,
                                                     platform::ExistingFile::Replace, platform::CopyName::Window);
      !written) {
    // The system's own text: callers name the file in their notices ("Couldn't save {name}: {e}").
    return std::unexpected(written.error().error.message());
  }
  return {};
}

}  // namespace quirelet::ui::shell
