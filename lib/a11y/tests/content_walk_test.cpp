// The marked-content walk over one page: what it counts as untagged painting, which fonts it
// records, and how it enters form XObjects.
#include "quirelet/a11y/content_walk.hpp"

#include <gtest/gtest.h>

#include "a11y_fixture.hpp"
#include "quirelet/a11y/structure_lookups.hpp"
#include "quirelet/pagetree/page_content.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::a11y::test {
namespace {

// The expected survey of one content stream. `text` and `image` tell whether the page shows any at
// all, tagged or not, so tagged text expects 0 untagged items and still text = true.
struct WalkCase {
  std::string_view name;
  std::string content;
  std::uint64_t untagged;
  bool text = false;
  bool image = false;
};

// The object numbers in the trailing comments are the ones kResources refers to, so new objects
// belong at the end.
ContentSurvey walk_page(const std::string& content, const std::string& resources) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources " + resources + " >>");
  pdf.add_stream("", content);
  // Object 5 is not referenced from the catalog; it keeps the font at number 6.
  pdf.add("<< /Type /StructTreeRoot >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");  // 6
  pdf.add_stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                 "x");                                                                // 7
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 5 5 re f");  // 8: no resources of its own
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /Loop 9 0 R >> >>",
                 "0 0 1 1 re f /Loop Do");  // 9: paints itself
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "BT /F1 9 Tf (in a form) Tj ET");  // 10
  const cos::CosDocument doc = load_pdf(pdf.build("/Root 1 0 R"));
  const auto pages = pagetree::flatten_page_tree(doc);
  ContentSurvey survey;
  const cos::CosDictionary page_resources = resource_subdictionary(pages.at(0).dict, doc, "Resources");
  // The 4 is the key under which the survey files this page's results. It differs from the page's
  // real index, 0, so the tests also show that the walk uses the key it is given.
  WalkContext context{doc, survey, {}, 4, 0};
  walk_marked_content(context, pagetree::page_content_bytes(doc, pages[0].dict), page_resources, false, 0);
  // Each form entered must also be left again, even the one that paints itself; a form still on
  // the path would be refused the next time it is painted.
  EXPECT_TRUE(context.forms_on_path.empty());
  return survey;
}

// F1 is an indirect font and F2 a direct one. P0 carries an MCID and P1 doesn't. The names F9 and
// P9, used by some cases, are missing on purpose.
const std::string kResources =
    "<< /Font << /F1 6 0 R /F2 << /Type /Font /Subtype /Type1 >> >> /XObject << /Im 7 0 R /Fm 8 0 R /Loop 9 0 R /Tx 10 "
    "0 R >> "
    "/Properties << /P0 << /MCID 0 >> /P1 << /Lang (en) >> >> >>";

TEST(ContentWalk, CountsPaintingOutsideTaggedContent) {
  // Painting a form isn't counted itself, only what the form paints: "/Fm Do" gives 1 for the fill
  // inside. In "/Loop Do /Loop Do" each call fills one rectangle and the inner call is refused
  // because the form is already on the path, so the total is 2. An image counts directly, as one
  // item.
  const WalkCase cases[] = {
      {"text without marked content", "BT /F1 12 Tf (Hi) Tj ET", 1, true},
      {"text tagged with an MCID", "/P << /MCID 0 >> BDC BT /F1 12 Tf (Hi) Tj ET EMC", 0, true},
      {"BDC with one operand", "/Span BDC BT (Hi) Tj ET EMC", 1, true},
      {"artifact sequence", "/Artifact BMC BT (Hi) ' ET EMC", 0, true},
      {"artifact BDC", "/Artifact << /Type /Pagination >> BDC 0 0 1 1 re f EMC", 0},
      {"named property list with MCID", "/P /P0 BDC 0 0 1 1 re f EMC", 0},
      {"named property list without MCID", "/P /P1 BDC 0 0 1 1 re f EMC", 1},
      {"named property list that is missing", "/P /P9 BDC 0 0 1 1 re f EMC", 1},
      {"nested sequence inherits the artifact", "/Artifact BMC /Span BMC 0 0 1 1 re f EMC EMC", 0},
      {"extra EMC changes nothing", "EMC EMC 0 0 1 1 re f", 1},
      {"clipped path paints nothing", "0 0 1 1 re W n", 0},
      {"B* and sh count once each", "0 0 1 1 re B* /Sh sh", 2},
      {"three fills", "0 0 1 1 re f 0 0 1 1 re F 0 0 1 1 re s", 3},
      {"image XObject", "/Im Do", 1, false, true},
      {"inline image", "BI /W 1 /H 1 /CS /G /BPC 8 ID x EI", 1, false, true},
      {"form inside qualifying content", "/Artifact BMC /Fm Do EMC", 0},
      {"form without resources paints once", "/Fm Do", 1},
      {"form that paints itself is entered once per painting", "/Loop Do /Loop Do", 2},
      {"text in a form", "/Tx Do", 1, true},
      {"BDC left open", "/P << /MCID 0 >> BDC 0 0 1 1 re f", 0},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ContentSurvey survey = walk_page(c.content, kResources);
    // A page without untagged items has no entry in the map, so absence is read as 0. The check
    // two lines down makes sure that no entry with 0 is stored.
    const std::uint64_t untagged = survey.untagged_items.contains(4) ? survey.untagged_items.at(4) : 0;
    EXPECT_EQ(untagged, c.untagged);
    EXPECT_EQ(survey.untagged_items.contains(4), c.untagged > 0);
    EXPECT_EQ(survey.has_text, c.text);
    EXPECT_EQ(survey.has_image, c.image);
  }
}

