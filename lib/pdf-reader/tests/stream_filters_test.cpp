/*
 * Checks the decoding of PDF stream content: the filter chain, its size limit, the warnings it
 * logs and the predictor step. Helpers compress or hex-encode sample text at run time, wrap it in
 * a stream with a dictionary parsed from text, and hand it to the decoder. The table tests hold
 * either the expected bytes or the expected error text in one variant and branch on its index.
 * Other tests cover reading the filter names, decoding a stream in place and falling back to the
 * raw bytes. Log output is captured per decode, because some damaged input succeeds with only a
 * warning.
 */
#include "quirelet/pdf-reader/stream_filters.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <variant>

#include "captured_log.hpp"
#include "quirelet/pdf-reader/parser.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_reader {
namespace {

using quirelet::testing::byte_vector;
using quirelet::testing::bytes;
using quirelet::testing::text_of;

// A mistake in a case's dictionary text is reported here with that text, and the test then goes on
// with an empty dictionary.
TolerantDictionary dictionary_of(std::string_view text) {
  auto parsed = parse_dictionary(bytes(text), kObjectNestingBudget);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed ? std::move(parsed->value) : TolerantDictionary{};
}

// A literal passed as `content` ends at its first zero byte when it becomes a string_view, so
// content with zero bytes has to come as a std::string of known length.
TolerantStream stream_of(std::string_view dictionary, std::string_view content) {
  return TolerantStream::create(dictionary_of(dictionary), byte_vector(content));
}

std::string zlib_of(std::string_view text) {
  // compress2 uses `size` both ways: it goes in as the room available, here the worst case for
  // this input, and comes back as the bytes written. Without the resize below, the stream would
  // carry trailing zeros.
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
            static_cast<uLong>(text.size()), 9);
  out.resize(size);
  return out;
}

std::string brotli_of(std::string_view text) {
  std::size_t size = BrotliEncoderMaxCompressedSize(text.size());
  std::string out(size, '\0');
  const bool done = BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                          text.size(), reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                          reinterpret_cast<std::uint8_t*>(out.data()));
  // On failure the result is empty, so a case that expects the sample text back fails instead of
  // decoding leftover buffer bytes.
  out.resize(done ? size : 0);
  return out;
}

std::string hex_of(std::string_view data) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : data) {
    // The cast comes before the shift because char may be signed. The byte 0xDA would then be -38,
    // and shifting it would give a negative index; as an unsigned value it yields 'D' and then
    // 'A'.
    out += kDigits[static_cast<std::uint8_t>(c) >> 4];
    out += kDigits[static_cast<std::uint8_t>(c) & 15];
  }
  // The '>' is the end marker of ASCIIHex data, so callers must not add their own.
  return out + ">";
}

// The numbers run 0, 919, 838 and so on, which keeps the text the same on each run but less
// uniform than one repeated line. The product stays well inside int for the 400 and 2000 lines
// used here.
std::string lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i * 7919 % 1000) + " of the sample\n";
  return text;
}

// What a chain must give: the decoded bytes, or an error with its debug text.
struct ChainCase {
  std::string name;
  std::string dictionary;
  std::string content;
  // std::nullopt means no limit; a number is the largest decoded size in bytes that is still
  // accepted.
  DecodeLimit limit;
  std::variant<std::string, std::string> want;  // index 0: bytes; index 1: error debug text
  // Rows that leave this out expect silence: the zero is compared too, so an unexpected warning
  // fails the case.
  std::size_t object_warnings = 0;
};

// Both alternatives are std::string, so the variant cannot choose one from the type of the value;
// the index has to be given.
std::variant<std::string, std::string> decoded(std::string text) {
  return std::variant<std::string, std::string>(std::in_place_index<0>, std::move(text));
}
// Holds the whole debug text, which is compared exactly, punctuation and escaped quotes included.
std::variant<std::string, std::string> failure(std::string debug) {
  return std::variant<std::string, std::string>(std::in_place_index<1>, std::move(debug));
}

