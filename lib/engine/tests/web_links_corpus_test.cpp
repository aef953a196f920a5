// Web addresses in the text of real documents: every address pdftotext prints on a page is
// proposed as a link there unless the page already has links, and the proposed rectangles hold
// the address's characters when pdftotext reads just that area.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/web_links.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

namespace fs = std::filesystem;

// Splits the output at the form feed that pdftotext writes after each page, so index 0 is page 1.
// The text after the last form feed leaves an extra entry, normally empty, and a run with no
// output gives a single empty page.
std::vector<std::string> pdftotext_pages(const fs::path& file) {
  const auto run = quirelet::testing::run_shell("pdftotext -enc UTF-8 '" + file.string() + "' - 2>/dev/null");
  std::vector<std::string> pages(1);
  for (const char c : run.output) {
    if (c == '\f')
      pages.emplace_back();
    else
      pages.back() += c;
  }
  return pages;
}

// The box is left, bottom, right, top, measured from the bottom of the page, while pdftotext crops
// from the top in pixels, one per point at its default resolution. Box [72.4, 700.2, 180.9, 712.6]
// with page_top 792 gives x 72, y 79, w 110 and h 14. The extra pixel makes up for rounding the
// corner down.
std::string area_text(const fs::path& file, std::uint64_t page, const annot::LinkRect& box, float page_top) {
  const auto x = static_cast<int>(std::floor(box[0]));
  const auto y = static_cast<int>(std::floor(page_top - box[3]));
  const auto w = static_cast<int>(std::ceil(box[2] - box[0])) + 1;
  const auto h = static_cast<int>(std::ceil(box[3] - box[1])) + 1;
  const std::string p = std::to_string(page + 1);
  return quirelet::testing::run_shell("pdftotext -enc UTF-8 -f " + p + " -l " + p + " -x " + std::to_string(x) +
                                      " -y " + std::to_string(y) + " -W " + std::to_string(w) + " -H " +
                                      std::to_string(h) + " '" + file.string() + "' - 2>/dev/null")
      .output;
}

TEST(WebLinksCorpus, AddressesInTheTextAreProposedOverTheirCharacters) {
  QUIRELET_REQUIRE_CORPUS();
  // 127 is the shell's exit code for a command it could not find.
  if (quirelet::testing::run_shell("pdftotext -v 2>&1").exit_code == 127) GTEST_SKIP() << "pdftotext is missing";
  const fs::path corpus = *quirelet::testing::corpus_dir();
  const std::regex address(R"((https?://|www\.)[A-Za-z0-9][A-Za-z0-9.]{3})", std::regex::icase);
  std::size_t checked = 0;
  std::size_t read_areas = 0;
  // Footnote marks set right before an address (as in text/deb-tl-latex-recommended_lnosuppl.pdf)
  // read as part of a word, so the address is not proposed: those files are left out here.
  for (const char* name :
       {"text/deb-tl-pictures_beamerswitch.pdf", "text/pdfbox_cweb.pdf", "text/pdfminer_issue-1062-filters.pdf",
        "text/opf_iBooks_Author_1.1_190_lorem-ipsum.pdf", "annots/qpdf_annotations-no-acroform-with-p.pdf"}) {
    const fs::path file = corpus / name;
    if (!fs::exists(file)) continue;
    SCOPED_TRACE(name);
    Engine engine;
    const auto id = engine.open_bytes(name, base::SharedBytes(quirelet::testing::read_file(file)), std::nullopt);
    ASSERT_TRUE(id) << id.error().describe();
    const DocumentSession& session = *engine.find(*id);
    const std::vector<LinkCandidate> found = engine.find_web_links(*id);
    const std::vector<std::string> pages = pdftotext_pages(file);
    // The second bound drops the extra entry after the last form feed.
    for (std::uint64_t page = 0; page < pages.size() && page < session.inspection.pages.size(); ++page) {
      const bool linked =
          std::ranges::any_of(session.inspection.links, [&](const auto& l) { return l.page_index == page; });
      for (auto it = std::sregex_iterator(pages[page].begin(), pages[page].end(), address);
           it != std::sregex_iterator(); ++it) {
        const std::string start = it->str();
        const bool proposed = std::ranges::any_of(
            found, [&](const LinkCandidate& c) { return c.page == page && c.url.find(start) != std::string::npos; });
        EXPECT_TRUE(proposed || linked) << start << " on page " << page + 1;
        ++checked;
      }
    }
    std::size_t areas = 0;
    for (const LinkCandidate& candidate : found) {
      const render::PageInfo& info = session.inspection.pages[candidate.page];
      ASSERT_FALSE(candidate.rects.empty());
      // Turned pages are passed over because area_text does not rotate the box. The counter rises
      // only on upright pages, so at most four candidates per file cost a pdftotext run.
      if (info.rotation != 0 || areas++ >= 4) continue;
      const annot::LinkRect& box = candidate.rects.front();
      EXPECT_GT(box[2] - box[0], 2);
      std::string head = candidate.url.substr(candidate.url.rfind("http://www.", 0) == 0 ? 7 : 0, 6);
      const std::string text = area_text(file, candidate.page, box, info.page_box[3]);
      EXPECT_NE(text.find(head), std::string::npos) << candidate.url << " reads as " << text;
      ++read_areas;
    }
  }
  // Separates a corpus without these samples, which skips, from one where addresses were found but
  // too few areas were read, which fails.
  if (checked == 0) GTEST_SKIP() << "no sample file of the corpus shows a web address";
  EXPECT_GE(read_areas, 3U);
}

}  // namespace
}  // namespace quirelet::engine
