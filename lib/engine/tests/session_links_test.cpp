// Link edits on open documents, each one undo step, and the link areas proposed for the web
// addresses written on the pages.
#include <gtest/gtest.h>

#include "quirelet/annot/links.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/web_links.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

using Op = EditOperation;
using quirelet::testing::PdfBuilder;

// Two pages; page 0 shows `lines`, one per text line, in Helvetica 12; /Annots of page 0 holds
// `annots`.
std::string text_document(const std::vector<std::string>& lines, const std::string& annots = "") {
  // Objects take their numbers from the order of the add calls, and the references written in the
  // strings rely on it: catalog 1, page tree 2, pages 3 and 4, content 5, font 6. The two text
  // annotations come last as 7 and 8, so `annots` can name them without moving the others.
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
      "/Resources << /Font << /F1 6 0 R >> >> " +
      (annots.empty() ? std::string() : "/Annots [" + annots + "] ") + ">>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  // The text starts at 72, 700 and T* goes down by the leading of 14, so the second line has its
  // baseline at 686. Lines go into the string operand unescaped, so they must not hold backslashes
  // or unbalanced parentheses.
  std::string content = "BT /F1 12 Tf 14 TL 72 700 Td\n";
  for (const std::string& line : lines) content += "(" + line + ") Tj T*\n";
  content += "ET\n";
  pdf.add_stream("", content);
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < 2; ++i) pdf.add("<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] >>");
  return pdf.build("/Root 1 0 R");
}

struct Fixture {
  Engine engine;
  std::uint64_t id = 0;
  explicit Fixture(const std::string& text) {
    // A fixed clock keeps times out of the results, so runs do not differ by when they happen.
    engine.clock = [] { return std::uint64_t{1700000000}; };
    auto opened = engine.open_bytes("doc.pdf", base::SharedBytes(quirelet::testing::byte_vector(text)), std::nullopt);
    // ASSERT_ macros can't be used in a constructor, so a failed open is only recorded here and
    // the id falls back to 0.
    EXPECT_TRUE(opened) << opened.error().describe();
    id = opened.value_or(0);
  }
  // Reads the links out of the current document on each call, so a list taken before an edit or an
  // undo has to be fetched again.
  std::vector<annot::LinkInfo> links() { return annot::list_links(*engine.find(id)->document); }
};

TEST(SessionLinks, EachLinkEditIsOneUndoStep) {
  Fixture f(text_document({"no address here"}));
  const annot::LinkStyle style;
  ASSERT_TRUE(
      apply_session_edit(f.engine, f.id, Op::AddLink{annot::LinkTarget::Page{1}, style, 0, {72, 72, 144, 100}}));
  // Changes the link just added instead of adding another: the count stays at 1 while target and
  // rectangle are the new ones.
  ASSERT_TRUE(apply_session_edit(f.engine, f.id,
                                 Op::SetLinkProperties{annot::LinkTarget::Uri{"https://example.org"},
                                                       PdfRect{10, 10, 50, 50}, std::nullopt, 0, 0}));
  auto links = f.links();
  ASSERT_EQ(links.size(), 1U);
  EXPECT_EQ(links[0].target, annot::LinkTarget(annot::LinkTarget::Uri{"https://example.org"}));
  EXPECT_EQ(links[0].rect, (annot::LinkRect{10, 10, 50, 50}));
  // The session keeps its own inspection of the document, which has to be refreshed by the edit as
  // well.
  EXPECT_EQ(f.engine.find(f.id)->inspection.links.size(), 1U);

  // One undo takes back the property change alone. The link itself stays, with its page target
  // again.
  ASSERT_TRUE(f.engine.undo(f.id));
  links = f.links();
  ASSERT_EQ(links.size(), 1U);
  EXPECT_EQ(links[0].target, annot::LinkTarget(annot::LinkTarget::Page{1}));

  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::DeleteLink{0, 0}));
  EXPECT_TRUE(f.links().empty());
  // With the last link deleted, removing all links is an error and not an edit that succeeds
  // without doing anything.
  const auto none = apply_session_edit(f.engine, f.id, Op::RemoveAllLinks{});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().describe(), "there are no links to remove");
  const auto missing = apply_session_edit(f.engine, f.id, Op::DeleteLink{0, 4});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().describe(), "there is no comment 4 on page 0");
  const auto empty = apply_session_edit(f.engine, f.id, Op::CreateLinksFromText{{0}, {}, {}});
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().describe(), "no web addresses were found");
}

