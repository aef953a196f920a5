#pragma once
// The PDF files a batch check goes through: gathered from files and folders (walked
// recursively), sorted by path component by component.
#include <filesystem>
#include <string>
#include <vector>

namespace quirelet::cli {

// Whether the last component has the extension "pdf" in any mix of ASCII case.
[[nodiscard]] bool has_pdf_extension(const std::filesystem::path& path);

// Every file named, or found inside a named folder, that has the extension "pdf", whether or
// not it exists; duplicates stay. Other files, unreadable folder entries and folders that cannot
// be listed are left out without a word. A link back to a folder being walked is not followed
// again.
[[nodiscard]] std::vector<std::filesystem::path> gather_pdf_files(const std::vector<std::string>& paths);

}  // namespace quirelet::cli
