// Form-field operations, carried out by the forms library. Filling runs the field's scripts
// through the edit's script host when scripts are on, else with the runner that leaves script
// events alone so that only the built-in number and date helpers act.
#include <cstdint>
#include <limits>
#include <string>

#include "dispatch_families.hpp"
#include "quirelet/base/overloaded.hpp"
#include "quirelet/create/image_pages.hpp"
#include "quirelet/forms/field_authoring.hpp"
#include "quirelet/forms/field_properties.hpp"
#include "quirelet/forms/fill.hpp"
#include "quirelet/forms/form_updates.hpp"

namespace quirelet::engine::dispatch {
namespace {

using Op = EditOperation;

// Counts and other values of successful calls are dropped here; duplicate therefore looks at its
// count before it reports success.
template <class T>
Result mapped(std::expected<T, forms::FormError> result) {
  if (!result) return std::unexpected(EngineError::Forms{result.error()});
  return {};
}

Result tab_order(cos::CosDocument& document, const Op::SetTabOrder& op) {
  // The order is a plain number and must be checked before the cast below. Unspecified itself is
  // accepted and the next number up is refused, so it has to stay the highest value of the enum.
  if (op.order > static_cast<std::uint8_t>(forms::TabOrder::Unspecified)) {
    return std::unexpected(
        EngineError::Forms{forms::FormError::from_message("there is no tab order " + std::to_string(op.order))});
  }
  return mapped(forms::set_tab_order(document, op.pages, static_cast<forms::TabOrder>(op.order)));
}

// The picture is stored first; the button takes it at its pixel size.
Result button_image(cos::CosDocument& document, const Op::SetButtonImage& op) {
  auto image = create::add_image_file_xobject(document, "", op.image.span());
  if (!image) return std::unexpected(EngineError::Forms{forms::FormError::from_message(image.error().describe())});
  // Each side starts at 1 and keeps that if the stored picture gives no usable number, so the
  // button never receives a zero size. A Width of 640 with no Height gives 640 x 1.
  std::uint32_t size[2] = {1, 1};
  const cos::ObjectRef stored = document.get_object(image->id.number);
  if (const cos::CosDictionary* dict = stored->dictionary_of()) {
    const char* keys[2] = {"Width", "Height"};
    for (int i = 0; i < 2; ++i) {
      const auto value = dict->get_integer(keys[i]);
      // The range is tested before narrowing to 32 bits, since the cast would wrap silently:
      // 4294967297 would become 1, and a negative number a huge one.
      if (value && *value > 0 && *value <= std::numeric_limits<std::uint32_t>::max())
        size[i] = static_cast<std::uint32_t>(*value);
    }
  }
  return mapped(forms::set_button_image(document, op.name, image->id, size[0], size[1]));
}

// Nothing added is a refusal, so that the history gains no empty step.
Result duplicate(cos::CosDocument& document, const Op::DuplicateField& op) {
  auto added = forms::duplicate_field(document, op.name, op.pages);
  // A failed call has no count, so the error has to leave before the count is read.
  if (!added) return mapped(std::move(added));
  // If the field is already on each of the pages asked for, the library succeeds with a count of
  // 0; the user is then told so by the field's name.
  if (*added == 0)
    return std::unexpected(EngineError::Forms{forms::FormError::from_message(op.name + " is already on those pages")});
  return {};
}

}  // namespace

Result form_fields(cos::CosDocument& document, const EditOperation& operation, EditContext& context) {
  forms::NoScriptRunner no_script;
  // The runner may refer to the local no_script, so that object is declared outside the visit and
  // outlives every branch. A host in the context takes precedence over it.
  forms::FormScriptRunner& runner = context.script_runner != nullptr ? *context.script_runner : no_script;
  return std::visit(
      base::Overloaded{
          [&](const Op::FillField& op) {
            // Filling is the one branch here that receives the runner; the other form operations
            // are carried out without it.
            return mapped(forms::set_field_value_by_name(document, op.name, op.value, runner));
          },
          [&](const Op::ClearForm& op) { return mapped(forms::reset_form_fields(document, op.names)); },
          [&](const Op::SetTabOrder& op) { return tab_order(document, op); },
          [&](const Op::SetPageTabOrder& op) {
            // The flag is a number used as yes or no: zero is false and any other value is true.
            return mapped(forms::move_field_in_tab_order(document, op.name, op.flag != 0));
          },
          [&](const Op::AddField& op) {
            // The braces build the library's rectangle from the two corners, in the order x0, y0,
            // x1, y1.
            return mapped(forms::add_field(document, op.page, {op.rect.x0, op.rect.y0, op.rect.x1, op.rect.y1}, op.spec,
                                           op.name));
          },
          [&](const Op::DeleteField& op) { return mapped(forms::delete_field(document, op.name)); },
          [&](const Op::SetFieldProperties& op) {
            return mapped(forms::edit_field_properties(document, op.name, op.properties));
          },
          [&](const Op::SetButtonImage& op) { return button_image(document, op); },
          [&](const Op::DuplicateField& op) { return duplicate(document, op); },
          [](const auto&) -> Result {
            // Reached by operations without a lambda above, which are answered with an error and
            // leave the document as it was.
            return std::unexpected(EngineError::Forms{forms::FormError::from_message("not a form-field operation")});
          },
      },
      operation.kind);
}

}  // namespace quirelet::engine::dispatch
