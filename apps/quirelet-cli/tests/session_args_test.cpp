// The automation session the `run` and `mcp` commands build from their words.
#include "session_args.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace quirelet::cli {
namespace {

namespace fs = std::filesystem;

// Builds automation sessions from literal word lists and checks what becomes of `--root`: left
// unset when absent, resolved to a canonical absolute folder when valid, and refused with an exact
// message otherwise. Words that are not options, such as `page_count` or `doc=1`, don't make the
// build fail.
std::expected<automation::ToolSession, CliError> build(std::vector<std::string> words) {
  return build_session_from_args(words);
}

TEST(SessionArgs, RootMustBeAnExistingFolder) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path base = fs::temp_directory_path() / ("cli-root-" + std::to_string(::getpid()));
  fs::create_directories(base / "dir");
  std::ofstream(base / "file.txt") << "x";
  fs::create_symlink(base / "dir", base / "link");

  const auto none = build({"page_count", "doc=1"});
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->root);
  // A link to a folder is a folder once resolved; the root is kept canonical.
  const auto linked = build({"--root", (base / "link").string()});
  ASSERT_TRUE(linked) << linked.error().describe();
  // Canonical on the expected side too, since the temporary folder's own path may run through a
  // link.
  EXPECT_EQ(linked->root, fs::canonical(base / "dir"));

  const std::string file = (base / "file.txt").string();
  const std::string missing = (base / "missing").string();
  struct Case {
    std::string dir;
    std::string error;
  };
  for (const Case& c : {Case{file, "--root " + file + ": the root must be a folder"},
                        Case{missing, "--root " + missing + ": No such file or directory"}}) {
    // Here `--root` follows another word, so it must be recognised beyond the first position.
    const auto refused = build({"tool", "--root", c.dir});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().describe(), c.error);
  }
  fs::remove_all(base);
}

TEST(SessionArgs, RelativeRootBecomesAbsolute) {
  const auto session = build({"--root", "."});
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->root);
  EXPECT_TRUE(session->root->is_absolute());
  // Equality with the canonical path also rules out a leftover dot, as in `/work/.`, which would
  // still count as absolute.
  EXPECT_EQ(*session->root, fs::canonical(fs::current_path()));
}

}  // namespace
}  // namespace quirelet::cli
