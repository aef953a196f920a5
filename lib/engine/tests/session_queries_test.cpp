// The name a document goes by in the window's title, from documents opened as the window opens
// them: the Info title when the viewer preferences ask for it and it is no placeholder.
#include "quirelet/engine/display_title.hpp"

#include <gtest/gtest.h>

#include <string>

#include "quirelet/engine/engine.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

// A one-page document named "report.pdf" with `preferences` in its catalogue and `title` (a PDF
// string, or nothing) in its Info dictionary.
std::string title_seen(const std::string& preferences, const std::string& title) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R " + preferences + " >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  const std::string info = title.empty() ? "" : " /Info 4 0 R";
  if (!title.empty()) pdf.add("<< /Title " + title + " >>");
  Engine engine;
  const auto id =
      engine.open_bytes("report.pdf", base::SharedBytes(testing::byte_vector(pdf.build("/Root 1 0 R" + info))), {});
  EXPECT_TRUE(id) << (id ? "" : id.error().describe());
  return id ? display_title(*engine.find(*id)) : std::string();
}

TEST(DisplayTitle, TheDocumentsOwnTitleOnlyWhenAskedForAndMeaningful) {
  const std::string asked = "/ViewerPreferences << /DisplayDocTitle true >>";
  struct Case {
    std::string preferences, title, expected;
  };
  const Case cases[] = {
      {asked, "(  Quarterly figures \\t)", "Quarterly figures"},
      {"", "(Quarterly figures)", "report.pdf"},
      {"/ViewerPreferences << /DisplayDocTitle false >>", "(Quarterly figures)", "report.pdf"},
      {asked, "", "report.pdf"},
      {asked, "(   )", "report.pdf"},
      {asked, "(UnTitled)", "report.pdf"},
      {asked, "(about:blank)", "report.pdf"},
      {asked, "(Blob:https://example.org/1)", "report.pdf"},
      {asked, "(data:text/html,x)", "report.pdf"},
      {asked, "(about: our work)", "about: our work"},
      {asked, "(Untitled draft)", "Untitled draft"},
      {asked, "<FEFF00C4006E006400650072>", "\xC3\x84nder"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(title_seen(c.preferences, c.title), c.expected) << c.preferences << " " << c.title;
  }
}

}  // namespace
}  // namespace quirelet::engine
