#include "home/home_recent.hpp"

#include <algorithm>

namespace quirelet::gui {

void record_recent_file(std::vector<ui::RecentFile>& recent, ui::RecentFile file) {
  remove_recent_file(recent, file.path);
  recent.insert(recent.begin(), std::move(file));
  if (recent.size() > kMaxRecentFiles) recent.resize(kMaxRecentFiles);
}

void remove_recent_file(std::vector<ui::RecentFile>& recent, std::string_view path) {
  std::erase_if(recent, [&](const ui::RecentFile& entry) { return entry.path == path; });
}

}  // namespace quirelet::gui
