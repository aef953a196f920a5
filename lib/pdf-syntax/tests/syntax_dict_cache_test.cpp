/*
 * Checks the cache that lets large dictionaries share a key map when the same bytes are read
 * again. The fixture hangs a DictCache on an xref, bound() makes contexts that reach it, and the
 * tests judge by the identity of key maps and by the cache's counters. The source text has to stay
 * in place between two reads, because entries are told apart by address as well as by content.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/pdf-syntax/dict.hpp"
#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/reader.hpp"
#include "quirelet/pdf-syntax/xref.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

using testing::bytes;

// A dictionary whose source is exactly `size` bytes (at least 11).
std::string dict_of_size(std::size_t size) {
  // The fixed parts take 8 and 3 bytes, so a size of 1024 gives 1013 x's. Below 11 the unsigned
  // subtraction would wrap around.
  return "<</Pad (" + std::string(size - 11, 'x') + ")>>";
}

// GoogleTest builds a new fixture for each test, so the counters start at zero and no entry
// carries over.
class DictCacheTest : public ::testing::Test {
 protected:
  DictCacheTest() { xref_.dict_cache = std::make_shared<DictCache>(); }
  [[nodiscard]] SyntaxContext bound() const { return SyntaxContext::bound(xref_); }
  [[nodiscard]] DictCache& cache() const { return *xref_.dict_cache; }

  SyntaxXref xref_;
};

std::optional<SyntaxDict> read_at(std::span<const std::uint8_t> data, const SyntaxContext& context) {
  SyntaxReader reader(data);
  return reader.read_dict(context);
}

TEST_F(DictCacheTest, SharesTheKeyMapOfLargeDictionariesReadAgain) {
  struct Case {
    const char* name;
    std::size_t size;
    bool cached;
  };
  const Case cases[] = {{"1023 bytes never cached", 1023, false}, {"1024 bytes cached", 1024, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = dict_of_size(c.size);
    ASSERT_EQ(text.size(), c.size);
    const std::optional<SyntaxDict> first = read_at(bytes(text), bound());
    const std::optional<SyntaxDict> second = read_at(bytes(text), bound());
    ASSERT_TRUE(first && second);
    // Compares the map pointers, not their contents: two separate parses would hold equal keys in
    // different maps.
    EXPECT_EQ(first->repr()->key_map == second->repr()->key_map, c.cached);
    EXPECT_EQ(second->bytes().size(), c.size);
    EXPECT_TRUE(second->lookup_offset("Pad"));
  }
  // The counters show the 1024-byte dictionary alone. The smaller one was not stored, and the
  // second read of the larger one added nothing.
  EXPECT_EQ(cache().entry_count(), 1u);
  EXPECT_EQ(cache().total_bytes(), 1024u);
}

TEST_F(DictCacheTest, ChangedBytesAtACachedAddressAreParsedAgain) {
  std::string text = dict_of_size(2000);
  const std::optional<SyntaxDict> first = read_at(bytes(text), bound());
  ASSERT_TRUE(first);
  // Pod is as long as Pad, so the string is not reallocated and the second read sees the same
  // address and size. A cache that compared just those would hand back the map with Pad in it.
  text.replace(3, 3, "Pod");  // same address, different bytes
  const std::optional<SyntaxDict> second = read_at(bytes(text), bound());
  ASSERT_TRUE(second);
  EXPECT_NE(first->repr()->key_map, second->repr()->key_map);
  EXPECT_TRUE(second->lookup_offset("Pod"));
  EXPECT_FALSE(second->lookup_offset("Pad"));
}

TEST_F(DictCacheTest, IsNotUsedForContentStreamsOrDetachedContexts) {
  const std::string text = dict_of_size(2000);
  SyntaxContext content = bound();
  // The context is still bound to the xref that owns the cache, so it is this flag that must keep
  // the dictionary out.
  content.set_in_content_stream(true);
  EXPECT_TRUE(read_at(bytes(text), content));
  EXPECT_TRUE(read_at(bytes(text), SyntaxContext()));
  EXPECT_EQ(cache().entry_count(), 0u);
}

TEST(DictCache, StaysWithinItsEntryAndByteBounds) {
  const auto map = std::make_shared<DictKeyMap>();
  DictCache by_count;
  const std::vector<std::uint8_t> buffer(300 * 1024, ' ');
  // The slices hold identical spaces but start at different addresses, so each counts as its own
  // entry until kMaxEntries is reached.
  for (std::size_t i = 0; i < 300; ++i) {
    by_count.offer(std::span(buffer).subspan(i * 1024, 1024), map);
  }
  EXPECT_EQ(by_count.entry_count(), DictCache::kMaxEntries);

  DictCache by_bytes;
  const std::vector<std::uint8_t> big(DictCache::kMaxTotalBytes, ' ');
  // Leaves room for exactly 1024 bytes: the 1025 that follow are refused, 1024 fit, and then the
  // budget is used up.
  EXPECT_TRUE(by_bytes.offer(std::span(big).first(DictCache::kMaxTotalBytes - 1024), map));
  EXPECT_FALSE(by_bytes.offer(std::span(big).last(1025), map));
  EXPECT_TRUE(by_bytes.offer(std::span(big).last(1024), map));
  EXPECT_FALSE(by_bytes.offer(std::span(big).first(1024), map)) << "the byte total only grows";
  EXPECT_EQ(by_bytes.total_bytes(), DictCache::kMaxTotalBytes);
  EXPECT_FALSE(by_bytes.offer(std::span(big).first(1023), map)) << "too small to cache";
}

}  // namespace
}  // namespace quirelet::pdf_syntax
