// comment_list on the corpus files of the annots and forms themes: every listed comment and
// reply has the type, author, contents and date the comments library reads at that page and index
// (that library is itself compared with qpdf's description of the same files).
#include <gtest/gtest.h>

#include <map>

#include "quirelet/annot/summaries.hpp"
#include "quirelet/automation/dispatcher.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::automation {
namespace {

Json optional_json(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

TEST(CommentListCorpus, ListsWhatTheCommentsLibraryReads) {
  QUIRELET_REQUIRE_CORPUS();
  std::size_t compared = 0;
  for (const auto& path : quirelet::testing::corpus_pdfs()) {
    const std::string folder = path.parent_path().filename().string();
    if (folder != "annots" && folder != "forms") continue;
    SCOPED_TRACE(path.filename().string());
    auto loaded = cos::load_document(base::SharedBytes(quirelet::testing::read_file(path)), std::nullopt,
                                     cos::kMaxDocumentDecodeLimit);
    if (!loaded) continue;  // encrypted files need a password
    ToolSession session;
    if (!dispatch_tool(session, "doc_open", Json{{"path", path.string()}})) continue;
    const ToolResult listing = dispatch_tool(session, "comment_list", Json{{"doc", 1}});
    ASSERT_TRUE(listing.has_value()) << listing.error().text();
    const Json& comments = std::get<Json>(listing->front())["comments"];

    std::map<std::pair<std::uint64_t, std::uint64_t>, const annot::CommentSummary*> library;
    const auto summaries = annot::collect_comment_summaries(*loaded);
    for (const annot::CommentSummary& summary : summaries) library[{summary.page, summary.index}] = &summary;
    const auto check = [&](const Json& item) {
      const auto found = library.find({item["page"].get<std::uint64_t>() - 1, item["index"].get<std::uint64_t>() - 1});
      ASSERT_NE(found, library.end()) << item.dump();
      EXPECT_EQ(item["type"], found->second->kind) << item.dump();
      EXPECT_EQ(item["author"], optional_json(found->second->author)) << item.dump();
      EXPECT_EQ(item["contents"], optional_json(found->second->contents)) << item.dump();
      EXPECT_EQ(item["modified"], optional_json(found->second->modified)) << item.dump();
      ++compared;
    };
    for (const Json& item : comments) {
      check(item);
      for (const Json& reply : item["replies"]) check(reply);
    }
  }
  std::cout << compared << " listed comments compared\n";
}

}  // namespace
}  // namespace quirelet::automation
