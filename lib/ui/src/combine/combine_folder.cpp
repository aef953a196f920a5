#include "combine/combine_folder.hpp"

#include <algorithm>
#include <utility>

#include "combine/combine_order.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::gui {
namespace {

// "Report.PDF" and "scan.Pdf" are PDFs; "pdf", ".pdf" and "notes.pdf.bak" are not.
bool pdf_name(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || name == "..") return false;
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  return extension.size() == 3 && std::ranges::equal(extension, std::string_view("pdf"), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

}  // namespace

CombineFolderScan scan_combine_folder(const std::filesystem::path& folder, bool subfolders, std::size_t limit) {
  CombineFolderScan scan;
  std::vector<std::pair<std::filesystem::path, std::size_t>> stack{{folder, 0}};
  while (!stack.empty() && !scan.limited) {
    const auto [path, depth] = std::move(stack.back());
    stack.pop_back();
    std::error_code error;
    std::filesystem::directory_iterator it(path, error);
    // A folder that cannot be listed is passed over; so is an entry that cannot be read.
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
      const std::filesystem::directory_entry& entry = *it;
      std::error_code kind_error;
      const std::filesystem::file_status own = entry.symlink_status(kind_error);
      if (kind_error) continue;
      if (std::filesystem::is_directory(own)) {
        const bool hidden = entry.path().filename().string().starts_with('.');
        if (subfolders && !hidden && depth < kCombineFolderDepth) stack.emplace_back(entry.path(), depth + 1);
        continue;
      }
      if (!pdf_name(entry.path())) continue;
      std::error_code target_error;
      if (!std::filesystem::is_regular_file(entry.status(target_error)) || target_error) continue;
      if (scan.found.size() >= limit) {
        scan.limited = true;
        break;
      }
      scan.found.push_back(entry.path());
    }
  }
  std::ranges::stable_sort(scan.found, natural_path_less);
  return scan;
}

std::string combine_folder_name(const std::filesystem::path& folder) {
  std::filesystem::path trimmed = folder;
  // "/a/b/" names b, as "/a/b" does.
  if (!trimmed.has_filename() && trimmed.has_relative_path()) trimmed = trimmed.parent_path();
  // A name that is not valid text still shows, its odd bytes replaced.
  const std::filesystem::path& shown = trimmed.filename().empty() ? folder : trimmed.filename();
  return base::utf8_lossy(base::byte_view(shown.native()));
}

}  // namespace quirelet::gui