TEST(SessionLinks, AddressesInTheTextBecomeCandidatesOverTheirCharacters) {
  Fixture f(text_document({"Visit https://example.org/docs, or", "see www.example.net."}));
  const std::vector<LinkCandidate> found = f.engine.find_web_links(f.id);
  ASSERT_EQ(found.size(), 2U);
  EXPECT_EQ(found[0].url, "https://example.org/docs");
  EXPECT_EQ(found[1].url, "http://www.example.net");
  for (const LinkCandidate& candidate : found) {
    EXPECT_EQ(candidate.page, 0U);
    ASSERT_EQ(candidate.rects.size(), 1U);
  }
  // The first line's baseline is at 700, the second's at 686; each box sits on its own line
  // and starts after "Visit " (2167/1000 of 12 points past 72) or "see " (1890/1000).
  const annot::LinkRect& first = found[0].rects[0];
  EXPECT_NEAR(first[0], 98.0, 0.05);
  EXPECT_NEAR(found[1].rects[0][0], 94.68, 0.05);
  EXPECT_LT(first[1], 702);
  EXPECT_GT(first[3], 705);
  EXPECT_LT(found[1].rects[0][3], first[3])
      << found[1].rects[0][1] << " " << found[1].rects[0][3] << " " << first[1] << " " << first[3];

  std::vector<annot::WebLinkPlacement> placements;
  for (const LinkCandidate& c : found) placements.push_back({c.page, c.rects, c.url});
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::CreateLinksFromText{{0}, {}, placements}));
  EXPECT_EQ(f.links().size(), 2U);
  // The same text yields no candidates once links lie over it, so a second run would not stack
  // links. An unknown document id gives an empty list too, not an error.
  EXPECT_TRUE(f.engine.find_web_links(f.id).empty());
  EXPECT_TRUE(f.engine.find_web_links(f.id + 100).empty());
}

// A line change reads as a blank in the search text, so an address ends with its line.
TEST(SessionLinks, AnAddressEndsWithItsLine) {
  Fixture f(text_document({"go to https://example.org/a/very/", "long/path now"}));
  const std::vector<LinkCandidate> found = f.engine.find_web_links(f.id);
  // The second line has neither a scheme nor www, so the rest of the path gives no candidate of
  // its own. The closing slash of the first line stays in the address.
  ASSERT_EQ(found.size(), 1U);
  EXPECT_EQ(found[0].url, "https://example.org/a/very/");
  EXPECT_EQ(found[0].rects.size(), 1U);
}

TEST(SessionLinks, CandidatesSkipBoxesUnderExistingLinks) {
  render::PageText text;
  for (const char c : std::string_view("www.ab.cd")) {
    // The size is read before the push, so character i spans 10i to 10(i + 1) across and 10 to 20
    // down from the page top. The nine characters end at x = 90.
    text.chars.push_back({std::string(1, c), 10.0f * static_cast<float>(text.size()), 10,
                          10.0f * static_cast<float>(text.size() + 1), 20});
    // One entry per character in each list; the same line id and no blanks make the characters one
    // unbroken address.
    text.line_ids.push_back(0);
    text.space_before.push_back(false);
  }
  const render::PageGeometry geometry{{0, 0, 200, 100}, {200, 100}, 0};
  // This link begins at x = 90, exactly where the address ends. A shared edge is no overlap, so
  // the candidate is kept.
  const std::vector<annot::LinkRect> touching{{90, 0, 120, 100}};
  // This one lies over a single character and reaches only partly into its height, yet the whole
  // candidate is dropped.
  const std::vector<annot::LinkRect> covering{{50, 85, 60, 95}};
  ASSERT_EQ(page_link_candidates(text, geometry, 3, {}).size(), 1U);
  const auto kept = page_link_candidates(text, geometry, 3, touching);
  ASSERT_EQ(kept.size(), 1U);
  // Vertical positions are flipped against the page height of 100: 10 to 20 from the top becomes
  // 80 to 90 from the bottom.
  EXPECT_EQ(kept[0].rects, (std::vector<annot::LinkRect>{{0, 80, 90, 90}}));
  EXPECT_EQ(kept[0].page, 3U);
  EXPECT_TRUE(page_link_candidates(text, geometry, 3, covering).empty());
}

}  // namespace
}  // namespace quirelet::engine
