#pragma once
// Keeping the AcroForm fields and the XFA data in step: data values applied to fields when a
// form is opened, field values written back into the datasets packet after an edit.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/xfa/data.hpp"
#include "quirelet/xfa/datasets_store.hpp"

namespace quirelet::xfa {

struct XfaFieldText {
  std::string text;
};
struct XfaFieldCheck {
  bool checked = false;
};
struct XfaFieldRadio {
  std::optional<std::string> selected;
};
struct XfaFieldNone {};

struct XfaFieldState {
  std::string name;
  // In their fixed order: Text, Check, Radio, None.
  std::variant<XfaFieldText, XfaFieldCheck, XfaFieldRadio, XfaFieldNone> state;
  std::uint32_t object_number = 0;
  std::uint16_t generation = 0;
};

struct XfaFieldUpdate {
  std::string name;
  // In their fixed order: Text, Check, Radio.
  std::variant<XfaFieldText, XfaFieldCheck, XfaFieldRadio> value;
};

[[nodiscard]] std::vector<XfaFieldUpdate> apply_xfa_data_to_fields(const cos::CosDocument& document,
                                                                   const std::vector<XfaFieldState>& fields);
[[nodiscard]] std::vector<XfaDataEntry> collect_field_data_entries(const cos::CosDocument& document,
                                                                   const std::vector<XfaFieldState>& fields);
[[nodiscard]] std::expected<XfaDatasetsWriteResult, XfaError> write_field_values_to_xfa_data(
    cos::CosDocument& document, const std::vector<XfaFieldState>& fields, std::optional<cos::ObjectId> store_option);
[[nodiscard]] std::string field_data_path(const cos::CosDocument& document, const XfaFieldState& field);
// (on value, off value) of a check box.
[[nodiscard]] std::pair<std::string, std::string> field_check_states(const cos::CosDocument& document,
                                                                     std::uint32_t object_number);
[[nodiscard]] bool value_selects_on_state(std::string_view value, std::string_view on_state);

}  // namespace quirelet::xfa
