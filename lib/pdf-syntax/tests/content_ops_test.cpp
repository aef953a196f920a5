/*
 * Feeds short content strings to the content operation iterator and checks the operations that
 * come out. For the table tests, walk() pulls operations until the iterator is exhausted,
 * describe() turns each one into text before the next is read, and run() compares the resulting
 * list with the expected one. Where text says too little, tests use the iterator directly and look
 * at variant indices, image sizes or the operands left on its stack. The final tests work on an
 * operand stack alone, without an iterator.
 */
#include "quirelet/pdf-syntax/content_ops.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

using quirelet::testing::bytes;

// Indexed by TypedOp::index(), so the order must be that of the variant's alternatives, from "BX"
// at 0 to "Fallback" at 71. EveryOperatorKind walks the operators in this same order and checks
// the indices.
constexpr std::string_view kOpNames[] = {
    "BX", "EX", "q",  "Q",  "cm", "w",   "J",  "j",   "M",   "d",   "ri",  "i",       "gs", "m",  "l",
    "c",  "v",  "y",  "h",  "re", "S",   "s",  "f",   "F",   "f*",  "B",   "B*",      "b",  "b*", "n",
    "W",  "W*", "CS", "cs", "SC", "SCN", "sc", "scn", "G",   "g",   "RG",  "rg",      "K",  "k",  "sh",
    "Do", "BI", "Tc", "Tw", "Tz", "TL",  "Tf", "Tr",  "Ts",  "BT",  "ET",  "Td",      "TD", "Tm", "T*",
    "Tj", "'",  "\"", "TJ", "d0", "d1",  "MP", "DP",  "BMC", "BDC", "EMC", "Fallback"};
// Guards the length only: two swapped names still compile and show up as wrong text in the tables.
static_assert(std::size(kOpNames) == 72);

std::string text(std::span<const std::uint8_t> data) {
  return {data.begin(), data.end()};
}

// Uses the default stream format, which the expected strings rely on: ".5" comes out as "0.5" and
// a whole number such as 1.0 as "1".
std::string number(const SyntaxNumber& n) {
  std::ostringstream out;
  out << n.as_f64();
  return out.str();
}

// The first accessor that returns a value decides the form. An array's bytes exclude its brackets,
// so they are put back here; a dictionary shrinks to a fixed marker, so tables can tell that one
// was kept but not what it holds.
std::string object(const SyntaxObject& o) {
  if (const SyntaxNumber* n = o.as_number()) return number(*n);
  if (const SyntaxName* n = o.as_name()) return "/" + text(n->bytes());
  if (const SyntaxString* s = o.as_string()) return "(" + text(s->bytes()) + ")";
  if (const SyntaxArray* a = o.as_array()) return "[" + text(a->bytes()) + "]";
  if (o.as_dict() != nullptr) return "<<dict>>";
  if (const SyntaxStream* s = o.as_stream()) return "image{" + text(s->data) + "}";
  return "?";
}

// One operation as text: its operator (or "Fallback:op") and the operands the variant kept.
std::string describe(const TypedOp& op) {
  std::string out(kOpNames[op.index()]);
  const auto add = [&out](const std::string& part) { out += " " + part; };
  // An alternative without a branch below adds no operands, so "cs" or "re" would print as the
  // bare operator. A table row that is to check the operands of such a type needs a branch here
  // first.
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, ops::Fallback>) {
          out += ":" + text(v.op->bytes());
          for (const SyntaxObject& o : v.operands) add(object(o));
        } else if constexpr (std::is_same_v<T, ops::MoveTo> || std::is_same_v<T, ops::LineTo>) {
          add(number(v.x));
          add(number(v.y));
        } else if constexpr (std::is_same_v<T, ops::LineWidth>) {
          add(number(v.width));
        } else if constexpr (std::is_same_v<T, ops::Transform>) {
          for (const SyntaxNumber& n : v.m) add(number(n));
        } else if constexpr (std::is_same_v<T, ops::FillColor> || std::is_same_v<T, ops::StrokeColor>) {
          for (const SyntaxNumber& n : v.components.items()) add(number(n));
        } else if constexpr (std::is_same_v<T, ops::FillColorNamed> || std::is_same_v<T, ops::StrokeColorNamed>) {
          // Numbers are printed before the pattern name whatever their order in the content: "0.5
          // /P1 1 SCN" reads "SCN 0.5 1 /P1". The pattern pointer is null when no name was given.
          for (const SyntaxNumber& n : v.operands.numbers.items()) add(number(n));
          if (v.operands.pattern != nullptr) add("/" + text(v.operands.pattern->bytes()));
        } else if constexpr (std::is_same_v<T, ops::BeginMarkedProperties> ||
                             std::is_same_v<T, ops::MarkedPointProperties>) {
          add("/" + text(v.tag->bytes()));
          add(object(*v.properties));
        } else if constexpr (std::is_same_v<T, ops::PaintInlineImage>) {
          add("image{" + text(v.image->data) + "}");
        } else if constexpr (std::is_same_v<T, ops::ShowText>) {
          add("(" + text(v.text->bytes()) + ")");
        } else if constexpr (std::is_same_v<T, ops::TextFont>) {
          add("/" + text(v.font->bytes()));
          add(number(v.size));
        } else if constexpr (std::is_same_v<T, ops::DashPattern>) {
          add("[" + text(v.array->bytes()) + "]");
          add(number(v.phase));
        } else if constexpr (std::is_same_v<T, ops::NextLineShowTextSpaced>) {
          add(number(v.word_spacing));
          add(number(v.char_spacing));
          add("(" + text(v.text->bytes()) + ")");
        }
      },
      op);
  return out;
}

