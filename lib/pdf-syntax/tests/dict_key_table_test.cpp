// The flat key table behind dictionary key maps.
#include "quirelet/pdf-syntax/dict_key_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

using testing::bytes;

// Each count builds a fresh table, from an empty one to 5000 keys. Insertion order is checked by
// iterating and lookup separately by find(), since either could break alone.
TEST(DictKeyTable, FindsEveryKeyAndKeepsFirstInsertionOrder) {
  const std::string long_key(40, 'L');  // past the 23 bytes kept inline
  for (const int count : {0, 1, 8, 9, 100, 5000}) {
    SCOPED_TRACE(count);
    DictKeyTable table;
    std::vector<std::string> keys;
    // Keys 3, 10, 17 and so on are long: key 10 is forty L's and "10", 42 bytes.
    for (int i = 0; i < count; ++i) keys.push_back(i % 7 == 3 ? long_key + std::to_string(i) : "K" + std::to_string(i));
    for (std::size_t i = 0; i < keys.size(); ++i) table.insert_or_assign(SyntaxName::copy_of(keys[i]), i);
    // Repeats take the new offset and keep their place.
    for (std::size_t i = 0; i < keys.size(); i += 2) table.insert_or_assign(SyntaxName::copy_of(keys[i]), i + 100000);
    ASSERT_EQ(table.size(), keys.size());
    std::size_t i = 0;
    for (const auto& [name, offset] : table) {
      EXPECT_TRUE(name == keys[i]);
      // Only even positions were assigned twice: key 4 now has 100004, key 5 still has 5.
      EXPECT_EQ(offset, i % 2 == 0 ? i + 100000 : i);
      ++i;
    }
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const auto found = table.find(bytes(keys[k]));
      ASSERT_NE(found, table.end()) << keys[k];
      EXPECT_EQ(found->first.size(), keys[k].size());
    }
    // "K" and "L" are mere prefixes of stored keys, so a lookup that ignored length would find
    // them.
    for (const std::string_view missing : {"", "K", "Type", "K-1", "L"}) {
      EXPECT_FALSE(table.contains(bytes(missing))) << missing;
    }
  }
}

}  // namespace
}  // namespace quirelet::pdf_syntax
