// Every JBIG2 stream of the corpus decodes to exactly the page jbig2dec, an independent
// decoder run as a child process, gives for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "corpus_streams.hpp"
#include "quirelet/jbig2/decoder.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::jbig2 {
namespace {

constexpr const char* kOracle = "/usr/bin/jbig2dec";
constexpr const char* kSecondOracle = "/usr/bin/pdfimages";

struct Page {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rows;  // packed, most significant bit first, 1 = black
  friend bool operator==(const Page&, const Page&) = default;
};

// Reads a binary PBM (P4) file.
std::optional<Page> read_pbm(const std::vector<std::uint8_t>& file) {
  std::size_t at = 0;
  const auto skip_space = [&] {
    while (at < file.size()) {
      if (file[at] == '#') {
        while (at < file.size() && file[at] != '\n') ++at;
      } else if (std::isspace(file[at])) {
        ++at;
      } else {
        break;
      }
    }
  };
  const auto number = [&]() -> std::optional<std::uint32_t> {
    skip_space();
    std::uint64_t value = 0;
    const std::size_t start = at;
    while (at < file.size() && std::isdigit(file[at]) && value < 0xFFFFFFFF) value = value * 10 + (file[at++] - '0');
    if (at == start) return std::nullopt;
    return static_cast<std::uint32_t>(value);
  };
  if (file.size() < 2 || file[0] != 'P' || file[1] != '4') return std::nullopt;
  at = 2;
  const auto width = number();
  const auto height = number();
  if (!width || !height || at >= file.size()) return std::nullopt;
  ++at;  // the single white-space byte before the raster
  const std::size_t size = std::size_t{(*width + 7) / 8} * *height;
  if (file.size() - at < size) return std::nullopt;
  Page page{*width, *height,
            std::vector<std::uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(at),
                                      file.begin() + static_cast<std::ptrdiff_t>(at + size))};
  // The bits after the last pixel of a row are padding, whatever the writer left in them.
  if (*width % 8 != 0) {
    const std::size_t row_bytes = (*width + 7) / 8;
    for (std::size_t end = row_bytes; end <= page.rows.size(); end += row_bytes) {
      page.rows[end - 1] &= static_cast<std::uint8_t>(0xFF << (8 - *width % 8));
    }
  }
  return page;
}

Page pack(const Jbig2Bitmap& bitmap) {
  Page page{bitmap.width, bitmap.height, {}};
  const std::size_t row_bytes = (bitmap.width + 7) / 8;
  page.rows.reserve(row_bytes * bitmap.height);
  for (std::uint32_t y = 0; y < bitmap.height; ++y) {
    for (std::size_t i = 0; i < row_bytes; ++i) {
      std::uint8_t byte = static_cast<std::uint8_t>(bitmap.row(y)[i / 4] >> (24 - 8 * (i % 4)));
      if (i + 1 == row_bytes && bitmap.width % 8 != 0)
        byte &= static_cast<std::uint8_t>(0xFF << (8 - bitmap.width % 8));
      page.rows.push_back(byte);
    }
  }
  return page;
}

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The oracle's page for a stream, or nothing when it decodes none.
std::optional<Page> oracle_page(const corpus::CorpusStream& stream, const std::filesystem::path& scratch) {
  const std::filesystem::path data = scratch / "stream.jb2";
  const std::filesystem::path globals = scratch / "globals.jb2";
  const std::filesystem::path out = scratch / "out.pbm";
  std::filesystem::remove(out);
  write_file(data, stream.data);
  std::vector<std::string> argv = {kOracle, "-e", "-t", "pbm", "-o", out.string()};
  if (stream.globals) {
    write_file(globals, *stream.globals);
    argv.push_back(globals.string());
  }
  argv.push_back(data.string());
  const testing::ProgramResult run = testing::run_program(argv, /*with_stderr=*/true);
  // After a fatal error jbig2dec still writes the page as far as it got; that is no answer.
  if (run.exit_code != 0 || run.output.find("FATAL ERROR") != std::string::npos || !std::filesystem::exists(out)) {
    return std::nullopt;
  }
  return read_pbm(corpus::detail::read_all(out));
}

