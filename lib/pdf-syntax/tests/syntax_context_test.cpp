/*
 * Pins down the storage beneath parsing contexts: a stack of object ids and a byte buffer that
 * both start inline and move to the heap as they grow, plus the flags of a context without a
 * document. The growth tests keep a std::vector alongside, so a lost or reordered element shows
 * up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "quirelet/pdf-syntax/context.hpp"
#include "quirelet/pdf-syntax/small_bytes.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

TEST(ResolvingIds, KeepsEightInlineThenMovesEverythingToTheHeap) {
  ResolvingIds ids;
  std::vector<SyntaxObjectId> pushed;
  for (std::int32_t n = 1; n <= 12; ++n) {
    ids.push_back({n, 0});
    pushed.push_back({n, 0});
    // The ninth id is the first to spill. ids() must then still give one run of all nine in push
    // order, not just the overflow.
    EXPECT_EQ(ids.spilled(), n > 8);
    EXPECT_EQ(std::vector(ids.ids().begin(), ids.ids().end()), pushed);
  }
  EXPECT_TRUE(ids.contains({12, 0}));
  EXPECT_FALSE(ids.contains({12, 1})) << "the generation counts";
  // Popping goes from 12 down past the limit of eight to zero; the push afterwards checks that an
  // emptied stack can be used again.
  while (!ids.empty()) {
    ids.pop_back();
    pushed.pop_back();
    EXPECT_EQ(std::vector(ids.ids().begin(), ids.ids().end()), pushed);
  }
  ids.push_back({3, 0});
  EXPECT_EQ(ids.size(), 1u);
  EXPECT_TRUE(ids.contains({3, 0}));
}

TEST(SyntaxContext, DetachedContextsCarryOnlyTheContentStreamFlag) {
  SyntaxContext context = SyntaxContext::detached(true);
  EXPECT_FALSE(context.is_document_bound());
  EXPECT_TRUE(context.in_content_stream());
  EXPECT_FALSE(context.in_object_stream());
  EXPECT_FALSE(context.current_id());
  EXPECT_TRUE(context.resolving_ids().empty());
  context.set_in_content_stream(false);
  EXPECT_FALSE(context.in_content_stream());
}

TEST(SmallBytes, GrowsFromInlineToHeapWithoutLosingBytes) {
  SmallBytes bytes = SmallBytes::owned();
  std::vector<std::uint8_t> expected;
  for (int i = 0; i < 40; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(i));
    expected.push_back(static_cast<std::uint8_t>(i));
    // After step i the buffer holds i + 1 bytes, so 23 bytes fit inline and the 24th (i = 23)
    // moves them to the heap.
    EXPECT_EQ(bytes.is_on_heap(), i >= 23);
  }
  EXPECT_TRUE(bytes.equals(expected));
  const SmallBytes copy = bytes;
  EXPECT_EQ(copy, bytes);

  SmallBytes borrowed = SmallBytes::borrow(testing::bytes("abc"));
  EXPECT_TRUE(borrowed.is_borrowed());
  // Borrowed bytes belong to someone else, so appending has to give the buffer its own copy of abc
  // first.
  borrowed.push_back('d');
  EXPECT_FALSE(borrowed.is_borrowed());
  EXPECT_TRUE(borrowed.equals(std::string_view("abcd")));
}

}  // namespace
}  // namespace quirelet::pdf_syntax
