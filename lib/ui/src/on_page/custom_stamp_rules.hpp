#pragma once
// The custom stamps' rules, decided without drawing: what a picked file proposes for the
// Create Custom Stamp dialog, when its "OK" may be pressed, the stamp it makes, the categories
// the palette groups by, the tool ids and what deleting a stamp does to the armed tool.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/ui/settings/settings_record.hpp"

namespace quirelet::gui {

// The largest file a stamp is made from.
inline constexpr std::size_t kMaxCustomStampBytes = 4'194'304;

// What the Create Custom Stamp dialog edits.
struct PendingCustomStamp {
  std::string file;
  std::string category;
  std::string name;
  base::SharedBytes data;
};

// The file name up to its last "."; the whole name when it has none.
[[nodiscard]] std::string proposed_stamp_name(std::string_view file);
// The categories of the stamps, in byte order, each once.
[[nodiscard]] std::vector<std::string> custom_stamp_categories(std::span<const ui::CustomStamp> stamps);
// The dialog's record for a picked file: the name its file name proposes and the category of
// the newest stamp ("My stamps" for the first one). The error is the notice of a file too large.
[[nodiscard]] std::expected<PendingCustomStamp, std::string> begin_pending_stamp(
    std::string file, base::SharedBytes data, std::span<const ui::CustomStamp> stamps);
// "OK" needs a category and a name that are not only white space.
[[nodiscard]] bool custom_stamp_ready(std::string_view category, std::string_view name);
// The stamp "OK" adds: category and name trimmed, page 0, the file's bytes shared.
[[nodiscard]] ui::CustomStamp stamp_from_pending(const PendingCustomStamp& pending);

// "custom-stamp-" and the stamp's index, as the state report names the armed tool.
[[nodiscard]] std::string custom_stamp_tool_id(std::size_t index);
// The index such an id names, when it is below `count`.
[[nodiscard]] std::optional<std::size_t> parse_custom_stamp_tool_id(std::string_view id, std::size_t count);

}  // namespace quirelet::gui
