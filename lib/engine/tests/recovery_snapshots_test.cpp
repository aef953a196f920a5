// Recovery snapshots of unsaved documents: handed out once per change, and reloading to the
// same objects.
#include "quirelet/engine/recovery_snapshots.hpp"

#include <gtest/gtest.h>

#include "quirelet/annot/links.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

// Two blank pages without annotations, so the links counted later are exactly those the test adds.
std::string two_pages() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  return pdf.build("/Root 1 0 R");
}

// Two sessions are opened from the same bytes but only the second is edited, which shows that
// changes are tracked per session. Opening alone yields no snapshot.
TEST(RecoverySnapshots, OnlyChangedDocumentsOncePerRevision) {
  Engine engine;
  const auto bytes = base::SharedBytes(quirelet::testing::byte_vector(two_pages()));
  const auto first = engine.open_bytes("a.pdf", bytes, std::nullopt);
  const auto second = engine.open_bytes("b.pdf", bytes, std::nullopt);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(engine.take_recovery_snapshots().empty());

  // Two edits before one call must give a single snapshot holding both. The rectangles end at 40
  // and 41, so the links can be told apart when compared.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(apply_session_edit(engine, *second,
                                   EditOperation::AddLink{annot::LinkTarget::Page{1}, {}, 0, {10, 10, 90, 40.0 + i}}));
  }
  auto taken = engine.take_recovery_snapshots();
  ASSERT_EQ(taken.size(), 1U);
  EXPECT_EQ(taken[0].document_id, *second);
  EXPECT_EQ(taken[0].display_name, "b.pdf");
  EXPECT_FALSE(taken[0].encrypted);
  // Nothing has changed since the last call, so the same state is not handed out again.
  EXPECT_TRUE(engine.take_recovery_snapshots().empty());

  // The snapshot reloads to the same links the session holds.
  auto reloaded = cos::load_document(taken[0].bytes, std::nullopt, cos::kMaxDocumentDecodeLimit);
  ASSERT_TRUE(reloaded);
  const auto kept = annot::list_links(*reloaded);
  const auto live = annot::list_links(*engine.find(*second)->document);
  // Both sizes are asserted before the loop, which indexes the two lists in step.
  ASSERT_EQ(kept.size(), 2U);
  ASSERT_EQ(live.size(), 2U);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(kept[i].rect, live[i].rect);
    EXPECT_EQ(kept[i].target, live[i].target);
    EXPECT_EQ(kept[i].object, live[i].object);
  }

  // An undo that leaves the document changed is a new state to keep.
  ASSERT_TRUE(engine.undo(*second));
  taken = engine.take_recovery_snapshots();
  ASSERT_EQ(taken.size(), 1U);
  // One undo removes the second link only, so the new snapshot reloads with one. The session still
  // differs from the opened file, which is why a snapshot is due at all.
  EXPECT_EQ(annot::list_links(*cos::load_document(taken[0].bytes, std::nullopt, cos::kMaxDocumentDecodeLimit)).size(),
            1U);
}

}  // namespace
}  // namespace quirelet::engine
