// The per-document cache of decoded object streams and the reading of an object stream's index.
#include "quirelet/pdf-syntax/object_cache.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "quirelet/pdf-syntax/object_stream.hpp"
#include "quirelet/pdf-syntax/xref_load.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

using testing::bytes;

// The byte vector converts to a successful result; a failed fill returns std::nullopt instead.
ObjectCache::FillResult filled(std::string_view text) {
  return testing::byte_vector(text);
}

TEST(ObjectCache, FillsOnceForConcurrentRequests) {
  // The fills in these tests make their own bytes, so an empty document buffer is enough.
  ObjectCache cache{base::SharedBytes()};
  constexpr int kThreads = 8;
  std::atomic<int> fills = 0;
  // Releases the eight threads together, so that their requests compete for the slot instead of
  // arriving one after another.
  std::barrier start(kThreads);
  std::vector<const std::uint8_t*> seen(kThreads);
  {
    // The jthreads join when this scope closes. Only then may fills and seen be read, and the
    // locals captured by reference outlive the threads.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        const auto got = cache.get_or_insert({5, 0}, [&] {
          ++fills;
          return filled("decoded bytes");
        });
        seen[t] = got ? got->data() : nullptr;
      });
    }
  }
  EXPECT_EQ(fills.load(), 1);
  // Equal addresses, not just equal text, show that the threads share one stored copy. The null
  // check that follows rules out eight equal null pointers.
  for (const std::uint8_t* data : seen) EXPECT_EQ(data, seen[0]);
  ASSERT_NE(seen[0], nullptr);
}

TEST(ObjectCache, NestedFillsRunOnTheSameThreadAndSelfReferenceGivesNothing) {
  ObjectCache cache{base::SharedBytes()};
  std::optional<std::span<const std::uint8_t>> inner_self;
  std::optional<std::span<const std::uint8_t>> inner_other;
  const auto outer = cache.get_or_insert({1, 0}, [&] {
    // This asks for the slot whose fill is still running on the same thread. Waiting for it would
    // never end, so the request has to come back empty without calling its lambda.
    inner_self = cache.get_or_insert({1, 0}, [] { return filled("never"); });
    inner_other = cache.get_or_insert({2, 0}, [] { return filled("other"); });
    return filled("outer");
  });
  EXPECT_FALSE(inner_self) << "a stream whose decoding needs itself";
  ASSERT_TRUE(inner_other);
  // The view is read after the outer fill has been stored, so filling one slot must leave the
  // bytes of another in place.
  EXPECT_EQ(testing::text_of(*inner_other), "other");
  ASSERT_TRUE(outer);
  EXPECT_EQ(testing::text_of(*outer), "outer");
  // The self request recorded nothing: the slot holds the outer result.
  EXPECT_EQ(testing::text_of(*cache.get_or_insert({1, 0}, [] { return filled("again"); })), "outer");
}

TEST(ObjectCache, KeepsFailuresAndRefusesDeepNesting) {
  ObjectCache cache{base::SharedBytes()};
  int calls = 0;
  // The second pass has to be answered from the recorded failure, without running the fill again.
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(cache.get_or_insert({3, 0}, [&]() -> ObjectCache::FillResult {
      ++calls;
      return std::nullopt;
    }));
  }
  EXPECT_EQ(calls, 1) << "a failed stream costs one attempt";

  // A chain of fills, each needing the next stream: the 65th level is refused.
  int deepest = 0;
  std::function<ObjectCache::FillResult(int)> chain = [&](int level) -> ObjectCache::FillResult {
    deepest = std::max(deepest, level);
    const auto next = cache.get_or_insert({100 + level + 1, 0}, [&] { return chain(level + 1); });
    return filled(next ? "deeper" : "bottom");
  };
  ASSERT_TRUE(cache.get_or_insert({100, 0}, [&] { return chain(0); }));
  // The request for key 100 is the first fill and runs chain(0), so with 64 levels allowed the
  // last to run is chain(63). Its request for key 164 is refused, yet it and the fills above it
  // still succeed.
  EXPECT_EQ(deepest, static_cast<int>(ObjectCache::kMaxNestedFills) - 1);
}

