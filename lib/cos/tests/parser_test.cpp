/*
 * Checks the parser from single tokens up to indirect objects with stream data. The tables give
 * file syntax as input and expect either a value and a cursor position or the full error text, so
 * the byte offset in a message is part of what is tested. parse_object reads one value and leaves
 * the cursor behind it, while parse_indirect_object reads the header, the body and any stream that
 * follows. Many rows hold damaged input and fix which faults are repaired and which are reported.
 */
#include "quirelet/cos/parser.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "quirelet/cos/serialize.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cos {

namespace {
using namespace std::string_view_literals;
using testing::bytes;
using testing::text_of;

CosObject ref(std::uint32_t number, std::uint16_t generation) {
  return CosObject(ObjectId{number, generation});
}
CosObject name(std::string_view n) {
  return CosObject::new_name(n);
}
CosObject str(std::string_view s) {
  return CosObject::new_string(s);
}
CosObject hex(std::string_view s) {
  return CosObject::new_string(s, true);
}
CosObject array(std::initializer_list<CosObject> items) {
  return CosObject(CosArray(items));
}
// Does not merge repeated keys, so an expected dictionary must list each key once, with the value
// that the parser should end up with.
CosDictionary dict(std::initializer_list<std::pair<std::string_view, CosObject>> items) {
  CosDictionary d;
  for (const auto& [key, value] : items) d.entries().push_back({std::string(key), value});
  return d;
}
// Values in file syntax, for failure messages that are readable.
std::string show(const CosObject& object) {
  // write_object appends to the buffer, so it has to start empty for each value.
  std::vector<std::uint8_t> out;
  write_object(object, out);
  return text_of(out);
}
std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// A successful parse: the object and where the cursor stopped (npos: at the end of the input).
struct Parsed {
  CosObject object;
  std::size_t end = std::string_view::npos;
};
// A row expects either an object or the full text of the error.
struct ObjectCase {
  std::string name;
  std::string input;
  // The error side holds the text of describe(), not an error object, so kind, offset and wording
  // are compared in one step.
  std::expected<Parsed, std::string> want;
};

// Parses one row and compares either the error or both value and cursor. An ASSERT that fails
// returns from this helper only, so the caller's loop still runs the remaining rows.
void expect_parses(const ObjectCase& c) {
  SCOPED_TRACE(c.name);
  CosCursor cursor(bytes(c.input));
  const auto got = parse_object(cursor);
  if (!c.want) {
    ASSERT_FALSE(got.has_value()) << "unexpected success";
    EXPECT_EQ(got.error().describe(), c.want.error());
    return;
  }
  ASSERT_TRUE(got.has_value()) << got.error().describe();
  EXPECT_EQ(*got, c.want->object) << show(*got) << " instead of " << show(c.want->object);
  // The position matters as much as the value: whoever reads the next token starts here, so a
  // parser that reads ahead must put the cursor back.
  EXPECT_EQ(cursor.position(), c.want->end == std::string_view::npos ? c.input.size() : c.want->end);
}

// Returns std::unexpected so that one helper fits both row types: it converts to the want of
// ObjectCase and to the want_id of IndirectCase.
std::unexpected<std::string> fails(std::string text) {
  return std::unexpected(std::move(text));
}

TEST(CosCursor, SkipsWhiteSpaceAndCommentsAndMatchesKeywordsAtBoundaries) {
  struct Case {
    std::string_view name, input, keyword;
    bool matches;
    std::size_t end;
  };
  // A mismatch still moves the cursor past white space and comments, but not into the word: "
  // endobjx" stops at 2 and "% c\nend" at 4. The first row skips six white-space bytes and a
  // six-byte keyword, which gives 12; it needs the sv suffix because a plain literal would end at
  // its NUL.
  const Case cases[] = {
      {"keyword after white space", " \t\r\n\f\0endobj"sv, "endobj", true, 12},
      {"keyword after a comment ending in CR", "% note\robj", "obj", true, 10},
      {"keyword followed by a delimiter", "R/Type", "R", true, 1},
      {"keyword at the end", "stream", "stream", true, 6},
      {"regular byte after keyword", "RG", "R", false, 0},
      {"longer word", "  endobjx", "endobj", false, 2},
      {"truncated keyword", "% c\nend", "endobj", false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CosCursor cursor(bytes(c.input));
    EXPECT_EQ(cursor.match_keyword(c.keyword), c.matches);
    EXPECT_EQ(cursor.position(), c.end);
  }
}

TEST(CosCursor, ReadsRegularRuns) {
  // A run ends only at white space or a delimiter, so the high byte and the hash belong to it: a,
  // b, 0x80, # and 1 make five bytes. At the slash the run is empty and the cursor does not move,
  // so a loop over read_regular() has to step over delimiters itself.
  CosCursor cursor(bytes("ab\x80#1/x"));
  EXPECT_EQ(text_of(cursor.read_regular()), "ab\x80#1");
  EXPECT_TRUE(cursor.read_regular().empty());  // at the slash, which is a delimiter
  EXPECT_EQ(cursor.position(), 5u);
}

TEST(ParseObject, ReadsReferencesOnlyAfterTwoDigitTokensAndR) {
  // After an integer the parser looks ahead for a generation and R. If either is missing, the
  // cursor goes back to just behind the first number, so "1 0 obj" gives 1 and stops at 1. An
  // object number over 32 bits is no reference at all, while a generation is capped at 65535, or
  // becomes 0 if it does not fit 32 bits. A plus sign is accepted on the object number but not on
  // the generation.
  const ObjectCase cases[] = {
      {"reference", "1 0 R", Parsed{ref(1, 0)}},
      {"object header is not a reference", "1 0 obj", Parsed{CosObject(1), 1}},
      {"RG is not R", "1 0 RG", Parsed{CosObject(1), 1}},
      {"name right after R", "1 0 R/Type", Parsed{ref(1, 0), 5}},
      {"negative number", "-1 0 R", Parsed{CosObject(-1), 2}},
      {"real number", "1.0 0 R", Parsed{CosObject(1.0), 3}},
      {"leading plus", "+1 0 R", Parsed{ref(1, 0)}},
      {"number past 32 bits", "4294967296 0 R", Parsed{CosObject(std::int64_t{4294967296}), 10}},
      {"largest object number", "4294967295 3 R", Parsed{ref(4294967295u, 3)}},
      {"generation capped", "5 70000 R", Parsed{ref(5, 65535)}},
      {"generation past 32 bits", "5 99999999999 R", Parsed{ref(5, 0)}},
      {"comment between the parts", "1 % note\n0 R", Parsed{ref(1, 0)}},
      {"generation with a letter", "1 0x R", Parsed{CosObject(1), 1}},
      {"signed generation", "1 +0 R", Parsed{CosObject(1), 1}},
      {"no R", "1 0", Parsed{CosObject(1), 1}},
  };
  for (const ObjectCase& c : cases) expect_parses(c);
}

TEST(ParseObject, ReadsNumbers) {
  const double inf = std::numeric_limits<double>::infinity();
  // Tokens with a period are read leniently: 1.2.3 gives 1.2, and -.x gives 0.0. Without a period
  // the whole token must be valid, so --5 and 12abc fail although --1.5 is accepted. Integers past
  // int64 turn into reals. Exponents may overflow to infinity or underflow to zero: -123.4e307 is
  // beyond the double range, and 0.0001e-321 is below the smallest subnormal. A bad token is
  // reported at its start, but one that is not UTF-8 at its end and without its text.
  const ObjectCase cases[] = {
      {"real", "0.5", Parsed{CosObject(0.5)}},
      {"real without integer part", ".5", Parsed{CosObject(0.5)}},
      {"plus before period", "+.5", Parsed{CosObject(0.5)}},
      {"double minus", "--1.5", Parsed{CosObject(-1.5)}},
      {"two periods", "1.2.3", Parsed{CosObject(1.2)}},
      {"lone period", ".", Parsed{CosObject(0.0)}},
      {"unreadable real", "-.x", Parsed{CosObject(0.0)}},
      {"real with dangling exponent", "1.5e+", Parsed{CosObject(1.5)}},
      {"exponent", "1e5", Parsed{CosObject(100000.0)}},
      {"leading zeros", "007", Parsed{CosObject(7)}},
      {"plus then minus", "+-5", Parsed{CosObject(-5)}},
      {"smallest integer", "-9223372036854775808", Parsed{CosObject(std::numeric_limits<std::int64_t>::min())}},
      {"integer overflow", "9223372036854775808", Parsed{CosObject(9223372036854775808.0)}},
      {"twenty digits", "99999999999999999999", Parsed{CosObject(1e20)}},
      {"plus infinity", "+inf", Parsed{CosObject(inf)}},
      {"mixed case infinity", "-InFiNiTy", Parsed{CosObject(-inf)}},
      {"overflowing exponent", "1e400", Parsed{CosObject(inf)}},
      {"overflowing negative", "-123.4e307", Parsed{CosObject(-inf)}},
      {"underflowing exponent", "1e-400", Parsed{CosObject(0.0)}},
      {"underflowing fraction", "0.0001e-321", Parsed{CosObject(0.0)}},
      {"number ends at a delimiter", "12(x)", Parsed{CosObject(12), 2}},
      {"lone minus", "-", fails("syntax error at byte 0: bad number -")},
      {"letters after digits", " 12abc", fails("syntax error at byte 1: bad number 12abc")},
      {"two plus signs before exponent", "++1e5", fails("syntax error at byte 0: bad number ++1e5")},
      {"plus minus before exponent", "+-1e5", fails("syntax error at byte 0: bad number +-1e5")},
      {"double minus integer", "--5", fails("syntax error at byte 0: bad number --5")},
      {"not UTF-8", " 1\xFF ", fails("syntax error at byte 3: bad number")},
  };
  for (const ObjectCase& c : cases) expect_parses(c);
}

TEST(ParseObject, ReadsNotANumberWithEitherSign) {
  // NaN is unequal to itself, so these inputs cannot be rows of the table above, which compares
  // with EXPECT_EQ.
  for (const std::string_view input : {"-NaN", "+nan", "-nan.5"}) {
    SCOPED_TRACE(input);
    CosCursor cursor(bytes(input));
    const auto got = parse_object(cursor);
    ASSERT_TRUE(got.has_value());
    // The pointer is checked first because the next line dereferences it, and it is null if the
    // value was read as another kind.
    ASSERT_NE(got->as_real(), nullptr);
    EXPECT_TRUE(std::isnan(*got->as_real()));
  }
}

TEST(ParseObject, ReadsLiteralStrings) {
  // An octal escape takes at most three digits and keeps the low eight bits: \777 is 511, which
  // leaves 0xFF, and \0053 is byte 5 followed by the character 3. Raw line ends become LF, while a
  // backslash before one removes it. Unterminated strings are reported at the end of the input,
  // not at the opening parenthesis. The row with raw bytes passes explicit lengths because the
  // data contains a NUL.
  const ObjectCase cases[] = {
      {"balanced parentheses", "(a(b)c)", Parsed{str("a(b)c")}},
      {"escaped parenthesis", "(a\\)b)", Parsed{str("a)b")}},
      {"octal escapes", "(\\101\\102)", Parsed{str("AB")}},
      {"three octal digits at most", "(\\0053)",
       Parsed{str("\x05"
                  "3")}},
      {"octal wraps", "(\\777\\4)", Parsed{str("\xFF\x04")}},
      {"named escapes", "(\\n\\r\\t\\b\\f\\(\\)\\\\)", Parsed{str("\n\r\t\b\f()\\")}},
      {"unknown escapes give the byte", "(\\q\\8\\9)", Parsed{str("q89")}},
      {"CR LF becomes LF", "(line1\r\nline2)", Parsed{str("line1\nline2")}},
      {"lone CR becomes LF", "(a\rb)", Parsed{str("a\nb")}},
      {"LF kept", "(a\nb)", Parsed{str("a\nb")}},
      {"continuation LF", "(a\\\nb)", Parsed{str("ab")}},
      {"continuation CR LF", "(a\\\r\nb)", Parsed{str("ab")}},
      {"continuation CR", "(a\\\rb)", Parsed{str("ab")}},
      {"raw bytes kept", std::string("(\0\x80\xFF%)", 6), Parsed{str(std::string_view("\0\x80\xFF%", 4))}},
      {"stops after the closing parenthesis", "(a)b", Parsed{str("a"), 3}},
      {"unclosed", "(abc", fails("syntax error at byte 4: unterminated string")},
      {"unclosed nesting", "(a(b)", fails("syntax error at byte 5: unterminated string")},
      {"ends after backslash", "(abc\\", fails("syntax error at byte 5: unterminated string")},
  };
  for (const ObjectCase& c : cases) expect_parses(c);
}

TEST(ParseObject, ReadsHexStrings) {
  // A missing last digit counts as 0, so <414> is 41 40, or A@. White space may split a digit
  // pair, but a percent sign is a bad digit here, not a comment. The error offset lies just behind
  // the offending byte: G sits at 2 in <4G> and is reported as 3.
  const ObjectCase cases[] = {
      {"spaced digits", "<48 65 6C 6C 6F>", Parsed{hex("Hello")}},
      {"odd digit count", "<414>", Parsed{hex("A@")}},
      {"empty", "<>", Parsed{hex("")}},
      {"every white-space byte", std::string("<6\0c\t6\nC\f\r >", 12), Parsed{hex("ll")}},
      {"bad digit", "<4G>", fails("syntax error at byte 3: invalid hex digit")},
      {"comment is not skipped", "<41 % c>", fails("syntax error at byte 5: invalid hex digit")},
      {"unclosed", "<41", fails("syntax error at byte 3: unterminated hex string")},
      {"lone angle bracket", "<", fails("syntax error at byte 1: unterminated hex string")},
  };
  for (const ObjectCase& c : cases) expect_parses(c);
}

TEST(ParseObject, ReadsNames) {
  // A hash is an escape only when two hex digits follow, in either case; otherwise it stays in the
  // name as written. In /#zz#4a#4A the first hash is kept and both others give J. A slash with no
  // regular byte behind it is a valid empty name, and the cursor stays on the delimiter.
  const ObjectCase cases[] = {
      {"hex escape", "/A#20B", Parsed{name("A B")}},
      {"short escape kept", "/A#2 ", Parsed{name("A#2"), 4}},
      {"lone hash", "/#", Parsed{name("#")}},
      {"bad escape kept", "/#zz#4a#4A", Parsed{name("#zzJJ")}},
      {"empty name", "/[", Parsed{name(""), 1}},
      {"ends at the next slash", "/Type/Page", Parsed{name("Type"), 5}},
      {"high bytes kept", "/a\xE9", Parsed{name("a\xE9")}},
  };
  for (const ObjectCase& c : cases) expect_parses(c);
}

TEST(ParseObject, ReadsKeywordsArraysAndNamesStrayBytes) {
  // A stray delimiter is reported as a hex byte, and any other unknown run as a keyword with
  // invalid UTF-8 shown as U+FFFD. With nothing to read, the offset is the end of the input,
  // behind skipped white space and comments. An error from an array element is passed on unchanged
  // and not reported as an unterminated array.
  const ObjectCase cases[] = {
      {"true", "true", Parsed{CosObject(true)}},
      {"false", " false ", Parsed{CosObject(false), 6}},
      {"null", "null]", Parsed{CosObject(nullptr), 4}},
      {"array of everything", "[1 (a) /N <41> [] << >> true 2 0 R]",
       Parsed{array({CosObject(1), str("a"), name("N"), hex("A"), array({}), CosObject(CosDictionary()),
                     CosObject(true), ref(2, 0)})}},
      {"comments inside an array", "[1%x\n2]", Parsed{array({CosObject(1), CosObject(2)})}},
      {"closing parenthesis", ")", fails("syntax error at byte 0: unexpected byte 0x29")},
      {"closing brace", " }", fails("syntax error at byte 1: unexpected byte 0x7d")},
      {"unknown keyword", "True", fails("syntax error at byte 0: unexpected keyword True")},
      {"invalid UTF-8 keyword", "a\xFF", fails("syntax error at byte 0: unexpected keyword a\xEF\xBF\xBD")},
      {"control byte", "\x01", fails("syntax error at byte 0: unexpected keyword \x01")},
      {"nothing", " % only a comment", fails("syntax error at byte 17: unexpected end of data")},
      {"unclosed array", "[1 2", fails("syntax error at byte 4: unterminated array")},
      {"bad array element", "[1 )]", fails("syntax error at byte 3: unexpected byte 0x29")},
  };
  for (const ObjectCase& c : cases) expect_parses(c);
}

TEST(ParseObject, ConsumesTheStrayByteAndTheBadKeyword) {
  // The cursor moves on even though parsing fails. A loop that skips junk by parsing again would
  // otherwise meet the same byte forever.
  CosCursor stray(bytes("] 1"));
  EXPECT_FALSE(parse_object(stray).has_value());
  EXPECT_EQ(stray.position(), 1u);
  CosCursor keyword(bytes("endobj 1"));
  EXPECT_FALSE(parse_object(keyword).has_value());
  EXPECT_EQ(keyword.position(), 6u);
}

TEST(ParseObject, LimitsNesting) {
  // 128 arrays around a value: the value sits at depth 128, the deepest that is read.
  CosObject deepest = array({CosObject(1)});
  // Starts at 1 because deepest already contains one array, so 127 more make 128.
  for (int i = 1; i < 128; ++i) deepest = array({deepest});
  CosObject skipped = array({});  // the 129th array's element would be at depth 129
  for (int i = 0; i < 128; ++i) skipped = array({skipped});
  // The 129th array skips "[1" byte by byte and ends at the ']' of the skipped element.
  CosObject cut = array({array({}), CosObject(2)});
  // Position 262 in the row for this value: after 128 brackets, "[[1] 2]" takes 128 to 134. Its
  // first ] closes the 129th array and its last one the 128th, so only 127 of the closing brackets
  // that follow are used, and 135 + 127 = 262.
  for (int i = 1; i < 128; ++i) cut = array({cut});
  // An array drops an element that is too deep, but a dictionary fails on such a value. The
  // dictionary sits at depth 128 and its value at 129; 128 brackets plus the six characters before
  // the 1 give offset 134.
  const std::string dict_value = repeat("[", 128) + "<< /A 1 >>" + repeat("]", 128);

  const ObjectCase cases[] = {
      {"value at depth 128", repeat("[", 128) + "1" + repeat("]", 128), Parsed{deepest}},
      {"element at depth 129 skipped", repeat("[", 129) + "1" + repeat("]", 129), Parsed{skipped}},
      {"array ends at the first ]", repeat("[", 128) + "[[1] 2]" + repeat("]", 128), Parsed{cut, 262}},
      {"dictionary value at depth 129", dict_value, fails("syntax error at byte 134: nesting too deep")},
  };
  for (const ObjectCase& c : cases) expect_parses(c);

  CosCursor cursor(bytes("  1"));
  // The depth is checked before white space is skipped, so the error names byte 0 and the cursor
  // stays there.
  const auto too_deep = parse_object(cursor, kMaxNestingDepth + 1);
  ASSERT_FALSE(too_deep.has_value());
  EXPECT_EQ(too_deep.error().describe(), "syntax error at byte 0: nesting too deep");
  EXPECT_EQ(cursor.position(), 0u);
}

TEST(ParseObject, ReadsDictionaries) {
  // Only a name can start an entry, so other tokens in key position are skipped: 7 0 R and [ ]
  // leave no trace. A key followed directly by >> gets null. An unreadable value fails the
  // dictionary, whereas an unreadable token in key position does not: the open string (x ends up
  // as an unterminated dictionary at byte 10.
  const ObjectCase cases[] = {
      {"repeated key keeps its place and takes the last value", "<< /A 1 /B 2 /A 3 >>",
       Parsed{CosObject(dict({{"A", CosObject(3)}, {"B", CosObject(2)}}))}},
      {"key without value", "<< /A >>", Parsed{CosObject(dict({{"A", CosObject()}}))}},
      {"junk in key position", "<< /A 1 junk /B 2 >>",
       Parsed{CosObject(dict({{"A", CosObject(1)}, {"B", CosObject(2)}}))}},
      {"stray bytes in key position", "<< ) > 7 0 R [ ] /A 1 >>", Parsed{CosObject(dict({{"A", CosObject(1)}}))}},
      {"name value without spaces", "<</A/B/C<</D 1 0 R>>>>",
       Parsed{CosObject(dict({{"A", name("B")}, {"C", CosObject(dict({{"D", ref(1, 0)}}))}}))}},
      {"stops after >>", "<< >>>>", Parsed{CosObject(CosDictionary()), 5}},
      {"unterminated value", "<< /A (x >>", fails("syntax error at byte 11: unterminated string")},
      {"bad value", "<< /A } >>", fails("syntax error at byte 6: unexpected byte 0x7d")},
      {"unclosed", "<< /A 1", fails("syntax error at byte 7: unterminated dictionary")},
      {"ends after a key", "<< /A", fails("syntax error at byte 5: unexpected end of data")},
      {"unclosed stray token", "<< /A 1 (x", fails("syntax error at byte 10: unterminated dictionary")},
  };
  for (const ObjectCase& c : cases) expect_parses(c);
}

// Sets Length to the real data size, as the parser does when the file gives a wrong one. set()
// keeps a Length that is already there in its place and appends one otherwise.
CosObject stream_of(CosDictionary dict, std::string_view data) {
  dict.set("Length", CosObject(static_cast<std::int64_t>(data.size())));
  return CosObject(CosStream::make(std::move(dict), testing::byte_vector(data)));
}

TEST(ParseObject, ReadsStreamsWrittenInsideOtherObjects) {
  // Inside another object, a dictionary with /Length takes the stream behind it. A right length
  // wins over an earlier endstream: "x endstream y" has 13 bytes and is kept whole. With a wrong
  // length the data is cut at endstream. A dictionary without /Length stays a dictionary, and the
  // keyword stream then ends the outer one at byte 17. At the top level the stream is left unread,
  // because parse_indirect_object handles it.
  const ObjectCase cases[] = {
      {"dictionary value", "<< /Contents << /Length 5 >> stream\nhello\nendstream /Rotate 90 >>",
       Parsed{CosObject(dict({{"Contents", stream_of({}, "hello")}, {"Rotate", CosObject(90)}}))}},
      {"array element", "[<< /F /X /Length 2 >> stream\r\nab\r\nendstream 7]",
       Parsed{array({stream_of(dict({{"F", name("X")}}), "ab"), CosObject(7)})}},
      {"length wrong, cut at endstream", "<< /C << /Length 99 >>\nstream  \r\nabc\r\nendstream >>",
       Parsed{CosObject(dict({{"C", stream_of({}, "abc")}}))}},
      {"endstream inside the data with a right length", "[<< /Length 13 >> stream\nx endstream y\nendstream]",
       Parsed{array({stream_of({}, "x endstream y")})}},
      {"a dictionary without /Length is none", "<< /A << /B 1 >> stream\nx\nendstream >>",
       Parsed{CosObject(dict({{"A", CosObject(dict({{"B", CosObject(1)}}))}})), 17}},
      {"the object's endobj does not end the data", "<< /C << /Length 99 >> stream\nabc\n>> endobj",
       fails("syntax error at byte 43: unterminated dictionary")},
      {"no endstream anywhere after", "[<< /Length 1 >> stream\nx <</Length 1>> stream\ny]",
       fails("syntax error at byte 49: unterminated array")},
      {"at the top level the dictionary alone", "<< /Length 2 >> stream\nab\nendstream",
       Parsed{CosObject(dict({{"Length", CosObject(2)}})), 15}},
  };
  for (const ObjectCase& c : cases) expect_parses(c);
}

// A dictionary or array whose closing brackets the file left out ends at the keyword that
// follows the object, with the entries it holds; the cursor stays on the keyword.
TEST(ParseObject, EndsUnclosedDictionariesAndArraysAtObjectKeywords) {
  const std::string font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica\nendobj";
  // One keyword closes all open levels, since the cursor stays in front of it: in "<< /A << /B 1
  // endobj" both dictionaries end at 14. A key left without a value gets null. The keyword must
  // match as a whole word, and running out of data is still an error.
  const ObjectCase cases[] = {
      {"font dictionary", font,
       Parsed{CosObject(dict({{"Type", name("Font")}, {"Subtype", name("Type1")}, {"BaseFont", name("Helvetica")}})),
              font.find("endobj")}},
      {"nested dictionaries", "<< /A << /B 1 endobj",
       Parsed{CosObject(dict({{"A", CosObject(dict({{"B", CosObject(1)}}))}})), 14}},
      {"key without a value", "<< /A 1 /B endobj",
       Parsed{CosObject(dict({{"A", CosObject(1)}, {"B", CosObject()}})), 11}},
      {"array in a dictionary", "<< /W [1 2 endobj",
       Parsed{CosObject(dict({{"W", array({CosObject(1), CosObject(2)})}})), 11}},
      {"stream dictionary", "<< /Length 3 stream\nabc\nendstream",
       Parsed{CosObject(dict({{"Length", CosObject(3)}})), 13}},
      {"endobjx is a stray token", "<< /A 1 endobjx >>", Parsed{CosObject(dict({{"A", CosObject(1)}}))}},
      {"unclosed at the end of the data", "<< /A 1 ", fails("syntax error at byte 8: unterminated dictionary")},
  };
  for (const ObjectCase& c : cases) expect_parses(c);
}

TEST(ParseObject, ReadsLargeDictionariesWithTheSameKeyRules) {
  // Large enough for the parser's key index; the outcome must equal plain CosDictionary::set.
  std::string text = "<<";
  CosDictionary want;
  for (int round = 0; round < 3; ++round) {
    // The step grows with each round, so keys end with values from different rounds: K1 keeps 1,
    // K4 is overwritten with 1004, and K6 is written three times and ends as 2006. This catches an
    // index that loses or misplaces a repeated key.
    for (int i = 0; i < 200; i += round + 1) {
      const std::string key = "K" + std::to_string(i);
      text += " /" + key + " " + std::to_string(round * 1000 + i);
      // want goes through set() in the same order as the text is written, which makes it the
      // reference for both place and value.
      want.set(key, CosObject(round * 1000 + i));
    }
  }
  text += " >>";
  CosCursor cursor(bytes(text));
  const auto got = parse_object(cursor);
  ASSERT_TRUE(got.has_value()) << got.error().describe();
  EXPECT_EQ(*got, CosObject(std::move(want)));
}

TEST(ParseDictionary, StartsAfterTheOpeningBrackets) {
  // Offset 2 is just behind <<, which parse_dictionary expects to have been consumed by its
  // caller. It does consume the closing >>, so the cursor ends at 10.
  CosCursor cursor(bytes("<< /A 1 >> 2"), 2);
  const auto got = parse_dictionary(cursor, 0);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, dict({{"A", CosObject(1)}}));
  EXPECT_EQ(cursor.position(), 10u);
}

// --- Indirect objects -------------------------------------------------------------------

struct IndirectCase {
  std::string name;
  std::string input;
  std::expected<ObjectId, std::string> want_id;
  // Defaults to null so that rows expecting an error can leave it out; it is not compared in that
  // case.
  CosObject want_object = CosObject();
};

// Supplies no lengths, so a /Length given as a reference stays unresolved and the data has to be
// found by searching for its end.
const LengthResolver kNoLengths;

TEST(ParseIndirectObject, ReadsHeadersAndBodies) {
  // Header numbers are capped, unlike those of references: 99999999999 becomes 4294967295. An
  // unreadable body gives null if endobj follows it, but fails if the data simply ends. If the
  // dictionary of a stream is never closed, the keyword stream closes it, and the data belongs to
  // that outer dictionary, not to the DecodeParms before the keyword. Header errors give the
  // offset where the header starts; a missing endstream gives the first data byte, 21 after LF and
  // 22 after CR LF.
  const IndirectCase cases[] = {
      {"plain object without endobj", "12 0 obj 42", ObjectId{12, 0}, CosObject(42)},
      {"dictionary with endobj", "7 2 obj\n<< /A 1 >>\nendobj\n", ObjectId{7, 2},
       CosObject(dict({{"A", CosObject(1)}}))},
      {"unreadable body closed by endobj", "12 0 obj ) endobj", ObjectId{12, 0}, CosObject()},
      {"plus signs in the header", "+12 +0 obj null", ObjectId{12, 0}, CosObject()},
      {"header numbers capped", "99999999999 70000 obj true", ObjectId{4294967295u, 65535}, CosObject(true)},
      {"stream keyword after a non-dictionary", "3 0 obj (a) stream\nxx\nendstream", ObjectId{3, 0}, str("a")},
      {"streamx is no stream keyword", "3 0 obj << >> streamx", ObjectId{3, 0}, CosObject(CosDictionary())},
      {"bare endobj body", "12 0 obj endobj", fails("syntax error at byte 9: unexpected keyword endobj")},
      {"dictionary never closed", "5 0 obj << /Type /Font /BaseFont /Helvetica endobj 6 0 obj << /X 1 >> endobj",
       ObjectId{5, 0}, CosObject(dict({{"Type", name("Font")}, {"BaseFont", name("Helvetica")}}))},
      {"stream dictionary never closed", "5 0 obj << /Length 3 stream\nabc\nendstream endobj", ObjectId{5, 0},
       stream_of({}, "abc")},
      {"stream dictionary never closed after a dictionary value",
       "5 0 obj << /Length 3 /DecodeParms << /Columns 4 >> stream\nabc\nendstream endobj", ObjectId{5, 0},
       stream_of(dict({{"Length", CosObject(3)}, {"DecodeParms", CosObject(dict({{"Columns", CosObject(4)}}))}}),
                 "abc")},
      {"negative object number", "-12 0 obj 1", fails("syntax error at byte 0: expected object header")},
      {"negative generation", "12 -0 obj 1", fails("syntax error at byte 0: expected object header")},
      {"lone plus", "+ 0 obj 1", fails("syntax error at byte 0: expected object header")},
      {"missing generation", "12 obj 1", fails("syntax error at byte 0: expected object header")},
      {"missing obj", "12 0 % c\n1", fails("syntax error at byte 9: expected 'obj'")},
      {"objx", "12 0 objx 1", fails("syntax error at byte 5: expected 'obj'")},
      {"body error", "1 0 obj [1 2", fails("syntax error at byte 12: unterminated array")},
      {"stream without endstream", "1 0 obj << >> stream\nabcdefghijkl",
       fails("syntax error at byte 21: stream without endstream")},
      {"stream shorter than endstream", "1 0 obj << >> stream\r\nabc",
       fails("syntax error at byte 22: stream without endstream")},
  };
  for (const IndirectCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a shared buffer, stream data is copied, so the result does not depend on the input
    // text.
    const auto got = parse_indirect_object(bytes(c.input), 0, nullptr, kNoLengths);
    if (!c.want_id) {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error().describe(), c.want_id.error());
      // There is no object to compare after an error, so the row ends here without leaving the
      // loop.
      continue;
    }
    ASSERT_TRUE(got.has_value()) << got.error().describe();
    EXPECT_EQ(got->id, *c.want_id);
    EXPECT_EQ(got->object, c.want_object) << show(got->object) << " instead of " << show(c.want_object);
  }
}

