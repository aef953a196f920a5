/*
 * Checks how XFA bytes become text and how the packets of a document are gathered into one XML
 * string. The decoding tests pass byte vectors straight in, while the reading tests build a small
 * PDF in memory, load it and read its packets. Those results are nested: the outer level tells
 * success from an error, and the inner one is empty when the document has no XFA. Streams have to
 * be added to the builder before the document is built, because their object numbers are spliced
 * into the XFA entry's text.
 */
#include "quirelet/xfa/packets.hpp"

#include <gtest/gtest.h>

#include "xfa_fixture.hpp"

namespace quirelet::xfa {
namespace {

using quirelet::testing::byte_vector;
using quirelet::testing::bytes;

// An empty expected value means that the strict decoder must refuse the input.
struct StrictCase {
  std::vector<std::uint8_t> input;
  std::optional<DecodedXfaText> expected;
};

TEST(DecodeXfaText, FollowsTheBytesTheTextBeginsWith) {
  // The last member tells whether a byte order mark was present. Without one, 00 3C at the start
  // is enough to choose big-endian. Half a code unit after FF FE, a byte FF inside UTF-8 and a
  // high surrogate followed by 0041 are refused. The pair D83D DE00 gives 0x10000 + 0x3D * 0x400 +
  // 0x200 = 0x1F600, which is F0 9F 98 80 in UTF-8.
  const std::vector<StrictCase> cases = {
      {{}, DecodedXfaText{"", XfaTextEncoding::Utf8, false}},
      {{0xFF, 0xFE, 0x3C, 0x00}, DecodedXfaText{"<", XfaTextEncoding::Utf16Le, true}},
      {{0xFF, 0xFE, 0x3C}, std::nullopt},
      {{0x00, 0x3C, 0x00, 0x61}, DecodedXfaText{"<a", XfaTextEncoding::Utf16Be, false}},
      {{0xEF, 0xBB, 0xBF, 0x3C}, DecodedXfaText{"<", XfaTextEncoding::Utf8, true}},
      {{0x3C, 0xFF, 0x3E}, std::nullopt},
      {{0xFE, 0xFF}, DecodedXfaText{"", XfaTextEncoding::Utf16Be, true}},
      {{0xFE, 0xFF, 0xD8, 0x00, 0x00, 0x41}, std::nullopt},
      {{0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00}, DecodedXfaText{"\xF0\x9F\x98\x80", XfaTextEncoding::Utf16Be, true}},
      {{0x41}, DecodedXfaText{"A", XfaTextEncoding::Utf8, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_xfa_text(c.input), c.expected);
}

TEST(DecodeXfaText, EncodingRoundTripsWithItsMark) {
  EXPECT_EQ(encode_xfa_text("<a", XfaTextEncoding::Utf16Be, true),
            (std::vector<std::uint8_t>{0xFE, 0xFF, 0x00, 0x3C, 0x00, 0x61}));
  for (const auto encoding : {XfaTextEncoding::Utf8, XfaTextEncoding::Utf16Le, XfaTextEncoding::Utf16Be})
    for (const bool mark : {false, true}) {
      // The text starts with an ASCII character so that unmarked UTF-16 can be recognised by its
      // zero byte. It also holds a two-byte character and one that needs a surrogate pair in
      // UTF-16.
      const std::string text = "<x>\xC3\xA9\xF0\x9F\x98\x80</x>";
      EXPECT_EQ(decode_xfa_text(encode_xfa_text(text, encoding, mark)), (DecodedXfaText{text, encoding, mark}));
    }
}

TEST(DecodeXfaText, LossyUtf16ReplacesBrokenSurrogates) {
  const std::vector<std::uint8_t> units = {0xD8, 0x00, 0x00, 0x41, 0xDC, 0x00, 0xD8, 0x00};
  // Each unpaired surrogate becomes one U+FFFD and the A between them survives. The expected
  // literal is split before the A because A is a hex digit and would otherwise extend the escape
  // \xBD.
  EXPECT_EQ(decode_utf16_lossy(units, ByteOrder::BigEndian),
            "\xEF\xBF\xBD"
            "A\xEF\xBF\xBD\xEF\xBF\xBD");
  // A single byte is only half a code unit, so it yields no text and no replacement character.
  EXPECT_EQ(decode_utf16_lossy(byte_vector("<"), ByteOrder::LittleEndian), "");
}

// Returns the reference as text, ready to be placed in an XFA array. Calling it adds an object to
// the builder, so it must come before build.
std::string stream(testing::XfaDocument& doc, std::string_view data) {
  return std::to_string(doc.builder.add_stream("", data)) + " 0 R";
}

TEST(ReadXfaPackets, JoinsNamedPacketsInArrayOrder) {
  testing::XfaDocument doc;
  const std::string a = stream(doc, "<xdp:xdp>");
  const std::string b = stream(doc, "<template/>");
  const std::string c = stream(doc, "<datasets/>");
  const std::string d = stream(doc, "</xdp:xdp>");
  const auto document = testing::load(
      doc.build("[(preamble) " + a + " (template) " + b + " (datasets) " + c + " (postamble) " + d + "]"));
  const auto packets = read_xfa_packets(document);
  ASSERT_TRUE(packets && *packets);
  // The packet names do not reach the text. A line feed follows each packet, the last one
  // included.
  EXPECT_EQ((*packets)->xml, "<xdp:xdp>\n<template/>\n<datasets/>\n</xdp:xdp>\n");
}

// The array here has no names at all. The dictionary and the trailing string are passed over, and
// a stream referenced twice is taken twice.
TEST(ReadXfaPackets, SkipsWhatIsNotAStream) {
  testing::XfaDocument doc;
  const std::string a = stream(doc, "<template/>");
  const int dict = doc.builder.add("<< /A 1 >>");
  const auto document = testing::load(doc.build("[" + a + " " + std::to_string(dict) + " 0 R " + a + " (trailing)]"));
  const auto packets = read_xfa_packets(document);
  ASSERT_TRUE(packets && *packets);
  EXPECT_EQ((*packets)->xml, "<template/>\n<template/>\n");
}

// A lone stream is returned exactly as stored, without the line feed that array packets get. Text
// without a template still counts as XFA being present, but its xml is empty.
TEST(ReadXfaPackets, OneStreamHasNoLineFeedAndNoTemplateGivesNothing) {
  testing::XfaDocument one;
  const std::string a = stream(one, "<xdp><template/></xdp>");
  const auto packets = read_xfa_packets(testing::load(one.build(a)));
  ASSERT_TRUE(packets && *packets);
  EXPECT_EQ((*packets)->xml, "<xdp><template/></xdp>");

  testing::XfaDocument none;
  const std::string b = stream(none, "<xdp><datasets/></xdp>");
  const auto empty = read_xfa_packets(testing::load(none.build(b)));
  ASSERT_TRUE(empty && *empty);
  EXPECT_EQ((*empty)->xml, "");
}

TEST(ReadXfaPackets, ReadsTheFlagsOfCatalogAndForm) {
  // The references in these strings rely on the builder numbering objects from 1 in the order they
  // are added.
  quirelet::testing::PdfBuilder rebuilt;
  rebuilt.add("<< /Type /Catalog /Pages 3 0 R /AcroForm 2 0 R /NeedsRendering /Yes >>");
  // An XFA entry that is neither stream nor array still gives a result, with empty xml. Fields is
  // a reference here, so it has to be resolved before its one element can be counted.
  rebuilt.add("<< /XFA (x) /NeedsRendering true /Fields 4 0 R >>");
  rebuilt.add("<< /Type /Pages /Kids [] /Count 0 >>");
  rebuilt.add("[5 0 R]");
  rebuilt.add("<< /T (a) >>");
  const auto packets = read_xfa_packets(testing::load(rebuilt.build("/Root 1 0 R")));
  ASSERT_TRUE(packets && *packets);
  EXPECT_TRUE((*packets)->needs_rendering);
  EXPECT_TRUE((*packets)->has_fields);
  EXPECT_EQ((*packets)->xml, "");

  quirelet::testing::PdfBuilder plain;
  // A false in the catalog outweighs the true in the form dictionary, and an empty Fields array
  // counts as having no fields.
  plain.add("<< /Type /Catalog /Pages 3 0 R /AcroForm 2 0 R /NeedsRendering false >>");
  plain.add("<< /XFA (x) /NeedsRendering true /Fields [] >>");
  plain.add("<< /Type /Pages /Kids [] /Count 0 >>");
  const auto flags = read_xfa_packets(testing::load(plain.build("/Root 1 0 R")));
  ASSERT_TRUE(flags && *flags);
  EXPECT_FALSE((*flags)->needs_rendering);
  EXPECT_FALSE((*flags)->has_fields);
}

// A missing form is a normal outcome, not an error: the call succeeds and the inner value is
// empty.
TEST(ReadXfaPackets, NoFormIsNoXfa) {
  quirelet::testing::PdfBuilder b;
  b.add("<< /Type /Catalog /Pages 2 0 R >>");
  b.add("<< /Type /Pages /Kids [] /Count 0 >>");
  const auto packets = read_xfa_packets(testing::load(b.build("/Root 1 0 R")));
  ASSERT_TRUE(packets);
  EXPECT_FALSE(*packets);
}

TEST(ReadXfaPackets, DamagedPacketStreamIsADocumentError) {
  testing::XfaDocument doc;
  const int bad = doc.builder.add_stream("/Filter /NoSuchDecode", "data");
  const auto packets = read_xfa_packets(testing::load(doc.build(std::to_string(bad) + " 0 R")));
  ASSERT_FALSE(packets);
  EXPECT_TRUE(packets.error().is<XfaError::Document>());
  // Only the beginning is compared, since the rest of the message describes the particular
  // decoding failure.
  EXPECT_TRUE(packets.error().fmt().starts_with("stream data could not be decoded: ")) << packets.error().fmt();
}

// Message text is passed through as it stands, whereas Template puts a fixed introduction before
// its detail.
TEST(XfaErrorText, WordsEveryKind) {
  EXPECT_EQ(XfaError(XfaError::NotXfa{}).fmt(), "the document is not an XFA form");
  EXPECT_EQ(XfaError(XfaError::Template{"x"}).fmt(), "the XFA template could not be read: x");
  EXPECT_EQ(XfaError(XfaError::Message{"the XFA packets are larger than 64 MB"}).fmt(),
            "the XFA packets are larger than 64 MB");
}

}  // namespace
}  // namespace quirelet::xfa
