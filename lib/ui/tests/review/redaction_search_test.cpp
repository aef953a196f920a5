// What Find text and redact searches: the pages as the window draws them, from the session's
// render source, with the values a form asks viewers to draw.
#include "review/redaction_search.hpp"

#include <gtest/gtest.h>

#include <string>

#include "quirelet/testing/testing.hpp"
#include "quirelet/testing/unmade_appearances.hpp"

namespace quirelet::gui {
namespace {

std::string one_text_page(const std::string& text) {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
      "/Contents 5 0 R >>");
  pdf.add_stream("", "BT /F1 12 Tf 72 700 Td (" + text + ") Tj ET");
  return pdf.build("/Root 1 0 R");
}

std::size_t matches(const engine::DocumentSession& session, const std::string& query) {
  RedactSearchForm form;
  form.redact_query = query;
  return find_redaction_targets(session, form).size();
}

TEST(RedactionSearch, ThePagesAreSearchedAsTheRenderSourceDrawsThem) {
  engine::Engine engine;
  const std::uint64_t id =
      engine
          .open_bytes(
              "form.pdf",
              base::SharedBytes(quirelet::testing::byte_vector(quirelet::testing::unmade_appearance_form(true))),
              std::nullopt)
          .value();
  engine::DocumentSession& session = *engine.find(id);
  EXPECT_EQ(matches(session, "Soup"), 1u);

  // Searching the file's own bytes again would still find the form's value.
  session.render_source = base::SharedBytes(quirelet::testing::byte_vector(one_text_page("Stew of the day")));
  EXPECT_EQ(matches(session, "Soup"), 0u);
  EXPECT_EQ(matches(session, "Stew"), 1u);
}

}  // namespace
}  // namespace quirelet::gui
