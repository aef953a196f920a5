// The renderer's JBIG2Decode filter: a stream and its JBIG2Globals, read from a PDF file with
// the renderer's own reader, decode to inverted samples in both output forms.
#include <gtest/gtest.h>

#include <string>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/pdf-syntax/filter_chain.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

std::string u32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
std::string segment(std::uint32_t number, char type, const std::string& data) {
  return u32(number) + type + std::string(1, '\0') + std::string(1, '\1') +
         u32(static_cast<std::uint32_t>(data.size())) + data;
}
// Page information for a 10 × 3 page, and an MMR generic region over it whose rows have only
// their last pixel black.
const std::string kPage = segment(0, 48, u32(10) + u32(3) + u32(0) + u32(0) + std::string(3, '\0'));
const std::string kRegion = segment(1, 38, u32(10) + u32(3) + u32(0) + u32(0) + std::string(1, '\0') + "\x01\x5f");

// A PDF whose object 3 is the image stream with the given extra dictionary entries and data,
// and whose object 4 holds `globals_object` (a stream, or anything else).
std::string pdf_with_image(const std::string& entries, const std::string& data, const std::string& globals_entries,
                           const std::string& globals_data) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [5 0 R] /Count 1 >>");
  pdf.add_stream("/Width 10 /Height 3 /BitsPerComponent 1 /Filter /JBIG2Decode " + entries, data);
  pdf.add_stream(globals_entries, globals_data);
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 3] >>");
  return pdf.build("/Root 1 0 R");
}

// `indexed` or `packed_bits` ask for packed rows, the first as for an Indexed image.
std::vector<std::uint8_t> decode_image(const std::string& file, bool indexed, bool packed_bits = false) {
  auto document = SyntaxDocument::open(base::SharedBytes(testing::byte_vector(file)), {});
  EXPECT_TRUE(document.has_value());
  if (!document) return {};
  const auto stream = document->context().resolve_stream(SyntaxObjectId::from_unsigned(3, 0));
  EXPECT_TRUE(stream.has_value());
  if (!stream) return {};
  ImageDecodeParams params;
  params.width = 10;
  params.height = 3;
  params.is_indexed = indexed;
  params.packed_bits = packed_bits;
  const auto result = decode_filter_chain(*stream, params, kNoDecodeLimit);
  if (!result) return {};
  EXPECT_TRUE(result->image.has_value());
  if (result->image) {
    EXPECT_EQ(result->image->width, 10U);
    EXPECT_EQ(result->image->height, 3U);
    EXPECT_EQ(result->image->bits_per_component, indexed || packed_bits ? 1 : 8);
  }
  return std::vector<std::uint8_t>(result->data.bytes().begin(), result->data.bytes().end());
}

TEST(Jbig2Filter, DecodesWithGlobalsIntoBothForms) {
  const std::string file = pdf_with_image("/DecodeParms << /JBIG2Globals 4 0 R >>", kRegion, "", kPage);
  // Packed rows: black is 0, the six padding bits of the second byte 0.
  const std::vector<std::uint8_t> packed = {0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80};
  EXPECT_EQ(decode_image(file, true), packed);
  EXPECT_EQ(decode_image(file, false, true), packed);
  std::vector<std::uint8_t> gray(30, 255);
  for (const int row : {0, 1, 2}) gray[static_cast<std::size_t>(row * 10 + 9)] = 0;
  EXPECT_EQ(decode_image(file, false), gray);
}

TEST(Jbig2Filter, UndecodableGlobalsAreLeftOut) {
  // The globals stream's own filter fails, so the stream is decoded without globals: here it
  // carries its page information itself and decodes; without any page it fails.
  const std::string broken = "/Filter /ASCIIHexDecode";
  const std::string with_page =
      pdf_with_image("/DecodeParms << /JBIG2Globals 4 0 R >>", kPage + kRegion, broken, "zz not hex");
  EXPECT_EQ(decode_image(with_page, true).size(), 6U);
  const std::string without_page = pdf_with_image("/DecodeParms << /JBIG2Globals 4 0 R >>", kRegion, broken, "zz");
  EXPECT_TRUE(decode_image(without_page, true).empty());
}

TEST(Jbig2Filter, GlobalsCodedAsJbig2AreNotFollowed) {
  // A globals stream that would need JBIG2 decoding itself (here: its own globals) is left out
  // rather than followed round again.
  const std::string file = pdf_with_image("/DecodeParms << /JBIG2Globals 4 0 R >>", kPage + kRegion,
                                          "/Filter /JBIG2Decode /DecodeParms << /JBIG2Globals 4 0 R >>", kPage);
  EXPECT_EQ(decode_image(file, true).size(), 6U);
}

}  // namespace
}  // namespace quirelet::pdf_syntax
