#pragma once
// What the field properties dialog keeps between frames, and what an export's file dialog hands
// back.
#include <cstdint>
#include <optional>
#include <string>

#include "forms/field_dialog_state.hpp"

namespace quirelet::gui {

// The document an export reads and what it writes of it.
struct FormDataExportRequest {
  std::uint64_t document_id = 0;
  bool include_comments = false;
  bool include_fields = true;
};

struct FormDialogs {
  // Present from the first opening of the field properties; the next opening replaces it.
  std::optional<FieldPropertiesForm> field_properties_form;
  // The failure of the Actions tab's last "Add", shown until an addition succeeds.
  std::string action_message;
};

}  // namespace quirelet::gui
