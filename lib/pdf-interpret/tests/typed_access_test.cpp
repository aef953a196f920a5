/*
 * Checks the typed readers that turn PDF syntax into pairs, matrices, number lists, CID width
 * entries and raw references. Most tests parse a short text with a detached context, where a
 * reference cannot be resolved; the last one builds a whole document so that references can be
 * followed. Fixed-size readers give no value when the count is wrong, while list readers keep what
 * they read before the first unfit element.
 */
#include "quirelet/pdf-interpret/typed_access.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-syntax/xref_load.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_interpret {
namespace {

using quirelet::testing::bytes;

// A dictionary read from text with no document behind it.
SyntaxDict dict_of(std::string_view text) {
  // The dictionary borrows the text, so the caller's characters must outlive the result. Literals
  // do; a string built at run time needs a named variable.
  SyntaxReader reader(bytes(text));
  std::optional<SyntaxDict> dict = reader.read_dict(SyntaxContext::detached(false));
  // An ASSERT cannot be used in a function that returns a value, so a failed parse is reported
  // here and the caller goes on with an empty dictionary.
  EXPECT_TRUE(dict.has_value()) << text;
  return dict.value_or(SyntaxDict());
}

std::vector<float> floats(std::span<const float> values) {
  return {values.begin(), values.end()};
}

TEST(InterpreterTypedAccess, FixedArraysTakeExactlyTheirCount) {
  // An extra element spoils a fixed array only if it is of the wanted kind: M7 with a seventh
  // number gives no matrix, while M6n with a name in that place still does. B3 and B2x show the
  // same for booleans.
  const SyntaxDict dict = dict_of(
      "<< /B2 [true false] /B3 [true false true] /B2x [true false 5] /M [1 0 0 1 5 6] /M7 [1 0 0 1 5 6 7] "
      "/M6n [1 0 0 1 5 6 /N] /P [1 2] /T [1 2 3] /Q [1 2 3 4] /S [1 2 3 4 5 6] /Short [1 2 3] >>");
  SyntaxReader reader(dict.bytes(), *dict.lookup_offset(std::string_view("B2")));
  EXPECT_EQ(read_bool_pair(reader, dict.context()), (std::array<bool, 2>{true, false}));
  // Each call starts a new reader at the key's value, as reading moves a reader on. The key must
  // be present, because the offset is dereferenced unchecked.
  const auto bool_pair = [&dict](std::string_view key) {
    SyntaxReader r(dict.bytes(), *dict.lookup_offset(key));
    return read_bool_pair(r, dict.context());
  };
  EXPECT_FALSE(bool_pair("B3").has_value()) << "a third boolean";
  EXPECT_EQ(bool_pair("B2x"), (std::array<bool, 2>{true, false})) << "a third element of another kind";
  EXPECT_EQ(get_matrix(dict, "M"), (Matrix{1, 0, 0, 1, 5, 6}));
  EXPECT_FALSE(get_matrix(dict, "M7").has_value());
  EXPECT_EQ(get_matrix(dict, "M6n"), (Matrix{1, 0, 0, 1, 5, 6}));
  EXPECT_EQ(get_f32_pair(dict, "P"), (std::array<float, 2>{1, 2}));
  EXPECT_EQ(get_f32_triple(dict, "T"), (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(get_f32_quad(dict, "Q"), (std::array<float, 4>{1, 2, 3, 4}));
  EXPECT_EQ(get_f32_six(dict, "S"), (std::array<float, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(get_f32_quad(dict, "Short").has_value());
  EXPECT_FALSE(get_f32_pair(dict, "Short").has_value()) << "a third number";
  EXPECT_FALSE(get_matrix(dict, "Missing").has_value());
}

TEST(InterpreterTypedAccess, ListsStopAtTheFirstUnfitElement) {
  struct Case {
    std::string_view name, array;
    std::vector<std::array<float, 2>> pairs;
    std::vector<float> components;
  };
  // The same array is read both as pairs and as single components, so [0 1 2] gives one pair but
  // three components. An empty array gives an empty list, not a missing one.
  const Case cases[] = {
      {"an unpaired last number is dropped", "[0 1 2]", {{0, 1}}, {0, 1, 2}},
      {"empty", "[]", {}, {}},
      {"stops at a name", "[1 2 3 4 /N 5 6]", {{1, 2}, {3, 4}}, {1, 2, 3, 4}},
      {"more than four inline",
       "[1 2 3 4 5 6 7 8 9 10]",
       {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = "<< /A " + std::string(c.array) + " >>";  // the dictionary borrows it
    const SyntaxDict dict = dict_of(text);
    const std::optional<NumberPairList> pairs = get_f32_vec(dict, "A");
    ASSERT_TRUE(pairs.has_value());
    const std::vector<std::array<float, 2>> got(pairs->items().begin(), pairs->items().end());
    EXPECT_EQ(got, c.pairs);
    const std::optional<ColorComponents> components = get_color_components(dict, "A");
    ASSERT_TRUE(components.has_value());
    EXPECT_EQ(floats(components->items()), c.components);
    // Up to four components are held inline: the case that stops at a name keeps exactly four and
    // does not spill, the one with ten does.
    EXPECT_EQ(components->spilled(), c.components.size() > 4);
  }
  EXPECT_FALSE(get_f32_vec(dict_of("<< /A 5 >>"), "A").has_value()) << "not an array";
}

TEST(InterpreterTypedAccess, ImageMaskKeepsNumbersInRange) {
  // 2.7 is cut to 2, and 70000 exceeds the 65535 a 16-bit key can hold. The list ends there, so
  // the 3 behind it is not kept.
  SyntaxReader reader(bytes("[1 2.7 70000 3]"));
  const std::optional<ColorKeyList> keys = read_image_mask(reader, SyntaxContext::detached(false));
  ASSERT_TRUE(keys.has_value());
  EXPECT_EQ(std::vector<std::uint16_t>(keys->items().begin(), keys->items().end()), (std::vector<std::uint16_t>{1, 2}));
}

TEST(InterpreterTypedAccess, CidWidthEntries) {
  const SyntaxContext detached = SyntaxContext::detached(false);
  {
    SyntaxReader reader(bytes("1 [500 600]"));
    const std::optional<CidWidthRun> run = read_cid_width_run(reader, detached);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->first, 1U);
    SyntaxArrayIter iter = run->widths.iter();
    EXPECT_EQ(iter.next_f32(), 500.0F);
    EXPECT_EQ(iter.next_f32(), 600.0F);
  }
  // The same text is refused as a run, since its second element is no array, and accepted as a
  // range below. Separate readers keep the failed attempt from affecting where the range starts.
  SyntaxReader not_a_run(bytes("1 2 500"));
  EXPECT_FALSE(read_cid_width_run(not_a_run, detached).has_value());
  SyntaxReader range(bytes("1 2 500"));
  EXPECT_EQ(read_cid_width_range(range, detached), (CidWidthRange{1, 2, 500}));
  // The comment between the numbers counts as white space and must not end the entry.
  SyntaxReader vertical(bytes("1 %c\n 2 -1000 500 880"));
  EXPECT_EQ(read_cid_vertical_range(vertical, detached), (CidVerticalRange{1, 2, -1000, 500, 880}));
  SyntaxReader short_vertical(bytes("1 2 -1000 500"));
  EXPECT_FALSE(read_cid_vertical_range(short_vertical, detached).has_value());
  // The last three tokens form one reference, so the 3 must not be taken as the width.
  SyntaxReader detached_ref(bytes("1 2 3 0 R"));
  EXPECT_FALSE(read_cid_width_range(detached_ref, detached).has_value()) << "a reference without a document";
}

TEST(InterpreterTypedAccess, RawAndByNameGetters) {
  const SyntaxDict dict = dict_of("<< /A 4 0 R /N 2.5 /I 3 /Decode [0 1] /F 7 >>");
  // The raw getter hands back the reference unresolved and so works without a document, whereas
  // get_array_by_name below has to follow it and gives nothing.
  const auto raw = get_array_raw(dict, "A");
  ASSERT_TRUE(raw.has_value());
  ASSERT_TRUE(raw->is_ref());
  EXPECT_EQ(raw->ref(), (SyntaxObjectId{4, 0}));
  const auto number = get_number_or_ref(dict, "N");
  ASSERT_TRUE(number.has_value());
  ASSERT_FALSE(number->is_ref());
  EXPECT_TRUE(number->value().is_real());
  EXPECT_TRUE(get_number_by_name(dict, SyntaxName::copy_of(std::string_view("I")))->is_integer());
  EXPECT_EQ(get_f32_by_name(dict, SyntaxName::copy_of(std::string_view("F"))), 7.0F);
  EXPECT_EQ(get_f32_raw(dict, "F")->value(), 7.0F);
  EXPECT_FALSE(get_array_by_name(dict, SyntaxName::copy_of(std::string_view("A"))).has_value())
      << "no document to resolve through";
  ASSERT_TRUE(get_decode_array(dict).has_value());
  EXPECT_FALSE(get_decode_array(dict_of("<< /Decode 5 >>")).has_value());
}

TEST(InterpreterTypedAccess, ResolvesThroughTheDocument) {
  // Objects are numbered from 1 in the order they are added, and the references in the texts rely
  // on that, so a new object belongs at the end.
  quirelet::testing::PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R >>");
  builder.add("<< /Type /Pages /Kids [] /Count 0 >>");
  builder.add("[0 1 2 3]");                                      // 3
  builder.add("<< /Domain 3 0 R /Matrix [1 0 0 1 4 0 R 6] >>");  // 4
  builder.add("5");                                              // 5
  builder.add("[3 0 R 4 0 R]");                                  // 6: [array, dictionary]
  auto opened =
      pdf_syntax::find_startxref(base::SharedBytes(quirelet::testing::byte_vector(builder.build("/Root 1 0 R"))), {});
  ASSERT_TRUE(opened.has_value());
  const SyntaxContext context = SyntaxContext::bound(**opened);
  const std::optional<SyntaxDict> dict = context.resolve_dict(SyntaxObjectId{4, 0});
  ASSERT_TRUE(dict.has_value());
  // Object 3 holds four numbers, hence two pairs.
  const std::optional<NumberPairList> domain = get_f32_vec(*dict, "Domain");
  ASSERT_TRUE(domain.has_value());
  EXPECT_EQ(domain->size(), 2U);
  EXPECT_FALSE(get_matrix(*dict, "Matrix").has_value()) << "element 5 refers to a dictionary";
  EXPECT_EQ(resolve_f32_quad(context, SyntaxObjectId{3, 0}), (std::array<float, 4>{0, 1, 2, 3}));
  EXPECT_FALSE(resolve_f32_quad(context, SyntaxObjectId{5, 0}).has_value());
  const std::optional<SyntaxArray> pairs = context.resolve_array(SyntaxObjectId{6, 0});
  ASSERT_TRUE(pairs.has_value());
  // The failed pair read still moves past the first element. Without that, next_dict would meet
  // the array again instead of the dictionary in object 4.
  SyntaxArrayIter iter = pairs->iter();
  EXPECT_FALSE(next_number_pair(iter).has_value()) << "an array is not a number pair";
  EXPECT_TRUE(iter.next_dict().has_value()) << "the reference was consumed";
}

}  // namespace
}  // namespace quirelet::pdf_interpret
