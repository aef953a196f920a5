#pragma once
// The PDF files a batch check goes through: gathered from files and folders (walked
// recursively), sorted by path component by component.
#include <filesystem>
#include <string>
#include <vector>

namespace quirelet::cli {

// Whether the last component has the extension "pdf" in any mix of ASCII case.
[[nodiscard]] bool has_pdf_extension(const std::filesystem::path& path);

// Whether a regular file begins like a PDF file: "%PDF-" within its first 1024 bytes, where
// readers look for it. False for anything that is not a regular file, so a pipe is not opened.
[[nodiscard]] bool looks_like_pdf(const std::filesystem::path& path);

// A named path the batch leaves out, and why.
struct SkippedPath {
  std::filesystem::path path;
  std::string reason;
};

struct GatheredFiles {
  std::vector<std::filesystem::path> files;
  std::vector<SkippedPath> skipped;
};

// Every file named, or found inside a named folder, that has the extension "pdf" or begins like
// a PDF file; duplicates stay. A named path that does not exist or is not a PDF file, and a
// folder that cannot be listed, are skipped with their reason; other files inside folders are
// skipped without one. A link back to a folder being walked is not followed again.
[[nodiscard]] GatheredFiles gather_pdf_files(const std::vector<std::string>& paths);

}  // namespace quirelet::cli