// The page poppler's decoder (a second independent one) gives for the stream, wrapped as the
// only image of a one-page PDF file and extracted with pdfimages. Consulted when jbig2dec
// refuses a stream or disagrees: it lacks intermediate regions and misplaces page refinements.
std::optional<Page> second_oracle_page(const corpus::CorpusStream& stream, std::uint32_t width, std::uint32_t height,
                                       const std::filesystem::path& scratch) {
  if (!std::filesystem::exists(kSecondOracle)) return std::nullopt;
  const std::string w = std::to_string(width);
  const std::string h = std::to_string(height);
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h +
          "] /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>");
  pdf.add_stream("", "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q");
  const std::string params = stream.globals ? " /DecodeParms << /JBIG2Globals 6 0 R >>" : "";
  pdf.add_stream("/Type /XObject /Subtype /Image /Width " + w + " /Height " + h +
                     " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode" + params,
                 testing::text_of(stream.data));
  if (stream.globals) pdf.add_stream("", testing::text_of(*stream.globals));
  const std::filesystem::path file = scratch / "wrapped.pdf";
  write_file(file, testing::byte_vector(pdf.build("/Root 1 0 R")));
  const std::filesystem::path image = scratch / "image-000.pbm";
  std::filesystem::remove(image);
  const testing::ProgramResult run =
      testing::run_program({kSecondOracle, "-f", "1", "-l", "1", file.string(), (scratch / "image").string()});
  if (run.exit_code != 0 || !std::filesystem::exists(image)) return std::nullopt;
  return read_pbm(corpus::detail::read_all(image));
}

// Streams on which no oracle gives a page we can trust, or which wait for a fix, with why.
struct KnownDifference {
  std::string_view name;
  std::string_view why;
};
// The four pdf.js bitmap streams here are checked against the suite's own picture instead
// (TheBitmapSuiteDrawsOnePicture).
constexpr KnownDifference kKnownDifferences[] = {
    {"images/pdfjs_bitmap-refine-customat-tpgron.pdf obj 5",
     "TPGRON refinement of an intermediate region: jbig2dec has no intermediate regions and poppler's page is "
     "speckled along every edge"},
    {"images/pdfjs_bitmap-refine-template1-tpgron.pdf obj 5",
     "TPGRON refinement of an intermediate region: jbig2dec has no intermediate regions and poppler's page is "
     "speckled along every edge"},
    {"images/pdfjs_bitmap-halftone-composite.pdf obj 5",
     "both oracles leave the last 8 columns of a 120-pixel halftone region with HDEFPIXEL 1 and HCOMBOP AND "
     "white"},
    {"images/pdfjs_bitmap-symbol-symhuffrefineseveral.pdf obj 5",
     "a 7 × 3 patch of a Huffman-coded aggregate symbol differs in poppler (jbig2dec refuses the stream)"},
};

std::optional<std::string_view> known_difference(const std::string& name) {
  for (const KnownDifference& known : kKnownDifferences) {
    if (name == known.name) return known.why;
  }
  return std::nullopt;
}

