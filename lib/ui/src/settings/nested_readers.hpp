#pragma once
// Readers of the settings record's nested values. Each takes one stored JSON value and gives
// the value, or none when the value is rejected.
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "quirelet/ui/settings/settings_io.hpp"
#include "quirelet/ui/settings/settings_record.hpp"

namespace quirelet::ui {

using Json = nlohmann::json;

// The reader of one stored enumeration, one per type: from_value<ThemePreference>(v) is the
// theme the value names.
template <typename T>
[[nodiscard]] std::optional<T> from_value(const Json& value);
template <>
[[nodiscard]] std::optional<ThemePreference> from_value<ThemePreference>(const Json& value);
template <>
[[nodiscard]] std::optional<WorkspaceMode> from_value<WorkspaceMode>(const Json& value);
template <>
[[nodiscard]] std::optional<CombineColumn> from_value<CombineColumn>(const Json& value);
// Always a layout: unusable parts take their defaults.
[[nodiscard]] CombineColumnLayout read_combine_layout(const Json* value);
[[nodiscard]] std::optional<RecentFile> read_recent_file(const Json& value);
[[nodiscard]] std::optional<DigitalIdEntry> read_digital_id(const Json& value);
[[nodiscard]] std::optional<CustomStamp> read_custom_stamp(const Json& value);
[[nodiscard]] std::optional<ActionPreset> read_saved_action(const Json& value);
// Always a session: no files and no active path when the value is unusable.
[[nodiscard]] LastSession read_last_session(const Json* value);
[[nodiscard]] std::optional<std::vector<SignatureStroke>> read_stroke_list(const Json& value);
// A picture the decoder refuses adds its message to `problems`.
[[nodiscard]] std::optional<SignatureMark> from_value(const Json& value, const SettingsServices& services,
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

// Walks a stored list whose unreadable entries are skipped: each call yields the next entry that
// reads, or none at the end (also at once when the value is no array).
class LenientEntries {
 public:
  explicit LenientEntries(const Json& value) : list_(value.is_array() ? &value : nullptr) {}
  [[nodiscard]] std::optional<CustomStamp> next_custom_stamp() { return next(read_custom_stamp); }
  [[nodiscard]] std::optional<ActionPreset> next_saved_action() { return next(read_saved_action); }

 private:
  template <typename Read>
  auto next(Read read) -> decltype(read(std::declval<const Json&>())) {
    while (list_ != nullptr && at_ < list_->size()) {
      if (auto item = read((*list_)[at_++])) return item;
    }
    return std::nullopt;
  }

  const Json* list_;
  std::size_t at_ = 0;
};

}  // namespace quirelet::ui
