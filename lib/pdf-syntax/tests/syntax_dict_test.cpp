/*
 * Tests which dictionaries can be read and how the map from key to value offset gets filled.
 * read_dict walks the source to its closing delimiter. Up to a limit it fills the map on the way;
 * above it the map is built at the first lookup and shared by copies. Several tests look at values
 * through value_text, which asks the dictionary for a reader at the value and cuts out one object.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "quirelet/pdf-syntax/dict.hpp"
#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/reader.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

using testing::bytes;
using testing::text_of;

// The text of a dictionary's value for `key`, as far as one object reaches.
std::optional<std::string> value_text(const SyntaxDict& dict, std::string_view key) {
  std::optional<SyntaxReader> reader = dict.value_reader(key);
  if (!reader) return std::nullopt;
  const std::size_t start = reader->position();
  // A value that cannot be skipped gives nullopt, the same answer as a missing key. For 4 0 R the
  // result is just 4, since one object is skipped and the rest of the reference lies behind it.
  if (!reader->skip_object(dict.context().in_content_stream())) return std::nullopt;
  return text_of(reader->data().subspan(start, reader->position() - start));
}

// A count of 2 with extra "/K0 last " gives <</K0 0 /K1 1 /K0 last >>. Because extra comes after
// the numbered entries, it can repeat an earlier key.
std::string dict_with_keys(int count, std::string_view extra = "") {
  std::string text = "<<";
  for (int i = 0; i < count; ++i) text += "/K" + std::to_string(i) + " " + std::to_string(i) + " ";
  text += extra;
  text += ">>";
  return text;
}

// An empty open stands for an inline image, which starts directly with its first key. key and
// value are not looked at when readable is false.
struct DictCase {
  std::string_view name;
  std::string_view input;
  std::string_view open;
  std::string_view close;
  bool readable;
  std::string_view key;
  std::optional<std::string_view> value;
};

TEST(ReadDict, RecordsKeysAndPassesOverValues) {
  // An ordinary dictionary passes over a stray object between entries, but a token that cannot be
  // read, such as a lone ), fails the whole read. An inline image is stricter: the stray 7 after
  // /W 4 is enough to refuse it.
  const DictCase cases[] = {
      {"plain", "<</Type /Page /Count 3>>", "<<", ">>", true, "Count", "3"},
      {"reference value", "<</Parent 4 0 R>>", "<<", ">>", true, "Parent", "4"},
      {"comments between entries", "<< %c\n/A %d\n [1 2] >>", "<<", ">>", true, "A", "[1 2]"},
      {"stray number between entries", "<</A 1 99 /B 2>>", "<<", ">>", true, "B", "2"},
      {"repeated key keeps the last", "<</A 1 /A 2>>", "<<", ">>", true, "A", "2"},
      {"escaped key found by its decoded bytes", "<</Ty#70e /X>>", "<<", ">>", true, "Type", "/X"},
      {"missing key", "<</A 1>>", "<<", ">>", true, "B", std::nullopt},
      {"key without a value", "<</A 1 /B>>", "<<", ">>", false, "", std::nullopt},
      {"missing opening delimiter", "/A 1>>", "<<", ">>", false, "", std::nullopt},
      {"end of data", "<</A 1", "<<", ">>", false, "", std::nullopt},
      {"bad escape in a key", "<</A#zz 1>>", "<<", ">>", false, "", std::nullopt},
      {"unreadable stray token", "<</A 1 ) /B 2>>", "<<", ">>", false, "", std::nullopt},
      {"inline image ends at ID", "/W 4 /H 2 /BPC 8 ID", "", "ID", true, "H", "2"},
      {"stray token in an inline image", "/W 4 7 /H 2 ID", "", "ID", false, "", std::nullopt},
  };
  for (const DictCase& c : cases) {
    SCOPED_TRACE(c.name);
    SyntaxReader reader(bytes(c.input));
    const std::optional<SyntaxDict> dict = reader.read_dict(SyntaxContext(), c.open, c.close);
    ASSERT_EQ(dict.has_value(), c.readable);
    if (!dict) continue;
    EXPECT_TRUE(reader.at_end());
    // The stored bytes include the delimiters, ID among them, so they equal the whole input.
    EXPECT_EQ(text_of(dict->bytes()), c.input);
    EXPECT_EQ(dict->is_inline_image(), c.open.empty());
    EXPECT_EQ(value_text(*dict, c.key), c.value);
  }
}

TEST(ReadDict, FillsTheKeyMapWhileReadingUpToThirtyTwoKeys) {
  // The limit counts distinct keys, not entries: this text has 33 entries, but K0 occurs twice,
  // which leaves 32 keys.
  const std::string exactly_32 = dict_with_keys(32, "/K0 last ");
  const std::string over_32 = dict_with_keys(33, "/K0 last ");
  for (const std::string* text : {&exactly_32, &over_32}) {
    const bool eager = text == &exactly_32;
    SCOPED_TRACE(eager ? "32 keys" : "33 keys");
    SyntaxReader reader(bytes(*text));
    const std::optional<SyntaxDict> dict = reader.read_dict(SyntaxContext());
    ASSERT_TRUE(dict);
    // Has to come before the first value_text call, because that lookup fills a map which the read
    // left empty.
    EXPECT_EQ(dict->repr()->key_map->is_filled(), eager);
    EXPECT_EQ(value_text(*dict, "K0"), "last") << "a repeated key keeps its last offset either way";
    EXPECT_EQ(value_text(*dict, "K31"), "31");
    EXPECT_TRUE(dict->repr()->key_map->is_filled());
    EXPECT_EQ(dict->key_map()->size(), eager ? 32u : 33u);
  }
}

TEST(BuildDictKeyMap, KeepsWhatItReadBeforeAnUnreadablePart) {
  // A copy of the dictionary's bytes that is damaged after the read: the lazy build stops at
  // the damage and keeps the keys before it.
  const std::string text = dict_with_keys(40);
  SyntaxReader reader(bytes(text));
  const std::optional<SyntaxDict> dict = reader.read_dict(SyntaxContext());
  ASSERT_TRUE(dict);
  std::string damaged = text;
  // The replacement is as long as /K20, so nothing after it shifts. The unmatched ) stops the
  // build once K0 to K19 are in, which makes 20 keys; K21 is intact but lies behind the damage.
  damaged.replace(damaged.find("/K20"), 4, ") 20");
  SyntaxDictRepr repr = *dict->repr();
  repr.bytes = bytes(damaged);
  DictKeyMap::Map map;
  build_key_map(repr, map);
  EXPECT_EQ(map.size(), 20u);
  EXPECT_TRUE(map.contains(SyntaxName::copy_of("K19")));
  EXPECT_FALSE(map.contains(SyntaxName::copy_of("K21")));
}

TEST(SyntaxDict, EmptyDictionaryAnswersNothing) {
  // A default-constructed dictionary accepts lookups without a check beforehand; they simply find
  // nothing.
  const SyntaxDict empty;
  EXPECT_TRUE(empty.is_empty());
  EXPECT_EQ(empty.lookup_offset("Type"), std::nullopt);
  EXPECT_FALSE(empty.value_reader("Type"));
  EXPECT_FALSE(empty.context().is_document_bound());
}

TEST(SyntaxDict, CopiesShareOneKeyMapBuiltOnceAcrossThreads) {
  // 200 keys are far above the limit of 32, so the map is still unfilled when the threads start
  // and their first lookups compete to build it.
  const std::string text = dict_with_keys(200);
  SyntaxReader reader(bytes(text));
  const std::optional<SyntaxDict> dict = reader.read_dict(SyntaxContext());
  ASSERT_TRUE(dict);
  ASSERT_FALSE(dict->repr()->key_map->is_filled());
  std::vector<std::size_t> found(4, 0);
  {
    // The jthreads join when this inner scope ends, so the counts are final before they are read
    // below. Each thread has its own copy of the dictionary and its own slot in found, so the
    // counting needs no lock.
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < found.size(); ++t) {
      threads.emplace_back([copy = *dict, &found, t] {
        for (int i = 0; i < 200; ++i) {
          if (copy.lookup_offset("K" + std::to_string(i))) ++found[t];
        }
      });
    }
  }
  for (const std::size_t count : found) EXPECT_EQ(count, 200u);
  EXPECT_EQ(dict->key_map()->size(), 200u);
}

TEST(ReadObject, ReadsStrayDictionariesInsideDictionaries) {
  // The inner dictionary stands where a key is expected. It is passed over as one object, so A is
  // still found and X does not end up among the outer keys.
  SyntaxReader reader(bytes("<< <</X 1>> /A 2 >>"));
  const std::optional<SyntaxObject> object = reader.read_object(SyntaxContext());
  ASSERT_TRUE(object && object->as_dict());
  EXPECT_EQ(value_text(*object->as_dict(), "A"), "2");
  EXPECT_EQ(object->as_dict()->lookup_offset("X"), std::nullopt);
}

}  // namespace
}  // namespace quirelet::pdf_syntax
