// The stream filter chain: the filter list a stream dictionary gives, the limits, the Flate
// fallbacks and the raw data of encrypted documents.
#include "quirelet/pdf-syntax/filter_chain.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "deflate_fixtures.hpp"
#include "encrypted_fixture.hpp"
#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/reader.hpp"
#include "quirelet/pdf-syntax/xref_load.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

using fixtures::Bytes;
using testing::bytes;

// Copying by iterator range keeps zero bytes and other binary values intact, so decoder output can
// be compared with, and fed back in as, a std::string.
std::string as_text(std::span<const std::uint8_t> data) {
  return {data.begin(), data.end()};
}
std::string as_text(const Bytes& data) {
  return {data.begin(), data.end()};
}

// "<< entries /Length n >> stream ... endstream" around `data`.
std::string stream_text(std::string_view entries, std::string_view data) {
  // Length is taken from the data itself, so "raw" gives /Length 3; the line break before
  // endstream is not counted.
  return "<< " + std::string(entries) + " /Length " + std::to_string(data.size()) + " >>\nstream\n" +
         std::string(data) + "\nendstream";
}

// A stream made of a dictionary and data directly, as an inline image is, so that entries a
// stream object would not accept (an F naming a filter) can be tried too.
struct TestStream {
  // Both strings are owned here. A chain that decodes nothing may hand back a view into `data`, so
  // a TestStream has to outlive any result whose bytes are still read.
  std::string dict;
  std::string data;
};
TestStream stream_of(std::string_view entries, std::string data) {
  return {"<< " + std::string(entries) + " >>", std::move(data)};
}

std::expected<FilterResult, FilterError> decode_test_stream(const TestStream& s, std::uint64_t limit = kNoDecodeLimit,
                                                            const ImageDecodeParams& image = {}) {
  // The default context has no document behind it, so entries passed through this helper must be
  // direct objects. References are tried in ResolvesReferences with a bound context.
  const std::optional<SyntaxDict> dict = SyntaxReader(bytes(s.dict)).read_dict(SyntaxContext());
  if (!dict) {
    // The failure is recorded as well as returned: a case that expects FilterError::Data would
    // otherwise pass on a mistyped dictionary.
    ADD_FAILURE() << "not a dictionary: " << s.dict;
    return std::unexpected(FilterError::Data);
  }
  return decode_filter_chain(SyntaxStream{*dict, bytes(s.data)}, image, limit);
}

const std::string kHello = "Hello, filters! Hello, filters! Hello, filters!";
// Must stay below kHello: objects at namespace scope in one source file are initialised in order
// of definition, and this one reads kHello while it is being built.
const std::string kZlibHello = as_text(fixtures::zlib_deflate(bytes(kHello)));
// Five hexadecimal pairs for "Hello", then the > that ends ASCIIHex data.
const std::string kHexHello = "48656C6C6F>";

