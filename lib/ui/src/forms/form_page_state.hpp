#pragma once
// What form filling and form layout on the page keep for one document between frames: the
// fields as the page shows them, the value being typed, form preparation with its selection and
// drag, and the edits waiting to be applied.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "forms/form_page_logic.hpp"
#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/forms/field_model.hpp"

namespace quirelet::gui {

enum class FormLayoutDragKind : std::uint8_t { NewField = 0, Move = 1, Resize = 2 };

struct FormLayoutDrag {
  FormLayoutDragKind kind = FormLayoutDragKind::NewField;
  std::uint64_t page = 0;
  WidgetCorner handle;
  std::array<float, 2> start{};
};

struct FormPageDocument {
  // The document state the fields were read from.
  std::uint64_t revision = 0;
  bool fields_read = false;
  std::vector<forms::FormField> fields;
  // The value being typed into a field, not yet written to the document.
  std::optional<FieldEntry> field_edit;
  // Form preparation as this document last saw it (widgets outlined, selected, moved, resized
  // and added); the window's rule decides it, see FormPageArea::fields_edited.
  bool preparing = false;
  std::vector<FieldWidgetRef> extra;
  // A primary press on a page, until it is released or becomes a drag.
  std::optional<std::pair<std::uint64_t, std::array<float, 2>>> press;
  std::optional<FormLayoutDrag> drag;
  // Fields added since preparation started.
  std::uint64_t added = 0;
  // Edits in the order they were made, applied at the start of the next frame.
  std::vector<engine::EditOperation> deferred_operations;
  // The value whose fill waits in `deferred_operations`, for its editor to open again if the fill is refused.
  std::optional<FieldEntry> deferred_field_edit;

  // Starts or ends form preparation; a value being typed, a press and a drag end with the switch.
  void set_preparing(bool on) {
    if (preparing == on) return;
    preparing = on;
    field_edit.reset();
    drag.reset();
    press.reset();
    if (on) {
      added = 0;
    } else {
      extra.clear();
    }
  }
};

struct FormPageState {
  std::map<std::uint64_t, FormPageDocument> documents;
  // One switch for the whole window: the form is shown as people filling it in will see it,
  // instead of with its fields open for editing.
  bool form_preview = false;
};

}  // namespace quirelet::gui
