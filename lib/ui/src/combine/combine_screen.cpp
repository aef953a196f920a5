#include "combine/combine_screen.hpp"

#include <cstdio>

namespace quirelet::gui {

std::optional<std::string> combine_blocker(const CombineList& list) {
  if (list.entries().size() < 2) return "Add at least two files";
  for (const CombineEntry& entry : list.entries()) {
    if (entry.problem) return entry.name + ": " + *entry.problem;
    if (auto pages = entry.selected_pages(); !pages) return entry.name + ": " + pages.error();
  }
  return std::nullopt;
}

std::string combine_summary(const CombineList& list) {
  std::uint64_t pages = 0;
  std::uint64_t bytes = 0;
  for (const CombineEntry& entry : list.entries()) {
    if (auto selected = entry.selected_pages()) pages += *selected;
    bytes += entry.document.size();
  }
  const std::size_t files = list.entries().size();
  std::string size;
  char text[32];
  if (bytes < 1024) {
    size = std::to_string(bytes) + " bytes";
  } else {
    const bool mega = bytes >= 1048576;
    std::snprintf(text, sizeof text, "%.1f %s", static_cast<double>(bytes) / (mega ? 1048576.0 : 1024.0),
                  mega ? "MB" : "KB");
    size = text;
  }
  return (files == 1 ? std::string("1 file") : std::to_string(files) + " files") + " \u00b7 " +
         (pages == 1 ? std::string("1 page") : std::to_string(pages) + " pages") + " \u00b7 " + size;
}

std::string combine_title(const std::string& name) {
  if (name.ends_with(".pdf") || name.ends_with(".PDF")) return name.substr(0, name.size() - 4);
  return name;
}

}  // namespace quirelet::gui
