#pragma once
// What the PDF Optimizer and Space Audit dialogs decide apart from drawing: the options with their
// defaults, the tabs, the quality levels and compression choices, the threshold that never lies
// below the target, the list of hidden-information categories the boxes keep, and the audit
// table's rows and texts.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/optimize/options.hpp"
#include "quirelet/optimize/space_audit.hpp"
#include "quirelet/redact/hidden_info.hpp"

namespace quirelet::gui {

enum class OptimizerTab : std::uint8_t { Images = 0, DiscardObjects = 1, DiscardUserData = 2, CleanUp = 3 };
inline constexpr std::array<std::string_view, 4> kOptimizerTabLabels = {"Images", "Discard Objects",
                                                                        "Discard User Data", "Clean Up"};

// Everything the optimizer dialog keeps for the rest of the run.
struct OptimizerDialog {
  // The optimizer's own options record, handed to it unchanged.
  optimize::OptimizeOptions optimize_options;
  // Categories of hidden information also removed, in the order they were checked.
  std::vector<redact::HiddenInfoCategory> optimize_discard;
  bool optimizer_audit_requested = false;
  OptimizerTab optimizer_tab = OptimizerTab::Images;
};

// The fixed choices of "Reduce file size…": every option at its default, nothing discarded.
[[nodiscard]] optimize::OptimizeOptions reduce_file_size_preset() noexcept;

struct QualityLevel {
  std::string_view label;
  std::uint8_t value = 0;
};
inline constexpr std::array<QualityLevel, 5> kQualityLevels = {
    {{"Minimum", 25}, {"Low", 45}, {"Medium", 60}, {"High", 80}, {"Maximum", 95}}};
// The level whose value lies nearest to `quality`; on a tie the lower one.
[[nodiscard]] std::size_t nearest_quality_level(std::uint8_t quality) noexcept;

// The combo box's three choices in list order and the one a setting shows.
inline constexpr std::array<optimize::ImageCompression, 3> kCompressionChoices = {
    optimize::ImageCompression::Jpeg, optimize::ImageCompression::Zip, optimize::ImageCompression::Retain};
// "JPEG", "ZIP" or "Retain existing" (only the last two are translated).
[[nodiscard]] std::string_view compression_label(optimize::ImageCompression compression) noexcept;
// The threshold becomes at least the target; a target that is not a number changes nothing.
void keep_threshold_above_target(optimize::ImageSettings& settings) noexcept;

// Checking appends the category, unchecking removes its first occurrence.
void set_discarded(std::vector<redact::HiddenInfoCategory>& discard, redact::HiddenInfoCategory category, bool checked);
[[nodiscard]] bool is_discarded(const std::vector<redact::HiddenInfoCategory>& discard,
                                redact::HiddenInfoCategory category) noexcept;

struct DiscardBox {
  std::string_view label;
  redact::HiddenInfoCategory category;
};
inline constexpr std::array<DiscardBox, 4> kDiscardObjectBoxes = {{
    {"Discard all links, actions and JavaScript", redact::HiddenInfoCategory::LinksActionsScripts},
    {"Discard bookmarks", redact::HiddenInfoCategory::Bookmarks},
    {"Flatten form fields", redact::HiddenInfoCategory::FormFields},
    {"Discard hidden layer content", redact::HiddenInfoCategory::HiddenLayers},
}};
inline constexpr std::array<DiscardBox, 5> kDiscardUserDataBoxes = {{
    {"Discard all comments, forms and multimedia", redact::HiddenInfoCategory::Comments},
    {"Discard document information and metadata", redact::HiddenInfoCategory::Metadata},
    {"Discard all object data (file attachments)", redact::HiddenInfoCategory::Attachments},
    {"Discard private data of other applications", redact::HiddenInfoCategory::PrivateData},
    {"Discard hidden text", redact::HiddenInfoCategory::HiddenText},
}};

// One line of the audit table: the label, the bytes and the share as shown.
struct AuditLine {
  std::string label;
  std::string bytes;
  std::string percent;
};
// The rows with bytes, in the order given, with the share as "12.34%".
[[nodiscard]] std::vector<AuditLine> audit_lines(const std::vector<optimize::SpaceAuditRow>& rows);
// The total row: every row's bytes added, and always "100.00%".
[[nodiscard]] AuditLine audit_total_line(const std::vector<optimize::SpaceAuditRow>& rows);
[[nodiscard]] std::string audit_percent_text(double percent);

}  // namespace quirelet::gui