std::vector<std::string> walk(std::string_view content) {
  ContentOpIter iter(bytes(content));
  std::vector<std::string> out;
  while (const std::optional<TypedOp> op = iter.next_op()) out.push_back(describe(*op));
  // Once over, the walk stays over.
  EXPECT_FALSE(iter.next_op().has_value());
  return out;
}

// `want` has one describe() string per operation. An empty list means the walk ended before it
// yielded anything.
struct WalkCase {
  std::string_view name;
  std::string_view content;
  std::vector<std::string> want;
};

// The trace names the failing row, and EXPECT_EQ lets the remaining rows run after a failure.
void run(const std::vector<WalkCase>& cases) {
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(walk(c.content), c.want);
  }
}

// Bad operands have two outcomes. "m" and "l" end the walk, so the valid "1 w" after "5 m" never
// appears, while "w" comes back as a Fallback that keeps its operands. Operator names are compared
// after decoding: "q#20" becomes "q" plus a space, which is no known operator.
TEST(ContentOpIter, PicksOperandsFromTheTopOfTheStack) {
  run({
      {"extra operands below are ignored", "1 2 3 m", {"m 2 3"}},
      {"too few operands for a path operator end the walk", "5 m 1 w", {}},
      {"wrong kind for a path operator ends the walk", "/A 1 l 1 w", {}},
      {"h cannot fail", "7 h", {"h"}},
      {"one number", "5 w", {"w 5"}},
      {"a name where a number belongs", "/A w", {"Fallback:w /A"}},
      {"stray operands before q", "1 /X (s) q", {"q"}},
      {"six numbers", "1 0 0 1 .5 -2 cm", {"cm 1 0 0 1 0.5 -2"}},
      {"dash pattern", "[3 1] 0 d", {"d [3 1] 0"}},
      {"font and size", "/F1 12 Tf", {"Tf /F1 12"}},
      {"spaced text", "1 2 (a) \"", {"\" 1 2 (a)"}},
      {"string operand", "(Hi) Tj", {"Tj (Hi)"}},
      {"unknown operator keeps operands", "1 /N foo", {"Fallback:foo 1 /N"}},
      {"words at operator position", "true false null", {"Fallback:true", "Fallback:false", "Fallback:null"}},
      {"operator longer than three bytes", "BDCX", {"Fallback:BDCX"}},
      {"escaped keyword is decoded", "q#20 Q", {"Fallback:q ", "Q"}},
  });
}

// "sc" accepts numbers only, so a name among them makes it a Fallback. "scn" and "SCN" also accept
// a name, and with two names the earlier one is dropped: "/A 1 /B scn" keeps 1 and /B.
TEST(ContentOpIter, ColourOperands) {
  run({
      {"ten numbers before sc", "1 2 3 4 5 6 7 8 9 10 sc", {"sc 1 2 3 4 5 6 7 8 9 10"}},
      {"sc without operands", "sc", {"sc"}},
      {"a number and a name before sc", "1 /P sc", {"Fallback:sc 1 /P"}},
      {"a single name before scn", "/P0 scn", {"scn /P0"}},
      {"numbers and a name before SCN", "0.5 /P1 1 SCN", {"SCN 0.5 1 /P1"}},
      {"the last of two names is the pattern", "/A 1 /B scn", {"scn 1 /B"}},
      {"a string before scn", "(x) scn", {"Fallback:scn (x)"}},
  });
}

TEST(ContentOpIter, MarkedContentProperties) {
  run({
      {"only a name", "/Tag BDC", {"Fallback:BDC /Tag"}},
      {"name and dictionary", "/Tag <</MCID 3>> BDC", {"BDC /Tag <<dict>>"}},
      {"two names", "/Tag /Props BDC", {"BDC /Tag /Props"}},
      {"name and dictionary for DP", "/Tag <</A 1>>DP EMC", {"DP /Tag <<dict>>", "EMC"}},
  });
}