TEST(ParseIndirectObject, StartsAtTheGivenOffset) {
  const std::string_view file = "garbage 3 0 obj 7";
  // Offset 7 is the space behind garbage, so white space before the header is allowed.
  const auto got = parse_indirect_object(bytes(file), 7, nullptr, kNoLengths);
  ASSERT_TRUE(got.has_value()) << got.error().describe();
  EXPECT_EQ(got->id, (ObjectId{3, 0}));
  EXPECT_EQ(got->object, CosObject(7));

  // An offset past the end must give an error instead of a read outside the file.
  const auto past_end = parse_indirect_object(bytes(file), 100, nullptr, kNoLengths);
  ASSERT_FALSE(past_end.has_value());
  EXPECT_EQ(past_end.error().describe(), "syntax error at byte 100: expected object header");
}

// The stream rows: header, dictionary, the bytes from the keyword stream on, and the data
// and /Length the parser must settle on.
struct StreamCase {
  std::string name;
  std::string dict;
  std::string body;
  std::string want_data;
};

TEST(ParseIndirectObject, FindsStreamData) {
  // A direct integer /Length is accepted if endstream or endobj follows the data, with white space
  // between them allowed. Otherwise the end is searched for and one line end is stripped, never a
  // space: "abc endstream" gives "abc " by search but "abc" with length 3. That space also shows
  // that /Length 3.0 is ignored, although get_integer reads 3.0 as 3. Spaces behind the keyword
  // stream are skipped only if a line end follows them.
  const StreamCase cases[] = {
      {"correct direct length", "<< /Length 3 >>", "stream\nabc endstream", "abc"},
      {"length covering the line end", "<< /Length 4 >>", "stream\r\nabc\n\nendstream", "abc\n"},
      {"length too large", "<< /Length 1000 >>", "stream\nabc endstream", "abc "},
      {"length not followed by endstream", "<< /Length 2 >>", "stream\nabc\r\nendstream", "abc"},
      {"negative length", "<< /Length -1 >>", "stream\nabc\nendstream", "abc"},
      {"real length is no length", "<< /Length 3.0 >>", "stream\nabc endstream", "abc "},
      {"no length", "<< >>", "stream\rabc\rendstream", "abc"},
      {"unresolved indirect length", "<< /Length 9 0 R >>", "stream\nabc endstream", "abc "},
      {"one line end stripped", "<< >>", "stream\nabc\n\nendstream", "abc\n"},
      {"endstream inside a word", "<< >>", "stream\nabcendstreamx", "abc"},
      {"empty stream", "<< /Length 0 >>", "stream\nendstream", ""},
      {"empty stream found by search", "<< /Length 5 >>", "stream\r\nendstream", ""},
      {"LF only stream", "<< >>", "stream\n\nendstream", ""},
      {"spaces before the line end", "<< /Length 5 >>", "stream  \r\nhello\r\nendstream", "hello"},
      {"spaces and tabs before LF", "<< /Length 3 >>", "stream \t \nabc\nendstream", "abc"},
      {"spaces before a lone CR", "<< >>", "stream  \rabc\rendstream", "abc"},
      {"spaces before the line end, found by search", "<< >>", "stream \r\nabc\r\nendstream", "abc"},
      {"spaces without a line end are data", "<< >>", "stream  abc\nendstream", "  abc"},
      {"endstream missing, the length right", "<< /Length 3 >>", "stream\nabc\nendobj", "abc"},
      {"endstream missing, the length wrong", "<< /Length 30 >>", "stream\nabc\n\nendobj", "abc\n"},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The prefix and the joining space are the same for every row, so a row varies only the
    // dictionary and the stream part.
    const std::string input = "5 0 obj " + c.dict + " " + c.body;
    const auto got = parse_indirect_object(bytes(input), 0, nullptr, kNoLengths);
    ASSERT_TRUE(got.has_value()) << got.error().describe();
    const CosStream* stream = got->object.as_stream();
    // A null pointer means that the body stayed a plain dictionary, so the checks below cannot
    // run.
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(text_of(stream->raw()), c.want_data);
    EXPECT_EQ(stream->start, 0u);  // copied into a buffer of its own
    // Length is rewritten to the size found, whatever the file said; writing the stream out again
    // then gives a matching length.
    EXPECT_EQ(stream->dict.get_integer("Length"), static_cast<std::int64_t>(c.want_data.size()));
  }
}

