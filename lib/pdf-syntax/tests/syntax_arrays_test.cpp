/*
 * Checks how the reader turns array syntax into rectangles, small groups of numbers and element
 * iterators. Each test puts a SyntaxReader over a short literal and compares the result, and
 * several also check where the cursor ends up. The contexts here have no document behind them, so
 * an indirect reference can be recognised as one but not resolved to a number.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string_view>

#include "quirelet/pdf-syntax/array.hpp"
#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/reader.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

using testing::bytes;

// A want of nullopt means the read must fail as a whole, with no partly filled rectangle.
struct RectCase {
  std::string_view name;
  std::string_view input;
  std::optional<SyntaxRect> want;
};

TEST(ReadRect, NormalisesTheFirstFourNumbers) {
  // Corners are sorted per axis: [612 792 0 0] has x values 612 and 0 and y values 792 and 0,
  // which gives {0, 0, 612, 792}. In [0 0 612 5 0 R] the fourth element is the reference 5 0 R,
  // not the number 5, so a fourth value is lacking.
  const RectCase cases[] = {
      {"in order", "[1 2 3 4]", SyntaxRect{1, 2, 3, 4}},
      {"fifth element ignored", "[1 2 3 4 5]", SyntaxRect{1, 2, 3, 4}},
      {"swapped corners", "[3 4 1 2]", SyntaxRect{1, 2, 3, 4}},
      {"media box written backwards", "[612 792 0 0]", SyntaxRect{0, 0, 612, 792}},
      {"reals and comments", "[ 0.5 %x\n -1 2.5 3 ]", SyntaxRect{0.5, -1, 2.5, 3}},
      {"three numbers", "[0 0 612]", std::nullopt},
      {"a name among the numbers", "[0 /A 1 2]", std::nullopt},
      {"a reference without a document", "[0 0 612 5 0 R]", std::nullopt},
      {"not an array", "<</A 1>>", std::nullopt},
  };
  for (const RectCase& c : cases) {
    SCOPED_TRACE(c.name);
    SyntaxReader reader(bytes(c.input));
    EXPECT_EQ(reader.read_rect(SyntaxContext()), c.want);
  }
}

struct TripleCase {
  std::string_view name;
  std::string_view input;
  std::optional<std::array<std::uint8_t, 3>> want;
};

TEST(ReadU8Triple, NeedsExactlyThreeSmallNumbers) {
  // What follows the third number decides: the 0 in [1 2 1 0] can be read and spoils the triple,
  // while /X cannot be read as a number and passes for the end. 256 is one more than a uint8_t
  // holds.
  const TripleCase cases[] = {
      {"three", "[1 2 1]", std::array<std::uint8_t, 3>{1, 2, 1}},
      {"two", "[1 2]", std::nullopt},
      {"readable fourth", "[1 2 1 0]", std::nullopt},
      {"unreadable fourth counts as the end", "[1 2 1 /X]", std::array<std::uint8_t, 3>{1, 2, 1}},
      {"too large", "[1 256 1]", std::nullopt},
  };
  for (const TripleCase& c : cases) {
    SCOPED_TRACE(c.name);
    SyntaxReader reader(bytes(c.input));
    EXPECT_EQ(reader.read_u8_triple(SyntaxContext()), c.want);
  }
}

TEST(ReadU32Pair, ReadsTwoNumbersInARow) {
  SyntaxReader reader(bytes(" 0 %c\n 12 rest"));
  EXPECT_EQ(reader.read_u32_pair(SyntaxContext()), (std::array<std::uint32_t, 2>{0, 12}));
  // Position 9 is right behind the 12: white space and comments before a number are consumed, the
  // space after it is not.
  EXPECT_EQ(reader.position(), 9u);
  SyntaxReader one(bytes("7 x"));
  EXPECT_EQ(one.read_u32_pair(SyntaxContext()), std::nullopt);
  // The 7 had already been read when x failed, so the pair read has to put the cursor back where
  // it began.
  EXPECT_EQ(one.position(), 0u);
  SyntaxReader reference(bytes("4 0 R 5"));
  EXPECT_EQ(reference.read_u32_pair(SyntaxContext()), std::nullopt) << "references need a document";
}

TEST(SyntaxArrayIter, StopsBeforeAnElementItCannotRead) {
  SyntaxReader reader(bytes("[1 0 R 2.5 (s) /N]"));
  const std::optional<SyntaxArray> array = reader.read_array(SyntaxContext());
  ASSERT_TRUE(array);
  SyntaxArrayIter iter = array->iter();
  const std::optional<MaybeRef<SyntaxObject>> ref = iter.next_maybe_ref();
  ASSERT_TRUE(ref && ref->is_ref());
  EXPECT_EQ(ref->ref(), (SyntaxObjectId{1, 0}));
  EXPECT_EQ(iter.next_f32(), 2.5f);
  // The cursor is still on the space behind 2.5. The failed next_u8 consumes that space but not
  // the string, so the next call can read the same element as another type.
  const std::size_t before_string = iter.reader().position();
  EXPECT_EQ(iter.next_u8(), std::nullopt);
  EXPECT_EQ(iter.reader().position(), before_string + 1) << "back before the element, after the space";
  const std::optional<MaybeRef<SyntaxObject>> string = iter.next_maybe_ref();
  ASSERT_TRUE(string && !string->is_ref() && string->value().as_string());
  const std::optional<MaybeRef<SyntaxObject>> name = iter.next_maybe_ref();
  ASSERT_TRUE(name && name->value().as_name());
  EXPECT_TRUE(iter.at_end());
  EXPECT_FALSE(iter.next_maybe_ref());
}

TEST(ReadArray, KeepsTheContextAndLeavesTheCursorOnFailure) {
  SyntaxReader reader(bytes("[1 2"));
  EXPECT_FALSE(reader.read_array(SyntaxContext()));
  // The closing bracket is missing. With the cursor back at 0 a caller can try something else from
  // the same place.
  EXPECT_EQ(reader.position(), 0u);
  SyntaxReader content(bytes("[/A 1 0 R]"));
  const std::optional<SyntaxArray> array = content.read_array(SyntaxContext::detached(true));
  ASSERT_TRUE(array);
  // The array keeps the flag it was read with, which is why iter() needs no context argument.
  EXPECT_TRUE(array->context().in_content_stream());
}

}  // namespace
}  // namespace quirelet::pdf_syntax
