#pragma once
// Writing the files tools produce: whole or not at all, and names derived from document content
// made safe as one path component.
#include <expected>
#include <filesystem>
#include <set>
#include <span>
#include <string_view>

#include "quirelet/automation/session/tool_error.hpp"

namespace quirelet::automation {

struct ToolSession;

// How a written file may be seen and whether it may take the place of one already there.
struct WriteMode {
  unsigned permissions = 0666;  // before the process's umask
  bool replace = true;
};

// Writes `bytes` as the whole new content of `target` (platform::write_file_atomically), after
// creating its missing folders, so a reader never sees a partial file and a failure leaves the
// old one. Without `replace`, an existing file is kept and refused with "{path} already exists".
[[nodiscard]] std::expected<void, ToolError> atomic_write(const std::filesystem::path& target,
                                                          std::span<const std::uint8_t> bytes, WriteMode mode = {});
// How a folder that cannot be made is reported: "{folder}: {error}", or the error's text alone.
enum class FolderFailure { NamesFolder, ErrorTextOnly };
// The folder named by the argument text `given` (confined to the session's root), created with
// its missing parents, for a tool that writes several files into it.
[[nodiscard]] std::expected<std::filesystem::path, ToolError> prepare_output_folder(
    const ToolSession& session, std::string_view given, FolderFailure failure = FolderFailure::NamesFolder);
// `folder` with `name` appended as one component: "/", ":", "\", control characters become "_",
// and a name of dots only (or empty) gets a "_" in front.
[[nodiscard]] std::filesystem::path join_sanitized_file_name(const std::filesystem::path& folder,
                                                             std::string_view name);

// The output paths of one run over a list of input files, each `join_sanitized_file_name` of the
// folder and the input's file name. Two inputs of one name from different folders would write
// the same file, the second silently replacing the first while both records named it; the
// second gets "{stem} (2){extension}" instead, the first number no earlier file of the run took.
class BatchOutputNames {
 public:
  [[nodiscard]] std::filesystem::path next(const std::filesystem::path& folder, std::string_view name);

 private:
  std::set<std::filesystem::path> taken_;
};

}  // namespace quirelet::automation
