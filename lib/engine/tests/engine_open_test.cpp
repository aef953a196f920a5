// Opening documents into engine sessions, ids, closing, revisions and the small view operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quirelet/engine/engine.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

using quirelet::testing::PdfBuilder;

base::SharedBytes shared(const std::string& text) {
  return base::SharedBytes(quirelet::testing::byte_vector(text));
}

// `pages` empty pages; `catalog_extra` and `extra_objects` (numbered from 3 + pages) add to it.
std::string document(int pages, const std::string& catalog_extra = "",
                     const std::vector<std::string>& extra_objects = {}) {
  PdfBuilder pdf;
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  pdf.add("<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>");
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i) pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  for (const std::string& object : extra_objects) pdf.add(object);
  return pdf.build("/Root 1 0 R");
}

TEST(EngineOpen, OpensADocumentIntoASessionWithItsOwnRenderService) {
  Engine engine;
  const auto id = engine.open_bytes("plain.pdf", shared(document(2)), std::nullopt);
  ASSERT_TRUE(id) << id.error().describe();
  EXPECT_EQ(*id, 1u);
  const DocumentSession* session = engine.find(*id);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->display_name, "plain.pdf");
  EXPECT_EQ(session->inspection.pages.size(), 2u);
  ASSERT_TRUE(session->document.has_value());
  EXPECT_FALSE(session->read_only_reason);
  EXPECT_EQ(session->passwords, DocumentPasswords{});
  EXPECT_FALSE(session->render_options.password);
  ASSERT_NE(session->render, nullptr);
  EXPECT_TRUE(session->file_bytes.same_block(session->render_source));
  EXPECT_TRUE(session->notices.empty());
  EXPECT_EQ(session->revision, 0u);
  EXPECT_FALSE(session->modified);
}

TEST(EngineOpen, IdsAreNeverReusedAndFailedOpensUseNone) {
  Engine engine;
  EXPECT_EQ(engine.open_bytes("a.pdf", shared(document(1)), std::nullopt).value(), 1u);
  const auto failed = engine.open_bytes("junk.pdf", shared("not a pdf at all"), std::nullopt);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, render::InspectErrorKind::Unreadable);
  EXPECT_EQ(engine.open_bytes("b.pdf", shared(document(1)), std::nullopt).value(), 2u);
  EXPECT_TRUE(engine.close(1));
  EXPECT_FALSE(engine.close(1));
  EXPECT_EQ(engine.find(1), nullptr);
  EXPECT_EQ(engine.open_bytes("c.pdf", shared(document(1)), std::nullopt).value(), 3u);
  EXPECT_EQ(engine.sessions.size(), 2u);
}

TEST(EngineOpen, EncryptedDocumentsNeedTheirPassword) {
  QUIRELET_REQUIRE_QPDF();
  const auto encrypted =
      quirelet::testing::run_qpdf("--encrypt secret owner 256 --", quirelet::testing::bytes(document(1)));
  ASSERT_EQ(encrypted.exit_code, 0) << encrypted.messages;
  const base::SharedBytes bytes(encrypted.output);
  Engine engine;
  struct Case {
    std::optional<std::string> password;
    std::string text;
  };
  for (const Case& c :
       {Case{std::nullopt, "the document is protected by a password"}, Case{"guess", "the password is incorrect"}}) {
    const auto refused = engine.open_bytes("locked.pdf", bytes, c.password);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().describe(), c.text);
  }
  const auto id = engine.open_bytes("locked.pdf", bytes, "secret");
  ASSERT_TRUE(id) << id.error().describe();
  EXPECT_EQ(*id, 1u);
  const DocumentSession& session = *engine.find(*id);
  EXPECT_TRUE(session.inspection.encrypted);
  EXPECT_EQ(session.passwords, (DocumentPasswords{"secret", "secret"}));
  EXPECT_EQ(session.reload_password, "secret");
  ASSERT_NE(session.render_options.password, nullptr);
  EXPECT_EQ(*session.render_options.password, "secret");
}

TEST(EngineOpen, OpensEarlierRevisionsAsNewDocuments) {
  const std::string first = document(1);
  // An incremental update that adds nothing still ends a second revision.
  const std::string startxref = first.substr(first.rfind("startxref") + 10);
  const std::string second = first + "xref\n0 0\ntrailer\n<< /Size 4 /Root 1 0 R /Prev " +
                             startxref.substr(0, startxref.find('\n')) + " >>\nstartxref\n" +
                             std::to_string(first.size()) + "\n%%EOF\n";
  Engine engine;
  const std::uint64_t id = engine.open_bytes("Scan.pdf.pdf", shared(second), std::nullopt).value();
  EXPECT_EQ(engine.find(id)->document->revision_ends().size(), 2u);
  struct Case {
    std::uint64_t n;
    std::string error;
  };
  for (const Case& c : {Case{0, "the document has 2 revision(s)"}, Case{3, "the document has 2 revision(s)"}}) {
    EXPECT_EQ(engine.open_revision(id, c.n).error(), c.error);
  }
  EXPECT_EQ(engine.open_revision(99, 1).error(), "no such document");
  const auto earlier = engine.open_revision(id, 1);
  ASSERT_TRUE(earlier) << earlier.error();
  const DocumentSession& opened = *engine.find(*earlier);
  EXPECT_EQ(opened.display_name, "Scan (revision 1).pdf");
  EXPECT_EQ(opened.file_bytes.size(), first.size());
  EXPECT_FALSE(opened.path);
}

