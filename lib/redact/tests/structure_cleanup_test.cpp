// The structure tree after applying marks: elements that describe marked content that changed
// lose their alternate texts and the kids whose content vanished or paints nothing any more;
// the rest of the tree stays as it was.
#include "quirelet/redact/structure_cleanup.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/redact/apply.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "redact_fixture.hpp"

namespace quirelet::redact {
namespace {

// The mark built in tagged_pdf spans x 60 to 110 and y 640 to 720, so it reaches the baselines at
// 700, 680 and 650 but not the one at 600. The image covers 75 to 95 by 660 to 680 and lies wholly
// inside. MCID 2 holds a bare move, which paints nothing even before redaction.
const std::string kTaggedContent =
    "/P <</MCID 0>> BDC BT /F1 12 Tf 72 700 Td (Secret) Tj ET EMC\n"
    "/P <</MCID 1>> BDC BT /F1 12 Tf 72 600 Td (Public) Tj ET EMC\n"
    "/P <</MCID 2>> BDC 0 0 m EMC\n"
    "/P <</MCID 3>> BDC BT /F1 12 Tf 72 650 Td (Secret plan) Tj ET EMC\n"
    "/Span <</MCID 4>> BDC BT /F1 12 Tf 72 680 Td (Hidden) Tj ET EMC\n"
    "/Figure <</MCID 5>> BDC q 20 0 0 20 75 660 cm /Im1 Do Q EMC\n";

// Objects: 1 catalog, 2 pages, 3 tree root, 4 to 8 elements, 9 page, 10 font, 11 content,
// 12 image, 13 mark.
std::string tagged_pdf(const std::string& content) {
  // The bodies name each other by fixed object numbers, which follow the order of the add calls. A
  // new object therefore belongs at the end, or every later reference shifts.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 3 0 R /MarkInfo << /Marked true >> >>");
  pdf.add("<< /Type /Pages /Kids [9 0 R] /Count 1 >>");
  pdf.add("<< /Type /StructTreeRoot /K [4 0 R 5 0 R 6 0 R 7 0 R] >>");
  // Mixes both kid forms: plain integers and an MCR dictionary. That MCR has no /Pg, so its page
  // has to come from the element's own /Pg.
  pdf.add(
      "<< /S /P /P 3 0 R /Pg 9 0 R /K [0 2 << /Type /MCR /MCID 3 >>] /Alt (secret alt) "
      "/ActualText (Secret plan) /E (SP) >>");
  pdf.add("<< /S /P /P 3 0 R /Pg 9 0 R /K 1 /Alt (public) >>");
  pdf.add("<< /S /Span /P 3 0 R /Pg 9 0 R /K 4 /Alt (hidden) >>");
  // No /Pg and no MCID here, only a child element, so any change below it concerns the child's
  // content and not its own.
  pdf.add("<< /S /Div /P 3 0 R /K [8 0 R] /Alt (division) >>");
  // The reverse of element 4: the element has no /Pg and its single kid names the page itself.
  pdf.add("<< /S /Figure /P 7 0 R /K << /Type /MCR /Pg 9 0 R /MCID 5 >> /Alt (picture of the plan) >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 11 0 R /StructParents 0 "
      "/Resources << /Font << /F1 10 0 R >> /XObject << /Im1 12 0 R >> >> /Annots [13 0 R] >>");
  pdf.add(std::string(test::kFont));
  pdf.add_stream("", content);
  pdf.add_stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                 "\x80");
  pdf.add("<< /Type /Annot /Subtype /Redact /Rect [60 640 110 720] >>");
  return pdf.build("/Root 1 0 R");
}

// Stores the handle in `held` so that the object stays alive while the caller uses the returned
// reference. The number must belong to a dictionary, because the pointer is dereferenced without a
// check.
const cos::CosDictionary& element(const cos::CosDocument& document, std::uint32_t number,
                                  std::vector<cos::ObjectRef>& held) {
  held.push_back(document.get_object(number));
  return *held.back()->dictionary_of();
}

TEST(StructureCleanupTest, ElementsOfChangedContentLoseAltTextsAndEmptiedKids) {
  cos::CosDocument document = test::load(tagged_pdf(kTaggedContent));
  const auto applied = apply_redactions(document, std::nullopt);
  ASSERT_TRUE(applied.has_value()) << applied.error().describe();
  const std::vector<std::uint8_t> saved = test::save(document);
  // Without qpdf only this block is skipped; the checks on the document in memory below still run.
  if (testing::qpdf_available()) {
    EXPECT_EQ(testing::run_qpdf("--check", saved, testing::QpdfOutput::None).exit_code, 0);
    // QDF mode without object streams writes the strings uncompressed, so a plain byte search can
    // find them.
    const std::vector<std::uint8_t> written = testing::run_qpdf("--qdf --object-streams=disable", saved).output;
    const std::string qdf(written.begin(), written.end());
    for (const char* gone : {"secret alt", "Secret plan", "picture of the plan", "(hidden)"})
      EXPECT_EQ(qdf.find(gone), std::string::npos) << gone;
    // Shows that the search does find an alternate text that was kept. It is case-sensitive, so
    // the page's own "Public" cannot satisfy it.
    EXPECT_NE(qdf.find("(public)"), std::string::npos);
  }
  // The saved file is renumbered, so the elements are looked at before saving.
  const cos::CosDocument& reloaded = document;
  // `reloaded` is a reference to the document in memory, not a parse of `saved`, so the object
  // numbers from tagged_pdf still apply.
  std::vector<cos::ObjectRef> held;
  const cos::CosDictionary& partly = element(reloaded, 4, held);
  EXPECT_FALSE(partly.contains("Alt"));
  EXPECT_FALSE(partly.contains("ActualText"));
  EXPECT_FALSE(partly.contains("E"));
  // MCID 0 vanished, MCID 2 never painted, MCID 3 lost a word but still shows text.
  ASSERT_NE(partly.get("K"), nullptr);
  // /K stays an array even with one kid left. These checks are fatal because the next ones
  // dereference the pointer and read index 0.
  ASSERT_NE(partly.get("K")->as_array(), nullptr);
  ASSERT_EQ(partly.get("K")->as_array()->size(), 1u);
  EXPECT_EQ(kid_mcid_on_page(partly.get("K")->as_array()->at(0), cos::ObjectId{9, 0}, {9, 0}), 3);
  const cos::CosDictionary& untouched = element(reloaded, 5, held);
  EXPECT_EQ(untouched.get("Alt")->as_string()->view(), "public");
  // A single integer kid keeps its form and is not wrapped in an array.
  EXPECT_EQ(untouched.get_integer("K"), 1);
  // Element 6 had a bare integer as /K and element 8 a single dictionary. With their only kid
  // gone, the key itself must go rather than stay behind as an empty array.
  for (const std::uint32_t gone : {6u, 8u}) {
    const cos::CosDictionary& emptied = element(reloaded, gone, held);
    EXPECT_FALSE(emptied.contains("K")) << gone;
    EXPECT_FALSE(emptied.contains("Alt")) << gone;
  }
  EXPECT_TRUE(element(reloaded, 7, held).contains("Alt")) << "a parent without marked content of its own";
}

TEST(StructureCleanupTest, ChangesOutsideMarkedContentLeaveTheTreeAlone) {
  // The redacted text stands outside every marked section, so the bytes of MCID 0 are the same
  // before and after, although the page content as a whole changes.
  const std::string content =
      "/P <</MCID 0>> BDC BT /F1 12 Tf 72 600 Td (Public) Tj ET EMC\n"
      "BT /F1 12 Tf 72 700 Td (Secret) Tj ET\n";
  cos::CosDocument document = test::load(tagged_pdf(content));
  // A copy by value, taken before the marks are applied; a handle to the same object would later
  // be compared with itself.
  const cos::CosObject before = *document.get_object(4);
  ASSERT_TRUE(apply_redactions(document, std::nullopt).has_value());
  EXPECT_EQ(*document.get_object(4), before);
}

TEST(StructureCleanupTest, MarkedContentIsCollectedForEveryOpenMcid) {
  // MCID 2 is nested in MCID 1 and written as a real. /X has no properties, /Named gives them by
  // name without an inline MCID, and the last EMC closes nothing, which the collector has to
  // tolerate.
  const std::string content =
      "/P <</MCID 1>> BDC 0 0 m 1 1 l /Span <</MCID 2.0>> BDC BT [() 5] TJ ET EMC /X BMC 0 0 1 1 re f EMC EMC\n"
      "/P /Named BDC (x) Tj EMC EMC\n";
  const auto map = collect_marked_content(base::byte_view(content));
  // Neither /X nor /Named adds an entry, and 2.0 is filed under key 2.
  ASSERT_EQ(map.size(), 2u);
  EXPECT_TRUE(map.at(1).paints) << "the fill inside the unnumbered section";
  EXPECT_FALSE(map.at(2).paints) << "an empty string shows nothing";
  const std::string inner(map.at(2).bytes.begin(), map.at(2).bytes.end());
  const std::string outer(map.at(1).bytes.begin(), map.at(1).bytes.end());
  // Operators in a nested section count for each MCID open around them, so the outer bytes contain
  // the inner ones.
  EXPECT_NE(outer.find(inner), std::string::npos);
  EXPECT_NE(outer.find("re"), std::string::npos);
  EXPECT_EQ(outer.find("Tj"), std::string::npos) << "after the section closed";
}

TEST(StructureCleanupTest, KidsNameAnMcidOnlyOnTheirPage) {
  const cos::ObjectId page{9, 0};
  // Without `pg` the /Pg key is left out, which makes the kid fall back on the inherited page.
  const auto mcr = [](std::string_view type, std::optional<cos::ObjectId> pg, cos::CosObject mcid) {
    cos::CosDictionary dict;
    dict.set("Type", cos::CosObject::new_name(type));
    if (pg) dict.set("Pg", cos::CosObject(*pg));
    dict.set("MCID", std::move(mcid));
    return cos::CosObject(std::move(dict));
  };
  struct Case {
    const char* name;
    cos::CosObject kid;
    std::optional<cos::ObjectId> inherited;
    std::optional<std::int64_t> mcid;
  };
  // A kid's own /Pg wins over the inherited page: with /Pg 10 0 and page 9 0 inherited, the result
  // is none. Generations count too, so 9 1 is not 9 0. An OBJR gives none even with a matching
  // page and an MCID, because its type decides first.
  const Case cases[] = {
      {"integer on the page", cos::CosObject(4), page, 4},
      {"integer without a page", cos::CosObject(4), std::nullopt, std::nullopt},
      {"integer on another page", cos::CosObject(4), cos::ObjectId{9, 1}, std::nullopt},
      {"reference with its own page", mcr("MCR", page, cos::CosObject(7)), std::nullopt, 7},
      {"reference on another page", mcr("MCR", cos::ObjectId{10, 0}, cos::CosObject(7)), page, std::nullopt},
      {"reference with an integral real", mcr("MCR", std::nullopt, cos::CosObject(2.0)), page, 2},
      {"reference with a fraction", mcr("MCR", std::nullopt, cos::CosObject(2.5)), page, std::nullopt},
      {"object reference", mcr("OBJR", page, cos::CosObject(7)), page, std::nullopt},
      {"element by reference", cos::CosObject(cos::ObjectId{4, 0}), page, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(kid_mcid_on_page(c.kid, c.inherited, page), c.mcid) << c.name;
}

}  // namespace
}  // namespace quirelet::redact
