// The figure edits and the accessibility fixes through the session: each is one undo step, the
// saved file carries the change in its structure tree, and refusals leave the document alone.
#include <gtest/gtest.h>

#include <string>

#include "quirelet/a11y/alt.hpp"
#include "quirelet/a11y/check_run.hpp"
#include "quirelet/a11y/structure_lookups.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/engine/accessibility_fixes.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

using Op = EditOperation;
using a11y::AccessibilityRule;

// Objects: 1 catalog, 2 pages, 3 page (with a link), 4 content, 5 tree root, 6 Sect, 7 figure,
// 8 paragraph, 9 parent tree, 10 link.
base::SharedBytes tagged_figure() {
  // References such as 7 0 R in these strings, and the object numbers the tests pass to the edits,
  // count the add calls from 1. An object inserted in the middle shifts all the later numbers, so
  // a new one belongs at the end.
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 5 0 R /MarkInfo << /Marked true >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /StructParents 0 /Annots [10 0 R] >>");
  // Mark 0 belongs to the figure and mark 1 to the paragraph, matching /K 0 and /K 1 in their
  // structure elements. The figure's fill starts at (10, 10) and is 50 wide and high, which gives
  // the bounds (10, 10, 60, 60) expected below.
  pdf.add_stream("", "/Figure << /MCID 0 >> BDC 10 10 50 50 re f EMC /P << /MCID 1 >> BDC 0 0 1 1 re f EMC");
  pdf.add("<< /Type /StructTreeRoot /K 6 0 R /ParentTree 9 0 R >>");
  pdf.add("<< /Type /StructElem /S /Sect /P 5 0 R /K [7 0 R 8 0 R] >>");
  pdf.add("<< /Type /StructElem /S /Figure /P 6 0 R /Pg 3 0 R /K 0 >>");
  pdf.add("<< /Type /StructElem /S /P /P 6 0 R /Pg 3 0 R /K 1 >>");
  // Key 0 is the page's /StructParents value, and the place in the array is the mark number: mark
  // 0 leads to object 7, mark 1 to object 8.
  pdf.add("<< /Nums [0 [7 0 R 8 0 R]] >>");
  pdf.add("<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] >>");
  return base::SharedBytes(quirelet::testing::byte_vector(pdf.build("/Root 1 0 R")));
}

struct Fixture {
  Engine engine;
  std::uint64_t id = 0;

  explicit Fixture(std::string name = "figure.pdf") {
    // A fixed clock keeps whatever the engine derives from the time equal from run to run.
    engine.clock = [] { return std::uint64_t{1700000000}; };
    auto opened = engine.open_bytes(std::move(name), tagged_figure(), std::nullopt);
    // A failed open is reported here but doesn't end the constructor; id then becomes 0.
    EXPECT_TRUE(opened) << opened.error().describe();
    id = opened.value_or(0);
  }
  DocumentSession& session() { return *engine.find(id); }

  // The saved file read back by the object layer.
  cos::CosDocument saved() {
    const auto bytes = engine.document_bytes(id);
    EXPECT_TRUE(bytes);
    // Where qpdf isn't installed the check is left out and the test relies on the object layer
    // alone. Exit code 0 is stricter than "no errors", since qpdf returns 3 for mere warnings.
    if (quirelet::testing::qpdf_available()) {
      const auto check = quirelet::testing::run_qpdf("--check", bytes->span(), quirelet::testing::QpdfOutput::None);
      EXPECT_EQ(check.exit_code, 0) << check.messages;
    }
    auto doc = cos::load_document(*bytes, std::nullopt, cos::kMaxDocumentDecodeLimit);
    EXPECT_TRUE(doc);
    return std::move(*doc);
  }
};

TEST(SessionAccessibility, AlternateTextIsOneStepAndSaved) {
  Fixture f;
  // 7 is the figure's object number. The spaces around the text are there on purpose: the saved
  // text must come back without them.
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::SetAlternateText{"  A red square ", 7}));
  ASSERT_EQ(f.session().undo.size(), 1u);
  EXPECT_EQ(f.session().undo.back().label, "Set alternate text");
  const auto figures = a11y::list_figures(f.saved());
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(figures[0].alt_text, "A red square");
  EXPECT_EQ(figures[0].bounds, (content::Rect{10, 10, 60, 60}));

  ASSERT_TRUE(f.engine.undo(f.id));
  // The figure starts without /Alt, so undo has to bring back "no text" and not an empty string.
  EXPECT_EQ(a11y::list_figures(f.saved())[0].alt_text, std::nullopt);
}

TEST(SessionAccessibility, DecorativeFigureLeavesTheSavedTree) {
  Fixture f;
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::MarkFigureDecorative{7}));
  ASSERT_EQ(f.session().undo.size(), 1u);
  EXPECT_EQ(f.session().undo.back().label, "Mark figure as decorative");
  const cos::CosDocument saved = f.saved();
  EXPECT_TRUE(a11y::list_figures(saved).empty());
  const auto records = a11y::collect_structure_elements(saved);
  // Of Sect, Figure and P only the figure goes. The section is still listed first, so the
  // paragraph moves up to index 1.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].dictionary.get_name("S"), "P");
  // The square is now artifact content: only the paragraph's fill is left to tag, and it is.
  a11y::AccessibilityCheckOptions options;
  options.rules = {static_cast<std::uint8_t>(AccessibilityRule::TaggedContent)};
  // Results are looked up by rule number, not by position in options.rules, which holds a single
  // entry here. The 8 must therefore stay the number of the rule chosen above.
  EXPECT_EQ(a11y::run_accessibility_check(saved, options)[8].status, a11y::RuleStatus::Passed);

  ASSERT_TRUE(f.engine.undo(f.id));
  EXPECT_EQ(a11y::list_figures(f.saved()).size(), 1u);
}

