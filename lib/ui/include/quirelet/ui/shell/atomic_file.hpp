#pragma once
// Files the window program keeps (its storage, the control file) are replaced in one rename
// from a temporary copy beside them, so a reader sees the old file or the whole new one.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace quirelet::ui::shell {

// File modes: readable by everyone, or by the owner only (secrets such as the control file).
inline constexpr unsigned kEveryoneReads = 0644;
inline constexpr unsigned kOwnerOnly = 0600;

// Writes `bytes` as the whole new content of `target` the way platform::write_file_atomically
// does, through a copy named ".{name}.quirelet-{16 hex digits}.tmp"; on failure "{path}: {error}"
// (or "not a file name").
[[nodiscard]] std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target,
                                                                     std::string_view bytes,
                                                                     unsigned mode = kEveryoneReads);

}  // namespace quirelet::ui::shell
