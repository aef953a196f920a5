/*
 * Runs the selected accessibility rules on one document and returns one result per rule, in rule
 * number order. It first flattens the pages, reads the structure tree and walks the content of the
 * selected pages into one shared ContentSurvey. The rules are judged after that, because both the
 * page rules and the image-only rule read the finished survey. Each automatic rule then goes to
 * the structure checks, the page checks or document_rule, and its status follows from whether
 * findings came back.
 */
#include "quirelet/a11y/check_run.hpp"

#include "quirelet/a11y/content_walk.hpp"
#include "quirelet/a11y/structure.hpp"
#include "quirelet/a11y/structure_lookups.hpp"
#include "quirelet/a11y/untagged_checks.hpp"
#include "quirelet/pagetree/page_content.hpp"
#include "reading.hpp"

namespace quirelet::a11y {
namespace {

using R = AccessibilityRule;

// The limit itself is still allowed: 20 pages pass without bookmarks, 21 pages need them.
constexpr std::size_t kBookmarkPageThreshold = 20;
// Extract text and graphics for accessibility.
constexpr std::int32_t kAccessibilityPermission = 0x200;

// These rules need a person's judgement, so the main loop gives them NeedsManualCheck before any
// evaluator is chosen.
bool is_manual(R rule) {
  switch (rule) {
    case R::LogicalReadingOrder:
    case R::ColorContrast:
    case R::ScreenFlicker:
    case R::Scripts:
    case R::TimedResponses:
    case R::NavigationLinks: return true;
    default: return false;
  }
}

// A new page rule has to be listed here. Otherwise it reaches document_rule, matches no case there
// and passes with no findings.
bool is_page_rule(R rule) {
  switch (rule) {
    case R::TaggedContent:
    case R::TaggedAnnotations:
    case R::TabOrder:
    case R::CharacterEncoding:
    case R::TaggedMultimedia:
    case R::TaggedFormFields:
    case R::FieldDescriptions: return true;
    default: return false;
  }
}

// A missing entry and a value that isn't a boolean both count as false.
bool is_true(const cos::CosObject* value) {
  return value != nullptr && value->as_bool() != nullptr && *value->as_bool();
}

// Holds references, so the document, catalog and survey must outlive it.
struct DocumentFacts {
  const cos::CosDocument& doc;
  const cos::CosDictionary& catalog;
  const ContentSurvey& survey;
  std::size_t page_count = 0;
};

// Findings from here carry no page, since they concern the whole document. One rule can add two of
// them: a document with neither a structure tree nor a MarkInfo entry fails TaggedPdf twice.
std::vector<Finding> document_rule(const DocumentFacts& facts, R rule) {
  const cos::CosDocument& doc = facts.doc;
  const cos::CosDictionary& catalog = facts.catalog;
  std::vector<Finding> findings;
  const auto add = [&](std::string message) { findings.push_back({std::nullopt, std::move(message)}); };
  switch (rule) {
    case R::PermissionFlag:
      // Without security nothing is restricted, so the rule passes. With it, bit 0x200 of P
      // decides: P = -1 has every bit set and passes, while P = -3904 (low bits 0xF0C0) lacks it
      // and fails.
      if (doc.security() != nullptr && (doc.security()->dict.p & kAccessibilityPermission) == 0)
        add("The security settings don't allow screen readers to read the text");
      break;
    case R::ImageOnly:
      // An image is required as well as the absence of text, so blank pages aren't reported as
      // scans.
      if (!facts.survey.has_text && facts.survey.has_image)
        add("No page has text: the document appears to be images of pages");
      break;
    case R::TaggedPdf: {
      if (!catalog.contains("StructTreeRoot")) add("The document has no tags (structure tree)");
      const auto mark_info = dictionary_from_object(resolve_entry(doc, catalog, "MarkInfo"));
      if (!mark_info || !is_true(mark_info->get("Marked")))
        add("The document isn't marked as tagged (MarkInfo Marked)");
      break;
    }
    case R::PrimaryLanguage:
      if (!nonblank_text_under_key(doc, catalog, "Lang")) add("No document language is set");
      break;
    case R::Title: {
      const auto info = dictionary_from_object(resolve_entry(doc, doc.trailer(), "Info"));
      if (!info || !nonblank_text_under_key(doc, *info, "Title")) add("The document has no title");
      const auto preferences = dictionary_from_object(resolve_entry(doc, catalog, "ViewerPreferences"));
      // The temporary handle lives until the whole condition is evaluated, which keeps the pointer
      // from get() valid inside is_true.
      if (!preferences || !is_true(resolve_entry(doc, *preferences, "DisplayDocTitle").get()))
        add("The window shows the file name, not the title (Initial View > Show)");
      break;
    }
    case R::Bookmarks: {
      if (facts.page_count <= kBookmarkPageThreshold) break;
      const auto outlines = dictionary_from_object(resolve_entry(doc, catalog, "Outlines"));
      // An Outlines dictionary without First has no top-level item, so it counts as no bookmarks.
      if (!outlines || !outlines->contains("First")) add(std::to_string(facts.page_count) + " pages and no bookmarks");
      break;
    }
    default: break;
  }
  return findings;
}

// The list can end one longer than the limit, because the closing line is added after the cut.
// Five findings over the limit keep the first ones and add "… and 5 more".
void cap_findings(std::vector<Finding>& findings) {
  if (findings.size() <= MAX_FINDINGS_PER_RULE) return;
  const std::size_t dropped = findings.size() - MAX_FINDINGS_PER_RULE;
  findings.resize(MAX_FINDINGS_PER_RULE);
  findings.push_back({std::nullopt, "\u2026 and " + std::to_string(dropped) + " more"});
}

}  // namespace

std::vector<RuleResult> run_accessibility_check(const cos::CosDocument& doc, const AccessibilityCheckOptions& options) {
  const std::vector<pagetree::PageEntry> pages = pagetree::flatten_page_tree(doc);
  std::vector<std::size_t> selected;
  if (options.pages) {
    // Indexes past the last page are dropped without an error: for a document of 3 pages, 0 and 7
    // select page 0 alone.
    for (const std::size_t index : *options.pages)
      if (index < pages.size()) selected.push_back(index);
  } else {
    for (std::size_t index = 0; index < pages.size(); ++index) selected.push_back(index);
  }
  // Reads the structure against all pages, not just the selected ones.
  const StructureInfo structure = collect_structure_info(doc, pages);
  ContentSurvey survey;
  for (const std::size_t index : selected) {
    const cos::CosDictionary resources = resolved_dictionary(doc, pages[index].dict, "Resources");
    const std::vector<std::uint8_t> content =
        pagetree::page_content_bytes(doc, pages[index].dict, pagetree::kContentReadLimit);
    // A new context per page restarts the form count and the set of open forms, while the survey
    // keeps adding up across pages.
    WalkContext context{doc, survey, {}, index, 0};
    walk_marked_content(context, content, resources, false, 0);
  }
  const cos::CosDictionary catalog = read_catalog(doc);
  const DocumentFacts facts{doc, catalog, survey, pages.size()};

  std::vector<RuleResult> results;
  results.reserve(kRuleCount);
  // The uint8_t counter needs kRuleCount to stay below 256, or it would wrap and the loop would
  // never end.
  for (std::uint8_t number = 0; number < kRuleCount; ++number) {
    const auto rule = static_cast<R>(number);
    RuleResult result{{}, RuleStatus::Skipped, rule};
    if (!options.rules.contains(number)) {
      results.push_back(std::move(result));
      continue;
    }
    if (is_manual(rule)) {
      result.status = RuleStatus::NeedsManualCheck;
      results.push_back(std::move(result));
      continue;
    }
    // Depends on the enum order: FiguresAltText and all later values are structure tree rules.
    if (rule >= R::FiguresAltText) {
      result.findings = check_structure_tree(structure, rule);
    } else if (is_page_rule(rule)) {
      result.findings = check_untagged_content(doc, rule, pages, selected, survey, structure.has_structure_tree);
    } else {
      result.findings = document_rule(facts, rule);
    }
    // Capping never empties a list that had findings, so the status below is the same before and
    // after it.
    cap_findings(result.findings);
    result.status = result.findings.empty() ? RuleStatus::Passed : RuleStatus::Failed;
    results.push_back(std::move(result));
  }
  return results;
}

}  // namespace quirelet::a11y