TEST(SessionAccessibility, RefusalsChangeNothing) {
  Fixture f;
  // Object 8 exists but is a paragraph, while 99 isn't in the file; both are refused with the same
  // wording.
  const std::pair<Op, std::string> cases[] = {
      {Op::SetAlternateText{"text", 8}, "object 8 is not a figure"},
      {Op::MarkFigureDecorative{99}, "object 99 is not a figure"},
  };
  for (const auto& [operation, message] : cases) {
    const auto refused = apply_session_edit(f.engine, f.id, operation);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().describe(), message);
  }
  // Checked after both refusals, so a step or a modified flag left by either one would show.
  EXPECT_TRUE(f.session().undo.empty());
  EXPECT_FALSE(f.session().modified);
}

TEST(SessionAccessibility, FixOperationsRepairTheirRules) {
  Fixture f("scan.PDF");
  // Reads the session's live document and not the saved bytes, so each call sees the edits applied
  // so far.
  const auto status_after = [&](AccessibilityRule rule) {
    a11y::AccessibilityCheckOptions options;
    options.rules = {static_cast<std::uint8_t>(rule)};
    return a11y::run_accessibility_check(*f.session().document, options)[static_cast<std::size_t>(rule)].status;
  };
  // Title has to come first, because the label check after the loop expects its step at undo[0].
  for (const AccessibilityRule rule : {AccessibilityRule::Title, AccessibilityRule::TabOrder}) {
    // The rule must fail beforehand, or the pass at the end of the round would prove nothing about
    // the fix.
    EXPECT_EQ(status_after(rule), a11y::RuleStatus::Failed);
    const auto operation = accessibility_fix_operation(f.session(), rule, std::nullopt);
    ASSERT_TRUE(operation) << operation.error();
    // The title fix is a batch of two operations, yet the history may grow by only one step.
    const std::size_t steps = f.session().undo.size();
    ASSERT_TRUE(apply_session_edit(f.engine, f.id, *operation));
    EXPECT_EQ(f.session().undo.size(), steps + 1);
    EXPECT_EQ(status_after(rule), a11y::RuleStatus::Passed);
  }
  EXPECT_EQ(f.session().undo[0].label, "Set document title");
  const cos::CosDocument saved = f.saved();
  // The fixture passes only /Root for the trailer, so the Info dictionary found here comes from
  // the title edit.
  const cos::CosDictionary* info = saved.resolve(*saved.trailer().get("Info"))->dictionary_of();
  ASSERT_NE(info, nullptr);
  // With no title given, the file name supplies it: "scan.PDF" becomes "scan", so the extension is
  // dropped in upper case too.
  EXPECT_EQ(a11y::nonblank_text_under_key(saved, *info, "Title"), "scan");

  const auto language = accessibility_fix_operation(f.session(), AccessibilityRule::PrimaryLanguage, " de-CH ");
  ASSERT_TRUE(language);
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, *language));
  EXPECT_EQ(a11y::nonblank_text_under_key(f.saved(), a11y::read_catalog(f.saved()), "Lang"), "de-CH");
}

TEST(SessionAccessibility, FixOperationRefusals) {
  Fixture f;
  // Text made only of spaces counts as no language at all.
  EXPECT_EQ(accessibility_fix_operation(f.session(), AccessibilityRule::PrimaryLanguage, "  ").error(),
            "give the document language (for example en-US)");
  // Supplying a value doesn't help a rule that has no fix; the refusal names the rule by its
  // display title.
  EXPECT_EQ(accessibility_fix_operation(f.session(), AccessibilityRule::ColorContrast, "x").error(),
            "\"Color contrast\" has no automatic fix");
  EXPECT_EQ(accessibility_fix_operation(f.session(), AccessibilityRule::TaggedPdf, std::nullopt).error(),
            "\"Tagged PDF\" has no automatic fix");
  const auto title = accessibility_fix_operation(f.session(), AccessibilityRule::Title, " Annual report ");
  ASSERT_TRUE(title);
  // batch points into title, so title has to stay alive while the parts are read.
  const auto* batch = title->get_if<Op::Batch>();
  ASSERT_NE(batch, nullptr);
  // The fix both writes the title and asks the viewer to show it; the two reads below depend on
  // that order.
  ASSERT_EQ(batch->operations.size(), 2u);
  EXPECT_EQ(batch->operations[0].get_if<Op::SetInfoEntry>()->value, "Annual report");
  EXPECT_TRUE(batch->operations[1].get_if<Op::SetInitialView>()->settings.display_doc_title);
}

}  // namespace
}  // namespace quirelet::engine