TEST(DecodeFilterChain, BuildsTheFilterListFromTheDictionary) {
  struct Case {
    const char* name;
    TestStream stream;
    // Either the decoded text or the error, so successes and failures share one table and one
    // loop.
    std::expected<std::string, FilterError> want;
  };
  // Two PNG rows of two columns, each led by filter type 2 (Up), which adds the byte above. Row
  // one is 1 2, with nothing above it; row two is 1+1 and 1+2, so the predictor turns these six
  // bytes into 01 02 02 03.
  const std::string png_rows = std::string("\x02\x01\x02", 3) + std::string("\x02\x01\x01", 3);
  const std::string png_zlib = as_text(fixtures::zlib_deflate(bytes(png_rows)));
  // In the predictor cases the output shows who got the parameters: 01 02 02 03 means Flate
  // applied them, png_rows unchanged means it did not. In the last case ASCII85 gives FE 41 80,
  // and RunLength reads FE (254) as 257 - 254 = 3 copies of 41, "A", and 80 as the end of data.
  const Case cases[] = {
      {"the abbreviation Fl", stream_of("/Filter /Fl", kZlibHello), kHello},
      {"F wins over Filter", stream_of("/F /AHx /Filter /FlateDecode", kHexHello), "Hello"},
      {"an F that is a file specification falls through", stream_of("/F (data.bin) /Filter /AHx", kHexHello), "Hello"},
      {"F as an array", stream_of("/F [/AHx]", kHexHello), "Hello"},
      {"an unknown single name leaves the data", stream_of("/Filter /Foo", kHexHello), kHexHello},
      {"no filter", stream_of("", "raw bytes"), "raw bytes"},
      {"an empty filter array", stream_of("/Filter []", "raw bytes"), "raw bytes"},
      {"an unknown name takes its parameters with it",
       stream_of("/Filter [/Foo /FlateDecode] /DecodeParms [<< /Predictor 12 /Columns 2 >> null]", png_zlib), png_rows},
      {"parameters go with their filter",
       stream_of("/Filter [/Foo /FlateDecode] /DecodeParms [null << /Predictor 12 /Columns 2 >>]", png_zlib),
       std::string("\x01\x02\x02\x03", 4)},
      {"a single parameter dictionary", stream_of("/Filter /Fl /DP << /Predictor 12 /Columns 2 >>", png_zlib),
       std::string("\x01\x02\x02\x03", 4)},
      {"an array does not take a single parameter dictionary",
       stream_of("/Filter [/FlateDecode] /DecodeParms << /Predictor 12 /Columns 2 >>", png_zlib), png_rows},
      {"the array ends at a non-name", stream_of("/Filter [/FlateDecode 5 /ASCIIHexDecode]", kZlibHello), kHello},
      {"filters run in array order", stream_of("/Filter [/AHx /Fl]", testing::to_hex(bytes(kZlibHello)) + ">"), kHello},
      {"comments inside the array", stream_of("/Filter [%note\n/AHx]", kHexHello), "Hello"},
      {"Crypt fails the chain", stream_of("/Filter [/AHx /Crypt]", kHexHello), std::unexpected(FilterError::Data)},
      {"bad hexadecimal data fails", stream_of("/Filter /AHx", "4G>"), std::unexpected(FilterError::Data)},
      {"a predictor that fails fails the filter",
       stream_of("/Filter /Fl /DecodeParms << /Predictor 15 /BitsPerComponent 3 >>", png_zlib),
       std::unexpected(FilterError::Data)},
      {"an image codec without its decoder", stream_of("/Filter /DCTDecode", "\xFF\xD8"),
       std::unexpected(FilterError::Image)},
      {"ASCII85 then RunLength", stream_of("/Filter [/A85 /RL]", "r]u&~>"), "AAA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = decode_test_stream(c.stream);
    // A mismatch ends the test here, so the branches below can read the value or the error without
    // checking `got` again. The message shows the data of a chain that should have failed.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << (got ? as_text(got->data.bytes()) : "failed");
    if (c.want) {
      EXPECT_EQ(as_text(got->data.bytes()), *c.want);
      // None of the successful cases runs an image codec, so an image description here would be
      // wrong.
      EXPECT_FALSE(got->image.has_value());
    } else {
      EXPECT_EQ(got.error(), c.want.error());
    }
  }
}

TEST(DecodeFilterChain, UndecodedDataIsAViewOfTheStream) {
  const std::string text = stream_text("/Filter /Foo", "raw");
  const auto stream = SyntaxReader(bytes(text)).read_stream(SyntaxContext());
  ASSERT_TRUE(stream);
  const auto got = decode_filter_chain(*stream, {}, kNoDecodeLimit);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->data.is_view());
  // Equal addresses prove that nothing was copied; equal content alone would not.
  EXPECT_EQ(got->data.bytes().data(), stream->data.data());
  const auto decoded_view = stream->decoded_bytes();
  ASSERT_TRUE(decoded_view);
  EXPECT_TRUE(decoded_view->is_view());
  // The temporary TestStream is gone after this statement. That does no harm because the decoded
  // byte lives in the result's own buffer, which the is_view check below confirms. The data also
  // lacks its closing > and still has to decode.
  const auto decoded = decode_test_stream(stream_of("/Filter /AHx", "41"));
  ASSERT_TRUE(decoded);
  EXPECT_FALSE(decoded->data.is_view());
}