TEST(DecompressStream, RunsTheChainOrNamesTheFault) {
  const std::string text = lines(400);
  const std::string zlib = zlib_of(text);
  // A zlib stream is a 2-byte header, the deflate data and a 4-byte checksum. Dropping 2 bytes in
  // front and 4 at the end, 6 in all, leaves bare deflate data. The bytes 01 02 then stand where
  // the header was and do not form a valid one, so the decoder must skip them to recover the text.
  const std::string raw_deflate_behind_junk = "\x01\x02" + zlib.substr(2, zlib.size() - 6);
  const std::string truncated = zlib.substr(0, zlib.size() / 2);
  const std::string brotli = brotli_of(text);
  // The limit is inclusive: text.size() passes and one byte less fails. In ASCII85, "uuuuu" is
  // 85^5 - 1 = 4437053124, above the 32-bit maximum of 4294967295. An odd last hex digit is padded
  // with zero, so 6 becomes 0x60. In the RunLength row, 02 copies three bytes, FE repeats the next
  // byte 257 - 254 = 3 times and 80 ends the data; its literal is split because "\x02abc" would be
  // read as one long hex escape.
  const ChainCase cases[] = {
      {"no Filter gives the raw bytes", "<< >>", "plain", std::nullopt, decoded("plain")},
      {"no Filter within a smaller limit", "<< >>", "plain", 4,
       failure("Decompress(MemoryLimitExceeded { limit: 4 })")},
      {"empty Filter array gives the raw bytes", "<< /Filter [] >>", "plain", std::nullopt, decoded("plain")},
      {"hex then flate", "<< /Filter [/ASCIIHexDecode /FlateDecode] >>", hex_of(zlib), std::nullopt, decoded(text)},
      {"image filter anywhere fails", "<< /Filter [/ASCIIHexDecode /DCTDecode] >>", "41>", std::nullopt,
       failure("Unimplemented(\"decompression algorithms\")")},
      {"abbreviations are not accepted", "<< /Filter /AHx >>", "41>", std::nullopt,
       failure("Unimplemented(\"decompression algorithms\")")},
      {"a bad zlib header falls back to raw deflate", "<< /Filter /FlateDecode >>", raw_deflate_behind_junk,
       std::nullopt, decoded(text), 1},
      {"two bytes that are no zlib stream", "<< /Filter /FlateDecode >>", "ab", std::nullopt, decoded(""), 1},
      {"limit of exactly the decoded length", "<< /Filter /FlateDecode >>", zlib, text.size(), decoded(text)},
      {"limit one byte short", "<< /Filter /FlateDecode >>", zlib, text.size() - 1,
       failure("Decompress(MemoryLimitExceeded { limit: " + std::to_string(text.size() - 1) + " })")},
      {"ASCII85 group", "<< /Filter /ASCII85Decode >>", "9jqo^~>", std::nullopt, decoded("Man ")},
      {"ASCII85 z", "<< /Filter /ASCII85Decode >>", "z~>", std::nullopt, decoded(std::string(4, '\0'))},
      {"ASCII85 z inside a group", "<< /Filter /ASCII85Decode >>", "!z~>", std::nullopt,
       failure("Decompress(Ascii85(\"z character is not allowed in the middle of a group\"))")},
      {"ASCII85 without its end marker", "<< /Filter /ASCII85Decode >>", "9jqo^", std::nullopt, decoded("Man "), 1},
      {"ASCII85 leading <~ is data", "<< /Filter /ASCII85Decode >>", "<~9jqo^~>", std::nullopt, decoded("")},
      {"ASCII85 group above 32 bits", "<< /Filter /ASCII85Decode >>", "uuuuu~>", std::nullopt,
       failure("Decompress(Ascii85(\"group value out of range\"))")},
      {"ASCII85 lone digit above r", "<< /Filter /ASCII85Decode >>", "s~>", std::nullopt,
       failure("Decompress(Ascii85(\"group value out of range\"))")},
      {"ASCIIHex with white space", "<< /Filter /ASCIIHexDecode >>", "4A 6b>", std::nullopt, decoded("\x4A\x6B")},
      {"ASCIIHex odd digit", "<< /Filter /ASCIIHexDecode >>", "4A6>", std::nullopt, decoded("\x4A\x60")},
      {"ASCIIHex bad digit", "<< /Filter /ASCIIHexDecode >>", "4G", std::nullopt,
       failure("Decompress(AsciiHex(\"invalid hexadecimal character\"))")},
      {"RunLength runs and copies", "<< /Filter /RunLengthDecode >>",
       "\x02"
       "abc\xFEx\x80",
       std::nullopt, decoded("abcxxx")},
      {"LZW with early change", "<< /Filter /LZWDecode >>", "\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01", std::nullopt,
       decoded("-----A---B")},
      {"Brotli", "<< /Filter /BrotliDecode >>", brotli, std::nullopt, decoded(text)},
      {"Brotli cut short", "<< /Filter /BrotliDecode >>", brotli.substr(0, brotli.size() / 2), std::nullopt,
       failure("InvalidStream(\"Brotli decompression failed: Unexpected EOF\")")},
      {"Brotli within a smaller limit", "<< /Filter /BrotliDecode >>", brotli, text.size() - 1,
       failure("Decompress(MemoryLimitExceeded { limit: " + std::to_string(text.size() - 1) + " })")},
      {"Brotli that is not Brotli", "<< /Filter /BrotliDecode >>", "\xFF\xFF\xFF\xFF", std::nullopt,
       failure("InvalidStream(\"Brotli decompression failed: Invalid Data\")")},
      {"DecodeParms as an array leaves the predictor out",
       "<< /Filter /FlateDecode /DecodeParms [<< /Predictor 12 >>] >>", zlib_of("\x02\x01\x01"), std::nullopt,
       decoded("\x02\x01\x01")},
      {"a Filter that is not a name gives the raw bytes", "<< /Filter 5 >>", "plain", std::nullopt, decoded("plain")},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Created anew for each row and before the decode, so that the count below covers this row's
    // messages alone.
    const testing::CapturedLog log;
    const TolerantStream stream = stream_of(c.dictionary, c.content);
    const auto got = decompress_stream(stream, c.limit);
    if (c.want.index() == 0) {
      // Fatal, since the next line dereferences the result. It also ends the whole test, so later
      // rows do not run after a result of the wrong kind.
      ASSERT_TRUE(got.has_value()) << got.error().debug();
      EXPECT_EQ(text_of(*got), std::get<0>(c.want));
    } else {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error().debug(), std::get<1>(c.want));
    }
    // Checked for failing rows as well, so an error must not come with a stray warning.
    EXPECT_EQ(log.messages("Kavine::object").size(), c.object_warnings);
  }
}

