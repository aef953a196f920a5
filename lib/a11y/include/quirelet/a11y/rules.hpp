#pragma once
// The checker's fixed rule table and the result model every check feeds: 32 rules in seven
// categories, each with the id the automation tools name it by and the texts the user sees.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"

namespace quirelet::a11y {

// The rule's number is its identity; results go in number order.
enum class AccessibilityRule : std::uint8_t {
  PermissionFlag,
  ImageOnly,
  TaggedPdf,
  LogicalReadingOrder,
  PrimaryLanguage,
  Title,
  Bookmarks,
  ColorContrast,
  TaggedContent,
  TaggedAnnotations,
  TabOrder,
  CharacterEncoding,
  TaggedMultimedia,
  ScreenFlicker,
  Scripts,
  TimedResponses,
  NavigationLinks,
  TaggedFormFields,
  FieldDescriptions,
  FiguresAltText,
  NestedAltText,
  AltTextAssociated,
  AltTextHidesAnnotation,
  OtherElementsAltText,
  TableRows,
  TableCells,
  TableHeaders,
  TableRegularity,
  TableSummary,
  ListItems,
  LblLBody,
  HeadingNesting,
};
inline constexpr std::size_t kRuleCount = 32;

enum class RuleCategory : std::uint8_t { Document, PageContent, Forms, AlternateText, Tables, Lists, Headings };
inline constexpr std::size_t kCategoryCount = 7;

enum class RuleStatus : std::uint8_t { Passed, Failed, NeedsManualCheck, Skipped };

// One thing a rule found. `page` is 0-based; messages that name a page show it plus 1.
struct Finding {
  std::optional<std::size_t> page;
  std::string message;
  friend bool operator==(const Finding&, const Finding&) = default;
};

struct RuleResult {
  std::vector<Finding> findings;
  RuleStatus status = RuleStatus::Skipped;
  AccessibilityRule rule = AccessibilityRule::PermissionFlag;
  friend bool operator==(const RuleResult&, const RuleResult&) = default;
};

// Every rule number but 7 ("Color contrast"), which needs a person and is off by default.
[[nodiscard]] std::set<std::uint8_t> default_rule_selection();

struct AccessibilityCheckOptions {
  // 0-based page indexes for the page rules; none means every page.
  std::optional<std::vector<std::size_t>> pages;
  // The selected rule numbers; numbers above 31 are ignored.
  std::set<std::uint8_t> rules = default_rule_selection();
};

[[nodiscard]] std::string_view rule_id(AccessibilityRule rule) noexcept;
[[nodiscard]] std::string_view rule_name(AccessibilityRule rule) noexcept;
[[nodiscard]] std::string_view rule_description(AccessibilityRule rule) noexcept;
[[nodiscard]] std::string_view rule_help(AccessibilityRule rule) noexcept;
[[nodiscard]] RuleCategory rule_category(AccessibilityRule rule) noexcept;
// The rule with this id, compared byte for byte.
[[nodiscard]] std::optional<AccessibilityRule> rule_from_id(std::string_view id) noexcept;

[[nodiscard]] std::string_view status_label(RuleStatus status) noexcept;
// The report's style class of the status.
[[nodiscard]] std::string_view status_short_name(RuleStatus status) noexcept;
[[nodiscard]] std::string_view category_title(RuleCategory category) noexcept;

// The text string under `key` (a reference followed), trimmed of Unicode white space; none when
// the key is missing, the value is no string, or nothing but white space is left.
[[nodiscard]] std::optional<std::string> nonblank_text_under_key(const cos::CosDocument& doc,
                                                                 const cos::CosDictionary& dict, std::string_view key);

}  // namespace quirelet::a11y