TEST(DecodeFilterChain, FlateFallsBackAndNeverFails) {
  const Bytes data = fixtures::sample_data(5000, 9);
  const Bytes zlib = fixtures::zlib_deflate(data);
  // Negative window bits are zlib's way to ask for bare deflate data, without the two header bytes
  // and the checksum trailer.
  const Bytes raw = fixtures::zlib_deflate(data, -15);
  Bytes bad_checksum = zlib;
  // The last byte belongs to the Adler-32 checksum, so the compressed data before it is untouched
  // and the whole output is still expected.
  bad_checksum.back() ^= 0xFF;
  Bytes preset_flag = zlib;  // a valid header check but with the dictionary flag: not a zlib header
  // BB has the dictionary bit 20 set. After a first byte of 78 it also passes the header check,
  // which wants a multiple of 31: 78BB is 30907 = 31 x 997.
  preset_flag[1] = 0xBB;
  struct Case {
    const char* name;
    Bytes input;
    // Inclusive bounds. Equal values demand an exact size; the cut stream must give at least one
    // byte but not all 5000, and garbage may give any amount.
    std::size_t min_size, max_size;
    bool prefix;  // the output is the start of `data`
  };
  const Case cases[] = {
      {"a zlib stream", zlib, data.size(), data.size(), true},
      {"raw deflate", raw, data.size(), data.size(), true},
      // zlib refuses the checksum; the tolerant decoder reads none.
      {"a wrong checksum", bad_checksum, data.size(), data.size(), true},
      {"a zlib stream cut in the middle", Bytes(zlib.begin(), zlib.begin() + zlib.size() / 2), 1, data.size() - 1,
       true},
      {"garbage", fixtures::text_bytes("this is not deflate data at all"), 0, SIZE_MAX, false},
      {"empty", {}, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = decode_test_stream(stream_of("/Filter /FlateDecode", as_text(c.input)));
    ASSERT_TRUE(got.has_value());
    const std::span<const std::uint8_t> out = got->data.bytes();
    EXPECT_GE(out.size(), c.min_size);
    EXPECT_LE(out.size(), c.max_size);
    if (c.prefix) {
      // The three-iterator std::equal below reads as many bytes from `data` as `out` holds, so a
      // longer output has to stop the test first or the comparison would run past the end.
      ASSERT_LE(out.size(), data.size());
      EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin()));
    }
  }
  // With the dictionary flag set the two bytes are not skipped, so the tolerant decoder
  // starts at the header; whatever it makes of it, the chain still succeeds.
  EXPECT_TRUE(decode_test_stream(stream_of("/Filter /FlateDecode", as_text(preset_flag))).has_value());
}

