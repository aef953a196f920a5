/*
 * Checks the documents made from nothing: blank pages, a page appended by hand, the information
 * dictionary and plain text laid out in Helvetica. Each test builds a document in memory and reads
 * its dictionaries and page contents back through the probe functions. The text tests compare the
 * content streams literally, so a change of margin, line spacing or number format shows up here.
 * Where qpdf is used, it comes after the structural checks, which therefore run first.
 */
#include "quirelet/create/new_document.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document_probe.hpp"
#include "quirelet/create/text_document.hpp"
#include "quirelet/testing/qpdf.hpp"

namespace quirelet::create {
namespace {

using probe::object_dict;
using probe::page_content;
using probe::page_ids;

TEST(BlankDocument, OnePageHasTheGivenBoxNoContentAndNoInfo) {
  auto doc = new_blank_document(612, 792, 1);
  ASSERT_TRUE(doc);
  const auto pages = page_ids(*doc);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(probe::pages_node(*doc).get_integer("Count"), 1);
  const cos::CosDictionary page = object_dict(*doc, pages[0].number);
  const cos::CosArray& box = *page.get("MediaBox")->as_array();
  ASSERT_EQ(box.size(), 4u);
  // The corner at the origin is stored as an integer and the size as reals; the two accessors
  // return null for the other type, so the number types are pinned too.
  EXPECT_NE(box[0].as_integer(), nullptr);
  ASSERT_NE(box[2].as_real(), nullptr);
  EXPECT_EQ(*box[2].as_real(), 612.0);
  EXPECT_EQ(*box[3].as_real(), 792.0);
  // /Resources must be present even though it is empty, while /Contents and /Info must be absent
  // altogether.
  EXPECT_TRUE(page.get("Resources")->as_dictionary()->empty());
  EXPECT_FALSE(page.contains("Contents"));
  EXPECT_FALSE(doc->trailer().contains("Info"));
}

TEST(BlankDocument, SizesAndCountsAtAndBeyondTheLimits) {
  struct Case {
    double width, height;
    std::uint64_t count;
    bool accepted;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Sides of exactly 3 and 14400 points are accepted, 2.99 and 14400.01 are not. A count of 0 or
  // 10001 is refused, as are NaN and infinity, and each refusal gives the same message.
  for (const Case& c :
       {Case{3, 14400, 1, true}, Case{612, 792, 2, true}, Case{2.99, 792, 1, false}, Case{612, 14400.01, 1, false},
        Case{612, 792, 0, false}, Case{612, 792, 10001, false}, Case{nan, 792, 1, false}, Case{612, inf, 1, false}}) {
    auto doc = new_blank_document(c.width, c.height, c.count);
    EXPECT_EQ(doc.has_value(), c.accepted) << c.width << " x " << c.height << " x " << c.count;
    if (doc) {
      EXPECT_EQ(page_ids(*doc).size(), c.count);
    } else {
      EXPECT_EQ(doc.error().describe(), "invalid page size or count");
    }
  }
}

TEST(BlankDocument, PagesKeepTheirOrderAndTheFilePassesQpdf) {
  auto doc = new_blank_document(200, 300, 3);
  ASSERT_TRUE(doc);
  const auto pages = page_ids(*doc);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_LT(pages[0].number, pages[1].number);
  EXPECT_LT(pages[1].number, pages[2].number);
  EXPECT_EQ(probe::pages_node(*doc).get_integer("Count"), 3);
  QUIRELET_REQUIRE_QPDF();
  const auto run = testing::run_qpdf("--check", probe::saved(*doc), testing::QpdfOutput::None);
  EXPECT_EQ(run.exit_code, 0) << run.messages;
}

TEST(AppendPage, ADocumentWithoutAPageTreeIsRefusedUnchanged) {
  cos::CosDocument doc = cos::CosDocument::create();
  // Without /Root there is no way from the trailer to the page tree. The object number is noted
  // before the call and compared after it, to show that the refused page, including its content
  // stream, has used none.
  doc.remove_trailer_entry("Root");
  const auto next = doc.next_number();
  auto page = append_page(doc, 100, 100, {}, std::vector<std::uint8_t>{'q'});
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error().describe(), "the new document has no page tree");
  EXPECT_EQ(doc.next_number(), next);
}

TEST(DocumentInfo, HoldsTitleAndProducerOnly) {
  cos::CosDocument doc = cos::CosDocument::create();
  // The accented letters show that the title survives being encoded as a PDF text string and
  // decoded again.
  set_document_info(doc, "Résumé");
  const cos::CosDictionary info = object_dict(doc, doc.trailer().get_reference("Info")->number);
  ASSERT_EQ(info.size(), 2u);
  EXPECT_EQ(info.entries()[0].key, "Title");
  EXPECT_EQ(cos::decode_text_string(*info.get("Title")->as_string()), "Résumé");
  EXPECT_EQ(info.get("Producer")->as_string()->view(), "Vellumor");
}

std::vector<std::string> page_contents(const cos::CosDocument& doc) {
  std::vector<std::string> out;
  for (const cos::ObjectId id : page_ids(doc)) out.push_back(page_content(doc, id));
  return out;
}

std::string lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i + 1) + "\n";
  text.pop_back();
  return text;
}

TEST(TextDocument, EmptyTextIsOnePageOfOneEmptyLine) {
  auto doc = build_text_document("Clipboard", "", 612, 792, 11);
  ASSERT_TRUE(doc);
  // The line spacing is 1.25 times the font size, 11 * 1.25 = 13.75, and the first baseline lies
  // one 72-point margin and one font size below the top: 792 - 72 - 11 = 709. Empty text still
  // shows one empty string.
  EXPECT_EQ(page_contents(*doc), std::vector<std::string>{"BT /F1 11 Tf 13.750 TL 72 709.000 Td\n() Tj T*\nET\n"});
  const cos::CosDictionary info = object_dict(*doc, doc->trailer().get_reference("Info")->number);
  EXPECT_EQ(info.get("Title")->as_string()->view(), "Clipboard");
}

