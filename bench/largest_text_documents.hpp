#pragma once
// The corpus's largest text documents, for benchmarks that read whole documents' text.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"

namespace quirelet::bench {

// The `count` largest PDF files of the corpus's text folder, largest first; fewer when the folder
// has fewer, none without a corpus.
inline std::vector<std::filesystem::path> largest_text_documents(std::size_t count) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::path(QUIRELET_CORPUS_DIR) / "text", error)) {
    if (entry.path().extension() == ".pdf") files.push_back(entry.path());
  }
  std::ranges::sort(files, [](const fs::path& a, const fs::path& b) { return fs::file_size(a) > fs::file_size(b); });
  if (files.size() > count) files.resize(count);
  return files;
}

inline base::SharedBytes read_file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return base::SharedBytes(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

}  // namespace quirelet::bench