// Half of the compressed data has to yield some text but not all of it. The sample is longer than
// in the table above, so that a good part decodes before the cut.
TEST(DecompressStream, KeepsWhatACutZlibStreamDecoded) {
  const std::string text = lines(2000);
  const std::string zlib = zlib_of(text);
  const testing::CapturedLog log;
  const auto got =
      decompress_stream(stream_of("<< /Filter /FlateDecode >>", zlib.substr(0, zlib.size() / 2)), std::nullopt);
  ASSERT_TRUE(got.has_value());
  EXPECT_FALSE(got->empty());
  EXPECT_LT(got->size(), text.size());
  // The exact length is left open, as it depends on how zlib divides the data into blocks. What is
  // fixed is that the output is an unaltered beginning of the text.
  EXPECT_EQ(text_of(*got), text.substr(0, got->size()));
  // Compares the whole list, so a second message would fail as much as a different wording.
  EXPECT_EQ(log.messages("Kavine::object"), std::vector<std::string>{"incomplete deflate stream"});
}

// The chain table only counts this warning; here its wording is fixed, for the same input.
TEST(DecompressStream, NamesTheMissingEndMarkerOfAscii85) {
  const testing::CapturedLog log;
  ASSERT_TRUE(decompress_stream(stream_of("<< /Filter /ASCII85Decode >>", "9jqo^"), std::nullopt));
  EXPECT_EQ(log.messages("Kavine::object"), std::vector<std::string>{"ASCII85 stream is missing its EOD marker"});
}

