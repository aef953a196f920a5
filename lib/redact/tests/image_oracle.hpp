#pragma once
// The images of one page as pdfimages writes them (PGM, PPM or PBM), read back as samples, so
// that the tests see the pixels through a reader of their own rather than through our decoder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "quirelet/testing/testing.hpp"

namespace quirelet::redact::test {

struct Pnm {
  std::string file;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint64_t channels = 0;      // 1 for PGM and PBM, 3 for PPM
  std::vector<std::uint8_t> data;  // one byte per sample; PBM expanded to 0 (black) and 255

  [[nodiscard]] std::vector<std::uint8_t> pixel(std::uint64_t x, std::uint64_t y) const {
    const auto at = data.begin() + static_cast<std::ptrdiff_t>((y * width + x) * channels);
    return {at, at + static_cast<std::ptrdiff_t>(channels)};
  }
};

inline bool pdfimages_available() {
  return std::filesystem::exists("/usr/bin/pdfimages");
}

inline Pnm read_pnm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Pnm pnm;
  pnm.file = path.filename().string();
  std::size_t at = 0;
  const auto token = [&] {
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    const std::size_t start = at;
    while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    return bytes.substr(start, at - start);
  };
  const std::string magic = token();
  pnm.width = std::stoull(token());
  pnm.height = std::stoull(token());
  if (magic != "P4") token();  // maxval, 255 for what pdfimages writes here
  ++at;
  if (magic == "P4") {
    pnm.channels = 1;
    const std::uint64_t row = (pnm.width + 7) / 8;
    for (std::uint64_t y = 0; y < pnm.height; ++y) {
      for (std::uint64_t x = 0; x < pnm.width; ++x) {
        const auto byte = static_cast<std::uint8_t>(bytes.at(at + y * row + x / 8));
        pnm.data.push_back((byte >> (7 - x % 8)) & 1 ? 0 : 255);
      }
    }
    return pnm;
  }
  pnm.channels = magic == "P6" ? 3 : 1;
  pnm.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
  EXPECT_EQ(pnm.data.size(), pnm.width * pnm.height * pnm.channels) << path;
  return pnm;
}

// The images pdfimages finds on one page (1-based), in its order.
inline std::vector<Pnm> page_images(const std::string& pdf_path, int page) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("redact-images-" + std::to_string(::getpid()) + "-" + std::to_string(page));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string number = std::to_string(page);
  testing::run_program({"/usr/bin/pdfimages", "-f", number, "-l", number, pdf_path, (folder / "im").string()});
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
  std::ranges::sort(files);
  std::vector<Pnm> images;
  for (const auto& file : files) images.push_back(read_pnm(file));
  std::filesystem::remove_all(folder);
  return images;
}

}  // namespace quirelet::redact::test