TEST(ParseIndirectObject, AsksTheResolverForAnIndirectLengthAndStoresItDirectly) {
  const std::string_view input = "4 0 obj << /Filter /X /Length 9 1 R >> stream\nabc endstream";
  std::vector<ObjectId> asked;
  // Records each request, so the test sees both the numbers passed on and how often the parser
  // asks.
  const LengthResolver resolver = [&](std::uint32_t number, std::uint16_t generation) -> std::optional<std::int64_t> {
    asked.push_back({number, generation});
    return 3;
  };
  const auto got = parse_indirect_object(bytes(input), 0, nullptr, resolver);
  ASSERT_TRUE(got.has_value()) << got.error().describe();
  EXPECT_EQ(asked, std::vector<ObjectId>{(ObjectId{9, 1})});
  const CosStream* stream = got->object.as_stream();
  ASSERT_NE(stream, nullptr);
  // A search for endstream would have kept the space and given "abc ", so this result shows that
  // the resolver's 3 was used.
  EXPECT_EQ(text_of(stream->raw()), "abc");
  // The reference 9 1 R is gone from the dictionary: the resolved length replaces it, so later
  // readers need no lookup.
  EXPECT_EQ(stream->dict, dict({{"Filter", name("X")}, {"Length", CosObject(3)}}));
}