TEST(Jbig2Corpus, EveryStreamMatchesTheIndependentDecoder) {
  QUIRELET_REQUIRE_CORPUS();
  if (!std::filesystem::exists(kOracle)) GTEST_SKIP() << "jbig2dec is not installed";
  const corpus::CorpusStreams collected = corpus::collect(*testing::corpus_dir());
  ASSERT_FALSE(collected.streams.empty());
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("jbig2_corpus_" + std::to_string(::getpid()));
  std::filesystem::create_directories(scratch);

  int agree = 0, agree_second = 0, all_refuse = 0, only_ours = 0, known = 0, over_limits = 0;
  for (const corpus::CorpusStream& stream : collected.streams) {
    SCOPED_TRACE(stream.name);
    std::optional<std::span<const std::uint8_t>> globals;
    if (stream.globals) globals = std::span<const std::uint8_t>(*stream.globals);
    const auto got = decode_jbig2(stream.data, globals);
    const auto image = parse_image(stream.data, globals);
    // A page beyond the bitmap limits is refused by design; the oracle would draw all of it.
    if (image && !Jbig2Bitmap::size_allowed(image->page_width, image->page_height)) {
      EXPECT_EQ(got.error(), (Jbig2Error{Jbig2ErrorKind::LimitError, 0}));
      std::cout << "page over the size limits (" << image->page_width << " x " << image->page_height
                << "), refused: " << stream.name << "\n";
      ++over_limits;
      continue;
    }
    if (const auto why = known_difference(stream.name)) {
      std::cout << "known difference: " << stream.name << ": " << *why << "\n";
      ++known;
      continue;
    }
    const std::optional<Page> ours = got ? std::optional<Page>(pack(*got)) : std::nullopt;
    const std::optional<Page> first = oracle_page(stream, scratch);
    if (ours && first && *ours == *first) {
      ++agree;
      continue;
    }
    const std::optional<Page> second =
        image ? second_oracle_page(stream, image->page_width, image->page_height, scratch) : std::nullopt;
    if (ours && second && *ours == *second) {
      std::cout << (first ? "jbig2dec differs" : "jbig2dec refuses") << ", poppler agrees: " << stream.name << "\n";
      ++agree_second;
    } else if (!ours && !first && !second) {
      ++all_refuse;
    } else if (ours && !first && !second) {
      std::cout << "no oracle decodes it, we do: " << stream.name << "\n";
      ++only_ours;
    } else if (!ours) {
      ADD_FAILURE() << "we refuse what an oracle decodes: error kind " << static_cast<int>(got.error().kind) << " code "
                    << static_cast<int>(got.error().code);
    } else {
      ADD_FAILURE() << "pixels differ from " << (first ? "jbig2dec" : "") << (first && second ? " and " : "")
                    << (second ? "poppler" : "");
    }
  }
  std::filesystem::remove_all(scratch);
  for (const corpus::SkippedStream& skipped : collected.skipped) {
    std::cout << "skipped: " << skipped.name << ": " << skipped.reason << "\n";
  }
  std::cout << collected.streams.size() << " streams: " << agree << " identical to jbig2dec, " << agree_second
            << " identical to poppler where jbig2dec is not, " << all_refuse << " refused by all, " << only_ours
            << " decoded only by us, " << known << " known differences, " << over_limits << " over the size limits; "
            << collected.skipped.size() << " skipped\n";
}

// The pdf.js bitmap suite codes one picture in every way the format allows (templates, AT
// pixels, typical prediction, refinement, symbols, halftones, MMR, stripes), so every one of its
// streams must decode to the page of the plain template 1 stream, pixel for pixel.
TEST(Jbig2Corpus, TheBitmapSuiteDrawsOnePicture) {
  QUIRELET_REQUIRE_CORPUS();
  const corpus::CorpusStreams collected = corpus::collect(*testing::corpus_dir());
  const auto decoded = [](const corpus::CorpusStream& stream) -> std::optional<Page> {
    std::optional<std::span<const std::uint8_t>> globals;
    if (stream.globals) globals = std::span<const std::uint8_t>(*stream.globals);
    const auto page = decode_jbig2(stream.data, globals);
    return page ? std::optional<Page>(pack(*page)) : std::nullopt;
  };
  std::optional<Page> picture;
  std::vector<const corpus::CorpusStream*> suite;
  for (const corpus::CorpusStream& stream : collected.streams) {
    if (!stream.name.starts_with("images/pdfjs_bitmap-")) continue;
    if (stream.name.starts_with("images/pdfjs_bitmap-template1.pdf ")) picture = decoded(stream);
    suite.push_back(&stream);
  }
  ASSERT_TRUE(picture.has_value());
  ASSERT_GE(suite.size(), 50U);
  for (const corpus::CorpusStream* stream : suite) {
    SCOPED_TRACE(stream->name);
    const std::optional<Page> page = decoded(*stream);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->width, picture->width);
    EXPECT_EQ(page->height, picture->height);
    EXPECT_TRUE(*page == *picture);
  }
}

}  // namespace
}  // namespace quirelet::jbig2