// Operations read before an error are still yielded, but nothing after it is: "q ] Q" gives "q"
// alone. Ten operands are accepted, as the first colour row shows; the eleventh ends the walk even
// though a valid "q" follows.
TEST(ContentOpIter, OperandLimitsAndBadTokens) {
  run({
      {"eleven operands end the walk", "1 2 3 4 5 6 7 8 9 10 11 sc q", {}},
      {"a lone plus is dropped with what came before", "1 + 2 w", {"w 2"}},
      {"an unterminated string ends the walk", "q (abc", {"q"}},
      {"a stray bracket ends the walk", "q ] Q", {"q"}},
      {"a stray brace ends the walk", "q } Q", {"q"}},
      {"a bad escape in an operator ends the walk", "q Q#zz Q", {"q"}},
      {"operands without an operator are dropped", "q 1 2", {"q"}},
      {"comments between tokens", "%c\n1%x\n w % tail", {"w 1"}},
      {"empty content", "", {}},
  });
}

// One white-space separator after ID is skipped, CR LF counting as one, but white space before EI
// belongs to the data: "ID x EI" yields "x" and a space. An EI counts only if no regular byte
// follows it, so "aEIb" is data. If no EI is accepted, reading goes on right after ID, which is
// how "1 w" turns into an operation; a broken dictionary ends the walk instead.
TEST(ContentOpIter, InlineImages) {
  run({
      {"data byte and the space before EI", "BI /W 1 /H 1 ID x EI Q", {"BI image{x }", "Q"}},
      {"CR LF after ID counts as one", "BI /W 1 ID\r\nab EI", {"BI image{ab }"}},
      {"EI followed by a regular byte is data", "BI /W 1 ID aEIb EI Q", {"BI image{aEIb }", "Q"}},
      {"high bytes before a later EI reject the first candidate",
       "BI /W 1 ID a EI \x80\x81 EI Q",
       {"BI image{a EI \x80\x81 }", "Q"}},
      {"EI at the very end", "BI /W 1 ID abEI", {"BI image{ab}"}},
      {"no white space after ID ends the walk", "q BI /W 1 IDx EI Q", {"q"}},
      {"bad dictionary ends the walk", "q BI /W ) ID x EI", {"q"}},
      {"no acceptable EI: BI falls back and the data is read as content", "BI /W 1 ID 1 w", {"Fallback:BI", "w 1"}},
      {"a later inline image confirms the end", "BI /W 1 ID a EI BI /H 2 ID b EI", {"BI image{a }", "BI image{b }"}},
      {"inline image operands keep the stack", "1 2 BI /W 1 ID z EI", {"BI image{z }"}},
  });
}

// In the first row the "q" between the two EI becomes image data and is not yielded as an
// operation. In the second the image stops at "a ", so the leftover EI is read as an unknown
// operator.
TEST(ContentOpIter, FewOperationsAfterACandidateRejectIt) {
  // After the first candidate only a couple of operations parse before the next EI and the
  // content ends, so that candidate is taken as image data.
  run({{"candidate rejected, second accepted", "BI /W 1 ID a EI q EI Q", {"BI image{a EI q }", "Q"}}});
  // A text-showing operation right after the candidate is evidence enough.
  run({{"text after the candidate", "BI /W 1 ID a EI (t) Tj EI", {"BI image{a }", "Tj (t)", "Fallback:EI"}}});
}

TEST(ContentOpIter, OnlyTheFirst256CandidatesAreChecked) {
  // Every candidate is followed by a high byte before the next "EI", so each checked one is
  // rejected; the 257th is taken without the check.
  const std::string repeat = "a EI \x80 ";
  std::string content = "BI /W 1 ID ";
  // 300 repeats put more candidates in the content than the 256 that are checked, so the limit is
  // reached before the content runs out.
  for (int i = 0; i < 300; ++i) content += repeat;
  content += "EI";
  ContentOpIter iter(bytes(content));
  const std::optional<TypedOp> op = iter.next_op();
  ASSERT_TRUE(op.has_value());
  const auto* image = std::get_if<ops::PaintInlineImage>(&*op);
  ASSERT_NE(image, nullptr);
  // A repeat is 7 bytes long. The 256 rejected ones are data in full, and the 257th adds the "a "
  // before its EI: 256 * 7 + 2 = 1794.
  EXPECT_EQ(image->image->data.size(), 256 * repeat.size() + 2);
}

