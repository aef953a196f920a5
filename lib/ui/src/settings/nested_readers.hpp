#pragma once
// Readers of the settings record's nested values. Each takes one stored JSON value and gives
// the value, or none when the value is rejected.
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "quirelet/ui/settings/settings_io.hpp"
#include "quirelet/ui/settings/settings_record.hpp"

namespace quirelet::ui {

using Json = nlohmann::json;

[[nodiscard]] std::optional<ThemeChoice> read_theme(const Json& value);
[[nodiscard]] std::optional<WorkspaceMode> read_workspace_mode(const Json& value);
[[nodiscard]] std::optional<CombineColumn> read_combine_column(const Json& value);
// Always a layout: unusable parts take their defaults.
[[nodiscard]] CombineColumnLayout read_combine_layout(const Json* value);
[[nodiscard]] std::optional<RecentFile> read_recent_file(const Json& value);
[[nodiscard]] std::optional<DigitalIdEntry> read_digital_id(const Json& value);
[[nodiscard]] std::optional<CustomStamp> read_custom_stamp(const Json& value);
[[nodiscard]] std::optional<SavedAction> read_saved_action(const Json& value);
// Always a session: no files and no active path when the value is unusable.
[[nodiscard]] LastSession read_last_session(const Json* value);
[[nodiscard]] std::optional<std::vector<SignatureStroke>> read_stroke_list(const Json& value);
// A picture the decoder refuses adds its message to `problems`.
[[nodiscard]] std::optional<SignatureMark> read_signature_mark(const Json& value, const SettingsServices& services,
                                                               std::vector<std::string>& problems);

// Every entry read by `read`, or none when one of them fails.
template <typename Read>
[[nodiscard]] auto read_strict_list(const Json& value, Read read)
    -> std::optional<std::vector<typename decltype(read(value))::value_type>> {
  if (!value.is_array()) return std::nullopt;
  std::vector<typename decltype(read(value))::value_type> items;
  for (const auto& entry : value) {
    auto item = read(entry);
    if (!item) return std::nullopt;
    items.push_back(std::move(*item));
  }
  return items;
}

// The entries `read` accepts, in order; an empty list when the value is no array.
template <typename Read>
[[nodiscard]] auto read_lenient_list(const Json& value, Read read)
    -> std::vector<typename decltype(read(value))::value_type> {
  std::vector<typename decltype(read(value))::value_type> items;
  if (!value.is_array()) return items;
  for (const auto& entry : value) {
    if (auto item = read(entry)) items.push_back(std::move(*item));
  }
  return items;
}

}  // namespace quirelet::ui