// F2 has no object number to record and F9 doesn't exist, so neither appears in the set.
TEST(ContentWalk, RecordsIndirectFontsOnly) {
  const ContentSurvey survey = walk_page("BT /F1 12 Tf /F2 9 Tf /F9 9 Tf (x) Tj ET /Tx Do", kResources);
  ASSERT_TRUE(survey.fonts_used.contains(4));
  // The form has no Font resources of its own and uses the page's, so F1 is recorded once.
  EXPECT_EQ(survey.fonts_used.at(4), (std::set<cos::ObjectId>{{6, 0}}));
}

TEST(ContentWalk, StopsBelowTwelveNestedForms) {
  // Forms 6 to 18 each paint the next; 18 fills a rectangle.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /XObject << /X 6 0 R >> >> >>");
  pdf.add_stream("", "/X Do");
  // A filler for object 5, so that the forms start at 6.
  pdf.add("<< >>");
  // Each form names the next one X in its own resources, so the same content "/X Do" leads one
  // level deeper every time.
  for (int n = 6; n <= 18; ++n) {
    if (n < 18)
      pdf.add_stream("/Subtype /Form /Resources << /XObject << /X " + ref(n + 1) + " >> >>", "0 0 1 1 re f /X Do");
    else
      pdf.add_stream("/Subtype /Form", "0 0 1 1 re f");
  }
  const cos::CosDocument doc = load_pdf(pdf.build("/Root 1 0 R"));
  const auto pages = pagetree::flatten_page_tree(doc);
  ContentSurvey survey;
  WalkContext context{doc, survey, {}, 0, 0};
  walk_marked_content(context, pagetree::page_content_bytes(doc, pages.at(0).dict),
                      resource_subdictionary(pages[0].dict, doc, "Resources"), false, 0);
  // Forms 6 to 17 are entered (12 of them); the 13th, object 18, is not.
  EXPECT_EQ(survey.untagged_items.at(0), 12u);
}

TEST(ContentWalk, FormsPaintingFormsManyTimesStopAtTheWalkBudget) {
  // Each of forms 6 to 11 paints the next one ten times: a million walks without the budget.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /XObject << /X 6 0 R >> >> >>");
  pdf.add_stream("", "/X Do");
  pdf.add("<< >>");
  // Forms 6 to 10 only paint the next form and form 11 does the filling. Without a limit that is 1
  // + 10 + 100 + 1,000 + 10,000 + 100,000 = 111,111 walks. The nesting is only six deep, so the
  // depth limit doesn't stop it.
  for (int n = 6; n <= 11; ++n) {
    if (n < 11) {
      pdf.add_stream("/Subtype /Form /Resources << /XObject << /X " + ref(n + 1) + " >> >>",
                     "/X Do /X Do /X Do /X Do /X Do /X Do /X Do /X Do /X Do /X Do");
    } else {
      pdf.add_stream("/Subtype /Form", "0 0 1 1 re f");
    }
  }
  const cos::CosDocument doc = load_pdf(pdf.build("/Root 1 0 R"));
  const auto pages = pagetree::flatten_page_tree(doc);
  ContentSurvey survey;
  WalkContext context{doc, survey, {}, 0, 0};
  walk_marked_content(context, pagetree::page_content_bytes(doc, pages.at(0).dict),
                      resource_subdictionary(pages[0].dict, doc, "Resources"), false, 0);
  // The counter must end exactly at the budget: further forms are neither entered nor counted.
  EXPECT_EQ(context.forms_walked, kMaxFormWalksPerPage);
  EXPECT_GT(survey.untagged_items.at(0), 0u);
  // Fewer fills than walks, since walks through forms 6 to 10 use up the budget without painting
  // anything.
  EXPECT_LT(survey.untagged_items.at(0), kMaxFormWalksPerPage);
}

}  // namespace
}  // namespace quirelet::a11y::test
