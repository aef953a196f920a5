#pragma once
// One-page documents built in the test and rendered at scale 1 over a white background.
#include <array>
#include <cstdint>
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

inline constexpr std::array<int, 4> kWhite{255, 255, 255, 255};
inline constexpr std::array<int, 4> kBlack{0, 0, 0, 255};

}  // namespace quirelet::pdf_raster::test
