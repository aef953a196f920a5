#include "quirelet/xfa/field_data.hpp"

#include "cos_access.hpp"
#include "quirelet/xfa/date_picture.hpp"
#include "quirelet/xfa/packets.hpp"
#include "text.hpp"

namespace quirelet::xfa {

std::string field_data_path(const cos::CosDocument& document, const XfaFieldState& field) {
  const detail::Held som = detail::field_entry(document, field.object_number, "QZSom");
  if (auto text = detail::text_of(*som)) return std::move(*text);
  return field.name;
}

std::pair<std::string, std::string> field_check_states(const cos::CosDocument& document, std::uint32_t object_number) {
  const detail::Held items = detail::field_entry(document, object_number, "QZItems");
  std::vector<std::string> texts;
  if (const cos::CosArray* array = items->as_array())
    for (const cos::CosObject& element : *array)
      if (auto text = detail::text_of(element)) texts.push_back(std::move(*text));
  if (texts.empty()) return {"1", ""};
  return {texts[0], texts.size() > 1 ? texts[1] : std::string()};
}

bool value_selects_on_state(std::string_view value, std::string_view on_state) {
  const std::string_view trimmed = detail::trim(value);
  if (trimmed == on_state) return true;
  if (trimmed.empty()) return false;
  const std::string lowered = detail::ascii_lower(trimmed);
  if (lowered == "0" || lowered == "no" || lowered == "off" || lowered == "false") return false;
  return detail::trim(on_state).empty();
}

std::vector<XfaFieldUpdate> apply_xfa_data_to_fields(const cos::CosDocument& document,
                                                     const std::vector<XfaFieldState>& fields) {
  std::vector<XfaFieldUpdate> updates;
  const auto packets = read_xfa_packets(document);
  if (!packets || !*packets) return updates;
  const auto data = parse_xfa_datasets((*packets)->xml);
  if (!data) return updates;
  for (const XfaFieldState& field : fields) {
    const std::vector<SomPathStep> steps = parse_som_path(field_data_path(document, field));
    if (steps.empty()) continue;
    const XfaDataNode* node = resolve_data_path(*data, steps);
    if (node == nullptr) continue;
    if (std::holds_alternative<XfaFieldText>(field.state)) {
      const auto picture = field_date_picture(document, field.object_number);
      updates.push_back(
          {field.name, XfaFieldText{picture ? format_date_by_picture(node->value, *picture) : node->value}});
    } else if (std::holds_alternative<XfaFieldRadio>(field.state)) {
      const std::string_view trimmed = detail::trim(node->value);
      updates.push_back(
          {field.name,
           XfaFieldRadio{trimmed.empty() ? std::nullopt : std::optional<std::string>(std::string(trimmed))}});
    } else if (std::holds_alternative<XfaFieldCheck>(field.state)) {
      const auto [on, off] = field_check_states(document, field.object_number);
      updates.push_back({field.name, XfaFieldCheck{value_selects_on_state(node->value, on)}});
    }
  }
  return updates;
}

std::vector<XfaDataEntry> collect_field_data_entries(const cos::CosDocument& document,
                                                     const std::vector<XfaFieldState>& fields) {
  std::vector<XfaDataEntry> entries;
  for (const XfaFieldState& field : fields) {
    std::string path = field_data_path(document, field);
    std::vector<SomPathStep> steps = parse_som_path(path);
    if (steps.empty() || std::holds_alternative<XfaFieldNone>(field.state)) continue;
    std::string value;
    if (const auto* text = std::get_if<XfaFieldText>(&field.state)) {
      const auto picture = field_date_picture(document, field.object_number);
      const auto date = picture ? parse_date_by_picture(text->text, *picture) : std::nullopt;
      value = date.value_or(text->text);
    } else if (const auto* check = std::get_if<XfaFieldCheck>(&field.state)) {
      auto [on, off] = field_check_states(document, field.object_number);
      value = check->checked ? std::move(on) : std::move(off);
    } else if (const auto* radio = std::get_if<XfaFieldRadio>(&field.state)) {
      value = radio->selected.value_or("");
    }
    entries.push_back({std::move(path), std::move(steps), std::move(value), false});
  }
  return entries;
}

std::expected<XfaDatasetsWriteResult, XfaError> write_field_values_to_xfa_data(
    cos::CosDocument& document, const std::vector<XfaFieldState>& fields, std::optional<cos::ObjectId> store_option) {
  std::vector<XfaDataBatch> batches;
  batches.emplace_back(XfaDataBatch::Write{collect_field_data_entries(document, fields)});
  return store_xfa_datasets(document, batches, store_option);
}

}  // namespace quirelet::xfa