// Whole zlib streams take the one-shot decoder; its output must be exactly zlib's whatever
// the expansion and whatever follows the stream.
TEST(DecodeFilterChain, FlateDecodesWholeStreamsExactly) {
  const Bytes text = fixtures::sample_data(300000, 5);
  // Deflate cannot shrink data much further than this, so an output size guessed from the input
  // length falls well short and the buffer has to grow.
  const Bytes zeros(std::size_t{3} << 20, 0);  // about a thousand times its compressed size
  Bytes trailing = fixtures::zlib_deflate(text);
  for (const char c : std::string_view("\r\nendstream junk")) trailing.push_back(static_cast<std::uint8_t>(c));
  struct Case {
    const char* name;
    Bytes input;
    // Refers to `text` or `zeros` instead of copying them; both are declared before the table and
    // outlive it.
    const Bytes& want;
  };
  const Case cases[] = {
      {"stored blocks", fixtures::zlib_deflate(text, 15, 0), text},
      {"best compression", fixtures::zlib_deflate(text, 15, 9), text},
      {"an expansion far beyond the first guess", fixtures::zlib_deflate(zeros), zeros},
      {"bytes after the end of the stream", trailing, text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = decode_test_stream(stream_of("/Filter /FlateDecode", as_text(c.input)));
    ASSERT_TRUE(got.has_value());
    // The range form compares lengths too, so missing or surplus bytes fail, as when the junk
    // after the stream leaks into the output.
    EXPECT_TRUE(std::ranges::equal(got->data.bytes(), c.want));
  }
}

TEST(DecodeFilterChain, CapsEachFilter) {
  const Bytes thousand = fixtures::sample_data(1000, 4);
  const TestStream flate_thousand = stream_of("/Filter /Fl", as_text(fixtures::zlib_deflate(thousand)));
  // Chosen to be larger than the 60000 bytes the image below needs, so that the image's cap shows.
  const Bytes big(70000, 'x');
  const TestStream flate_big = stream_of("/Filter /Fl", as_text(fixtures::zlib_deflate(big)));
  const TestStream lzw = stream_of("/Filter /LZW", std::string("\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01", 9));
  // The cap that follows from these four values is 100 x 100 pixels x 3 components x 8 bits =
  // 60000 bytes.
  ImageDecodeParams image;
  image.width = 100;
  image.height = 100;
  image.bits_per_component = 8;
  image.components = 3;
  ImageDecodeParams no_components = image;
  // Without a component count the image's size cannot be worked out, so no cap comes from it and
  // all 70000 bytes are expected.
  no_components.components.reset();
  struct Case {
    const char* name;
    const TestStream& stream;
    std::uint64_t limit;
    ImageDecodeParams image;
    std::size_t want_size;
  };
  // Reaching a cap cuts the output and still counts as success. When the caller and the image both
  // set one, the smaller wins: 500 against 60000 gives 500.
  const Case cases[] = {
      {"a caller limit of 10", flate_thousand, 10, {}, 10},
      {"no caller limit", flate_thousand, kNoDecodeLimit, {}, 1000},
      {"an image of 100 by 100 RGB", flate_big, kNoDecodeLimit, image, 60000},
      {"the caller's limit below the image's", flate_big, 500, image, 500},
      {"an incomplete image description", flate_big, kNoDecodeLimit, no_components, 70000},
      {"LZW cut at the limit", lzw, 4, {}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = decode_test_stream(c.stream, c.limit, c.image);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->data.size(), c.want_size);
  }
}

TEST(ReadPredictorParams, TakesValuesOrDefaults) {
  struct Case {
    const char* name;
    std::string dict;
    PredictorParams want;
  };
  // Bits per component is left unset although the first case gives 8, so that case also requires
  // the default to be 8.
  PredictorParams png;
  png.predictor = 12;
  png.colors = 3;
  PredictorParams lzw;
  lzw.predictor = 2;
  lzw.columns = 640;
  lzw.bits_per_component = 4;
  lzw.early_change = 0;
  // Each want is a whole parameter set, so a key that is not expected to count must leave its
  // default. Values out of range are not clamped: 300, -1 and -5 all give way to the defaults.
  const Case cases[] = {
      {"given values and defaults", "<< /Predictor 12 /Colors 3 /BitsPerComponent 8 >>", png},
      {"every key", "<< /Predictor 2 /Columns 640 /BitsPerComponent 4 /EarlyChange 0 >>", lzw},
      {"out of range", "<< /Predictor 300 /Colors -1 /Columns -5 >>", PredictorParams{}},
      {"a real is cut toward zero", "<< /Predictor 2.5 >>",
       [] {
         PredictorParams p;
         p.predictor = 2;
         return p;
       }()},
      {"another kind", "<< /Predictor /Twelve /Columns (8) >>", PredictorParams{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dict = SyntaxReader(bytes(c.dict)).read_dict(SyntaxContext());
    ASSERT_TRUE(dict);
    EXPECT_EQ(read_predictor_params(*dict), c.want);
  }
  // A filter without a parameter dictionary gets the same defaults as one whose entries are all
  // unusable.
  EXPECT_EQ(read_predictor_params(std::nullopt), PredictorParams{});
}

TEST(FilterKindFromName, MatchesExactly) {
  struct Case {
    std::string_view name;
    std::optional<FilterKind> want;
  };
  // Case matters, and a shortened form counts only if it is a defined abbreviation: Fl is one,
  // while Flate and JPX are not. Crypt has a kind of its own although the chain refuses it, unlike
  // an unknown name, which is passed over.
  const Case cases[] = {
      {"FlateDecode", FilterKind::Flate},
      {"Fl", FilterKind::Flate},
      {"flatedecode", std::nullopt},
      {"Flate", std::nullopt},
      {"Crypt", FilterKind::Crypt},
      {"AHx", FilterKind::ASCIIHex},
      {"A85", FilterKind::ASCII85},
      {"LZW", FilterKind::LZW},
      {"RL", FilterKind::RunLength},
      {"CCF", FilterKind::CCITTFax},
      {"JBIG2Decode", FilterKind::JBIG2},
      {"DCT", FilterKind::DCT},
      {"JPXDecode", FilterKind::JPX},
      {"JPX", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(filter_kind_from_name(c.name), c.want);
  }
}

// References in Filter and DecodeParms resolve through the document.
TEST(DecodeFilterChain, ResolvesReferences) {
  const std::string png_rows = std::string("\x02\x01\x02", 3) + std::string("\x02\x01\x01", 3);
  // The references below are written by hand and rely on objects being numbered from 1 in the
  // order they are added: catalog 1, pages 2, filter name 3, parameters 4. Adding an object in
  // between means renumbering them.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.add("/FlateDecode");
  pdf.add("<< /Predictor 12 /Columns 2 >>");
  const int stream =
      pdf.add_stream("/Filter [3 0 R] /DecodeParms [4 0 R]", as_text(fixtures::zlib_deflate(bytes(png_rows))));
  const base::SharedBytes file(testing::byte_vector(pdf.build("/Root 1 0 R")));
  const auto opened = find_startxref(file, {});
  ASSERT_TRUE(opened);
  // Binding the context to the opened file is what lets 3 0 R and 4 0 R be looked up.
  const auto resolved = SyntaxContext::bound(**opened).resolve_stream(SyntaxObjectId{stream, 0});
  ASSERT_TRUE(resolved);
  const auto got = decode_filter_chain(*resolved, {}, kNoDecodeLimit);
  ASSERT_TRUE(got);
  // Both references must have resolved for this: without the filter the data would still be
  // compressed, and without the parameters the row filter bytes would remain.
  EXPECT_EQ(as_text(got->data.bytes()), std::string("\x01\x02\x02\x03", 4));
}

// Stream data of an encrypted document is decrypted with its object's key before the filters
// run; a cross-reference stream and content read outside any object are not.
TEST(DecodeFilterChain, DecryptsRawDataOfEncryptedDocuments) {
  QUIRELET_REQUIRE_QPDF();
  // In qpdf's terms these are RC4 with a 128-bit key, AES with a 128-bit key and AES with a
  // 256-bit key.
  for (const std::string_view options : {"128 --use-aes=n", "128 --use-aes=y", "256"}) {
    SCOPED_TRACE(options);
    // The user password is empty, so the file opens below without one being supplied.
    const auto encrypted = fixture::read_encrypted(fixture::encrypt_with_qpdf("", "owner", options));
    ASSERT_TRUE(encrypted);
    const base::SharedBytes file(testing::byte_vector(encrypted->bytes));
    const auto opened = find_startxref(file, {});
    ASSERT_TRUE(opened);
    const SyntaxContext context = SyntaxContext::bound(**opened);
    const auto content = context.resolve_stream(SyntaxObjectId::from_unsigned(encrypted->content_number, 0));
    ASSERT_TRUE(content);
    const auto got = decode_filter_chain(*content, {}, kNoDecodeLimit);
    ASSERT_TRUE(got);
    EXPECT_EQ(as_text(got->data.bytes()), fixture::kPlainContent);
    // The file holds ciphertext, so the plain content has to be in a buffer of its own.
    EXPECT_FALSE(got->data.is_view());

    const std::string xref_stream = stream_text("/Type /XRef", "plain");
    // Read with the encrypted document's context on purpose: the /XRef type has to be what keeps
    // the data from being decrypted. Decryption would turn "plain" into other bytes.
    const auto xref = SyntaxReader(bytes(xref_stream)).read_stream(context);
    ASSERT_TRUE(xref);
    EXPECT_EQ(as_text(xref->raw_data().bytes()), "plain");
    EXPECT_TRUE(xref->raw_data().is_view());

    // The flag is set on a copy, so `context` itself keeps treating streams as document objects.
    SyntaxContext in_content = context;
    // Content has already been decrypted as part of the stream that holds it; decrypting inline
    // data again would garble it.
    in_content.set_in_content_stream(true);
    const std::string inline_data = stream_text("", "plain");
    const auto content_stream = SyntaxReader(bytes(inline_data)).read_stream(in_content);
    ASSERT_TRUE(content_stream);
    EXPECT_EQ(as_text(stream_raw_data(*content_stream).bytes()), "plain");
  }
}

}  // namespace
}  // namespace quirelet::pdf_syntax
