/*
 * Writes result files for the tools and chooses the names and folders they go to. atomic_write
 * checks the target, creates its folder and leaves the write itself to the platform layer, while
 * the other functions prepare a path beforehand.
 */
#include "quirelet/automation/session/output_files.hpp"

#include <string>

#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/platform/file_write.hpp"

namespace quirelet::automation {
namespace fs = std::filesystem;
namespace {

ToolError failed(const fs::path& path, const std::string& error) {
  return ToolError::failure(convert_path_to_text(path) + ": " + error);
}

ToolError already_exists(const fs::path& target) {
  return ToolError::invalid_argument(convert_path_to_text(target) + " already exists");
}

}  // namespace

std::expected<void, ToolError> atomic_write(const fs::path& target, std::span<const std::uint8_t> bytes,
                                            WriteMode mode) {
  std::error_code error;
  if (fs::is_directory(target, error)) return std::unexpected(failed(target, "is a folder, not a file"));
  // symlink_status does not follow links, so a link that points nowhere also counts as existing
  // and is kept.
  if (!mode.replace && fs::exists(fs::symlink_status(target, error))) return std::unexpected(already_exists(target));
  const fs::path last = target.filename();
  if (last.empty() || last == "." || last == "..") return std::unexpected(failed(target, "not a file path"));
  fs::path folder = target.parent_path();
  // A bare name such as a.pdf has an empty parent, which create_directories can't take; the
  // current folder stands in for it.
  if (folder.empty()) folder = ".";
  fs::create_directories(folder, error);
  if (error) return std::unexpected(failed(folder, error.message()));
  const auto existing = mode.replace ? platform::ExistingFile::Replace : platform::ExistingFile::Keep;
  if (auto written = platform::write_file_atomically(target, bytes, mode.permissions, existing); !written) {
    // Another process may create the file after the check above. The write then fails with
    // file_exists, and the caller gets the same message as from the early check.
    if (!mode.replace && written.error().error == std::errc::file_exists)
      return std::unexpected(already_exists(target));
    return std::unexpected(ToolError::from_io_error(written.error().path, written.error().error));
  }
  return {};
}

fs::path join_sanitized_file_name(const fs::path& folder, std::string_view name) {
  std::string clean;
  base::for_each_code_point(name, [&](char32_t c) {
    if (c == U'/' || c == U':' || c == U'\\' || c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      clean += '_';
    } else {
      base::append_utf8(clean, c);
    }
  });
  // An empty name, or one made of dots alone, would point at the folder itself or its parent. The
  // underscore turns .. into _.. and an empty name into _.
  if (clean.find_first_not_of('.') == std::string::npos) clean.insert(clean.begin(), '_');
  return folder / clean;
}

fs::path BatchOutputNames::next(const fs::path& folder, std::string_view name) {
  fs::path target = join_sanitized_file_name(folder, name);
  const std::string stem = convert_path_to_text(target.stem());
  const std::string extension = convert_path_to_text(target.extension());
  // Three files called scan.pdf become scan.pdf, scan (2).pdf and scan (3).pdf. Only names handed
  // out by this object count as taken; files already on disk are not looked at.
  for (int n = 2; taken_.contains(target); ++n) {
    target = join_sanitized_file_name(folder, stem + " (" + std::to_string(n) + ")" + extension);
  }
  taken_.insert(target);
  return target;
}

std::expected<fs::path, ToolError> prepare_output_folder(const ToolSession& session, std::string_view given,
                                                         FolderFailure failure) {
  auto folder = resolve_tool_path(session, given, true);
  if (!folder) return std::unexpected(folder.error());
  std::error_code error;
  fs::create_directories(*folder, error);
  if (error) {
    // The caller chooses whether the message includes the resolved folder or just the system's
    // error text.
    return std::unexpected(failure == FolderFailure::NamesFolder ? ToolError::from_io_error(*folder, error)
                                                                 : ToolError::from_io_error_text(error));
  }
  return folder;
}

}  // namespace quirelet::automation
