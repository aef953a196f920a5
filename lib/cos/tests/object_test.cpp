/*
 * Checks the object model through its public calls: text strings, dictionaries, object trees,
 * error messages and streams. The builders name, array and dict make the inputs, and the tables
 * pair an input with its expected result, with SCOPED_TRACE naming the row that failed.
 * Dictionaries are treated as ordered entry lists that may hold a key twice, and streams as a byte
 * range over a shared block plus a dictionary that says how to decode it.
 */
#include "quirelet/cos/object.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "quirelet/filters/filters.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cos {
namespace {
using namespace std::literals;
using testing::byte_vector;

CosObject name(std::string_view n) {
  return CosObject::new_name(n);
}
CosObject array(std::initializer_list<CosObject> items) {
  return CosObject(CosArray(items));
}
// Appends straight to entries() instead of calling set(), so a repeated key stays in the list
// twice. The tests with two Dup entries depend on this.
CosDictionary dict(std::initializer_list<std::pair<std::string_view, CosObject>> items) {
  CosDictionary d;
  for (const auto& [key, value] : items) d.entries().push_back({std::string(key), value});
  return d;
}

TEST(TextString, DecodesEveryEncodingForm) {
  struct Case {
    std::string_view name, input, want;
  };
  // A byte-order mark picks the encoding; without one, valid UTF-8 is tried before PDFDoc. An
  // unpaired surrogate, a bad UTF-8 byte or an undefined PDFDoc byte becomes U+FFFD (EF BF BD).
  // The pair D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 = U+1F600, which is F0 9F 98 80 in UTF-8.
  const Case cases[] = {
      {"utf16 unpaired high surrogate", "\xFE\xFF\x00\x41\xD8\x00"sv, "A\xEF\xBF\xBD"sv},
      {"utf16 high surrogate then letter", "\xFE\xFF\xD8\x00\x00\x42"sv,
       "\xEF\xBF\xBD"
       "B"sv},
      {"utf16 trailing odd byte ignored", "\xFE\xFF\x00\x41\x00"sv, "A"sv},
      {"utf16 surrogate pair", "\xFE\xFF\xD8\x3D\xDE\x00"sv, "\xF0\x9F\x98\x80"sv},
      {"second byte-order mark removed", "\xFE\xFF\xFE\xFF\x00\x41"sv, "A"sv},
      {"utf8 with bom", "\xEF\xBB\xBF\xC3\xA9\xFF"sv, "\xC3\xA9\xEF\xBF\xBD"sv},
      {"bare valid utf8", "\xC3\xA9"sv, "\xC3\xA9"sv},
      {"invalid utf8 falls back to PDFDoc", "\xE9"sv, "\xC3\xA9"sv},
      {"PDFDoc bullet", "\x80"sv, "\xE2\x80\xA2"sv},
      {"PDFDoc undefined", "\x9F"sv, "\xEF\xBF\xBD"sv},
      {"PDFDoc breve", "\x18"sv, "\xCB\x98"sv},
      {"PDFDoc euro", "\xA0"sv, "\xE2\x82\xAC"sv},
      {"empty", ""sv, ""sv},
      {"ascii", "Hello"sv, "Hello"sv},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_text_string(testing::bytes(c.input)), c.want);
  }
}

TEST(TextString, EncodesAsciiOrUtf16) {
  struct Case {
    std::string_view name, text, want;
  };
  // One character that cannot stay a single byte switches the whole string to UTF-16 behind FE FF,
  // even the plain letter before the form feed. The literal of that row is split because \x00a
  // would be read as one hex escape.
  const Case cases[] = {
      {"letters tab and spaces", "a b\tc"sv, "a b\tc"sv},
      {"A umlaut", "\xC3\x84"sv, "\xFE\xFF\x00\xC4"sv},
      {"astral", "\xF0\x9F\x98\x80"sv, "\xFE\xFF\xD8\x3D\xDE\x00"sv},
      {"form feed forces utf16", "a\x0C"sv,
       "\xFE\xFF\x00"
       "a\x00\x0C"sv},
      {"DEL forces utf16", "\x7F"sv, "\xFE\xFF\x00\x7F"sv},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CosString s = CosString::from_text(c.text);
    EXPECT_EQ(s.view(), c.want);
    EXPECT_FALSE(s.hex);
    EXPECT_EQ(decode_text_string(s), c.text);
  }
}