TEST(ObjectCache, AnExceptionInAFillRefusesLaterFills) {
  ObjectCache cache{base::SharedBytes()};
  ASSERT_TRUE(cache.get_or_insert({1, 0}, [] { return filled("kept"); }));
  EXPECT_THROW((void)cache.get_or_insert({2, 0}, []() -> ObjectCache::FillResult { throw std::bad_alloc(); }),
               std::bad_alloc);
  // Key 3 is new and took no part in the exception, so the refusal covers the whole cache and not
  // just the slot that threw.
  EXPECT_FALSE(cache.get_or_insert({3, 0}, [] { return filled("refused"); }));
  EXPECT_TRUE(cache.get_or_insert({1, 0}, [] { return filled("unused"); })) << "filled slots stay readable";
}

TEST(ReadObjectStreamIndex, ReadsAllPairsOrNothing) {
  struct Case {
    std::string_view name, dict, data;
    std::optional<std::vector<ObjectStreamEntry>> want;
  };
  // A wanted offset is /First plus the pair's own: with /First 10, the pairs 7 0 and 8 5 give 10
  // and 15. A missing third pair voids the whole index, but an offset beyond the data is still
  // recorded.
  const Case cases[] = {
      {"two members", "<< /N 2 /First 10 >>", "7 0 8 5 % c\n<< >> (x)",
       std::vector<ObjectStreamEntry>{{7, 10}, {8, 15}}},
      {"N larger than the pairs", "<< /N 3 /First 8 >>", "7 0 8 5 << /A 1 >> (x)", std::nullopt},
      {"N missing", "<< /First 8 >>", "7 0 8 5 ", std::nullopt},
      {"First missing", "<< /N 1 >>", "7 0 ", std::nullopt},
      {"First beyond the data", "<< /N 1 /First 500 >>", "7 0 ", std::vector<ObjectStreamEntry>{{7, 500}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dict = SyntaxReader(bytes(c.dict)).read_dict(SyntaxContext::detached(false));
    ASSERT_TRUE(dict);
    const auto index = read_object_stream_index(*dict, bytes(c.data), SyntaxContext::detached(false));
    ASSERT_EQ(index.has_value(), c.want.has_value());
    if (!c.want) continue;
    ASSERT_EQ(index->entries.size(), c.want->size());
    for (std::size_t i = 0; i < c.want->size(); ++i) {
      EXPECT_EQ(index->entries[i].number, (*c.want)[i].number);
      EXPECT_EQ(index->entries[i].offset, (*c.want)[i].offset);
    }
    // Range is checked when a member is read, not when the index is: offset 500 in 4 bytes of data
    // gives an entry but no reader.
    const bool members_readable = c.want->front().offset <= c.data.size();
    EXPECT_EQ(index->member_reader(0).has_value(), members_readable);
    EXPECT_FALSE(index->member_reader(c.want->size()));
  }
}

TEST(ReadObjectStreamIndex, MarksOnlyItsOwnContextAsInsideAnObjectStream) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
  const base::SharedBytes file(testing::byte_vector(pdf.build("/Root 1 0 R")));
  const auto opened = find_startxref(file, {});
  ASSERT_TRUE(opened);
  const SyntaxContext context = SyntaxContext::bound(**opened);
  const auto dict = SyntaxReader(bytes("<< /N 1 /First 4 >>")).read_dict(context);
  ASSERT_TRUE(dict);
  const auto index = read_object_stream_index(*dict, bytes("9 0 (s)"), context);
  ASSERT_TRUE(index);
  // The index carries its own context with the flag set. The caller's stays unmarked, while both
  // refer to the same cross-reference state.
  EXPECT_TRUE(index->context.in_object_stream());
  EXPECT_FALSE(context.in_object_stream());
  EXPECT_EQ(index->context.xref(), context.xref());
}

}  // namespace
}  // namespace quirelet::pdf_syntax
