// The structure-tree rules, each with fixtures that pass and fixtures that fail, and structure
// trees that loop, share elements, lack parents or nest too deep.
#include <gtest/gtest.h>

#include "a11y_fixture.hpp"
#include "quirelet/a11y/structure.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::a11y::test {
namespace {

using R = AccessibilityRule;

// One structure tree and one rule to run on it. The objects are numbered from 6, so "6 0 R" in
// root_kids means the first of them, and an empty list of messages means that the rule passes.
struct RuleCase {
  std::string_view name;
  R rule;
  std::string root_kids;
  std::vector<std::string> objects;
  std::vector<std::string> messages;
  std::string root_extra = {};
};

// The flattened page list lets the collector turn an element's Pg reference into a page index.
StructureInfo structure_of(const cos::CosDocument& doc) {
  return collect_structure_info(doc, pagetree::flatten_page_tree(doc));
}

// Drops the page of each finding and keeps the order; page indexes are compared in
// PagesComeFromTheElementOrItsParent.
std::vector<std::string> messages_of(const std::vector<Finding>& findings) {
  std::vector<std::string> messages;
  for (const Finding& finding : findings) messages.push_back(finding.message);
  return messages;
}

// Object 3 is the fixture's page, so messages about this figure say "on page 1".
const std::string kFigureOnPage = "<< /S /Figure /Pg 3 0 R /K 0 >>";

// The alternate text rules look at an element's surroundings. An Alt on a Div speaks for the
// figure below it, so FiguresAltText passes, but a second Alt on that figure fails NestedAltText
// because it won't be read. AltTextAssociated wants marked content at some depth: a Span two
// levels down is enough, a P without content is not. AltTextHidesAnnotation also searches
// downwards, and an annotation without a Rect doesn't count.
TEST(StructureRules, EachRulePassesAndFails) {
  // Regularity compares the widths of rows. With RowSpan 2 on one of two cells, the next row
  // starts with one column filled and its single cell makes 2. ColSpan 2 makes one cell match two,
  // while 2.5 isn't whole and counts as 1, hence "between 1 and 2". TableHeaders finds rows in the
  // table or its TBody, but not in a Div below that. For headings, H1 H3 H2 H4 gives two findings:
  // going back from H3 to H2 is allowed, and each step is measured from the heading just before. H
  // and H7 are not levels, so H7 after H2 is no skip.
  const RuleCase cases[] = {
      {"figure under a described Div",
       R::FiguresAltText,
       "[<< /S /Div /Alt (A chart) /K [" + kFigureOnPage + "] >>]",
       {},
       {}},
      {"figure without Alt",
       R::FiguresAltText,
       "[" + kFigureOnPage + "]",
       {},
       {"Figure element on page 1: no alternate text"}},
      {"Alt of spaces",
       R::FiguresAltText,
       "[<< /S /Figure /Alt (   ) /Pg 3 0 R >>]",
       {},
       {"Figure element on page 1: no alternate text"}},
      {"Alt given as a name",
       R::FiguresAltText,
       "[<< /S /Figure /Alt /Chart >>]",
       {},
       {"Figure element: no alternate text"}},
      {"role map makes Image a figure",
       R::FiguresAltText,
       "[<< /S /Image /K 0 >>]",
       {},
       {"Figure element: no alternate text"},
       "/RoleMap << /Image /Figure >>"},
      {"Alt through a reference", R::FiguresAltText, "[<< /S /Figure /Alt 6 0 R >>]", {"(Logo)"}, {}},
      {"figure alone with Alt", R::NestedAltText, "[<< /S /Figure /Alt (x) /K 0 >>]", {}, {}},
      {"Alt inside Alt",
       R::NestedAltText,
       "[<< /S /Div /Alt (A chart) /K [<< /S /Figure /Alt (bars) /Pg 3 0 R /K 0 >>] >>]",
       {},
       {"Figure element on page 1: its alternate text is inside another element's and will never be read"}},
      {"Alt with content below",
       R::AltTextAssociated,
       "[<< /S /Div /Alt (x) /K [<< /S /P /K [<< /S /Span /K 2 >>] >>] >>]",
       {},
       {}},
      {"Alt with marked-content reference",
       R::AltTextAssociated,
       "[<< /S /Div /Alt (x) /K << /Type /MCR /Pg 3 0 R /MCID 0 >> >>]",
       {},
       {}},
      {"Alt over elements only",
       R::AltTextAssociated,
       "[<< /S /Div /Alt (x) /K [<< /S /P >>] >>]",
       {},
       {"Div element: alternate text on an element with no page content"}},
      {"Alt over an OBJR without Rect",
       R::AltTextHidesAnnotation,
       "[<< /S /Link /Alt (Home) /K << /Type /OBJR /Obj 6 0 R >> >>]",
       {"<< /Subtype /Link >>"},
       {}},
      {"Alt over a link annotation",
       R::AltTextHidesAnnotation,
       "[<< /S /Link /Alt (Home) /K << /Type /OBJR /Obj 6 0 R >> >>]",
       {"<< /Subtype /Link /Rect [0 0 9 9] >>"},
       {"Link element: alternate text hides an annotation inside it"}},
      {"Alt over an annotation further down",
       R::AltTextHidesAnnotation,
       "[<< /S /Sect /Alt (Part) /K [<< /S /Link /K << /Type /OBJR /Obj 6 0 R >> >>] >>]",
       {"<< /Subtype /Widget /Rect [0 0 9 9] >>"},
       {"Sect element: alternate text hides an annotation inside it"}},
      {"formula with ActualText", R::OtherElementsAltText, "[<< /S /Formula /ActualText (E = mc2) >>]", {}, {}},
      {"formula without text",
       R::OtherElementsAltText,
       "[<< /S /Formula /Pg 3 0 R >>]",
       {},
       {"Formula element on page 1: no alternate text"}},
      {"rows in Table and TBody",
       R::TableRows,
       "[<< /S /Table /K [<< /S /TR >> << /S /TBody /K [<< /S /TR >>] >>] >>]",
       {},
       {}},
      {"row under a Div and a root row",
       R::TableRows,
       "[<< /S /Div /K [<< /S /TR >>] >> << /S /TR >>]",
       {},
       {"TR element: not in a Table, THead, TBody or TFoot", "TR element: not in a Table, THead, TBody or TFoot"}},
      {"cells in a row", R::TableCells, "[<< /S /TR /K [<< /S /TH >> << /S /TD >>] >>]", {}, {}},
      {"cell directly in a table",
       R::TableCells,
       "[<< /S /Table /K [<< /S /TD >>] >>]",
       {},
       {"TD element: not in a TR"}},
      {"table with a header cell",
       R::TableHeaders,
       "[<< /S /Table /K [<< /S /TR /K [<< /S /TD >>] >> << /S /TR /K [<< /S /TH >>] >>] >>]",
       {},
       {}},
      {"table of data cells only",
       R::TableHeaders,
       "[<< /S /Table /Pg 3 0 R /K [<< /S /TR /K [<< /S /TD >>] >>] >>]",
       {},
       {"Table element on page 1: no header cells (TH)"}},
      {"rows two levels down",
       R::TableHeaders,
       "[<< /S /Table /K [<< /S /TBody /K [<< /S /Div /K [<< /S /TR /K [<< /S /TH >>] >>] >>] >>] >>]",
       {},
       {"Table element: no header cells (TH)"}},
      {"row span fills the gap",
       R::TableRegularity,
       "[<< /S /Table /K [<< /S /TR /K [<< /S /TD /A << /RowSpan 2 >> >> << /S /TD >>] >> << /S /TR /K [<< /S /TD >>] "
       ">>] >>]",
       {},
       {}},
      {"one row is never irregular",
       R::TableRegularity,
       "[<< /S /Table /K [<< /S /TR /K [<< /S /TD >>] >>] >>]",
       {},
       {}},
      {"three cells then two",
       R::TableRegularity,
       "[<< /S /Table /Pg 3 0 R /K [<< /S /TR /K [<< /S /TD >> << /S /TD >> << /S /TD >>] >> << /S /TR /K [<< /S /TD "
       ">> << /S /TD >>] >>] >>]",
       {},
       {"Table element on page 1: rows have between 2 and 3 columns"}},
      {"ColSpan 2.5 counts as one",
       R::TableRegularity,
       "[<< /S /Table /K [<< /S /TR /K [<< /S /TD /A [<< /ColSpan 2.5 >>] >>] >> << /S /TR /K [<< /S /TD >> << /S /TD "
       ">>] >>] >>]",
       {},
       {"Table element: rows have between 1 and 2 columns"}},
      {"ColSpan 2 matches two cells",
       R::TableRegularity,
       "[<< /S /Table /K [<< /S /TR /K [<< /S /TD /A [1 << /ColSpan 2 >>] >>] >> << /S /TR /K [<< /S /TD >> << /S /TD "
       ">>] >>] >>]",
       {},
       {}},
      {"table with a summary", R::TableSummary, "[<< /S /Table /A << /O /Table /Summary (Prices) >> >>]", {}, {}},
      {"table without a summary", R::TableSummary, "[<< /S /Table >>]", {}, {"Table element: no summary"}},
      {"item in a list", R::ListItems, "[<< /S /L /K [<< /S /LI >>] >>]", {}, {}},
      {"item in a Div", R::ListItems, "[<< /S /Div /K [<< /S /LI >>] >>]", {}, {"LI element: not in an L (list)"}},
      {"labels in item, TOCI, Note, FENote, BibEntry",
       R::LblLBody,
       "[<< /S /LI /K [<< /S /Lbl >> << /S /LBody >>] >> << /S /TOCI /K [<< /S /Lbl >>] >> << /S /Note /K [<< /S /Lbl "
       ">>] >> "
       "<< /S /FENote /K [<< /S /LBody >>] >> << /S /BibEntry /K [<< /S /Lbl >>] >>]",
       {},
       {}},
      {"label directly in a list",
       R::LblLBody,
       "[<< /S /L /K [<< /S /Lbl >>] >>]",
       {},
       {"Lbl element: not in an LI (list item)"}},
      {"headings in steps",
       R::HeadingNesting,
       "[<< /S /H1 >> << /S /H2 >> << /S /H1 >> << /S /H2 >> << /S /H >> << /S /H7 >>]",
       {},
       {}},
      {"H1 H3 H2 H4",
       R::HeadingNesting,
       "[<< /S /H1 >> << /S /H3 >> << /S /H2 >> << /S /H4 >>]",
       {},
       {"H3 element: H3 follows an H1; headings should not skip levels",
        "H4 element: H4 follows an H2; headings should not skip levels"}},
      {"first heading H2",
       R::HeadingNesting,
       "[<< /S /Sect /K [<< /S /H2 /Pg 3 0 R >>] >>]",
       {},
       {"H2 element on page 1: the first heading is an H2; headings should not skip levels"}},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    TaggedFixture fixture;
    fixture.root_kids = c.root_kids;
    fixture.objects = c.objects;
    fixture.root_extra = c.root_extra;
    const cos::CosDocument doc = load_tagged(fixture);
    // The whole list is compared, so an extra finding, a missing one or a change of order fails
    // the case as well as a wrong text.
    EXPECT_EQ(messages_of(check_structure_tree(structure_of(doc), c.rule)), c.messages);
  }
}

TEST(StructureRules, PagesComeFromTheElementOrItsParent) {
  TaggedFixture fixture;
  // The kid inherits its parent's page; an element whose Pg is no listed page keeps the inherited one.
  fixture.root_kids = "[<< /S /Div /Pg 3 0 R /K [<< /S /Figure >> << /S /Figure /Pg 6 0 R >>] >> << /S /Figure >>]";
  // This object calls itself a page but isn't in the page tree, so the second figure falls back to
  // page 0 from its parent.
  fixture.objects = {"<< /Type /Page >>"};
  // The document is a temporary that ends with this statement, so StructureInfo has to own
  // whatever the checks read later.
  const StructureInfo info = structure_of(load_tagged(fixture));
  const auto findings = check_structure_tree(info, R::FiguresAltText);
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(findings[0].page, 0u);
  EXPECT_EQ(findings[1].page, 0u);
  // The last figure hangs from the root with no Pg on its path, so there is no page to inherit and
  // its message leaves out "on page".
  EXPECT_EQ(findings[2].page, std::nullopt);
  EXPECT_EQ(findings[2].message, "Figure element: no alternate text");
}

// Without tags there are no elements to fault, so these rules stay silent; the missing tags are
// reported by the TaggedContent rule instead.
TEST(StructureRules, UntaggedDocumentPassesEveryStructureRule) {
  TaggedFixture fixture;
  fixture.tagged = false;
  const StructureInfo info = structure_of(load_tagged(fixture));
  EXPECT_FALSE(info.has_structure_tree);
  EXPECT_TRUE(info.elements.empty());
  // Rule 19 is FiguresAltText, the first of the structure rules, and they run to the end of the
  // list. A rule inserted before it would shift this start.
  for (std::uint8_t n = 19; n < kRuleCount; ++n)
    EXPECT_TRUE(check_structure_tree(info, static_cast<R>(n)).empty()) << int(n);
}

TEST(StructureRules, LoopsAndSharedElementsAreTakenOnce) {
  TaggedFixture fixture;
  // 6 is the kid of the root and of 7; 7 names 6 and itself; 8 has a parent that is missing.
  fixture.root_kids = "[6 0 R 7 0 R 8 0 R]";
  fixture.objects = {"<< /S /Figure /K [7 0 R] >>", "<< /S /Div /K [6 0 R 7 0 R] >>",
                     "<< /S /Figure /P 99 0 R /K [99 0 R 8 0 R] >>"};
  // The walk goes depth first: 6 gets index 0, its kid 7 gets index 1, and 7's own kids are both
  // taken already. Back at the root, 7 is skipped as seen, and 8 gets index 2; its kids are a
  // missing object and itself.
  const StructureInfo info = structure_of(load_tagged(fixture));
  ASSERT_EQ(info.elements.size(), 3u);
  EXPECT_EQ(info.elements[0].role, "Figure");
  // The parent is an index into elements, not an object number: Div 7 belongs to figure 6, through
  // which it was reached first.
  EXPECT_EQ(info.elements[1].parent, 0u);
  // Object 7 is named by the root too but isn't listed as a root, because it already has a place
  // under 6. The missing P of object 8 does no harm, as its place comes from the walk down.
  EXPECT_EQ(info.roots, (std::vector<std::size_t>{0, 2}));
  EXPECT_EQ(check_structure_tree(info, R::FiguresAltText).size(), 2u);
}

TEST(StructureRules, DeepTreesEndAtTheDepthLimit) {
  // A chain of 400 referenced elements, each the only kid of the one before.
  TaggedFixture fixture;
  // Element i refers to element i + 1, so the last Div refers to the Figure added after the loop,
  // 401 elements in all.
  for (int i = 0; i < 400; ++i) fixture.objects.push_back("<< /S /Div /K " + element_ref(i + 1) + " >>");
  fixture.objects.push_back("<< /S /Figure >>");
  const StructureInfo info = structure_of(load_tagged(fixture));
  // Depth starts at 0, so a chain cut at the limit keeps one element more than kMaxStructDepth.
  // The limit has to stay below 400, or this chain would end before anything is cut.
  EXPECT_EQ(info.elements.size(), kMaxStructDepth + 1);
  // The findings don't matter here; the point is that each rule comes to an end on the deepest
  // tree the collector lets through.
  for (std::uint8_t n = 19; n < kRuleCount; ++n) (void)check_structure_tree(info, static_cast<R>(n));
}

}  // namespace
}  // namespace quirelet::a11y::test
