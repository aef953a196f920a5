#pragma once
// One-page documents built in the test and rendered at scale 1 over a white background.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-raster/render_page.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_raster::test {

inline constexpr int kSide = 50;

struct TestPage {
  std::string content{};
  std::string resources{};             // entries of the page's Resources dictionary
  std::string page_extra{};            // further entries of the page dictionary
  std::vector<std::string> objects{};  // bodies of objects 5 and on, for references
};

inline std::string build_pdf(const TestPage& page_source) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 50 50] /Contents 4 0 R /Resources << " + page_source.resources +
          " >> " + page_source.page_extra + " >>");
  pdf.add_stream("", page_source.content);
  for (const auto& body : page_source.objects) pdf.add(body);
  return pdf.build("/Root 1 0 R");
}

struct Rendered {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  // Red, green, blue, alpha of pixel (x, y), y from the top.
  [[nodiscard]] std::array<int, 4> at(std::uint32_t x, std::uint32_t y) const {
    const std::size_t i = (std::size_t{y} * width + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
  }
};

inline Rendered render_document(
    const std::string& file, RasterSettings raster = {},
    pdf_interpret::InterpreterSettings settings = pdf_interpret::InterpreterSettings::make_default()) {
  auto document = pdf_syntax::SyntaxDocument::open(base::SharedBytes(testing::byte_vector(file)), {});
  if (!document || document->pages().empty()) return {};
  const auto& page = document->pages().front();
  const auto [width, height] = output_size(page, raster);
  Rendered out{std::vector<std::uint8_t>(std::size_t{width} * height * 4), width, height};
  auto cache = new_render_cache();
  render_page_with_annotations(page, cache, settings, raster, out.pixels);
  return out;
}

inline Rendered render_test_page(const TestPage& page_source) {
  return render_document(build_pdf(page_source));
}

// The page drawn by pdftoppm or mutool at 72 dpi, as rows of RGB pixels from the top; none when
// the tool is missing or fails. The peers serve as independent judges of what a page shows.
inline std::optional<std::vector<std::uint8_t>> peer_rgb(const std::string& tool, const std::string& file) {
  const std::filesystem::path program = "/usr/bin/" + tool;
  if (!std::filesystem::exists(program)) return std::nullopt;
  const auto folder = std::filesystem::temp_directory_path() / ("raster-peer-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto input = folder / "in.pdf";
  std::ofstream(input, std::ios::binary) << file;
  const auto output = folder / "out.ppm";
  const auto run = tool == "pdftoppm" ? testing::run_program({program.string(), "-r", "72", "-singlefile",
                                                              input.string(), (folder / "out").string()})
                                      : testing::run_program({program.string(), "draw", "-q", "-r", "72", "-c", "rgb",
                                                              "-o", output.string(), input.string(), "1"});
  const std::vector<std::uint8_t> ppm = testing::read_file(output);
  std::filesystem::remove_all(folder);
  // "P6\n50 50\n255\n" then the pixels.
  const std::string head = "P6\n" + std::to_string(kSide) + " " + std::to_string(kSide) + "\n255\n";
  if (run.exit_code != 0 || ppm.size() != head.size() + std::size_t{kSide} * kSide * 3 ||
      !std::equal(head.begin(), head.end(), ppm.begin()))
    return std::nullopt;
  return std::vector<std::uint8_t>(ppm.begin() + static_cast<std::ptrdiff_t>(head.size()), ppm.end());
}

inline constexpr std::array<int, 4> kWhite{255, 255, 255, 255};
inline constexpr std::array<int, 4> kBlack{0, 0, 0, 255};

}  // namespace quirelet::pdf_raster::test
