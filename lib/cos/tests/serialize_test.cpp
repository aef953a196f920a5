/*
 * Pins down the exact bytes the object writer appends for each kind of value, then checks that the
 * parser reads them back. The first tests are tables of a value and its expected text, run through
 * written or write_name. The later ones feed the text to parse_object and compare values, because
 * several texts can stand for one value and some kinds change on the way: an integral real returns
 * as an integer where it fits. Both halves are needed, as a text may parse back equal without
 * being the form expected here.
 */
#include "quirelet/cos/serialize.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "quirelet/cos/parser.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cos {
namespace {

using testing::byte_vector;
using testing::text_of;

std::string written(const CosObject& object) {
  std::vector<std::uint8_t> out;
  write_object(object, out);
  return text_of(out);
}

CosObject string_of(std::string_view bytes, bool hex = false) {
  return CosObject::new_string(bytes, hex);
}

// Entries are set in the order listed, which the expected texts depend on.
CosObject dictionary_of(std::initializer_list<std::pair<std::string_view, CosObject>> entries) {
  CosDictionary dict;
  for (const auto& [key, value] : entries) dict.set(std::string(key), value);
  return CosObject(std::move(dict));
}

struct WriteCase {
  std::string_view name;
  CosObject object;
  std::string want;
};

TEST(WriteObject, WritesEveryKindInItsFileForm) {
  // The smallest 64-bit integer has no positive counterpart, so it would catch a writer that
  // negates first and prints a minus sign. In the dictionary case the slash of /Pages ends the
  // name before it, so no space is needed there, while one follows each key.
  const WriteCase cases[] = {
      {"null", CosObject(), "null"},
      {"true", CosObject(true), "true"},
      {"false", CosObject(false), "false"},
      {"negative integer", CosObject(std::int64_t{-42}), "-42"},
      {"smallest integer", CosObject(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {"reference", CosObject(ObjectId{12, 3}), "12 3 R"},
      {"empty array", CosObject(CosArray{}), "[]"},
      {"array separated by single spaces",
       CosObject(CosArray{CosObject(1), CosObject::new_name("N"), CosObject(CosArray{}), CosObject(ObjectId{2, 0})}),
       "[1 /N [] 2 0 R]"},
      {"empty dictionary", CosObject(CosDictionary{}), "<<>>"},
      {"dictionary keeps entry order without separators",
       dictionary_of({{"Type", CosObject::new_name("Catalog")}, {"Pages", CosObject(ObjectId{2, 0})}}),
       "<</Type /Catalog/Pages 2 0 R>>"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(written(c.object), c.want);
  }
}

TEST(WriteObject, WritesRealsInPlainShortestForm) {
  // PDF numbers have no exponent form, so 1e-7 has to be spelled out as 0.0000001. They have no
  // infinity or NaN either, and those become 0. The values 999999999999999 and 1e15 sit on the two
  // sides of the limit for the integer path and must look alike.
  const WriteCase cases[] = {
      {"integral real drops the point", CosObject(3.0), "3"},
      {"negative fraction", CosObject(-2.5), "-2.5"},
      {"shortest digits that read back", CosObject(0.1), "0.1"},
      {"fraction below one starts with zero", CosObject(-0.25), "-0.25"},
      {"1e15 is not on the integer path but still plain", CosObject(1e15), "1000000000000000"},
      {"largest integer path value", CosObject(999999999999999.0), "999999999999999"},
      {"no exponent for large values", CosObject(1e20), "100000000000000000000"},
      {"no exponent for small values", CosObject(1e-7), "0.0000001"},
      {"negative zero", CosObject(-0.0), "0"},
      {"infinity", CosObject(std::numeric_limits<double>::infinity()), "0"},
      {"negative infinity", CosObject(-std::numeric_limits<double>::infinity()), "0"},
      {"NaN", CosObject(std::numeric_limits<double>::quiet_NaN()), "0"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(written(c.object), c.want);
  }
}

TEST(WriteObject, ChoosesLiteralOrHexStringForm) {
  // The form depends on the share of awkward bytes: two of ten stay literal and one of three goes
  // to hex, so the limit lies between a fifth and a third. Octal escapes have three digits, as in
  // \013 for 0x0B, so a digit after one cannot be read as part of it. Strings holding a NUL are
  // given an explicit length, since a plain literal would end there.
  const WriteCase cases[] = {
      {"empty literal", string_of(""), "()"},
      {"empty hex", string_of("", true), "<>"},
      {"parentheses and backslash escaped", string_of("a(b)\\"), "(a\\(b\\)\\\\)"},
      {"mostly binary goes hex", string_of(std::string("\x00\x01", 2)), "<0001>"},
      {"a quarter awkward stays literal", string_of("abcdefgh\xFF\xFF"), "(abcdefgh\\377\\377)"},
      {"one awkward of three goes hex", string_of("ab\x80"), "<616280>"},
      {"hex flag kept for printable bytes", string_of("Hi", true), "<4869>"},
      {"named control escapes",
       string_of("\b\t\n\f\r"
                 "abcdefghijklmnopqrst"),
       "(\\b\\t\\n\\f\\rabcdefghijklmnopqrst)"},
      {"other controls in octal",
       string_of(std::string("\x0B\x00\x7F"
                             "abcdefghijkl",
                             15)),
       "(\\013\\000\\177abcdefghijkl)"},
      {"tab, LF and CR are not awkward", string_of("\t\n\r"), "(\\t\\n\\r)"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(written(c.object), c.want);
  }
}

TEST(WriteName, EscapesDelimitersWhiteSpaceAndHighBytes) {
  // The number sign is escaped because it starts an escape itself; left alone, "a#b" would not
  // read back as written. DEL is 0x7F and becomes #7F, while the tilde just below it is printable
  // and stays.
  const struct {
    std::string_view name;
    std::string bytes;
    std::string want;
  } cases[] = {
      {"space", "A B", "/A#20B"},
      {"number sign", "a#b", "/a#23b"},
      {"high byte", "caf\xE9", "/caf#E9"},
      {"empty name is a lone slash", "", "/"},
      {"every delimiter", "%()/<>[]{}", "/#25#28#29#2F#3C#3E#5B#5D#7B#7D"},
      {"NUL, DEL and tilde", std::string("\x00\x7F~", 3), "/#00#7F~"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> out;
    write_name(c.bytes, out);
    EXPECT_EQ(text_of(out), c.want);
  }
}

// The stale /Length of 999 is replaced in its place by the real 10, in the output only: the
// stream's own dictionary must still equal the original afterwards.
TEST(WriteObject, StreamGetsLengthOfItsRangeOnACopy) {
  CosDictionary dict;
  dict.set("Length", CosObject(999));
  dict.set("Filter", CosObject::new_name("FlateDecode"));
  const CosObject stream(CosStream::make(dict.clone(), byte_vector("0123456789")));
  EXPECT_EQ(written(stream), "<</Length 10/Filter /FlateDecode>>\nstream\n0123456789\nendstream");
  EXPECT_EQ(stream.as_stream()->dict, dict);

  CosStream no_length = CosStream::make(CosDictionary{}, byte_vector("abc"));
  EXPECT_EQ(written(CosObject(no_length)), "<</Length 3>>\nstream\nabc\nendstream");

  // An end of 99 lies beyond the three bytes held. The writer then treats the data as empty, and
  // /Length agrees with that at 0.
  CosStream invalid_range = no_length;
  invalid_range.end = 99;
  EXPECT_EQ(written(CosObject(invalid_range)), "<</Length 0>>\nstream\n\nendstream");
}

// The buffer already holds a header, which must stay in front, as writing appends. The second
// object uses the largest 32-bit number and 16-bit generation, which would come out negative if
// printed as signed.
TEST(WriteIndirectObject, FramesTheObjectWithObjAndEndobj) {
  std::vector<std::uint8_t> out = byte_vector("%head\n");
  write_indirect_object(7, 0, CosObject(), out);
  write_indirect_object(4294967295U, 65535, CosObject(true), out);
  EXPECT_EQ(text_of(out), "%head\n7 0 obj\nnull\nendobj\n4294967295 65535 obj\ntrue\nendobj\n");
}

// The counter is an int because an 8-bit one would wrap to 0 before reaching 256 and never end the
// loop.
std::string every_byte() {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  return all;
}

// Reading back what was written gives the same value. Strings carry the form the writer picks
// for them, because the form read back is part of the value.
TEST(WriteObject, WhatIsWrittenParsesBackEqual) {
  // Reals here all have a fraction, since an integral one would return as another kind and not
  // compare equal. The string with escapes has 3 awkward bytes of 13, few enough to stay literal
  // and so match its flag. The names leave out NUL, the first of the 256 bytes.
  const struct {
    std::string_view name;
    CosObject object;
  } cases[] = {
      {"null", CosObject()},
      {"booleans", CosObject(CosArray{CosObject(true), CosObject(false)})},
      {"integer extremes", CosObject(CosArray{CosObject(std::numeric_limits<std::int64_t>::min()),
                                              CosObject(std::numeric_limits<std::int64_t>::max())})},
      {"reals with a fraction",
       CosObject(CosArray{CosObject(0.1), CosObject(-2.5), CosObject(1e-7), CosObject(123456.789),
                          CosObject(4.9406564584124654e-324), CosObject(1.0 / 3.0)})},
      {"every byte in hex", string_of(every_byte(), true)},
      {"literal with escapes", string_of("(a)\\b\t\n\r\f\b x\x01")},
      {"unbalanced parenthesis", string_of("))(")},
      {"empty strings", CosObject(CosArray{string_of(""), string_of("", true)})},
      {"names with every byte but NUL", CosObject::new_name(every_byte().substr(1))},
      {"empty name", CosObject::new_name("")},
      {"nested containers", dictionary_of({{"A", CosObject(CosArray{CosObject(CosArray{}), dictionary_of({})})},
                                           {"B#", dictionary_of({{"C D", CosObject(ObjectId{4294967295U, 65535})}})},
                                           {"", CosObject()}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = written(c.object);
    CosCursor cursor(testing::bytes(text));
    const auto parsed = parse_object(cursor);
    ASSERT_TRUE(parsed.has_value()) << text << ": " << parsed.error().describe();
    EXPECT_EQ(*parsed, c.object) << text;
    // Equality alone would miss stray text after the object, so the cursor must also have used up
    // all the output.
    cursor.skip_whitespace();
    EXPECT_TRUE(cursor.at_end()) << text;
  }
}

// Integral reals are written without a point, so they read back as numbers of the same value
// (Integers where they fit), never with a different value.
TEST(WriteObject, IntegralRealsReadBackAsTheSameNumber) {
  // 1e20 exceeds the 64-bit integer range of about 9.22e18 and so cannot come back as an integer;
  // as_number covers both kinds. Negative zero is written as 0, which passes because the two zeros
  // compare equal.
  const double values[] = {3.0, -0.0, 999999999999999.0, 1e15, -1e15, 1e20, -1.7976931348623157e308};
  for (double value : values) {
    SCOPED_TRACE(value);
    const std::string text = written(CosObject(value));
    CosCursor cursor(testing::bytes(text));
    const auto parsed = parse_object(cursor);
    ASSERT_TRUE(parsed.has_value()) << text;
    ASSERT_TRUE(parsed->as_number().has_value()) << text;
    EXPECT_EQ(*parsed->as_number(), value) << text;
  }
}

// Values computed in single precision and widened are written as the float's shortest text,
// which reads back as that float; values only a double holds keep every digit they need.
TEST(WriteObject, SinglePrecisionValuesTakeTheirShortestText) {
  // 72.3F widened to double is about 72.30000305175781, yet it is written as 72.3 because that
  // text gives the same float. The neighbouring double 72.30000305175783 equals no float and keeps
  // all its digits.
  const struct {
    double value;
    std::string_view text;
  } cases[] = {
      {static_cast<double>(72.3F), "72.3"},      {static_cast<double>(720.99F), "720.99"},
      {static_cast<double>(-0.1F), "-0.1"},      {static_cast<double>(392.00003F), "392.00003"},
      {static_cast<double>(3e-7F), "0.0000003"}, {72.3, "72.3"},
      {72.30000305175783, "72.30000305175783"},  {1.0 / 3.0, "0.3333333333333333"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = written(CosObject(c.value));
    EXPECT_EQ(text, c.text);
    CosCursor cursor(testing::bytes(text));
    const auto parsed = parse_object(cursor);
    ASSERT_TRUE(parsed.has_value() && parsed->as_number().has_value()) << text;
    // Compared as floats because the double read from "72.3" differs from the widened value that
    // was written.
    EXPECT_EQ(static_cast<float>(*parsed->as_number()), static_cast<float>(c.value)) << text;
  }
}

}  // namespace
}  // namespace quirelet::cos
