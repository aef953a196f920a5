/*
 * Normalises paths and edits the recent list by exact string match, so two spellings of one path
 * count as different entries.
 */
#include "home/home_recent.hpp"

#include <algorithm>

namespace quirelet::gui {

std::string recent_file_path(const std::filesystem::path& path) {
  std::error_code failed;
  std::filesystem::path absolute = std::filesystem::absolute(path, failed);
  if (failed) return path.string();
  std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, failed);
  // If resolving fails, dots are still folded textually, with links left alone.
  return (failed ? absolute.lexically_normal() : canonical).string();
}

void record_recent_file(std::vector<ui::RecentFile>& recent, ui::RecentFile file) {
  // Removed before the trim, so reopening one of twelve files pushes no other out.
  remove_recent_file(recent, file.path);
  recent.insert(recent.begin(), std::move(file));
  if (recent.size() > kMaxRecentFiles) recent.resize(kMaxRecentFiles);
}

void remove_recent_file(std::vector<ui::RecentFile>& recent, std::string_view path) {
  std::erase_if(recent, [&](const ui::RecentFile& entry) { return entry.path == path; });
}

}  // namespace quirelet::gui
