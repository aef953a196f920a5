// The recovery folder on disk: the record's JSON form, what reading accepts, and the cleaning a
// listing does of pairs left half done.
#include "quirelet/ui/recovery/recovery_store.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "window_harness.hpp"

namespace quirelet::ui {
namespace {

namespace fs = std::filesystem;

TEST(RecoveryMeta, WrittenOneMemberPerLineAndReadBack) {
  const RecoveryMeta meta{"1700000000-42-3", "Tab \"q\"\t\u00E9\x01.pdf", std::nullopt, 1'700'000'000, false};
  const std::string text = recovery_meta_text(meta);
  EXPECT_EQ(
      text,
      "{\n  \"key\": \"1700000000-42-3\",\n  \"name\": \"Tab \\\"q\\\"\\t\u00E9\\u0001.pdf\",\n  \"path\": null,\n"
      "  \"saved_at\": 1700000000,\n  \"encrypted\": false\n}");
  EXPECT_EQ(parse_recovery_meta(text), meta);
  const RecoveryMeta with_path{"k", "a.pdf", "/docs/a.pdf", 7, true};
  EXPECT_EQ(parse_recovery_meta(recovery_meta_text(with_path)), with_path);
}

TEST(RecoveryMeta, ReadingAcceptsOtherOrdersAndRefusesDamage) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {R"({"encrypted":true,"saved_at":5,"name":"n","key":"a","path":"/p","extra":[1,{"x":2}]})", true},
      {R"({"key":"a","name":"n","saved_at":5,"encrypted":false})", true},
      {R"(["a","n",null,5,false])", true},
      {R"(["a","n",null,5])", false},
      {R"({"key":"a","name":"n","saved_at":-1,"encrypted":false})", false},
      {R"({"key":"a","name":"n","saved_at":1.5,"encrypted":false})", false},
      {R"({"key":"a","name":"n","saved_at":1e3,"encrypted":false})", false},
      {R"({"key":"a","key":"b","name":"n","saved_at":5,"encrypted":false})", false},
      {R"({"name":"n","saved_at":5,"encrypted":false})", false},
      {R"({"key":"a\\b","name":"n","saved_at":5,"encrypted":false})", false},
      {R"({"key":"a/b","name":"n","saved_at":5,"encrypted":false})", false},
      {R"({"key":"c:x","name":"n","saved_at":5,"encrypted":false})", false},
      {R"({"key":"..","name":"n","saved_at":5,"encrypted":false})", false},
      {R"({"key":"a","name":"n","saved_at":5,"encrypted":false} x)", false},
      {"not json", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_recovery_meta(c.text).has_value(), c.valid) << c.text;
}

void write(const fs::path& file, std::string_view text) {
  std::ofstream(file, std::ios::binary) << text;
}

std::string record(std::string_view key, std::uint64_t saved_at) {
  return recovery_meta_text({std::string(key), std::string(key) + ".pdf", std::nullopt, saved_at, false});
}

TEST(RecoveryStore, ListingKeepsWholePairsNewestFirstAndDeletesTheRest) {
  const ui::testing::ScratchFolder scratch;
  const fs::path folder = scratch.path() / "Recovery";
  fs::create_directories(folder);
  const RecoveryStore store(folder);
  write(folder / "old.pdf", "%PDF old");
  write(folder / "old.json", record("old", 100));
  write(folder / "new.pdf", "%PDF new");
  write(folder / "new.json", record("new", 200));
  write(folder / "orphan.pdf", "%PDF");                  // no record
  write(folder / "lonely.json", record("lonely", 300));  // no copy
  write(folder / "broken.pdf", "%PDF");
  write(folder / "broken.json", "{ not json");
  write(folder / "other.pdf", "%PDF");
  write(folder / "other.json", record("b", 50));  // names a copy that does not exist
  write(folder / "CAPS.PDF", "kept");
  write(folder / "notes.txt", "kept");
  write(folder / "\xff.pdf", "kept");              // a name that is not text is skipped, not taken for an orphan
  fs::create_directories(folder / "folder.json");  // a folder named like a record is no record
  write(folder / "folder.json" / "inside", "kept");
  const auto listed = store.list();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].key, "new");
  EXPECT_EQ(listed[1].key, "old");
  (void)store.list();  // a copy whose record went in the first pass goes in the next at the latest
  for (const char* gone : {"orphan.pdf", "lonely.json", "broken.json", "other.json", "other.pdf"}) {
    EXPECT_FALSE(fs::exists(folder / gone)) << gone;
  }
  for (const char* kept :
       {"old.pdf", "old.json", "new.pdf", "new.json", "CAPS.PDF", "notes.txt", "\xff.pdf", "folder.json/inside"}) {
    EXPECT_TRUE(fs::exists(folder / kept)) << kept;
  }
}

TEST(RecoveryStore, WriteReadAndRemoveAPair) {
  const ui::testing::ScratchFolder scratch;
  const RecoveryStore store(scratch.path() / "deep" / "Recovery");
  EXPECT_TRUE(store.list().empty());  // a missing folder lists nothing
  const std::vector<std::uint8_t> bytes{'%', 'P', 'D', 'F', 0, 1, 2};
  const RecoveryMeta meta{"9-1-1", "a.pdf", "/docs/a.pdf", 9, false};
  ASSERT_TRUE(store.write(meta, bytes).has_value());
  EXPECT_EQ(store.list(), std::vector<RecoveryMeta>{meta});
  EXPECT_EQ(store.read_copy("9-1-1"), bytes);
  store.remove("9-1-1");
  EXPECT_TRUE(store.list().empty());
  EXPECT_FALSE(store.read_copy("9-1-1").has_value());
  store.remove("9-1-1");  // removing twice is harmless
  // A folder that cannot be made fails the write, and no record is left without its copy.
  write(scratch.path() / "file", "x");
  const RecoveryStore blocked(scratch.path() / "file" / "Recovery");
  EXPECT_FALSE(blocked.write(meta, bytes).has_value());
}

}  // namespace
}  // namespace quirelet::ui
