#pragma once
// One-page documents for the text-editing tests: content streams and font resources given as
// PDF source, and saving, reloading and reading the result back with outside tools.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::edit::test {

// Helvetica read from the standard metrics: not a subset, so any WinAnsi text is encodable.
inline constexpr std::string_view kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

struct TextPage {
  std::vector<std::string> streams;  // each becomes one /Contents stream
  std::string fonts = "/F1 3 0 R";   // the body of the page's /Font dictionary
  std::vector<std::string> objects;  // objects 3, 4, ...; object 3 is Helvetica when empty
  bool inherit_resources = false;    // the resources sit on the page tree node
};

inline std::string build_text_pdf(const TextPage& layout) {
  testing::PdfBuilder pdf;
  const std::vector<std::string> objects =
      layout.objects.empty() ? std::vector<std::string>{std::string(kHelvetica)} : layout.objects;
  const int first_stream = 3 + static_cast<int>(objects.size());
  const int page = first_stream + static_cast<int>(layout.streams.size());
  const std::string resources = "/Resources << /Font << " + layout.fonts + " >> >>";
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 " +
          (layout.inherit_resources ? resources : "") + " >>");
  for (const std::string& body : objects) pdf.add(body);
  std::string contents;
  for (const std::string& stream : layout.streams) contents += std::to_string(pdf.add_stream("", stream)) + " 0 R ";
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents [" + contents + "] " +
          (layout.inherit_resources ? "" : resources) + " >>");
  return pdf.build("/Root 1 0 R");
}

// Ligature characters count as the letters they join: a reader may give either.
inline std::string without_ligatures(std::string text) {
  for (const auto& [ligature, letters] : {std::pair{"\uFB00", "ff"}, {"\uFB01", "fi"}, {"\uFB02", "fl"}}) {
    for (std::size_t at; (at = text.find(ligature)) != std::string::npos;) text.replace(at, 3, letters);
  }
  return text;
}

inline cos::CosDocument load(const std::string& file) {
  auto loaded = cos::load_document(base::SharedBytes(std::vector<std::uint8_t>(file.begin(), file.end())), std::nullopt,
                                   cos::kMaxDocumentDecodeLimit);
  EXPECT_TRUE(loaded.has_value());
  return loaded ? std::move(*loaded) : cos::CosDocument::create();
}

inline cos::CosDocument load_page(std::vector<std::string> streams, std::string fonts = "/F1 3 0 R",
                                  std::vector<std::string> objects = {}, bool inherit_resources = false) {
  TextPage layout;
  layout.streams = std::move(streams);
  layout.fonts = std::move(fonts);
  layout.objects = std::move(objects);
  layout.inherit_resources = inherit_resources;
  return load(build_text_pdf(layout));
}

inline std::vector<std::uint8_t> save(const cos::CosDocument& document) {
  auto saved = cos::save(document, cos::SaveOptions{});
  EXPECT_TRUE(saved.has_value());
  return saved ? *saved : std::vector<std::uint8_t>{};
}

inline std::string write_temp(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  const auto path = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".pdf");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

inline std::string pdftotext(const std::vector<std::uint8_t>& bytes) {
  const std::string path = write_temp(bytes, "edit-text");
  const auto run = testing::run_program({"/usr/bin/pdftotext", "-layout", path, "-"});
  std::filesystem::remove(path);
  return run.output;
}

// Page 1 drawn by mutool at 72 dpi in gray, one byte per pixel, rows from the top.
struct Gray {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

inline Gray draw_page(const std::vector<std::uint8_t>& pdf, const std::string& name) {
  const std::string input = test::write_temp(pdf, name);
  const std::string output = input + ".pgm";
  testing::run_program({"/usr/bin/mutool", "draw", "-q", "-r", "72", "-c", "gray", "-o", output, input, "1"});
  Gray image;
  const auto bytes = testing::read_file(output);
  std::filesystem::remove(input);
  std::filesystem::remove(output);
  std::string header(bytes.begin(),
                     bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(bytes.size(), 64)));
  std::istringstream in(header);
  std::string magic;
  int max = 0;
  in >> magic >> image.width >> image.height >> max;
  if (magic != "P5" || image.width <= 0 || image.height <= 0) return {};
  const std::size_t start = static_cast<std::size_t>(in.tellg()) + 1;
  image.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
  return image;
}

// Pixels darker than half in the box given in page units (y up, page height `height`).
inline int inked_pixels(const Gray& image, double x0, double y0, double x1, double y1) {
  int inked = 0;
  for (int y = std::max(0, static_cast<int>(image.height - y1));
       y < std::min(image.height, static_cast<int>(image.height - y0)); ++y)
    for (int x = std::max(0, static_cast<int>(x0)); x < std::min(image.width, static_cast<int>(x1)); ++x)
      inked += image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                            static_cast<std::size_t>(x)] < 128;
  return inked;
}

}  // namespace quirelet::edit::test