// Reading the list does not judge the names: A85 and Fl come back as written, although decoding
// refuses an abbreviation such as AHx. Only the type of Filter and of its elements can fail, and
// the error says whether the list or an element was wrong.
TEST(StreamFilters, ReadsNamesOrNamesTheWrongType) {
  struct Case {
    std::string_view name, dictionary, want;
  };
  const Case cases[] = {
      {"one name", "<< /Filter /FlateDecode >>", "FlateDecode"},
      {"array of names", "<< /Filter [/A85 /Fl] >>", "A85,Fl"},
      {"missing", "<< >>", "DictKey(\"Filter\")"},
      {"array with an integer", "<< /Filter [/Fl 3] >>", "ObjectType { expected: \"Name\", found: \"Integer\" }"},
      {"string", "<< /Filter (Fl) >>", "ObjectType { expected: \"Name or Array\", found: \"String\" }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The content can be empty because only the dictionary is consulted.
    const TolerantStream stream = stream_of(c.dictionary, "");
    const auto got = stream.filters();
    std::string text;
    if (!got) {
      text = got.error().debug();
    } else {
      // Joins the names with commas in the order of the array, which is the order in which the
      // chain applies them; the separator is skipped while `text` is still empty.
      for (const ByteView name : *got) text += (text.empty() ? "" : ",") + text_of(name);
    }
    EXPECT_EQ(text, c.want);
  }
}

TEST(DecompressInPlace, ReplacesContentOnlyOnSuccess) {
  // The Length of 99 is wrong on purpose. The three decoded bytes must replace it with 3, which
  // shows that it is computed from the new content and not kept.
  TolerantStream good =
      stream_of("<< /Filter /ASCIIHexDecode /DecodeParms << /Predictor 1 >> /Length 99 >>", "414243>");
  ASSERT_TRUE(good.decompress());
  EXPECT_EQ(text_of(good.content), "ABC");
  // Filter and its parameters have to go together with the encoded bytes, or a later reader would
  // try to decode the plain content again.
  EXPECT_FALSE(good.dictionary.has("Filter"));
  EXPECT_FALSE(good.dictionary.has("DecodeParms"));
  EXPECT_EQ((*good.dictionary.get("Length"))->as_integer().value_or(-1), 3);

  // The pair 41 is valid and the fault comes after it, so a decoder that wrote into the stream as
  // it went would leave partial output behind.
  TolerantStream bad = stream_of("<< /Filter /ASCIIHexDecode >>", "41Z>");
  // A limit of 100 is far above the possible output, so the failure comes from the bad digit and
  // not from the size.
  ASSERT_FALSE(bad.decompress_limited(100));
  EXPECT_EQ(text_of(bad.content), "41Z>");
  EXPECT_TRUE(bad.dictionary.has("Filter"));

  TolerantStream large = stream_of("<< /Filter /ASCIIHexDecode >>", "414243>");
  // Three decoded bytes against a limit of two.
  const auto refused = large.decompress_limited(2);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().debug(), "Decompress(MemoryLimitExceeded { limit: 2 })");
}

TEST(DecompressedContent, FallsBackToTheRawBytes) {
  // An integer is no readable filter list, so the content passes through undecoded. The limit
  // still counts for such raw bytes: six of them exceed five.
  const TolerantStream unfiltered = stream_of("<< /Filter 7 >>", "abcdef");
  EXPECT_EQ(text_of(unfiltered.decompressed_content().value_or(Bytes{})), "abcdef");
  const auto limited = unfiltered.decompressed_content_limited(5);
  ASSERT_FALSE(limited);
  EXPECT_EQ(limited.error().debug(), "Decompress(MemoryLimitExceeded { limit: 5 })");
  // A readable list with a filter that is not decoded here is an error, not a raw copy.
  EXPECT_FALSE(stream_of("<< /Filter /AHx >>", "4>").decompressed_content_limited(8).has_value());
  // The same holds without a limit.
  EXPECT_FALSE(stream_of("<< /Filter /AHx >>", "4>").decompressed_content().has_value());
}

struct PredictorCase {
  std::string_view name, params;
  // An owning string, built with an explicit length where the bytes include zeros, as in the
  // 16-bit TIFF row that begins with 00.
  std::string data;
  std::variant<std::string, std::string> want;
};

