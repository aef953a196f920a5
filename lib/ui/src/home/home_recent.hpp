#pragma once
// The recently opened files: newest first, at most 12, one entry per path.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/ui/settings/settings_record.hpp"

namespace quirelet::gui {

inline constexpr std::size_t kMaxRecentFiles = 12;

// The form a path is kept in: absolute, with "." and ".." and symbolic links resolved as far as
// the path exists, so the list stays right whatever folder the program later runs in and one
// file is one entry however it was named.
[[nodiscard]] std::string recent_file_path(const std::filesystem::path& path);

// Puts `file` at the front, dropping every other entry of its path and entries past the twelfth.
void record_recent_file(std::vector<ui::RecentFile>& recent, ui::RecentFile file);
// Removes every entry whose path is `path`.
void remove_recent_file(std::vector<ui::RecentFile>& recent, std::string_view path);

}  // namespace quirelet::gui
