// Changing the properties of one field: the checks that need no writing first, then the lock,
// actions, name, field dictionary, widget look, place and turn, scripts, and a redraw.
#include <algorithm>
#include <cmath>
#include <string>

#include "field_lookup.hpp"
#include "field_property_writes.hpp"
#include "object_store.hpp"
#include "quirelet/annot/values.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/field_authoring.hpp"
#include "quirelet/forms/field_properties.hpp"
#include "quirelet/forms/form_updates.hpp"
#include "quirelet/forms/script_runner.hpp"
#include "quirelet/forms/text_rules.hpp"
#include "widget_appearance.hpp"

namespace quirelet::forms {
namespace {

using Rect = std::array<double, 4>;

// One bit of a widget's F entry, kept as a mask so that write_lock can change it and preserve the
// others: F 4 becomes 132 when locked and 4 again when unlocked.
constexpr std::int64_t kAnnotLocked = 128;
// The least width and height, in the units of the widget's rectangle. A side of exactly 4 is
// accepted.
constexpr double kSmallestSide = 4;

// The index counts from 0 while the message counts from 1, so index 0 is reported as widget 1.
FormError no_widget_error(std::uint64_t index, std::string_view name) {
  return FormError::from_message(std::string(name) + " has no widget " + std::to_string(index + 1));
}

FormError too_small() {
  return FormError::from_message("the field is too small");
}

// Expects ordered corners, since reversed ones give a negative side and fail. {0, 0, 4, 4} passes
// and {0, 0, 3.9, 20} does not; infinite and NaN coordinates are refused too.
bool usable(const Rect& rect) {
  return std::ranges::all_of(rect, [](double v) { return std::isfinite(v); }) && rect[2] - rect[0] >= kSmallestSide &&
         rect[3] - rect[1] >= kSmallestSide;
}

// Accepts any two opposite corners: {200, 120, 100, 100} becomes {100, 100, 200, 120}.
Rect normalised(const Rect& rect) {
  return {std::min(rect[0], rect[2]), std::min(rect[1], rect[3]), std::max(rect[0], rect[2]),
          std::max(rect[1], rect[3])};
}

// The widget `rect` and `rotation` act on.
std::expected<const FieldWidget*, FormError> placed_widget(const FormField& field, std::string_view name,
                                                           const FieldProperties& props) {
  // A field with no widgets is refused even for index 0. The returned pointer leads into
  // field.widgets, so it must not outlive the field.
  if (props.widget >= field.widgets.size()) return std::unexpected(no_widget_error(props.widget, name));
  return &field.widgets[props.widget];
}

// The rectangle a turn of the widget needs, when the turn swaps its width and height and
// no new rectangle is given.
std::expected<std::optional<Rect>, FormError> check_rotation(const FormField& field, std::string_view name,
                                                             const FieldProperties& props) {
  // An empty optional is a success here: there is no rectangle to write. The unexpected value is
  // kept for edits that must be refused.
  if (!props.rotation) return std::nullopt;
  const std::int64_t angle = *props.rotation;
  if (angle != 0 && angle != 90 && angle != 180 && angle != 270)
    return std::unexpected(FormError::from_message("rotation must be 0, 90, 180 or 270 degrees"));
  auto placed = placed_widget(field, name, props);
  if (!placed) return std::unexpected(std::move(placed.error()));
  const FieldWidget& widget = **placed;
  const bool upright_after = angle == 0 || angle == 180;
  const bool upright_now = widget.rotation % 180 == 0;
  // Going from 0 to 180 or from 90 to 270 keeps width and height, so the rectangle stays. A
  // rectangle given in the same edit is taken as the final one and is not turned.
  if (upright_after == upright_now || props.rect) return std::nullopt;
  const Rect current = normalised(widget.rect);
  const double cx = (current[0] + current[2]) / 2;
  const double cy = (current[1] + current[3]) / 2;
  const double w = current[2] - current[0];
  const double h = current[3] - current[1];
  // Width and height swap around a fixed centre: {100, 100, 200, 120} has centre (150, 110), width
  // 100 and height 20, and becomes {140, 60, 160, 160}.
  const Rect turned{cx - h / 2, cy - w / 2, cx + h / 2, cy + w / 2};
  if (!std::ranges::all_of(current, [](double v) { return std::isfinite(v); }) || !usable(turned))
    return std::unexpected(too_small());
  return turned;
}

// Compares the edit with an otherwise default one that has the same lock value, so setting
// anything else makes the result false. An edit that sets nothing at all also compares equal.
bool only_lock_change(const FieldProperties& props) {
  FieldProperties lock_only;
  lock_only.locked = props.locked;
  return props == lock_only;
}

// The lock is kept per widget, so all widgets of the field are written, not just the one that
// props.widget selects.
std::expected<void, FormError> write_lock(cos::CosDocument& doc, const FormField& field, bool locked) {
  for (const FieldWidget& widget : field.widgets) {
    auto changed = detail::change_dictionary(doc, widget.id, [&](cos::CosDictionary& dict) {
      std::int64_t flags = 0;
      // A missing F, or one that is not an integer, counts as 0, meaning no flags set.
      if (const cos::CosObject* f = dict.get("F")) flags = doc.resolve(*f)->integer_value().value_or(0);
      flags &= ~kAnnotLocked;
      if (locked) flags |= kAnnotLocked;
      dict.set("F", cos::CosObject(flags));
    });
    if (!changed) return changed;
  }
  return {};
}

// The new full name; the partial name written into the field when it changes.
std::expected<std::string, FormError> rename(cos::CosDocument& doc, const FormField& field,
                                             const std::vector<FormField>& fields, const std::string& requested) {
  const std::string trimmed(detail::trim_white_space(requested));
  // Tested before the rule on periods, because the full name of a nested field contains them and
  // repeating it must pass as no change.
  if (trimmed == field.name) return field.name;
  if (trimmed.empty() || trimmed.find('.') != std::string::npos)
    return std::unexpected(FormError::from_message("field names can't be empty or contain a period"));
  if (detail::find_named_field(fields, trimmed) != nullptr)
    return std::unexpected(FormError::from_message("a field named " + quoted_text(trimmed) + " already exists"));
  const std::size_t dot = field.name.rfind('.');
  // Only the last part of the name changes: "address.city" renamed to "town" becomes
  // "address.town", while the field itself stores just "town".
  std::string full = dot == std::string::npos ? trimmed : field.name.substr(0, dot + 1) + trimmed;
  auto written = detail::set_field_partial_name(doc, field.id, trimmed);
  if (!written) return std::unexpected(std::move(written.error()));
  return full;
}

// Starts from the field's present flags, so bits the edit does not mention survive. Multiline is
// ignored for fields that are not text.
std::uint32_t new_flags(const FormField& field, const FieldProperties& props) {
  std::uint32_t flags = field.flags;
  auto apply = [&](std::uint32_t mask, bool on) { flags = on ? (flags | mask) : (flags & ~mask); };
  if (props.read_only) apply(kFlagReadOnly, *props.read_only);
  if (props.required) apply(detail::kFlagRequired, *props.required);
  if (props.multiline && field.kind == FieldKind::Text) apply(detail::kFlagMultiline, *props.multiline);
  // Applied last and in list order, so an explicit mask overrides the named properties above, and
  // a later entry overrides an earlier one on the same bit.
  for (const FieldFlagChange& change : props.flags) apply(change.mask, change.set);
  return flags;
}

// The checks on the new flags and the kind-specific properties; a comb drops the flags it
// cannot be drawn with.
std::expected<std::uint32_t, FormError> checked_flags(const FormField& field, const FieldProperties& props) {
  std::uint32_t flags = new_flags(field, props);
  if (field.kind == FieldKind::Text && (flags & detail::kFlagComb) != 0) {
    // A limit in the edit replaces the field's own even when it is 0, so setting 0 on a comb whose
    // limit was 10 is refused.
    const std::optional<std::uint64_t> limit = props.max_length ? props.max_length : field.max_len;
    if (!limit || *limit == 0)
      return std::unexpected(FormError::from_message("a comb of characters needs a character limit"));
    // Cleared after the edit has been applied, so multiline requested together with a comb is
    // dropped without an error.
    flags &= ~(detail::kFlagMultiline | detail::kFlagPassword | detail::kFlagFileSelect);
  }
  // The alignment is one byte; a caller that casts a number into it is refused past right.
  if (props.align && static_cast<std::uint64_t>(*props.align) > static_cast<std::uint64_t>(FieldAlignment::Right))
    return std::unexpected(FormError::from_message("alignment is 0 (left), 1 (centre) or 2 (right)"));
  // Options left out of the edit mean no change; only a list that is given and empty is refused.
  if (props.options && props.options->empty() && (field.kind == FieldKind::Combo || field.kind == FieldKind::List))
    return std::unexpected(FormError::from_message("a list needs at least one option"));
  if (props.check_style && field.kind != FieldKind::CheckBox && field.kind != FieldKind::Radio)
    return std::unexpected(FormError::from_message("only check boxes and radio buttons have a check style"));
  return flags;
}

std::expected<std::string, FormError> new_default_appearance(cos::CosDocument& doc, const FormField& field,
                                                             const FieldProperties& props) {
  // The font and colour come from the field's present look and the size from its default
  // appearance text, unless the edit supplies them.
  const FieldAppearance current = detail::field_look(doc, field);
  const double size = props.font_size.value_or(detail::parse_da_text(field.default_appearance).font_size);
  if (!props.appearance) return default_appearance_text(current.font, size, current.text_color);
  // The new text names a font by its resource name, so the form must hold that font before the
  // text is used.
  if (auto resources = ensure_default_resources(doc); !resources) return std::unexpected(std::move(resources.error()));
  return default_appearance_text(props.appearance->font, size, props.appearance->text_color);
}

}  // namespace

std::string default_appearance_text(FieldFont font, double size, const RgbColour& colour) {
  const std::string_view resource = font == FieldFont::Times ? "TiRo" : font == FieldFont::Courier ? "Cour" : "Helv";
  // NaN is handled apart because clamp's comparisons would let it through. Sizes are held to 0 to
  // 100, so 250 becomes 100 and -3 becomes 0, which in PDF asks for an automatic size.
  const double held = std::isnan(size) ? 0.0 : std::clamp(size, 0.0, 100.0);
  return "/" + std::string(resource) + " " + annot::format_number(held) + " Tf " + annot::format_number(colour[0]) +
         " " + annot::format_number(colour[1]) + " " + annot::format_number(colour[2]) + " rg";
}

// Returns the field's full name after the edit, which callers need for finding it again when it
// was renamed.
std::expected<std::string, FormError> edit_field_properties(cos::CosDocument& doc, std::string_view name,
                                                            const FieldProperties& props) {
  const std::vector<FormField> fields = collect_fields(doc);
  const FormField* found = detail::find_named_field(fields, name);
  if (found == nullptr) return std::unexpected(FormError::no_such_field(std::string(name)));
  // A snapshot from before the first write: its name, flags and rectangles stay the old ones
  // throughout, while the object ids remain good for writing.
  const FormField field = found->clone();
  // Worked out before anything is written, so a wrong angle, an unknown widget or a turned shape
  // that is too small leaves the document untouched.
  auto turned = check_rotation(field, name, props);
  if (!turned) return std::unexpected(std::move(turned.error()));
  if (props.rect) {
    if (auto widget = placed_widget(field, name, props); !widget) return std::unexpected(std::move(widget.error()));
  }

  const bool lock_only = only_lock_change(props);
  const bool any_locked = std::ranges::any_of(field.widgets, &FieldWidget::locked);
  // One locked widget blocks the whole field. Comparing the optional with false lets through only
  // an explicit unlock: both an absent value and true differ from false.
  if (any_locked && props.locked != false && !lock_only)
    return std::unexpected(FormError::from_message(std::string(name) + " is locked: unlock it first"));
  // An unlock can therefore come with other changes in one edit. Locking can too, since the test
  // above used the state from before this write.
  if (props.locked) {
    if (auto locked = write_lock(doc, field, *props.locked); !locked) return std::unexpected(std::move(locked.error()));
    // A pure lock change ends here, so the field's dictionary and appearance are not rewritten.
    if (lock_only) return std::string(name);
  }
  // Looks the field up by its old name, so it has to run before the rename.
  if (props.actions) {
    if (auto set = set_field_actions(doc, name, *props.actions); !set) return std::unexpected(std::move(set.error()));
  }
  std::string full_name(name);
  if (props.name) {
    auto renamed = rename(doc, field, fields, *props.name);
    if (!renamed) return renamed;
    full_name = std::move(*renamed);
  }
  // Prepared before the field dictionary is written, because that write takes the finished text.
  auto da = new_default_appearance(doc, field, props);
  if (!da) return da;
  auto flags = checked_flags(field, props);
  if (!flags) return std::unexpected(std::move(flags.error()));
  if (auto written = detail::write_field_dictionary(doc, field, *flags, props, *da); !written)
    return std::unexpected(std::move(written.error()));
  if (props.appearance) {
    if (auto look = detail::write_widget_look(doc, field, *props.appearance); !look)
      return std::unexpected(std::move(look.error()));
  }
  if (props.check_style) {
    if (auto style = detail::write_check_style(doc, field, *props.check_style); !style)
      return std::unexpected(std::move(style.error()));
  }
  if (props.rect) {
    auto widget = placed_widget(field, name, props);
    if (!widget) return std::unexpected(std::move(widget.error()));
    // The caller may give the corners in any order; they are sorted before the size is tested and
    // stored.
    const Rect rect = normalised(*props.rect);
    if (!usable(rect)) return std::unexpected(too_small());
    if (auto placed = detail::set_widget_rect(doc, (*widget)->id, rect); !placed)
      return std::unexpected(std::move(placed.error()));
  }
  if (props.format || props.validate || props.calculate) {
    if (auto scripts = detail::write_value_scripts(doc, field, props); !scripts)
      return std::unexpected(std::move(scripts.error()));
  }
  // DA is inheritable in PDF, so a widget with its own text would keep the old font or size over
  // the field's new one. Other edits leave the widgets' texts alone.
  if (props.font_size || props.appearance) {
    if (auto kids = detail::replace_widget_da(doc, field, *da); !kids) return std::unexpected(std::move(kids.error()));
  }
  if (props.rotation) {
    // The index is known to be in range, because check_rotation has already refused any other.
    const cos::ObjectId widget = field.widgets[props.widget].id;
    // The outer value is the success of the check and the inner optional the rectangle, which is
    // present only when the turn swaps width and height.
    if (*turned) {
      if (auto placed = detail::set_widget_rect(doc, widget, **turned); !placed)
        return std::unexpected(std::move(placed.error()));
    }
    if (auto rotated = detail::set_widget_rotation(doc, widget, *props.rotation); !rotated)
      return std::unexpected(std::move(rotated.error()));
  }
  // Drawn once everything that affects the look is stored, and looked up by the new name because
  // the old one no longer finds a renamed field.
  if (auto drawn = build_widget_appearance(doc, full_name); !drawn) return std::unexpected(std::move(drawn.error()));
  // Runs after the calculation script has been stored, since the document is where
  // recalculate_fields gets it from.
  if (props.calculate) {
    NoScriptRunner no_script;
    if (auto recalculated = recalculate_fields(doc, no_script); !recalculated)
      return std::unexpected(std::move(recalculated.error()));
  }
  return full_name;
}

}  // namespace quirelet::forms
