// The tool session's render cache: reused while the document's render bytes stay the same.
#include "quirelet/automation/session/tool_session.hpp"

#include <gtest/gtest.h>

#include "quirelet/testing/testing.hpp"

namespace quirelet::automation {
namespace {

std::string one_page() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] >>");
  return pdf.build("/Root 1 0 R");
}

TEST(ToolSession, RenderDocumentIsCachedByItsSourceBuffer) {
  ToolSession session;
  EXPECT_EQ(session.render_document(1).error().text(), "no such document");
  EXPECT_TRUE(session.render_cache.empty());

  const std::uint64_t id =
      session.engine.open_bytes("a.pdf", base::SharedBytes(quirelet::testing::byte_vector(one_page())), std::nullopt)
          .value();
  render::RenderDocument* first = session.render_document(id).value();
  EXPECT_TRUE(first->is_parsed());
  EXPECT_EQ(session.render_document(id).value(), first);

  // A new buffer with the same bytes is a different document state: the entry is made again.
  engine::DocumentSession& document = *session.engine.find(id);
  document.render_source = base::SharedBytes(
      std::vector<std::uint8_t>(document.render_source.span().begin(), document.render_source.span().end()));
  session.render_document(id).value();
  EXPECT_TRUE(session.render_cache.at(id).source.same_block(document.render_source));

  render::RenderRequest request;
  request.scale = 1;
  const render::RenderResult drawn = session.render_document(id).value()->run_job(request);
  EXPECT_FALSE(drawn.error);
  EXPECT_EQ(drawn.width, 72u);

  session.forget_document(id);
  EXPECT_TRUE(session.render_cache.empty());
}

}  // namespace
}  // namespace quirelet::automation
