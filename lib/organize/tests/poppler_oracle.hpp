#pragma once
// Poppler's command-line readers as independent judges of the files the page operations write:
// the text of a page and the images it draws, read from files in a scratch folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "quirelet/testing/testing.hpp"

namespace quirelet::organize::test {

class Scratch {
 public:
  Scratch() {
    std::string folder = (std::filesystem::temp_directory_path() / "quirelet-organize-XXXXXX").string();
    if (::mkdtemp(folder.data()) != nullptr) path_ = folder;
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  std::filesystem::path write(const std::string& name, std::span<const std::uint8_t> bytes) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
  }

 private:
  std::filesystem::path path_;
};

inline std::string quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

// pdftotext's text of the zero-based page.
inline std::string page_text(const std::filesystem::path& file, std::uint64_t page) {
  const std::string n = std::to_string(page + 1);
  return testing::run_shell("pdftotext -q -f " + n + " -l " + n + " " + quoted(file) + " - 2>/dev/null").output;
}

// How many images poppler draws on the zero-based page, counting an image each time it is drawn
// (inside forms too).
inline std::size_t drawn_images(const std::filesystem::path& file, std::uint64_t page) {
  const std::string n = std::to_string(page + 1);
  const std::string listing =
      testing::run_shell("pdfimages -list -f " + n + " -l " + n + " " + quoted(file) + " 2>/dev/null").output;
  std::istringstream lines(listing);
  std::string line;
  std::size_t count = 0;
  for (int row = 0; std::getline(lines, line); ++row) {
    if (row >= 2 && !line.empty()) ++count;  // below the heading and its rule
  }
  return count;
}

}  // namespace quirelet::organize::test