TEST(TextDocument, PageBreaksAndLineBreaks) {
  struct Case {
    std::string text;
    std::vector<std::vector<std::string>> pages;  // the strings each page shows
  };
  // Collects the shown strings with their parentheses. It relies on each string standing at the
  // start of its own line and ending before " Tj", so a case whose text contains " Tj" would be
  // cut short.
  const auto shown = [](const std::string& content) {
    std::vector<std::string> out;
    for (std::size_t at = content.find("\n("); at != std::string::npos; at = content.find("\n(", at + 1)) {
      out.push_back(content.substr(at + 1, content.find(" Tj", at) - at - 1));
    }
    return out;
  };
  // CR LF counts as one break and a lone CR as another form of it; a tab becomes four spaces. A
  // form feed starts a new page even at the beginning or end of the text, which leaves a page with
  // one empty string. Parentheses are escaped, the euro sign becomes the single byte 0x80, and a
  // character the font's encoding lacks becomes a question mark.
  const std::vector<Case> cases = {
      {"a\r\nb", {{"(a)", "(b)"}}},
      {"a\rb", {{"(a)", "(b)"}}},
      {"a\n\nb", {{"(a)", "()", "(b)"}}},
      {"a\tb", {{"(a    b)"}}},
      {"one\ftwo", {{"(one)"}, {"(two)"}}},
      {"\fx", {{"()"}, {"(x)"}}},
      {"a\f\fb", {{"(a)"}, {"()"}, {"(b)"}}},
      {"x\f", {{"(x)"}, {"()"}}},
      {"(a)", {{"(\\(a\\))"}}},
      {"\u20ac\u00e9\u4e2d", {{"(\x80\xe9?)"}}},
  };
  for (const Case& c : cases) {
    auto doc = build_text_document("t", c.text, 612, 792, 11);
    ASSERT_TRUE(doc);
    std::vector<std::vector<std::string>> pages;
    for (const std::string& content : page_contents(*doc)) pages.push_back(shown(content));
    EXPECT_EQ(pages, c.pages) << c.text;
  }
}

TEST(TextDocument, FortySevenLinesFillAPage) {
  struct Case {
    std::string text;
    double size;
    std::size_t pages;
  };
  // With 72 points kept free at top and bottom, 648 remain: 648 / 13.75 is 47.1, so 47 lines fit
  // at size 11, and 648 / 90 is 7.2, so 7 fit at size 72. A form feed right after a full page must
  // not add a blank one: 47 lines and "more" make two pages, not three.
  for (const Case& c : {Case{lines(47), 11, 1}, Case{lines(48), 11, 2}, Case{lines(47) + "\fmore", 11, 2},
                        Case{lines(7), 72, 1}, Case{lines(8), 72, 2}, Case{lines(8), 100, 2}}) {
    auto doc = build_text_document("t", c.text, 612, 792, c.size);
    ASSERT_TRUE(doc);
    EXPECT_EQ(page_ids(*doc).size(), c.pages) << c.size << " " << c.text.size();
  }
}

TEST(TextDocument, FontSizeIsClampedInTheHeaderLine) {
  struct Case {
    double requested;
    std::string header;
  };
  // Sizes are held between 4 and 72, but zero and negative ones fall back to 11 instead of 4. The
  // other numbers follow from the size used: 4 gives a spacing of 5 and a baseline at 792 - 72 - 4
  // = 716, and 10.5 gives 13.125 and 709.5.
  for (const Case& c :
       {Case{2, "BT /F1 4 Tf 5.000 TL 72 716.000 Td\n"}, Case{100, "BT /F1 72 Tf 90.000 TL 72 648.000 Td\n"},
        Case{0, "BT /F1 11 Tf 13.750 TL 72 709.000 Td\n"}, Case{-5, "BT /F1 11 Tf 13.750 TL 72 709.000 Td\n"},
        Case{10.5, "BT /F1 10.5 Tf 13.125 TL 72 709.500 Td\n"}}) {
    auto doc = build_text_document("t", "x", 612, 792, c.requested);
    ASSERT_TRUE(doc);
    EXPECT_EQ(page_contents(*doc)[0].substr(0, c.header.size()), c.header) << c.requested;
  }
}

TEST(TextDocument, OneFontObjectStoredFirstServesEveryPage) {
  auto doc = build_text_document("t", "a\fb", 612, 792, 11);
  ASSERT_TRUE(doc);
  const auto pages = page_ids(*doc);
  ASSERT_EQ(pages.size(), 2u);
  std::vector<std::uint32_t> fonts;
  for (const cos::ObjectId id : pages) {
    const cos::CosDictionary page = object_dict(*doc, id.number);
    fonts.push_back(page.get("Resources")->as_dictionary()->get("Font")->as_dictionary()->get_reference("F1")->number);
    // The font's number must be lower than that of each page's content stream, which shows that
    // the font was stored before them.
    EXPECT_LT(fonts.back(), page.get_reference("Contents")->number);
  }
  EXPECT_EQ(fonts[0], fonts[1]);
  EXPECT_EQ(object_dict(*doc, fonts[0]).get_name("BaseFont"), "Helvetica");
  QUIRELET_REQUIRE_QPDF();
  const auto run = testing::run_qpdf("--check", probe::saved(*doc), testing::QpdfOutput::None);
  EXPECT_EQ(run.exit_code, 0) << run.messages;
}

}  // namespace
}  // namespace quirelet::create