TEST(Dictionary, TypedLookupsAnswerFromTheFirstEntry) {
  // Reals count as integers only when they are whole: 3.0 gives 3 and 3.5 gives nothing. Finite
  // values out of range are clamped to the int64 limits, while infinity and NaN give nothing. A
  // string of digits is not converted.
  const CosDictionary d = dict({
      {"I", CosObject(3.0)},
      {"Half", CosObject(3.5)},
      {"Big", CosObject(1e300)},
      {"Small", CosObject(-1e300)},
      {"Inf", CosObject(std::numeric_limits<double>::infinity())},
      {"NaN", CosObject(std::nan(""))},
      {"S", CosObject::new_string("7")},
      {"Dup", CosObject::new_string("first")},
      {"Dup", CosObject(std::int64_t{9})},
      {"N", name("Type")},
      {"R", CosObject(ObjectId{4, 1})},
  });
  EXPECT_EQ(d.get_integer("I"), 3);
  EXPECT_EQ(d.get_integer("Half"), std::nullopt);
  EXPECT_EQ(d.get_integer("Big"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(d.get_integer("Small"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(d.get_integer("Inf"), std::nullopt);
  EXPECT_EQ(d.get_integer("NaN"), std::nullopt);
  EXPECT_EQ(d.get_integer("S"), std::nullopt);
  EXPECT_EQ(d.get_integer("Dup"), std::nullopt) << "the first entry decides, even of the wrong kind";
  EXPECT_EQ(d.get_name("N"), "Type");
  EXPECT_EQ(d.get_name("S"), std::nullopt);
  EXPECT_EQ(d.get_reference("R"), (ObjectId{4, 1}));
  EXPECT_EQ(d.get_reference("N"), std::nullopt);
  EXPECT_FALSE(d.contains("Missing"));
}

TEST(Dictionary, SetAndRemoveKeepOrder) {
  CosDictionary d = dict({{"A", 1}, {"Dup", 2}, {"Dup", 3}, {"B", 4}});
  // set() changes the first Dup, giving A 1, Dup 20, Dup 3, B 4, and C goes to the end. Removing
  // Dup then takes out the 20 alone, so the later Dup 3 comes to light.
  d.set("Dup", CosObject(20));
  d.set("C", CosObject(5));
  auto removed = d.remove("A");
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(*removed, CosObject(1));
  EXPECT_FALSE(d.remove("Nope").has_value());
  d.remove("Dup");
  std::vector<std::pair<std::string, CosObject>> got;
  for (const auto& e : d.entries()) got.emplace_back(e.key, e.value);
  const std::vector<std::pair<std::string, CosObject>> want = {{"Dup", 3}, {"B", 4}, {"C", 5}};
  EXPECT_EQ(got, want);
}

TEST(Object, CloneSharesStreamDataAndReferencesWalkDepthFirst) {
  CosDictionary inner = dict({{"P", CosObject(ObjectId{2, 0})}, {"Q", array({CosObject(ObjectId{3, 0})})}});
  CosStream stream = CosStream::make(dict({{"Res", CosObject(ObjectId{5, 0})}}), byte_vector("data"));
  // Places references directly, in a dictionary, in an array inside it and in a stream's
  // dictionary, so the walk must enter each kind of container. The name 6 0 R only looks like a
  // reference and must not be collected.
  const CosObject root(CosArray{CosObject(ObjectId{1, 0}), CosObject(inner), CosObject(stream),
                                CosObject(ObjectId{1, 0}), CosObject::new_name("6 0 R")});
  const CosObject copy = root.clone();
  EXPECT_EQ(copy, root);
  EXPECT_TRUE((*copy.as_array())[2].as_stream()->data.same_block(stream.data));

  std::vector<ObjectId> refs;
  root.collect_references(refs);
  // 1 0 is listed twice because the walk keeps duplicates; a caller that wants each object once
  // must track that itself.
  const std::vector<ObjectId> want = {{1, 0}, {2, 0}, {3, 0}, {5, 0}, {1, 0}};
  EXPECT_EQ(refs, want);
  std::deque<ObjectId> queue;
  root.enqueue_references(queue);
  EXPECT_TRUE(std::ranges::equal(queue, want));
}

TEST(Error, DescribesEveryKind) {
  // The parser tests compare whole describe() texts, so a change to the syntax wording breaks
  // their rows as well.
  EXPECT_EQ(CosError::not_pdf().describe(), "not a PDF file (no %PDF- header)");
  EXPECT_EQ(CosError::syntax("expected endobj", 42).describe(), "syntax error at byte 42: expected endobj");
  EXPECT_EQ(CosError::missing_object(9).describe(), "object 9 is missing");
  EXPECT_EQ(CosError::not_dictionary({7, 2}).describe(), "object 7 2 R is not a dictionary");
  EXPECT_EQ(CosError::stream_decode("x").describe(), "stream data could not be decoded: x");
  EXPECT_EQ(CosError::password_required().describe(), "the document is protected by a password");
  EXPECT_EQ(CosError::wrong_password().describe(), "the password is incorrect");
  EXPECT_EQ(CosError::unsupported_security("R 9").describe(), "unsupported security: R 9");
  EXPECT_EQ(CosError::lock_poisoned().describe(), "internal lock poisoned");
  EXPECT_EQ(CosError::read_only().describe(),
            "this document was opened read-only with a decode limit and cannot be saved");
}

using filters::DecodeParams;
using filters::FilterKind;
using filters::FilterSpec;

TEST(Stream, FilterSpecsPairParametersByPosition) {
  struct Case {
    std::string_view name;
    CosDictionary dict;
    std::vector<FilterSpec> want;
  };
  const FilterKind flate{FilterKind::Id::FlateDecode, {}};
  const FilterKind lzw{FilterKind::Id::LZWDecode, {}};
  // Each name in Filter takes the DecodeParms slot of its position among the names. Crypt uses
  // slot 0 and yields no spec, so FlateDecode gets slot 1; the integer 3 is dropped before
  // pairing, so LZWDecode gets slot 1, not 2. In DecodeParams, Predictor is first, Columns fourth
  // and EarlyChange last; keys not given keep 1, 1, 8, 1, 1.
  const Case cases[] = {
      {"crypt uses up its slot",
       dict({{"Filter", array({name("Crypt"), name("FlateDecode")})},
             {"DecodeParms", array({CosObject(), CosObject(dict({{"Predictor", 12}, {"Columns", 5}}))})}}),
       {{flate, DecodeParams{12, 1, 8, 5, 1}}}},
      {"non-name filter dropped, slots pair with the names left",
       dict({{"Filter", array({name("FlateDecode"), CosObject(3), name("LZWDecode")})},
             {"DecodeParms", array({CosObject(), CosObject(dict({{"EarlyChange", 0}}))})}}),
       {{flate, {}}, {lzw, DecodeParams{1, 1, 8, 1, 0}}}},
      {"real predictor 2.0",
       dict({{"Filter", name("Fl")}, {"DecodeParms", CosObject(dict({{"Predictor", 2.0}}))}}),
       {{flate, DecodeParams{2, 1, 8, 1, 1}}}},
      {"real predictor 2.5 is unusable",
       dict({{"Filter", name("Fl")}, {"DecodeParms", CosObject(dict({{"Predictor", 2.5}}))}}),
       {{flate, {}}}},
      {"referenced filter not followed", dict({{"Filter", CosObject(ObjectId{3, 0})}}), {}},
      {"referenced parameters not followed",
       dict({{"Filter", name("FlateDecode")}, {"DecodeParms", CosObject(ObjectId{3, 0})}}),
       {{flate, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CosStream::filter_specs(c.dict), c.want);
  }
}

TEST(Stream, DecodeAppliesTheLimitAndReadsBadRangesAsEmpty) {
  const CosStream plain = CosStream::make({}, byte_vector("0123456789"));
  // The limit is inclusive: ten bytes pass a limit of 10 and fail one of 9, even though this
  // stream has no filter.
  EXPECT_EQ(plain.decode(10).value(), byte_vector("0123456789"));
  const auto over = plain.decode(9);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().describe(), "stream data could not be decoded: decoded output exceeds the limit of 9 bytes");

  CosStream broken = plain;
  // End 99 lies past the 10 bytes, and the later range 5 to 2 runs backwards. Both read as empty
  // instead of giving an error.
  broken.end = 99;
  EXPECT_TRUE(broken.decode(100).value().empty());
  broken.start = 5, broken.end = 2;
  EXPECT_TRUE(broken.raw().empty());

  const std::vector<std::uint8_t> big(20, 'x');
  const CosStream compressed = CosStream::new_flate({}, big);
  EXPECT_EQ(compressed.decode(std::uint64_t{1} << 40).value(), big) << "limits above 1 GiB behave as 1 GiB";
  // The limit counts decoded bytes, so 19 is one too few however small the compressed data is.
  const auto too_small = compressed.decode(19);
  ASSERT_FALSE(too_small.has_value());
  EXPECT_EQ(too_small.error().kind, CosErrorKind::StreamDecode);

  const CosStream dct = CosStream::make(dict({{"Filter", name("DCT")}}), byte_vector("\xFF\xD8"));
  EXPECT_EQ(dct.decode(100).error().describe(), "stream data could not be decoded: unsupported filter: DCTDecode");
}

TEST(Stream, NewFlateReplacesFilterInPlace) {
  // Filter keeps its second place with the new value. DecodeParms has to go, since it belonged to
  // the old filter and would otherwise be paired with FlateDecode.
  const CosStream s = CosStream::new_flate(dict({{"Type", name("X")},
                                                 {"Filter", name("LZWDecode")},
                                                 {"DecodeParms", CosObject(CosDictionary{})},
                                                 {"Length", 4}}),
                                           testing::bytes("abcd"));
  std::vector<std::string> keys;
  for (const auto& e : s.dict.entries()) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Type", "Filter", "Length"}));
  EXPECT_EQ(s.dict.get_name("Filter"), "FlateDecode");
  EXPECT_EQ(s.start, 0u);
  EXPECT_EQ(s.end, s.data.size());
}

TEST(Stream, RangeEquality) {
  const SharedBytes a(byte_vector("hello world"));
  const SharedBytes b(byte_vector("hello"));
  EXPECT_TRUE(shared_bytes_range_eq(a, 0, 5, b, 0, 5)) << "different buffers, equal bytes";
  EXPECT_FALSE(shared_bytes_range_eq(a, 0, 5, a, 0, 6)) << "same block, other end compares bytes";
  // The first range ends past the 11 bytes of a, and the second starts at 3 but ends at 1.
  EXPECT_TRUE(shared_bytes_range_eq(a, 0, 99, b, 3, 1)) << "two invalid ranges are both empty";
}

}  // namespace
}  // namespace quirelet::cos
