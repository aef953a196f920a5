// Removing a word must leave every other glyph where the page drew it: the words around a
// redacted one are placed by pdftotext before and after, and a vertical line is checked through
// the rewriter itself.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <regex>
#include <string>

#include "quirelet/redact/apply.hpp"
#include "quirelet/redact/rewrite.hpp"
#include "redact_fixture.hpp"

namespace quirelet::redact {
namespace {

struct WordBox {
  // y0 is the upper edge and y1 the lower one, since y grows downward in this output.
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// pdftotext's word boxes (top-down y) by word; every word of these lines is distinct.
std::map<std::string, WordBox> word_boxes(const std::string& file) {
  const std::vector<std::uint8_t> bytes(file.begin(), file.end());
  const std::string path = test::write_temp(bytes, "redact-bbox");
  const auto run = testing::run_program({"/usr/bin/pdftotext", "-bbox", path, "-"});
  std::filesystem::remove(path);
  // Groups 1 to 4 are the box's edges and group 5 is the word. The pattern is static, so it is
  // compiled once for all the calls.
  static const std::regex kWord(
      R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
  std::map<std::string, WordBox> boxes;
  for (auto it = std::sregex_iterator(run.output.begin(), run.output.end(), kWord); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    // A repeated word would overwrite its earlier box.
    boxes[m[5]] = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
  }
  return boxes;
}

// One page showing `content` in /F1, with a redaction mark over `mark` when one is given.
std::string one_page(std::string_view font, std::string_view content, std::optional<std::string> mark = {}) {
  // The builder numbers objects in the order they are added: catalog 1, page tree 2, font 3,
  // content 4, page 5 and mark 6. The references are written out by hand, so adding an object in
  // between would break them.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [5 0 R] /Count 1 >>");
  pdf.add(font);
  pdf.add_stream("", content);
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 3 0 R >> "
      ">> /Annots [" +
      std::string(mark ? "6 0 R" : "") + "] >>");
  if (mark) pdf.add("<< /Type /Annot /Subtype /Redact /Rect [" + *mark + "] /IC [1 1 1] >>");
  return pdf.build("/Root 1 0 R");
}

TEST(GlyphPositionsTest, WordsAroundARedactedWordStayWherePdftotextPlacedThem) {
  struct Case {
    const char* name;
    std::string font;
    std::string content;
  };
  const std::string times = "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>";
  // Each case moves glyphs in a different way, and the gap left by the removed word has to allow
  // for all of it. The first font gives no widths. The second combines character spacing, word
  // spacing and horizontal scaling. In the third, "modern" is split over two strings, and the -120
  // adds 0.12 * 10 * 1.5 = 1.8 points. In the last the font size is 1 and the matrix scales by 9,
  // so a Tc of -0.2 is really -1.8 points.
  const Case cases[] = {
      {"a standard font without widths", times, "BT /F1 12.5 Tf 72 700 Td (A modern beamer theme) Tj ET"},
      {"bold, spaced and scaled",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
       "BT /F1 11 Tf 0.7 Tc 3 Tw 80 Tz 72 700 Td (A modern beamer theme) Tj ET"},
      {"a width table, kerning and wide scaling", std::string(test::kFont),
       "BT /F1 10 Tf 150 Tz 0.3 Tc 40 700 Td [(A) -120 (mo) 35 (dern beamer) -250 (theme)] TJ ET"},
      {"a moved and scaled text matrix", "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
       "BT /F1 1 Tf 9 0 0 9 60 700 Tm -0.2 Tc 2 Tw (A modern beamer theme) Tj ET"},
  };
  for (const Case& c : cases) {
    const std::map<std::string, WordBox> before = word_boxes(one_page(c.font, c.content));
    // A missing word is recorded as a failure and the loop moves on, because at() below would
    // throw and end the remaining cases.
    if (!before.contains("modern") || !before.contains("beamer") || !before.contains("theme")) {
      ADD_FAILURE() << c.name << ": pdftotext does not see the words";
      continue;
    }
    const WordBox word = before.at("modern");
    // The mark covers the word's glyphs and nothing of the spaces around it.
    const double mid = (word.y0 + word.y1) / 2;
    // Boxes count y from the top and Rect from the bottom of a 792-point page, so a word centred
    // at 92 gets a mark from 698 to 702. The 0.3 inset keeps the mark off the neighbouring spaces.
    const std::string mark = std::to_string(word.x0 + 0.3) + " " + std::to_string(792 - mid - 2) + " " +
                             std::to_string(word.x1 - 0.3) + " " + std::to_string(792 - mid + 2);
    cos::CosDocument document = test::load(one_page(c.font, c.content, mark));
    if (!apply_redactions(document, std::nullopt)) {
      ADD_FAILURE() << c.name << ": the redaction failed";
      continue;
    }
    const std::vector<std::uint8_t> saved = test::save(document);
    const std::map<std::string, WordBox> after = word_boxes(std::string(saved.begin(), saved.end()));
    EXPECT_FALSE(after.contains("modern")) << c.name;
    for (const char* kept : {"A", "beamer", "theme"}) {
      if (!after.contains(kept)) {
        ADD_FAILURE() << c.name << ": " << kept << " is gone";
        continue;
      }
      // Both x edges are compared: the first shows a word that shifted, the second one whose inner
      // spacing changed.
      EXPECT_NEAR(after.at(kept).x0, before.at(kept).x0, 0.02) << c.name << ": " << kept;
      EXPECT_NEAR(after.at(kept).x1, before.at(kept).x1, 0.02) << c.name << ": " << kept;
      EXPECT_NEAR(after.at(kept).y0, before.at(kept).y0, 0.02) << c.name << ": " << kept;
    }
  }
}

TEST(GlyphPositionsTest, VerticalTextLeavesTheRemovedGlyphsVerticalAdvance) {
  // Three 10-point glyphs down from y 700; the mark lies over the second one only.
  struct Case {
    const char* vertical_metrics;
    const char* adjustment;
  };
  // Each glyph moves the pen 10 points down by default, so the second one hangs from y 690, and
  // the removed glyph leaves 1000 in the array. With the W2 entry its vertical advance is 800
  // while its horizontal width stays 1000, so this case fails if the rewriter takes the wrong one.
  const Case cases[] = {{"", "[<0001> 1000 <0003>] TJ"}, {"/W2 [2 [-800 500 880]]", "[<0001> 800 <0003>] TJ"}};
  for (const Case& c : cases) {
    const std::string font =
        std::string(
            "<< /Type /Font /Subtype /Type0 /BaseFont /Mincho /Encoding /Identity-V /DescendantFonts [<< "
            "/Type /Font /Subtype /CIDFontType2 /BaseFont /Mincho /DW 1000 ") +
        c.vertical_metrics + " >>] >>";
    const std::string content = "BT /F1 10 Tf 100 700 Td <000100020003> Tj ET";
    cos::CosDocument document = test::load(one_page(font, content));
    // The rewriter is called directly, without a page, so the resources are built here and point
    // at object 3, the font that one_page adds.
    cos::CosDictionary fonts;
    fonts.set("F1", cos::CosObject(cos::ObjectId{3, 0}));
    cos::CosDictionary resources;
    resources.set("Font", cos::CosObject(std::move(fonts)));
    ContentRewriteContext context;
    // The area runs from y 684 to 689 around x 100, inside the second glyph and clear of the
    // first, which ends at 690.
    context.areas = {{96, 684, 104, 689}};
    const std::vector<std::uint8_t> parts[] = {std::vector<std::uint8_t>(content.begin(), content.end())};
    const ContentRewriteResult result = rewrite_content_for_redaction(document, context, parts, resources, Matrix{});
    // Exactly one glyph may go; a higher count would mean that a neighbour was taken along with
    // it.
    EXPECT_EQ(context.glyphs_removed, 1u) << c.vertical_metrics;
    ASSERT_TRUE(result.streams.at(0).has_value()) << c.vertical_metrics;
    const std::string out(result.streams[0]->begin(), result.streams[0]->end());
    EXPECT_NE(out.find(c.adjustment), std::string::npos) << c.vertical_metrics << " gave " << out;
  }
}

}  // namespace
}  // namespace quirelet::redact