// The content holds one operation of each kind in the variant's order, so each index must equal
// the number of operations before it. The unknown "zz" stands last because Fallback is the last
// alternative.
TEST(ContentOpIter, EveryOperatorKind) {
  const std::string_view content =
      "BX EX q Q 1 0 0 1 0 0 cm 1 w 0 J 0 j 10 M [] 0 d /P ri 1 i /G gs 1 2 m 3 4 l 1 2 3 4 5 6 c "
      "1 2 3 4 v 1 2 3 4 y h 0 0 1 1 re S s f F f* B B* b b* n W W* /DeviceRGB CS /DeviceRGB cs 1 SC "
      "1 SCN 1 sc 1 scn 0 G 0 g 0 0 0 RG 0 0 0 rg 0 0 0 1 K 0 0 0 1 k /Sh sh /X Do BI /W 1 ID x EI "
      "1 Tc 1 Tw 100 Tz 12 TL /F 9 Tf 0 Tr 0 Ts BT ET 1 1 Td 1 1 TD 1 0 0 1 0 0 Tm T* (a) Tj (b) ' "
      "1 1 (c) \" [(d)] TJ 1 0 d0 1 0 0 0 1 1 d1 /T MP /T <<>> DP /T BMC /T <<>> BDC EMC zz";
  ContentOpIter iter(bytes(content));
  std::size_t expected = 0;
  while (const std::optional<TypedOp> op = iter.next_op()) {
    SCOPED_TRACE(describe(*op));
    EXPECT_EQ(op->index(), expected);
    ++expected;
  }
  // Needed besides the loop's checks: a walk that ended early would pass all of them.
  EXPECT_EQ(expected, 72U);
}

// The accessors read the operands of the operation just returned, so they must be called before
// the next next_untyped(). Index 0 is the bottom of the stack, here the 1. A wrong kind or an
// index past the count gives an empty result, not an error.
TEST(ContentOpIter, UntypedOperationsAndAccessors) {
  ContentOpIter iter(bytes("1 /N (s) [1] q"));
  const std::optional<UntypedOp> op = iter.next_untyped();
  ASSERT_TRUE(op.has_value());
  EXPECT_EQ(text(op->op->bytes()), "q");
  ASSERT_EQ(op->operands.size(), 4U);
  EXPECT_EQ(iter.number_at(0)->as_f64(), 1.0);
  EXPECT_FALSE(iter.number_at(1).has_value());
  EXPECT_NE(iter.name_at(1), nullptr);
  EXPECT_NE(iter.string_at(2), nullptr);
  EXPECT_NE(iter.array_at(3), nullptr);
  EXPECT_EQ(iter.array_at(4), nullptr);  // past the count
  EXPECT_EQ(iter.stream_at(0), nullptr);
  EXPECT_FALSE(iter.next_untyped().has_value());
}

// A refused push must leave the stack as it was: the count stays at ten and the last slot still
// holds 9, not the rejected 10.
TEST(OperandStack, PushStopsAtTen) {
  OperandStack stack;
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(push_operand(stack, SyntaxObject(SyntaxNumber::integer(i))));
  }
  EXPECT_FALSE(push_operand(stack, SyntaxObject(SyntaxNumber::integer(10))));
  EXPECT_EQ(stack.count, 10U);
  const std::optional<NumberList> numbers = collect_numbers(stack.operands());
  ASSERT_TRUE(numbers.has_value());
  EXPECT_EQ(numbers->size(), 10U);
  EXPECT_EQ((*numbers)[9].as_f64(), 9.0);
}

TEST(OperandStack, AClonedStackKeepsItsOperandsWhenTheSourceSlotsAreReused) {
  OperandStack stack;
  ASSERT_TRUE(push_operand(stack, SyntaxObject(SyntaxNumber::integer(7))));
  ASSERT_TRUE(push_operand(stack, SyntaxObject(SyntaxNumber::real(0.5))));
  const OperandStack kept = clone_operand_stack(stack.operands());
  // Overwriting a slot and resetting the count imitates reuse of the stack. A clone that still
  // referred to the source's slots would now read 99 instead of 7.
  stack.slots[0].assign(SyntaxNumber::integer(99));
  stack.count = 0;
  ASSERT_EQ(kept.count, 2U);
  const std::optional<NumberList> numbers = collect_numbers(kept.operands());
  ASSERT_TRUE(numbers.has_value());
  EXPECT_EQ((*numbers)[0].as_f64(), 7.0);
  EXPECT_EQ((*numbers)[1].as_f64(), 0.5);

  // A longer span is cut to the stack's capacity instead of overrunning the slots.
  std::vector<SyntaxObject> twelve(12, SyntaxObject(SyntaxNumber::integer(1)));
  EXPECT_EQ(clone_operand_stack(twelve).count, kMaxOperands);
}

}  // namespace
}  // namespace quirelet::pdf_syntax
