// The whole run: rule selection, manual rules, page selection, the cap on findings and the
// document-wide rules with passing and failing fixtures.
#include "quirelet/a11y/check_run.hpp"

#include <gtest/gtest.h>

#include "a11y_fixture.hpp"
#include "quirelet/cos/security.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/crypt/new_encryption.hpp"
#include "quirelet/crypt/security_handler.hpp"

namespace quirelet::a11y::test {
namespace {

using R = AccessibilityRule;

// A document of `count` pages; page i shows text when `text[i]`, else paints an image.
std::string pages_document(std::size_t count, const std::vector<bool>& text, std::string catalog_extra = {}) {
  // Objects 1 to 4 are the catalog, page tree, font and image. Page i is then object 5 + 2i and
  // its content 6 + 2i, so the third page (i = 2) is object 9 with content 10. Adding an object
  // before the loop would shift these numbers and break the references.
  testing::PdfBuilder pdf;
  std::string kids;
  for (std::size_t i = 0; i < count; ++i) kids += std::to_string(5 + 2 * i) + " 0 R ";
  pdf.add("<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>");
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.add_stream("/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "x");
  for (std::size_t i = 0; i < count; ++i) {
    pdf.add("<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(6 + 2 * i) +
            " 0 R /Resources << /Font << /F1 3 0 R >> /XObject << /Im 4 0 R >> >> >>");
    // Pages beyond the end of `text` paint the image, so an empty vector gives a document of
    // images only.
    pdf.add_stream("", i < text.size() && text[i] ? "BT /F1 9 Tf (text) Tj ET" : "/Im Do");
  }
  return pdf.build("/Root 1 0 R");
}

// Results are indexed by the rule's enum value, which the first test confirms by checking that
// entry n carries rule n. The reference points into `results`; when that is a temporary, use it
// within the same expression or copy it.
const RuleResult& result_of(const std::vector<RuleResult>& results, R rule) {
  return results.at(static_cast<std::size_t>(rule));
}

std::vector<std::string> messages(const RuleResult& result) {
  std::vector<std::string> out;
  for (const Finding& f : result.findings) out.push_back(f.message);
  return out;
}

TEST(CheckRun, SelectionDecidesSkippedAndManualRules) {
  const cos::CosDocument doc = load_pdf(pages_document(1, {true}));
  AccessibilityCheckOptions none;
  // An empty selection still yields one entry for each rule, so the result's position keeps
  // identifying the rule.
  none.rules = {};
  const auto skipped = run_accessibility_check(doc, none);
  ASSERT_EQ(skipped.size(), kRuleCount);
  for (std::size_t n = 0; n < kRuleCount; ++n) {
    EXPECT_EQ(skipped[n].rule, static_cast<R>(n));
    EXPECT_EQ(skipped[n].status, RuleStatus::Skipped);
    EXPECT_TRUE(skipped[n].findings.empty());
  }
  AccessibilityCheckOptions manual;
  // The number 200 is outside the range of rules. It shows that a selection may hold an unknown
  // number without disturbing the results for the others.
  manual.rules = {3, 7, 13, 14, 15, 16, 200};
  for (const RuleResult& result : run_accessibility_check(doc, manual))
    EXPECT_EQ(result.status, manual.rules.contains(static_cast<std::uint8_t>(result.rule))
                                 ? RuleStatus::NeedsManualCheck
                                 : RuleStatus::Skipped);
  const auto defaults = run_accessibility_check(doc, AccessibilityCheckOptions{});
  EXPECT_EQ(result_of(defaults, R::ColorContrast).status, RuleStatus::Skipped);
  // One fewer than the 32 rules.
  EXPECT_EQ(default_rule_selection().size(), 31u);
}

TEST(CheckRun, ImageOnlyFollowsTheCheckedPages) {
  const cos::CosDocument mixed = load_pdf(pages_document(3, {false, true, false}));
  AccessibilityCheckOptions options;
  // No page list is set, so all three pages count, and the text on the middle one is enough to
  // pass.
  EXPECT_EQ(result_of(run_accessibility_check(mixed, options), R::ImageOnly).status, RuleStatus::Passed);
  // Page numbers here start at 0. Pages 2 and 0 are the image pages, given out of order, and 99
  // doesn't exist and must be ignored.
  options.pages = std::vector<std::size_t>{2, 0, 99};
  const auto images_only = run_accessibility_check(mixed, options);
  EXPECT_EQ(messages(result_of(images_only, R::ImageOnly)),
            (std::vector<std::string>{"No page has text: the document appears to be images of pages"}));
  // Untagged, so one finding for the whole document whatever pages were walked.
  EXPECT_EQ(messages(result_of(images_only, R::TaggedContent)),
            (std::vector<std::string>{"The document isn't tagged, so none of its content is"}));
  // With no pages there are no images of pages either, so the rule passes.
  const cos::CosDocument blank = load_pdf(pages_document(0, {}));
  EXPECT_EQ(result_of(run_accessibility_check(blank, {}), R::ImageOnly).status, RuleStatus::Passed);
}

TEST(CheckRun, DocumentRulesPassAndFail) {
  // Each case builds a one-page document from its catalog and trailer entries and compares the
  // messages of one rule only; what other rules find is not checked.
  struct DocCase {
    std::string_view name;
    R rule;
    std::string catalog_extra;
    std::vector<std::string> messages;
    std::string trailer_extra = {};
    // Extra objects are numbered from 5, after the four fixed ones. In "title shown" the Info
    // dictionary is therefore object 5 and the value of DisplayDocTitle object 6, which makes both
    // go through references.
    std::vector<std::string> objects = {};
  };
  // An empty message list means no findings. A StructTreeRoot key whose value is null is expected
  // to count as present: "tags not marked" lists only the MarkInfo finding.
  const DocCase cases[] = {
      {"marked and tagged", R::TaggedPdf, "/StructTreeRoot << >> /MarkInfo << /Marked true >>", {}},
      {"marked without tags",
       R::TaggedPdf,
       "/MarkInfo << /Marked true >>",
       {"The document has no tags (structure tree)"}},
      {"tags not marked",
       R::TaggedPdf,
       "/StructTreeRoot null /MarkInfo << /Marked false >>",
       {"The document isn't marked as tagged (MarkInfo Marked)"}},
      {"Marked through a reference",
       R::TaggedPdf,
       "/StructTreeRoot << >> /MarkInfo << /Marked 3 0 R >>",
       {"The document isn't marked as tagged (MarkInfo Marked)"}},
      {"neither",
       R::TaggedPdf,
       "",
       {"The document has no tags (structure tree)", "The document isn't marked as tagged (MarkInfo Marked)"}},
      {"language", R::PrimaryLanguage, "/Lang (en-GB)", {}},
      {"language of spaces", R::PrimaryLanguage, "/Lang (  )", {"No document language is set"}},
      {"language as a name", R::PrimaryLanguage, "/Lang /en", {"No document language is set"}},
      {"title shown",
       R::Title,
       "/ViewerPreferences << /DisplayDocTitle 6 0 R >>",
       {},
       "/Info 5 0 R",
       {"<< /Title (Report) >>", "true"}},
      {"title not shown",
       R::Title,
       "",
       {"The window shows the file name, not the title (Initial View > Show)"},
       "/Info << /Title (Report) >>"},
      {"no title", R::Title, "/ViewerPreferences << /DisplayDocTitle true >>", {"The document has no title"}},
  };
  for (const DocCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R " + c.catalog_extra + " >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
    pdf.add_stream("", "");
    for (const std::string& body : c.objects) pdf.add(body);
    const cos::CosDocument doc = load_pdf(pdf.build("/Root 1 0 R " + c.trailer_extra));
    EXPECT_EQ(messages(result_of(run_accessibility_check(doc, {}), c.rule)), c.messages);
  }
}

TEST(CheckRun, BookmarksNeededAfterTwentyPages) {
  // The limit is tested on both sides: 20 pages need no bookmarks, 21 do. An Outlines dictionary
  // helps only when it has First. The one here points at the catalog, which shows that the entry's
  // presence is enough.
  const std::tuple<std::size_t, std::string, std::vector<std::string>> cases[] = {
      {20, "", {}},
      {21, "", {"21 pages and no bookmarks"}},
      {30, "/Outlines << /Count 0 >>", {"30 pages and no bookmarks"}},
      {30, "/Outlines << /First 1 0 R >>", {}},
  };
  for (const auto& [count, outlines, expected] : cases) {
    SCOPED_TRACE(count);
    const cos::CosDocument doc = load_pdf(pages_document(count, {}, outlines));
    EXPECT_EQ(messages(result_of(run_accessibility_check(doc, {}), R::Bookmarks)), expected);
  }
}

TEST(CheckRun, DirectRootReadsAsAnEmptyCatalog) {
  // The loader wants a catalog by reference; an edit may still leave a direct one behind.
  cos::CosDocument doc = load_pdf(pages_document(1, {true}, "/Lang (en) /StructTreeRoot << >>"));
  // Puts a copy of the catalog directly in the trailer. The copy has both Lang and StructTreeRoot,
  // so the findings below appear only if a direct Root is not read at all.
  doc.set_trailer_entry("Root", cos::CosObject(*doc.get_object(1)->as_dictionary()));
  const auto results = run_accessibility_check(doc, {});
  // Two findings, no tags and not marked. Had the StructTreeRoot been read, only the second would
  // remain.
  EXPECT_EQ(result_of(results, R::TaggedPdf).findings.size(), 2u);
  EXPECT_EQ(result_of(results, R::PrimaryLanguage).status, RuleStatus::Failed);
}

TEST(CheckRun, FindingsAreCappedAtTwoHundred) {
  // 200 figures fill the cap exactly and add no closing entry. 250 give 200 findings and one entry
  // for the other 50, so 201 in all.
  for (const std::size_t figures : {200u, 250u}) {
    SCOPED_TRACE(figures);
    TaggedFixture fixture;
    fixture.root_kids = "[";
    // The figures are direct dictionaries without Alt inside the root's K, so each gives one
    // finding and none needs an object of its own.
    for (std::size_t i = 0; i < figures; ++i) fixture.root_kids += "<< /S /Figure >> ";
    fixture.root_kids += "]";
    // `auto` makes a copy here, which is needed because the vector returned by the run is gone
    // after this statement.
    const auto result = result_of(run_accessibility_check(load_tagged(fixture), {}), R::FiguresAltText);
    EXPECT_EQ(result.status, RuleStatus::Failed);
    if (figures == 200) {
      EXPECT_EQ(result.findings.size(), 200u);
    } else {
      ASSERT_EQ(result.findings.size(), 201u);
      EXPECT_EQ(result.findings.back(), (Finding{std::nullopt, "\u2026 and 50 more"}));
    }
  }
}

TEST(CheckRun, PermissionFlagReadsTheSecurityHandler) {
  cos::CosDocument doc = load_pdf(pages_document(1, {true}));
  // A document without encryption has no restrictions, so the rule passes.
  EXPECT_EQ(result_of(run_accessibility_check(doc, {}), R::PermissionFlag).status, RuleStatus::Passed);
  // -4 has bit 0x200 set, the permission to extract text for accessibility. Clearing it gives
  // -516, which differs in that bit alone, so a change in the result can come only from it.
  for (const std::int32_t p : {-4, -4 & ~0x200}) {
    // Encrypted for real, so the flag is read back from the file's own security handler.
    cos::CosDocument encrypted = load_pdf(pages_document(1, {true}));
    crypt::EncryptionSettings settings;
    settings.owner_password = "owner";
    settings.permissions = static_cast<std::uint32_t>(p);
    ASSERT_TRUE(cos::setup_encryption(encrypted, settings));
    const auto saved = cos::save_document(encrypted, {});
    ASSERT_TRUE(saved);
    // Loaded without a password; only an owner password was set above.
    encrypted = load_pdf(std::string(saved->begin(), saved->end()));
    // Without this check a file saved unencrypted would pass the first case for the wrong reason.
    ASSERT_NE(encrypted.security(), nullptr);
    const auto result = result_of(run_accessibility_check(encrypted, {}), R::PermissionFlag);
    EXPECT_EQ(messages(result), p & 0x200 ? std::vector<std::string>{}
                                          : std::vector<std::string>{
                                                "The security settings don't allow screen readers to read the text"});
  }
}

}  // namespace
}  // namespace quirelet::a11y::test
