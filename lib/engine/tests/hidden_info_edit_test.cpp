// Removing hidden information and sanitizing as edits of an open document, and the optimizer's
// discard list: one undo step each, a full rewrite on saving, the open document untouched when
// there is nothing to remove.
#include <gtest/gtest.h>

#include <string>

#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/optimize_request.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

using Op = EditOperation;

std::string document(const std::string& catalog_extra) {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  pdf.add("<< /First 5 0 R /Last 5 0 R /Count 1 >>");
  pdf.add("<< /Title (Outlinesecret) /Parent 4 0 R /Dest [3 0 R /Fit] >>");
  pdf.add("<< /Title (Infosecret) >>");
  return pdf.build("/Root 1 0 R /Info 6 0 R");
}

// The saved file's /Title, read back: the objects may sit in compressed object streams.
std::string info_title(const std::string& saved) {
  const auto loaded = cos::load_document(base::SharedBytes(quirelet::testing::byte_vector(saved)), std::nullopt,
                                         cos::kMaxDocumentDecodeLimit);
  if (!loaded) return "unreadable";
  const cos::CosObject* info = loaded->trailer().get("Info");
  const cos::ObjectRef held = info ? loaded->resolve(*info) : nullptr;
  const cos::CosDictionary* dict = held ? held->dictionary_of() : nullptr;
  const cos::CosObject* title = dict ? dict->get("Title") : nullptr;
  return title && title->as_string() ? std::string(title->as_string()->view()) : "";
}

struct Fixture {
  Engine engine;
  std::uint64_t id = 0;
  explicit Fixture(const std::string& file) {
    engine.clock = [] { return std::uint64_t{1700000000}; };
    auto opened = engine.open_bytes("doc.pdf", base::SharedBytes(quirelet::testing::byte_vector(file)), std::nullopt);
    EXPECT_TRUE(opened) << opened.error().describe();
    id = opened.value_or(0);
  }
  DocumentSession& session() { return *engine.find(id); }
  std::string saved() {
    const base::SharedBytes bytes = engine.document_bytes(id).value();
    return quirelet::testing::text_of(bytes.span());
  }
};

TEST(HiddenInfoEdit, RemovalIsOneUndoStepAndTheSaveIsAFullRewrite) {
  Fixture f(document("/Outlines 4 0 R /PageMode /UseOutlines"));
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::RemoveHiddenInformation{{HiddenInfoCategory::Bookmarks}}));
  EXPECT_EQ(f.session().undo.back().label, "Remove hidden information");
  std::string saved = f.saved();
  EXPECT_EQ(saved.find("Outlinesecret"), std::string::npos);
  EXPECT_EQ(saved.find("%%EOF"), saved.rfind("%%EOF"));
  EXPECT_EQ(info_title(saved), "Infosecret") << "metadata was not asked for";

  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::SanitizeDocument{}));
  EXPECT_EQ(f.session().undo.back().label, "Sanitize document");
  EXPECT_EQ(info_title(f.saved()), "");
  ASSERT_EQ(f.engine.undo(f.id).value(), "Sanitize document");
  EXPECT_EQ(info_title(f.saved()), "Infosecret");
}

TEST(HiddenInfoEdit, NothingToRemoveLeavesTheDocumentAndNoUndoStep) {
  Fixture f(document(""));
  const auto failed = apply_session_edit(
      f.engine, f.id, Op::RemoveHiddenInformation{{HiddenInfoCategory::Bookmarks, HiddenInfoCategory::HiddenText}});
  ASSERT_FALSE(failed);
  // The message names what was asked for, not the redaction marks the request never mentioned.
  EXPECT_EQ(failed.error().describe(), "the document has nothing to remove in bookmarks, hidden-text");
  EXPECT_TRUE(f.session().undo.empty());
  EXPECT_TRUE(f.session().document->changes().empty());
}

TEST(HiddenInfoEdit, TheOptimizerRemovesTheListedCategoriesFromItsCopyOnly) {
  Fixture f(document("/Outlines 4 0 R"));
  const std::vector<HiddenInfoCategory> discard = {HiddenInfoCategory::Bookmarks, HiddenInfoCategory::Metadata};
  const auto outcome = f.engine.optimize_document_now(f.id, {}, discard);
  ASSERT_TRUE(outcome) << outcome.error().describe();
  EXPECT_EQ(outcome->removed, (std::vector<std::pair<HiddenInfoCategory, std::uint64_t>>{
                                  {HiddenInfoCategory::Bookmarks, 1}, {HiddenInfoCategory::Metadata, 1}}));
  const auto copy = cos::load_document(outcome->bytes, std::nullopt, cos::kMaxDocumentDecodeLimit);
  ASSERT_TRUE(copy);
  const cos::CosObject* info = copy->trailer().get("Info");
  const cos::ObjectRef held = info ? copy->resolve(*info) : nullptr;
  EXPECT_FALSE(held && held->dictionary_of() && held->dictionary_of()->contains("Title"));
  const cos::CosDictionary catalog = *copy->get_object(copy->root_id()->number)->dictionary_of();
  EXPECT_FALSE(catalog.contains("Outlines"));
  EXPECT_TRUE(f.session().document->changes().empty());

  const auto nothing = f.engine.optimize_document_now(f.id, {}, {HiddenInfoCategory::PrivateData});
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error().describe(), "the document has nothing to discard in private-data");
}

}  // namespace
}  // namespace quirelet::engine