TEST(EngineSession, TopLevelBookmarksKeepOnePerPage) {
  // First-level items pointing at pages 5, 2, 5, nowhere and 2 (0-based 4, 1, 4, -, 1).
  const std::vector<std::string> outline = {
      "<< /Type /Outlines /First 10 0 R /Last 14 0 R /Count 5 >>",
      "<< /Title (five a) /Parent 9 0 R /Next 11 0 R /Dest [7 0 R /Fit] >>",
      "<< /Title (two a) /Parent 9 0 R /Prev 10 0 R /Next 12 0 R /Dest [4 0 R /Fit] >>",
      "<< /Title (five b) /Parent 9 0 R /Prev 11 0 R /Next 13 0 R /Dest [7 0 R /Fit] >>",
      "<< /Title (nowhere) /Parent 9 0 R /Prev 12 0 R /Next 14 0 R >>",
      "<< /Title (two b) /Parent 9 0 R /Prev 13 0 R /Dest [4 0 R /Fit] >>",
  };
  Engine engine;
  const std::uint64_t id =
      engine.open_bytes("o.pdf", shared(document(6, "/Outlines 9 0 R", outline)), std::nullopt).value();
  const std::vector<std::pair<std::uint64_t, std::string>> expected = {{1, "two a"}, {4, "five a"}};
  EXPECT_EQ(DocumentSession::top_level_bookmarks(engine, id), expected);
  EXPECT_TRUE(DocumentSession::top_level_bookmarks(engine, id + 1).empty());
}

TEST(EngineSession, LayerVisibilityAndHiddenComments) {
  const std::string with_layer =
      document(1, "/OCProperties << /OCGs [4 0 R] /D << /Order [4 0 R] >> >>", {"<< /Type /OCG /Name (Notes) >>"});
  Engine engine;
  const std::uint64_t id = engine.open_bytes("layers.pdf", shared(with_layer), std::nullopt).value();
  DocumentSession& session = *engine.find(id);
  ASSERT_EQ(session.inspection.layers.size(), 1u);
  const render::RenderService* first_service = session.render.get();
  EXPECT_FALSE(engine.set_layer_visible(id, 1, false));
  EXPECT_FALSE(engine.set_layer_visible(id, 0, true));
  EXPECT_EQ(session.render.get(), first_service);
  EXPECT_TRUE(engine.set_layer_visible(id, 0, false));
  EXPECT_FALSE(session.inspection.layers[0].visible);
  ASSERT_NE(session.render_options.layer_overrides, nullptr);
  ASSERT_EQ(session.render_options.layer_overrides->size(), 1u);
  EXPECT_FALSE(session.render_options.layer_overrides->front().visible);
  EXPECT_EQ(session.revision, 0u);

  EXPECT_TRUE(engine.set_comments_hidden(id, true));
  EXPECT_FALSE(engine.set_comments_hidden(id, true));
  EXPECT_TRUE(session.render_options.hide_comments);
  EXPECT_EQ(session.revision, 1u);
  EXPECT_FALSE(engine.set_comments_hidden(id + 1, true));
  EXPECT_FALSE(engine.set_layer_visible(id + 1, 0, true));
}

TEST(EngineSession, RenderWorkerCount) {
  const std::pair<std::uint32_t, std::size_t> cases[] = {{0, 3}, {1, 1}, {2, 1}, {4, 3}, {8, 7}, {16, 7}};
  for (const auto& [processors, workers] : cases) EXPECT_EQ(render_worker_count(processors), workers) << processors;
}

TEST(EngineSession, UniqueMessagesStopAtFifty) {
  std::vector<std::string> list;
  for (int i = 0; i < 49; ++i) list.push_back("m" + std::to_string(i));
  add_unique_messages(list, {"m3", "new a", "new b", "new c"});
  ASSERT_EQ(list.size(), 50u);
  EXPECT_EQ(list.back(), "new a");
}

TEST(EngineSession, ClockOverrideReplacesTheSystemTime) {
  Engine engine;
  EXPECT_GT(engine.current_time().value(), 1'700'000'000u);
  engine.clock = [] { return std::uint64_t{86'400}; };
  EXPECT_EQ(engine.current_time(), 86'400u);
}

}  // namespace
}  // namespace quirelet::engine
