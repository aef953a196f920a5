/*
 * Feeds short texts to the parser and compares the values, the unread rest, the error messages and
 * the logged warnings with what is expected. The helper show turns a parsed object back into text,
 * so most tests are tables of input and expected text. Direct objects are parsed on their own;
 * indirect ones also need a reader, here one over no bytes, so references cannot be resolved
 * through it. The stream tests cover three outcomes: content cut by Length, content recovered from
 * the endstream and endobj keywords, and content deferred because Length cannot be taken.
 */
#include "quirelet/pdf-reader/parser.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "quirelet/base/log.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_reader {
namespace {

using testing::bytes;

// A compact, unambiguous text for a parsed value: strings show non-printing bytes as \xNN
// and their format, reals carry an "r".
std::string show(const TolerantObject& object);

std::string show_bytes(ByteView b) {
  std::string out;
  for (const std::uint8_t c : b) {
    // The space (0x20) and the backslash are escaped as well as the non-printing bytes, so a blank
    // in the result is a separator and a backslash starts an escape.
    if (c >= 0x21 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string show(const TolerantObject& object) {
  const auto& v = object.value();
  switch (object.kind()) {
    case ObjectKind::Null: return "null";
    case ObjectKind::Boolean: return std::get<bool>(v) ? "true" : "false";
    case ObjectKind::Integer: return std::to_string(std::get<std::int64_t>(v));
    case ObjectKind::Real: {
      char text[32];
      // The value is held as a float and widened for printing. %g drops trailing zeros, so "5."
      // shows as "5r", and infinity comes out as "infr".
      std::snprintf(text, sizeof text, "%gr", static_cast<double>(std::get<float>(v)));
      return text;
    }
    case ObjectKind::Name: return "/" + show_bytes(std::get<TolerantName>(v).bytes);
    case ObjectKind::String: {
      const auto& s = std::get<TolerantString>(v);
      return (s.format == StringFormat::Literal ? "(" : "<") + show_bytes(s.bytes) +
             (s.format == StringFormat::Literal ? ")" : ">");
    }
    case ObjectKind::Array: {
      std::string out = "[";
      // A size above 1 means that something follows the opening bracket, so the first item gets no
      // blank before it.
      for (const auto& item : std::get<TolerantArray>(v)) out += (out.size() > 1 ? " " : "") + show(item);
      return out + "]";
    }
    case ObjectKind::Dictionary: {
      std::string out = "<<";
      // Each entry ends in a blank, also the last one: "<</A 1 >>", but "<<>>" when there are
      // none. Expected texts have to be written that way.
      for (const auto& e : std::get<TolerantDictionary>(v).entries())
        out += "/" + show_bytes(e.key) + " " + show(e.value) + " ";
      return out + ">>";
    }
    case ObjectKind::Stream: return "stream";
    case ObjectKind::Reference: {
      const ObjectId id = std::get<ObjectId>(v);
      return std::to_string(id.number) + " " + std::to_string(id.generation) + " R";
    }
  }
  return "?";
}

// Repeats the opening text, then the inner text, then the closing text: nested("[", "]", 2) gives
// "[[]]". Depth counts the pairs around inner, so brackets inside inner come on top of it.
std::string nested(std::string_view open, std::string_view close, int depth, std::string_view inner = "") {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

struct DirectCase {
  std::string name;
  std::string input;
  std::string want;  // shown value, or "soft" / "hard"
  // Input left unread after the value; the default expects all of it to be consumed.
  std::string rest = "";
};

TEST(ParseDirectObject, FormsAndTheirEdges) {
  // Overflow is handled by kind: the generation 65536 does not fit 16 bits, so "1 65536 R" yields
  // the integer 1 and leaves the rest; an integer past 64 bits fails; a real past the float range
  // becomes infinite; octal \400 is 256 and wraps to 0. A hex string with an odd digit count is
  // padded with 0, so the final 4 of <41 42 4> becomes 0x40, "@". In the string depth cases the
  // outer pair is not counted: 100 pairs inside it pass and 101 fail.
  const DirectCase cases[] = {
      {"null leaves what follows", "nullx", "null", "x"},
      {"booleans", "true", "true"},
      {"false", "false]", "false", "]"},
      {"reference", "1 0 R", "1 0 R"},
      {"reference with comment gap", "12%c\n0 R", "12 0 R"},
      {"generation too large is no reference", "1 65536 R", "1", " 65536 R"},
      {"two numbers are an integer first", "12 0 obj", "12", " 0 obj"},
      {"real with leading sign and dot", "+.5", "0.5r"},
      {"real without fraction digits", "5.", "5r"},
      {"negative real", "-3.25 ", "-3.25r", " "},
      {"real beyond float range is infinite", "1" + std::string(50, '0') + ".0", "infr"},
      {"integer", "5", "5"},
      {"signed integer", "+17", "17"},
      {"smallest integer", "-9223372036854775808", "-9223372036854775808"},
      {"integer beyond range fails", "9223372036854775808", "soft"},
      {"lone minus fails", "-", "soft"},
      {"lone dot fails", ".", "soft"},
      {"name with hex escape", "/A#20B", "/A\\x20B"},
      {"name stops at broken escape", "/A#2", "/A", "#2"},
      {"empty name", "/ x", "/", " x"},
      {"name keeps high and control bytes", "/\x80\x01z/", "/\\x80\\x01z", "/"},
      {"literal string", "(abc)", "(abc)"},
      {"escaped line continuation", "(a\\\r\nb)", "(ab)"},
      {"unescaped line end kept", "(a\r\nb)", "(a\\x0D\\x0Ab)"},
      {"lone cr kept", "(a\rb)", "(a\\x0Db)"},
      {"octal wraps", "(\\400)", "(\\x00)"},
      {"octal takes three digits", "(\\0123)", "(\\x0A3)"},
      {"named escapes", "(\\n\\r\\t\\b\\f\\(\\)\\\\\\8)", "(\\x0A\\x0D\\x09\\x08\\x0C()\\x5C8)"},
      {"balanced parentheses survive", "(a(b)c)", "(a(b)c)"},
      {"unbalanced parenthesis fails", "(a(b)", "soft"},
      {"100 nested pairs", "(" + nested("(", ")", 100) + ")", "(" + nested("(", ")", 100) + ")"},
      {"101 nested pairs fail", "(" + nested("(", ")", 101) + ")", "soft"},
      {"final backslash escapes nothing", "(a\\", "soft"},
      {"hex string odd digits", "<41 42 4>", "<AB@>"},
      {"hex string bad digit", "<4G>", "soft"},
      {"empty hex string", "<>", "<>"},
      {"hex does not skip comments", "<41%x\n>", "soft"},
      {"array", "[1 /A (s) [true]]", "[1 /A (s) [true]]"},
      {"array of object header fails", "[1 0 obj]", "soft"},
      {"dictionary", "<< /A 1 /B [2] >>", "<</A 1 /B [2] >>"},
      {"dictionary with missing value fails", "<< /A 1 /B >>", "soft"},
      {"repeated key keeps first position", "<< /A 1 /B 2 /A 3 >>", "<</A 3 /B 2 >>"},
      {"dictionary value with comment", "<</A%c\n1>>", "<</A 1 >>"},
  };
  for (const DirectCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = parse_direct_object(bytes(c.input), kObjectNestingBudget);
    if (c.want == "soft" || c.want == "hard") {
      // The message is evaluated only when the assertion fails, which is when a value is present,
      // so reading got->value there is valid.
      ASSERT_FALSE(got.has_value()) << show(got->value);
      EXPECT_EQ(got.error(), c.want == "soft" ? ParseFailure::Soft : ParseFailure::Hard);
      continue;
    }
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(show(got->value), c.want);
    EXPECT_EQ(testing::text_of(got->rest), c.rest);
  }
}

TEST(ParseDirectObject, StringFormatIsRecorded) {
  EXPECT_EQ(std::get<TolerantString>(parse_direct_object(bytes("(a)"), 1)->value.value()).format,
            StringFormat::Literal);
  EXPECT_EQ(std::get<TolerantString>(parse_direct_object(bytes("<61>"), 1)->value.value()).format,
            StringFormat::Hexadecimal);
}

TEST(ParseLexical, GapsAndLineEnds) {
  // The length 9 is given because the text contains a NUL, at which a plain C string would end.
  // The NUL and the form feed are skipped as white space like the blank and the tab.
  EXPECT_EQ(testing::text_of(skip_gap(bytes(std::string_view(" \t%c\r\n\0\fx", 9)))), "x");
  // A comment without a line end is not skipped.
  EXPECT_EQ(testing::text_of(skip_gap(bytes(" %tail"))), "%tail");
  // A CR followed by LF is taken as one line end; in the next check a CR alone is enough.
  EXPECT_EQ(testing::text_of(*parse_eol(bytes("\r\nx"))), "x");
  EXPECT_EQ(testing::text_of(*parse_eol(bytes("\rx"))), "x");
  EXPECT_FALSE(parse_eol(bytes("x")).has_value());
  // One past the largest 32-bit value fails instead of wrapping to 0; the next line shows that the
  // largest value itself is accepted.
  EXPECT_FALSE(parse_u32_digits(bytes("4294967296")).has_value());
  EXPECT_EQ(parse_u32_digits(bytes("4294967295"))->value, 4294967295u);
  EXPECT_EQ(parse_u64_digits(bytes("18446744073709551615 "))->value, 18446744073709551615ull);
  EXPECT_EQ(parse_integer(bytes("-42x"))->value, -42);
}

TolerantReader empty_reader(bool strict = false) {
  TolerantLoadOptions options;
  options.strict = strict;
  return TolerantReader({}, std::move(options));
}

struct IndirectCase {
  std::string name;
  std::string input;
  // A success and a failure share this field; the ID is compared only when an object was parsed.
  std::string want;  // shown value of the body, or the error text
  ObjectId want_id = {1, 0};
};

TEST(ParseIndirectObject, BodiesAndFailures) {
  // Nesting is limited to 100 levels. The dictionary case reaches 101 by wrapping 100 levels
  // around <</K 1>>. In the last case the keyword runs straight into "abc", so no stream begins
  // there and the dictionary alone is the object.
  const IndirectCase cases[] = {
      {"plain object", "1 0 obj 5 6 endobj", "5"},
      {"missing endobj", "1 0 obj 5", "5"},
      {"leading white space and comments", "\r\n%x\n7 2 obj<</A/B>>endobj", "<</A /B >>", {7, 2}},
      {"100 nested arrays", "1 0 obj " + nested("[", "]", 100) + " endobj", nested("[", "]", 100)},
      {"101 nested arrays", "1 0 obj " + nested("[", "]", 101) + " endobj",
       "invalid indirect object at byte offset 40"},
      {"101 nested dictionaries", "1 0 obj " + nested("<</K ", ">>", 100, "<</K 1>>") + " endobj",
       "invalid indirect object at byte offset 40"},
      // An empty dictionary parses no value, so it never spends the exhausted budget.
      {"empty dictionary at depth 101", "1 0 obj " + nested("<</K ", ">>", 100, "<<>>") + " endobj",
       nested("<</K ", " >>", 100, "<<>>")},
      {"no header", "obj 5 endobj", "invalid indirect object at byte offset 40"},
      {"no body", "1 0 obj endobj", "invalid indirect object at byte offset 40"},
      {"stream keyword without line end is a dictionary", "1 0 obj <</Length 3>> streamabc endstream",
       "<</Length 3 >>"},
  };
  const TolerantReader reader = empty_reader();
  for (const IndirectCase& c : cases) {
    SCOPED_TRACE(c.name);
    VisitedSet visited;
    IndirectObjectRequest request;
    request.input = bytes(c.input);
    // Errors report this base plus the position in the input, so an object that starts at position
    // 0 is named as being at byte offset 40.
    request.base_offset = 40;
    const auto got = parse_indirect_object(reader, visited, request);
    if (got) {
      EXPECT_EQ(got->first, c.want_id);
      EXPECT_EQ(show(got->second), c.want);
    } else {
      EXPECT_EQ(got.error().describe(), c.want);
    }
  }
}

TEST(ParseIndirectObject, ExpectedIdMustMatchTheHeader) {
  const TolerantReader reader = empty_reader();
  VisitedSet visited;
  IndirectObjectRequest request;
  request.input = bytes("3 1 obj 5 endobj");
  // Number and generation both have to agree with the header: 3 0 is refused for "3 1 obj" with a
  // kind of its own, and 3 1 is accepted for the same input.
  request.expected_id = ObjectId{3, 0};
  const auto got = parse_indirect_object(reader, visited, request);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().kind(), TolerantErrorKind::ObjectIdMismatch);
  request.expected_id = ObjectId{3, 1};
  EXPECT_TRUE(parse_indirect_object(reader, visited, request).has_value());
}

// Records what the parser logs while it lives.
class LogCapture {
 public:
  LogCapture() {
    base::install_log_filter(base::LogFilter::parse("warn"));
    // The sink keeps a pointer to this object, so a capture must stay where it was created. Its
    // destructor clears the sink before the vector goes away; otherwise a later warning would
    // write to a destroyed vector.
    base::set_log_sink([this](const base::LogRecord& r) { lines.push_back(r.target + ": " + r.message); });
  }
  ~LogCapture() { base::set_log_sink({}); }
  std::vector<std::string> lines;
};

struct StreamCase {
  std::string name;
  std::string input;
  bool strict = false;
  std::string bound_at;                     // the end bound is where this text starts; empty for none
  std::optional<std::string> want_content;  // none: the object fails
  std::vector<std::string> want_log = {};
};

TEST(ParseIndirectObject, StreamContentIsDelimitedOrRecovered) {
  // Both cases that expect this line declare a Length of 50 and hold the five bytes of "hello".
  // The text is compared whole, log target included.
  const std::string recovered =
      "Kavine::parser: Stream Length is 50, but the unambiguous object boundary gives 5 bytes; using the recovered "
      "length.";
  // A Length that fits is followed even when endstream comes directly after the data. A Length
  // that does not fit leads to a search for a line end, endstream and endobj, and endobj must end
  // the input or have white space after it. Exactly one such place may exist within the bound: two
  // candidates make the object fail, while a bound at "2 0 obj" leaves only the first. A negative
  // Length is refused without a search, and strict mode does not search either.
  const StreamCase cases[] = {
      {"length then lf", "1 0 obj <</Length 5>> stream\nhello\nendstream endobj", false, "", "hello"},
      {"length then cr", "1 0 obj <</Length 5>> stream\r\nhello\rendstream\nendobj", false, "", "hello"},
      {"no line end before endstream", "1 0 obj <</Length 5>>stream \t\rhelloendstream endobj", false, "", "hello"},
      {"length too large is recovered",
       "1 0 obj <</Length 50>> stream\nhello\nendstream\nendobj\n",
       false,
       {},
       "hello",
       {recovered}},
      {"recovery honours the bound",
       "1 0 obj <</Length 50>> stream\nhello\nendstream\nendobj\n2 0 obj\nx\nendstream\nendobj",
       false,
       "2 0 obj",
       "hello",
       {recovered}},
      {"two candidates are ambiguous",
       "1 0 obj <</Length 50>> stream\nhello\nendstream\nendobj\n2 0 obj\nx\nendstream\nendobj", false, "",
       std::nullopt},
      {"strict refuses recovery", "1 0 obj <</Length 50>> stream\nhello\nendstream\nendobj\n", true, "", std::nullopt},
      {"negative length fails", "1 0 obj <</Length -1>> stream\nhello\nendstream\nendobj\n", false, "", std::nullopt},
      {"endobj must end or be followed by white space", "1 0 obj <</Length 50>> stream\nhello\nendstream\nendobjx",
       false, "", std::nullopt},
      {"window shorter than endstream", "1 0 obj <</Length 50>> stream\nab", false, "", std::nullopt},
      {"endstream without line end is no candidate", "1 0 obj <</Length 50>> stream\nhelloendstream endobj", false, "",
       std::nullopt},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Created inside the loop and before the parse, so each case starts with no lines and sees
    // just its own warnings.
    LogCapture log;
    const TolerantReader reader = empty_reader(c.strict);
    VisitedSet visited;
    IndirectObjectRequest request;
    request.input = bytes(c.input);
    // The bound is an offset into the input; in the one case that sets it, "2 0 obj" starts at 53,
    // right after the first endobj and its line end.
    if (!c.bound_at.empty()) request.object_end_bound = c.input.find(c.bound_at);
    const auto got = parse_indirect_object(reader, visited, request);
    ASSERT_EQ(got.has_value(), c.want_content.has_value()) << (got ? show(got->second) : got.error().describe());
    // Checked before the failing cases leave the loop, so a refused object also has to log
    // nothing.
    EXPECT_EQ(log.lines, c.want_log);
    if (!got) {
      EXPECT_EQ(got.error().describe(), "invalid indirect object at byte offset 0");
      continue;
    }
    const TolerantStream& stream = **got->second.as_stream();
    EXPECT_EQ(testing::text_of(stream.content), *c.want_content);
    // The dictionary has to agree with the content: after a recovery, Length has been changed from
    // 50 to 5.
    EXPECT_EQ((*stream.dictionary.get("Length"))->as_integer(), std::int64_t(c.want_content->size()));
    // A position is kept only for content still to be read; here the bytes are already in the
    // stream.
    EXPECT_FALSE(stream.data_position.has_value());
    EXPECT_TRUE(stream.allows_compression);
  }
}

// Unlike a negative Length, one that is missing, of the wrong type or an unresolved reference does
// not fail the object. The stream comes back empty and remembers where its data starts, so the
// content can be read later.
TEST(ParseIndirectObject, LengthThatCannotBeTakenDefersTheContent) {
  const std::string inputs[] = {
      "1 0 obj <</Length 9 0 R>> stream\nhello\nendstream endobj",  // object 9 is not known yet
      "1 0 obj <</Length /Five>> stream\nhello\nendstream endobj",
      "1 0 obj <<>> stream\nhello\nendstream endobj",
  };
  const TolerantReader reader = empty_reader();
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    VisitedSet visited;
    IndirectObjectRequest request;
    request.input = bytes(input);
    const auto got = parse_indirect_object(reader, visited, request);
    ASSERT_TRUE(got.has_value());
    const TolerantStream& stream = **got->second.as_stream();
    EXPECT_TRUE(stream.content.empty());
    // This is the offset of the first data byte, after the keyword and its line end: 33 for the
    // first input and 20 for the last.
    EXPECT_EQ(stream.data_position, input.find("hello"));
  }
  VisitedSet visited;
  IndirectObjectRequest request;
  request.input = bytes(inputs[0]);
  // The reference stays in the dictionary as written, so the length can still be looked up once
  // object 9 is known. Parsing cannot fail here, as the loop has already asserted it for the same
  // input.
  const auto got = parse_indirect_object(reader, visited, request);
  EXPECT_EQ((*(**got->second.as_stream()).dictionary.get("Length"))->as_reference(), (ObjectId{9, 0}));
}

// No bound is passed: the end of the slice serves as one, and an endobj standing right at that end
// is accepted. The Length of 99 runs past it, so the content is recovered as three bytes, with the
// CR and LF before endstream both left out.
TEST(ParseObjectSlice, ParsesWithRecoveryBoundedByTheSlice) {
  const TolerantReader reader = empty_reader();
  const std::string file = "4 0 obj <</Length 99>> stream\nabc\r\nendstream\nendobj";
  const auto got = parse_object_slice(reader, bytes(file));
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->first, (ObjectId{4, 0}));
  EXPECT_EQ(testing::text_of((**got->second.as_stream()).content), "abc");
}

}  // namespace
}  // namespace quirelet::pdf_reader
