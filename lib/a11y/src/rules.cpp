/*
 * Keeps the fixed texts and category of each rule in one table and answers lookups in it, along
 * with labels for statuses and categories. The numeric value of a rule is its index in kRules, and
 * the accessors reach their entry through text_of, while rule_from_id searches from the id back to
 * the number. default_rule_selection gives the rule numbers to run when nothing else is chosen.
 * nonblank_text_under_key stands apart from the table: it reads text entries of a document, such
 * as its title or language, for the checks.
 */
#include "quirelet/a11y/rules.hpp"

#include <array>

#include "reading.hpp"

namespace quirelet::a11y {
namespace {

// The views point at string literals, so what the accessors return stays valid for the life of the
// program.
struct RuleText {
  // The key that rule_from_id matches. Changing it means the old spelling is no longer found.
  std::string_view id;
  std::string_view name;
  // Shown in the report whatever the status is; what went wrong in a given document is told by the
  // findings.
  std::string_view description;
  // Decides which table of the report the rule appears in, not how it is checked.
  // run_accessibility_check chooses the evaluator from the rule itself.
  RuleCategory category;
  // Advice on how to repair a failure. The HTML report prints the description and leaves this out.
  std::string_view help;
};

using C = RuleCategory;

// Entry n must describe the rule with value n: bookmarks is entry 6, figures-alt-text entry 19. A
// new rule therefore goes to the same position here and in the enum, and one inserted in the
// middle shifts all later numbers. Too many entries don't compile, but too few do, leaving empty
// texts at the end. The bookmarks help repeats the limit of 20 pages held in
// kBookmarkPageThreshold, so change both together.
constexpr std::array<RuleText, kRuleCount> kRules = {{
    {"permission-flag", "Accessibility permission flag", "Accessibility permission flag is set", C::Document,
     "Security settings must allow assistive technology to read the content (\"Enable text access for screen "
     "reader devices\"). Change the document's security to allow it."},
    {"image-only", "Image-only PDF", "Document is not image-only PDF", C::Document,
     "Pages that are only pictures of text can't be read aloud or searched. Recognize text (OCR) to add a text "
     "layer."},
    {"tagged-pdf", "Tagged PDF", "Document is tagged PDF", C::Document,
     "Tags give the document a logical structure that assistive technology follows. Tag the document "
     "(Automatically tag PDF)."},
    {"logical-reading-order", "Logical Reading Order", "Document structure provides a logical reading order",
     C::Document,
     "Check that the tags read in the order a sighted reader would. Use the Reading Order tool or the Tags panel "
     "to correct it."},
    {"primary-language", "Primary language", "Text language is specified", C::Document,
     "Screen readers choose their voice from the document's language. Set it in Document Properties > Advanced > "
     "Language."},
    {"title", "Title", "Document title is showing in title bar", C::Document,
     "The window should show a meaningful title rather than the file name. Set a title and Initial View > Show: "
     "Document Title."},
    {"bookmarks", "Bookmarks", "Bookmarks are present in large documents", C::Document,
     "Documents of more than 20 pages need bookmarks for navigation. Add bookmarks for the main sections."},
    {"color-contrast", "Color contrast", "Document has appropriate color contrast", C::Document,
     "Text must contrast enough with its background for people with low vision. Check the colours by eye or with "
     "a contrast tool."},
    {"tagged-content", "Tagged content", "All page content is tagged", C::PageContent,
     "Everything on a page must be tagged or marked as an artifact (decoration, headers, footers). Tag the "
     "untagged content."},
    {"tagged-annotations", "Tagged annotations", "All annotations are tagged", C::PageContent,
     "Comments, links and fields must be in the tag tree to be announced. Tag the annotations."},
    {"tab-order", "Tab order", "Tab order is consistent with structure order", C::PageContent,
     "Pages with links, comments or fields should tab in structure order. The fix sets each page's tab order to "
     "Use Document Structure."},
    {"character-encoding", "Character encoding", "Reliable character encoding is provided", C::PageContent,
     "Fonts must map their characters to Unicode so text can be read and copied. Fix the fonts or recreate the "
     "PDF."},
    {"tagged-multimedia", "Tagged multimedia", "All multimedia objects are tagged", C::PageContent,
     "Video, sound and rich media must be tagged to be announced. Tag the multimedia annotations."},
    {"screen-flicker", "Screen flicker", "Page will not cause screen flicker", C::PageContent,
     "Animation that flashes can cause seizures. Check scripts and media for flicker."},
    {"scripts", "Scripts", "No inaccessible scripts", C::PageContent,
     "Scripted content must be usable with a keyboard and assistive technology. Check the document's scripts."},
    {"timed-responses", "Timed responses", "Page does not require timed responses", C::PageContent,
     "People may need more time to respond. Check that nothing has a time limit."},
    {"navigation-links", "Navigation links", "Navigation links are not repetitive", C::PageContent,
     "Repeated navigation links should be skippable. Check links that appear on every page."},
    {"tagged-form-fields", "Tagged form fields", "All form fields are tagged", C::Forms,
     "Form fields must be in the tag tree (Form tags) to be announced. Tag the form fields."},
    {"field-descriptions", "Field descriptions", "All form fields have description", C::Forms,
     "Each field needs a tooltip that says what to enter. Add one in Field Properties > General > Tooltip."},
    {"figures-alt-text", "Figures alternate text", "Figures require alternate text", C::AlternateText,
     "Pictures need alternate text that describes them, or must be marked decorative. Add alternate text to each "
     "figure."},
    {"nested-alt-text", "Nested alternate text", "Alternate text that will never be read", C::AlternateText,
     "Alternate text inside an element that already has alternate text is never read. Remove the inner alternate "
     "text."},
    {"alt-text-associated", "Associated with content", "Alternate text must be associated with some content",
     C::AlternateText,
     "Alternate text on an element without page content is never reached. Remove it or attach the element to "
     "content."},
    {"alt-text-hides-annotation", "Hides annotation", "Alternate text should not hide annotation", C::AlternateText,
     "Alternate text on an element that contains a link or field hides that annotation from assistive technology. "
     "Move the alternate text."},
    {"other-elements-alt-text", "Other elements alternate text", "Other elements that require alternate text",
     C::AlternateText, "Formulas and similar non-text elements need alternate text. Add alternate text to them."},
    {"table-rows", "Rows", "TR must be a child of Table, THead, TBody, or TFoot", C::Tables,
     "Table rows belong directly in a table or its head, body or foot. Fix the table's tags."},
    {"table-cells", "TH and TD", "TH and TD must be children of TR", C::Tables,
     "Table cells belong in a row. Fix the table's tags."},
    {"table-headers", "Headers", "Tables should have headers", C::Tables,
     "Header cells (TH) tell listeners what each column or row holds. Mark the header cells."},
    {"table-regularity", "Regularity",
     "Tables must contain the same number of columns in each row and rows in each column", C::Tables,
     "Irregular tables confuse cell navigation. Give every row the same number of cells (counting spans)."},
    {"table-summary", "Summary", "Tables must have a summary", C::Tables,
     "A summary describes the table's purpose and layout. Add a Summary attribute to each table."},
    {"list-items", "List items", "LI must be a child of L", C::Lists,
     "List items belong in a list. Fix the list's tags."},
    {"lbl-lbody", "Lbl and LBody", "Lbl and LBody must be children of LI", C::Lists,
     "List labels and bodies belong in a list item. Fix the list's tags."},
    {"heading-nesting", "Appropriate nesting", "Appropriate nesting", C::Headings,
     "Heading levels shouldn't skip (an H1 followed by an H3). Retag the headings."},
}};

// A value outside the table gets the first entry instead of reading past the end. The accessors
// are noexcept and return no error, so a caller with a bad value sees the texts of the permission
// rule.
const RuleText& text_of(AccessibilityRule rule) noexcept {
  const auto index = static_cast<std::size_t>(rule);
  return kRules[index < kRuleCount ? index : 0];
}

}  // namespace

// Selects every rule but ColorContrast. As that rule is a manual one, leaving it out makes the
// check report it as Skipped instead of NeedsManualCheck. The numbers are the same ones that
// run_accessibility_check looks up in its options.
std::set<std::uint8_t> default_rule_selection() {
  std::set<std::uint8_t> rules;
  for (std::uint8_t n = 0; n < kRuleCount; ++n)
    if (n != static_cast<std::uint8_t>(AccessibilityRule::ColorContrast)) rules.insert(n);
  return rules;
}

// This and the next four accessors differ just in the field they return; the handling of values
// outside the table is in text_of.
std::string_view rule_id(AccessibilityRule rule) noexcept {
  return text_of(rule).id;
}
std::string_view rule_name(AccessibilityRule rule) noexcept {
  return text_of(rule).name;
}
std::string_view rule_description(AccessibilityRule rule) noexcept {
  return text_of(rule).description;
}
std::string_view rule_help(AccessibilityRule rule) noexcept {
  return text_of(rule).help;
}
RuleCategory rule_category(AccessibilityRule rule) noexcept {
  return text_of(rule).category;
}

// The comparison is exact, including case and hyphens: "tab-order" gives the rule with value 10,
// "Tab-Order" gives nothing. Callers must handle the empty result, since an unknown id has no
// fallback here, unlike an unknown number in text_of.
std::optional<AccessibilityRule> rule_from_id(std::string_view id) noexcept {
  for (std::size_t n = 0; n < kRuleCount; ++n)
    if (kRules[n].id == id) return static_cast<AccessibilityRule>(n);
  return std::nullopt;
}

// The switch has no default, so a compiler can warn when a new status lacks a label. The return
// after it covers values outside the enum.
std::string_view status_label(RuleStatus status) noexcept {
  switch (status) {
    case RuleStatus::Passed: return "Passed";
    case RuleStatus::Failed: return "Failed";
    case RuleStatus::NeedsManualCheck: return "Needs manual check";
    case RuleStatus::Skipped: return "Skipped";
  }
  return "Skipped";
}

// A single word for each status, because the report uses it as a CSS class. Just the manual status
// differs from its label.
std::string_view status_short_name(RuleStatus status) noexcept {
  return status == RuleStatus::NeedsManualCheck ? "Manual" : status_label(status);
}

// A value outside the enum reads as Document, which is also the category of the entry that text_of
// falls back to.
std::string_view category_title(RuleCategory category) noexcept {
  switch (category) {
    case RuleCategory::Document: return "Document";
    case RuleCategory::PageContent: return "Page Content";
    case RuleCategory::Forms: return "Forms";
    case RuleCategory::AlternateText: return "Alternate Text";
    case RuleCategory::Tables: return "Tables";
    case RuleCategory::Lists: return "Lists";
    case RuleCategory::Headings: return "Headings";
  }
  return "Document";
}

// Gives the trimmed text, or nothing when the entry is missing, isn't a string or holds just white
// space, so callers can treat all three as not set. A title of "  Annual plan " comes back as
// "Annual plan", and one of three spaces as nothing.
std::optional<std::string> nonblank_text_under_key(const cos::CosDocument& doc, const cos::CosDictionary& dict,
                                                   std::string_view key) {
  // A shortcut: a missing key would resolve to Null and be turned away by the string test below.
  if (!dict.contains(key)) return std::nullopt;
  // Keeps the resolved object alive while the string pointer taken from it is in use.
  const cos::ObjectRef value = resolve_entry(doc, dict, key);
  const cos::CosString* string = value->as_string();
  if (string == nullptr) return std::nullopt;
  // Decoding comes before trimming because a PDF text string may be UTF-16, where a space takes
  // two bytes and can't be recognised byte by byte.
  const std::string text = cos::decode_text_string(*string);
  const std::string_view trimmed = base::trim_unicode_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  // Copies the text out, since the trimmed view points into a local string that ends with this
  // function.
  return std::string(trimmed);
}

}  // namespace quirelet::a11y