// Each PNG row starts with a type byte, so three columns take four bytes. Up adds the row above:
// 01 01 01 under itself gives 02 02 02. Sub adds the byte to the left: 05 03 gives 05 08. In the
// Paeth case the first row becomes 01 03; in the second, 03 + 01 = 04, and then 04 plus its
// predictor 04, the left neighbour, gives 08.
TEST(ApplyPredictor, UndoesPngAndTiffOrNamesTheFault) {
  // TIFF rows have no type byte and add the previous pixel. With 8 bits, 05 01 after a full row of
  // three is a short row and still becomes 05 06. With 16 bits the carry crosses bytes: 00FF +
  // 0002 = 0101. With 1 bit the sum is an XOR along the row, so 10100000 becomes 11000000. In the
  // huge 8-bit row with four colours, the fifth byte belongs to the second pixel: 05 + 01 = 06.
  const PredictorCase cases[] = {
      {"PNG Up over two rows", "<< /Predictor 12 /Columns 3 >>", std::string("\x02\x01\x01\x01\x02\x01\x01\x01", 8),
       decoded("\x01\x01\x01\x02\x02\x02")},
      {"PNG row type decides, not Predictor", "<< /Predictor 10 /Columns 2 >>", std::string("\x01\x05\x03", 3),
       decoded("\x05\x08")},
      {"PNG Paeth", "<< /Predictor 15 /Columns 2 >>", std::string("\x04\x01\x02\x04\x03\x04", 6),
       decoded("\x01\x03\x04\x08")},
      {"PNG data not whole rows", "<< /Predictor 12 /Columns 3 >>", std::string("\x02\x01\x01\x01\x02\x01", 6),
       failure("IO(IoError { kind: UnexpectedEof, message: \"failed to fill whole buffer\" })")},
      {"PNG filter type 5", "<< /Predictor 12 /Columns 1 >>", std::string("\x05\x01", 2),
       failure("IO(IoError { kind: InvalidData, message: \"invalid PNG filter type (5)\" })")},
      {"PNG row longer than the data", "<< /Predictor 12 /Columns 4 >>", std::string("\x00\x01", 2),
       failure("IO(IoError { kind: InvalidData, message: \"PNG predictor row is longer than the data\" })")},
      {"TIFF 8 bits", "<< /Predictor 2 /Columns 3 >>", std::string("\x01\x01\x01\x05\x01", 5),
       decoded("\x01\x02\x03\x05\x06")},
      {"TIFF 16 bits", "<< /Predictor 2 /Columns 2 /BitsPerComponent 16 >>", std::string("\x00\xFF\x00\x02", 4),
       decoded(std::string("\x00\xFF\x01\x01", 4))},
      {"TIFF 1 bit", "<< /Predictor 2 /Columns 8 /BitsPerComponent 1 >>", std::string("\xA0", 1), decoded("\xC0")},
      {"TIFF 3 bits", "<< /Predictor 2 /BitsPerComponent 3 >>", "abc",
       failure("Decompress(Predictor(\"TIFF Predictor 2 supports only 1-, 2-, 4-, 8- or 16-bit components\"))")},
      {"TIFF 1-bit row that overflows", "<< /Predictor 2 /Columns 9223372036854775807 /Colors 4 /BitsPerComponent 1 >>",
       "abc", failure("Decompress(Predictor(\"predictor row size overflows\"))")},
      {"TIFF 8-bit row that overflows is one row", "<< /Predictor 2 /Columns 9223372036854775807 /Colors 4 >>",
       std::string("\x01\x02\x03\x04\x05", 5), decoded(std::string("\x01\x02\x03\x04\x06", 5))},
      {"Predictor 1 leaves the data", "<< /Predictor 1 /Columns 3 >>", "xyz", decoded("xyz")},
      {"Predictor as a real leaves the data", "<< /Predictor 12.0 >>", "xyz", decoded("xyz")},
  };
  for (const PredictorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Kept in a named variable because the call below takes its address.
    const TolerantDictionary params = dictionary_of(c.params);
    const auto got = apply_predictor(byte_vector(c.data), &params);
    if (c.want.index() == 0) {
      ASSERT_TRUE(got.has_value()) << got.error().debug();
      EXPECT_EQ(text_of(*got), std::get<0>(c.want));
    } else {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error().debug(), std::get<1>(c.want));
    }
  }
  // A null pointer stands for a stream without parameters and leaves the data as it is. An error
  // would turn into empty bytes and fail the comparison.
  EXPECT_EQ(text_of(apply_predictor(byte_vector("xyz"), nullptr).value_or(Bytes{})), "xyz");
}

}  // namespace
}  // namespace quirelet::pdf_reader