TEST(ParseIndirectObject, PointsIntoTheSharedBuffer) {
  const std::string_view file = "%PDF-1.7\n4 0 obj << /Length 5 >> stream\r\nhello\r\nendstream endobj";
  const SharedBytes shared(testing::byte_vector(file));
  // Offset 9 is the length of the %PDF-1.7 line with its LF. The same buffer is passed as the span
  // to read and as the block for the stream to share.
  const auto got = parse_indirect_object(shared.span(), 9, &shared, kNoLengths);
  ASSERT_TRUE(got.has_value()) << got.error().describe();
  const CosStream* stream = got->object.as_stream();
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(stream->data.same_block(shared));
  // Start and end count from the beginning of the whole buffer, not from the object's header at 9.
  EXPECT_EQ(stream->start, file.find("hello"));
  EXPECT_EQ(stream->end, file.find("hello") + 5);
  EXPECT_EQ(text_of(stream->raw()), "hello");
}

TEST(ParseIndirectObject, RefusesDataPastTheSharedBuffer) {
  const std::string_view file = "4 0 obj << /Length 5 >> stream\nhello endstream";
  // The data starts at 31 and needs five bytes up to 36, but the shared block is cut at 33. The
  // text being read is complete, so only a check against the shared block can notice this; without
  // it the stream would hold a range outside its own data.
  const SharedBytes truncated(testing::byte_vector(file.substr(0, 33)));
  const auto got = parse_indirect_object(bytes(file), 0, &truncated, kNoLengths);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().describe(), "syntax error at byte 31: stream data past the end of the file");
}

}  // namespace
}  // namespace quirelet::cos
