#pragma once
// Small documents for the optimizer tests, written with the test PDF builder and loaded with the
// object layer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::optimize::test {

inline cos::CosDocument load(const std::string& file) {
  auto document =
      cos::load_document(base::SharedBytes(testing::byte_vector(file)), std::nullopt, cos::kMaxDocumentDecodeLimit);
  EXPECT_TRUE(document.has_value());
  return document ? std::move(*document) : cos::CosDocument::create();
}

// Smooth colour ramps: JPEG shrinks them a lot, so replacements pass the size test.
inline std::string ramp_pixels(std::uint32_t width, std::uint32_t height, unsigned components) {
  std::string data;
  data.reserve(std::size_t{width} * height * components);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      for (unsigned c = 0; c < components; ++c)
        data.push_back(static_cast<char>((x * 255 / width + y * 255 / height * c) & 0xFF));
  return data;
}

// Catalog 1, Pages 2, Page 3, content 4, then each image (numbers 5, 6, ...) drawn by the content
// as /Im0, /Im1 ... The content is written as given.
struct ImagePage {
  std::string content;
  std::vector<std::pair<std::string, std::string>> images;  // dictionary entries, data
  std::string build() const {
    testing::PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    std::string xobjects;
    for (std::size_t i = 0; i < images.size(); ++i)
      xobjects += "/Im" + std::to_string(i) + " " + std::to_string(5 + i) + " 0 R ";
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /XObject << " +
            xobjects + ">> >> >>");
    pdf.add_stream("", content);
    for (const auto& [dict, data] : images) pdf.add_stream("/Type /XObject /Subtype /Image " + dict, data);
    return pdf.build("/Root 1 0 R");
  }
};

inline std::string rgb_image_dict(std::uint32_t width, std::uint32_t height, const std::string& extra = "") {
  return "/Width " + std::to_string(width) + " /Height " + std::to_string(height) +
         " /ColorSpace /DeviceRGB /BitsPerComponent 8 " + extra;
}

}  // namespace quirelet::optimize::test
