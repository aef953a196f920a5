// The comments panel on real documents of the corpus: its cards are the top-level comments
// comment_list gives, with their authors, contents, statuses, checkmarks and replies, in page
// order and, sorted by type, in the order of their kind names. Skips without the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "quirelet/testing/testing.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Reads the same file twice, through the window's control channel and through the command-line
// program in a process of its own, so the two listings can be compared.
class CommentsPanelCorpus : public WindowSession {
 protected:
  void SetUp() override {
    // Comes before the window starts, so a skipped test launches nothing.
    QUIRELET_REQUIRE_CORPUS();
    start_window();
  }

  // Runs a two-step script, opening the file and then listing the comments of document 1, the one
  // just opened. If the program cannot be run, the result is an empty array and a recorded
  // failure; a nonzero exit code is recorded too, but its output is still parsed.
  json comment_list(const fs::path& file) {
    const fs::path script = scratch_.path() / "script.json";
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before the program reads it.
    std::ofstream(script) << json::array({{{"tool", "doc_open"}, {"args", {{"path", file.string()}}}},
                                          {{"tool", "comment_list"}, {"args", {{"doc", 1}}}}})
                                 .dump();
    const auto run = ui::testing::run_program(QUIRELET_CLI_PATH, {"run", "--script", script.string(), "--root", "/"},
                                              kChildSanitizers, {}, std::chrono::seconds(120));
    EXPECT_TRUE(run.has_value());
    if (!run) return json::array();
    EXPECT_EQ(run->exit_code, 0) << run->standard_error;
    std::istringstream printed(run->standard_output);
    json opened;
    json listed;
    // Each extraction takes one JSON value, so the answer to doc_open has to be read first to
    // reach the list.
    printed >> opened >> listed;
    return listed["comments"];
  }
};

TEST_F(CommentsPanelCorpus, CardsAreTheCommentsCommentListGives) {
  const fs::path corpus = *testing::corpus_dir();
  auto files = testing::corpus_files_with_theme("annots");
  // The minimum keeps a shorter list from being padded with empty names: nine files become four,
  // two stay two.
  files.resize(std::min<std::size_t>(files.size(), 4));
  ASSERT_FALSE(files.empty());
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    const fs::path file = corpus / name;
    const json listed = comment_list(file);
    ok({"open", "path=" + file.string()});
    command("comment.list");
    const json cards = ok({"state"})["comments"]["panel"]["cards"];
    // Stops here on a mismatch, because the loop below indexes both arrays with the same i.
    ASSERT_EQ(cards.size(), listed.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
      const json& card = cards[i];
      const json& item = listed[i];
      EXPECT_EQ(card["page"], item["page"]) << i;
      // The panel counts a page's comments from 0 and the tool from 1, so card index 0 pairs with
      // item index 1.
      EXPECT_EQ(card["index"].get<int>() + 1, item["index"]) << i;
      EXPECT_EQ(card["author"], item["author"]) << i;
      EXPECT_EQ(card["contents"], item["contents"]) << i;
      EXPECT_EQ(card["marked"], item["marked"]) << i;
      EXPECT_EQ(card["status"], item["status"].is_null() ? json("None") : item["status"]) << i;
      json replies = json::array();
      for (const json& r : item["replies"]) replies.push_back(r["contents"].is_null() ? json("") : r["contents"]);
      EXPECT_EQ(card["replies"], replies) << i;
    }
    // Sorted by type, the kind names ascend and equal kinds keep the page order.
    ok({"click", "label=More options"});
    ok({"click", "label=Type"});
    const json sorted = ok({"state"})["comments"]["panel"]["cards"];
    ASSERT_EQ(sorted.size(), cards.size());
    // The position a card had before sorting, found by page and index together; cards.size() if it
    // was not there.
    const auto place = [&](const json& c) {
      for (std::size_t k = 0; k < cards.size(); ++k) {
        if (cards[k]["page"] == c["page"] && cards[k]["index"] == c["index"]) return k;
      }
      return cards.size();
    };
    for (std::size_t i = 1; i < sorted.size(); ++i) {
      const std::string before = sorted[i - 1]["kind"];
      const std::string after = sorted[i]["kind"];
      EXPECT_LE(before, after) << i;
      if (before == after) {
        // Strictly less, so a card listed twice in a row fails as well.
        EXPECT_LT(place(sorted[i - 1]), place(sorted[i])) << i;
      }
    }
    // The name is a reference into the vector, so the pointer difference is its position: the
    // second file gives 1.
    ok({"screenshot", "--out", "/tmp/comments_corpus_" + std::to_string(&name - files.data()) + ".png"});
    command("file.close");
  }
}

}  // namespace
}  // namespace quirelet::gui
