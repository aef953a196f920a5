#pragma once
// A saved page drawn by our rasteriser and by other renderers (pdftoppm, mutool draw) at 72 dpi,
// and the comparisons the appearance tests make between them.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-raster/render_page.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::annot::test {

struct RgbImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgb;  // three bytes a pixel, rows from the top

  [[nodiscard]] const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const {
    return rgb.data() + (std::size_t{y} * width + x) * 3;
  }
};

// The page at `page_index` (the first unless asked) drawn by our rasteriser at 72 dpi.
inline std::optional<RgbImage> render_ours(const std::vector<std::uint8_t>& file, std::size_t page_index = 0) {
  auto document = pdf_syntax::SyntaxDocument::open(base::SharedBytes(file), {});
  if (!document || document->pages().size() <= page_index) return std::nullopt;
  const auto& page = document->pages()[page_index];
  pdf_raster::RasterSettings raster;
  const auto [width, height] = pdf_raster::output_size(page, raster);
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
  auto cache = pdf_raster::new_render_cache();
  pdf_raster::render_page_with_annotations(page, cache, pdf_interpret::InterpreterSettings::make_default(), raster,
                                           pixels);
  RgbImage image{width, height, {}};
  image.rgb.reserve(std::size_t{width} * height * 3);
  for (std::size_t i = 0; i < pixels.size(); i += 4)
    image.rgb.insert(image.rgb.end(), pixels.begin() + i, pixels.begin() + i + 3);
  return image;
}

// Reads a binary PPM (P6, maxval 255).
inline std::optional<RgbImage> read_ppm(const std::filesystem::path& path) {
  const auto bytes = testing::read_file(path);
  std::size_t pos = 0;
  auto token = [&]() -> std::string {
    while (pos < bytes.size() && (std::isspace(bytes[pos]) || bytes[pos] == '#')) {
      if (bytes[pos] == '#')
        while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
      else
        ++pos;
    }
    std::string out;
    while (pos < bytes.size() && !std::isspace(bytes[pos])) out += static_cast<char>(bytes[pos++]);
    return out;
  };
  if (token() != "P6") return std::nullopt;
  RgbImage image;
  image.width = static_cast<std::uint32_t>(std::stoul(token()));
  image.height = static_cast<std::uint32_t>(std::stoul(token()));
  if (token() != "255") return std::nullopt;
  ++pos;
  const std::size_t size = std::size_t{image.width} * image.height * 3;
  if (bytes.size() < pos + size) return std::nullopt;
  image.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                   bytes.begin() + static_cast<std::ptrdiff_t>(pos + size));
  return image;
}

class TempFolder {
 public:
  TempFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "quirelet-annot-XXXXXX").string();
    if (::mkdtemp(name.data()) != nullptr) path_ = name;
  }
  ~TempFolder() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline bool tool_available(const char* path) {
  return std::filesystem::exists(path);
}

// A page (the first unless asked) drawn by pdftoppm or mutool draw at 72 dpi unless asked; none
// when the tool is missing or fails.
inline std::optional<RgbImage> render_with(const std::string& tool, const std::vector<std::uint8_t>& file, int page = 1,
                                           int dpi = 72) {
  TempFolder folder;
  if (folder.path().empty()) return std::nullopt;
  const auto input = folder.path() / "in.pdf";
  {
    std::ofstream out(input, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  if (tool == "pdftoppm") {
    if (!tool_available("/usr/bin/pdftoppm")) return std::nullopt;
    const auto run =
        testing::run_program({"/usr/bin/pdftoppm", "-r", std::to_string(dpi), "-f", std::to_string(page), "-l",
                              std::to_string(page), "-singlefile", input.string(), (folder.path() / "out").string()});
    if (run.exit_code != 0) return std::nullopt;
    return read_ppm(folder.path() / "out.ppm");
  }
  if (!tool_available("/usr/bin/mutool")) return std::nullopt;
  const auto output = folder.path() / "out.ppm";
  const auto run = testing::run_program({"/usr/bin/mutool", "draw", "-q", "-r", std::to_string(dpi), "-c", "rgb", "-o",
                                         output.string(), input.string(), std::to_string(page)});
  if (run.exit_code != 0) return std::nullopt;
  return read_ppm(output);
}

// Whether a pixel of `a` matches the same pixel of `b` or one of its eight neighbours within
// `tolerance` on every channel: renderers place anti-aliased edges up to a pixel apart.
inline bool pixel_matches(const RgbImage& a, const RgbImage& b, std::uint32_t x, std::uint32_t y, int tolerance) {
  const std::uint8_t* p = a.at(x, y);
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const auto nx = static_cast<std::int64_t>(x) + dx;
      const auto ny = static_cast<std::int64_t>(y) + dy;
      if (nx < 0 || ny < 0 || nx >= b.width || ny >= b.height) continue;
      const std::uint8_t* q = b.at(static_cast<std::uint32_t>(nx), static_cast<std::uint32_t>(ny));
      if (std::abs(p[0] - q[0]) <= tolerance && std::abs(p[1] - q[1]) <= tolerance &&
          std::abs(p[2] - q[2]) <= tolerance)
        return true;
    }
  }
  return false;
}

// The 3 by 3 box average of channel `c` around (x, y), clipped at the image's edges.
inline int box_average(const RgbImage& image, std::uint32_t x, std::uint32_t y, int c) {
  int sum = 0, count = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const auto nx = static_cast<std::int64_t>(x) + dx;
      const auto ny = static_cast<std::int64_t>(y) + dy;
      if (nx < 0 || ny < 0 || nx >= image.width || ny >= image.height) continue;
      sum += image.at(static_cast<std::uint32_t>(nx), static_cast<std::uint32_t>(ny))[c];
      ++count;
    }
  }
  return sum / count;
}

// Whether the two images agree at (x, y): the pixels match (see pixel_matches) both ways, or
// their 3 by 3 neighbourhoods average to within `tolerance`. The second test forgives how a
// renderer spreads a thin line's coverage (poppler snaps hairlines to whole pixels, others
// anti-alias them across two) while a misplaced or miscoloured shape still differs.
inline bool pixels_agree(const RgbImage& a, const RgbImage& b, std::uint32_t x, std::uint32_t y, int tolerance) {
  if (pixel_matches(a, b, x, y, tolerance) && pixel_matches(b, a, x, y, tolerance)) return true;
  for (int c = 0; c < 3; ++c)
    if (std::abs(box_average(a, x, y, c) - box_average(b, x, y, c)) > tolerance) return false;
  return true;
}

// The share of pixels inside the device box [x0, x1) × [y0, y1) where the images agree.
inline double agreement(const RgbImage& a, const RgbImage& b, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                        std::uint32_t y1, int tolerance = 48) {
  if (a.width != b.width || a.height != b.height) return 0;
  x1 = std::min(x1, a.width);
  y1 = std::min(y1, a.height);
  std::size_t total = 0, matching = 0;
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = x0; x < x1; ++x) {
      ++total;
      if (pixels_agree(a, b, x, y, tolerance)) ++matching;
    }
  }
  return total == 0 ? 1.0 : static_cast<double>(matching) / static_cast<double>(total);
}

// Whether any pixel outside the device box differs from white by more than `tolerance`.
inline bool ink_outside(const RgbImage& image, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                        int tolerance = 8) {
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      if (x >= x0 && x < x1 && y >= y0 && y < y1) continue;
      const std::uint8_t* p = image.at(x, y);
      if (255 - p[0] > tolerance || 255 - p[1] > tolerance || 255 - p[2] > tolerance) return true;
    }
  }
  return false;
}

}  // namespace quirelet::annot::test
