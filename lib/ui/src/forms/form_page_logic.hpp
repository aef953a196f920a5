#pragma once
// What form filling and form layout on the page decide, apart from drawing: what a click on a
// widget does, what a committed entry writes, where Tab goes next, which widget or handle is
// under the pointer, how a drag moves or resizes a widget and what field a field tool adds.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "page_view/page_layout.hpp"
#include "page_view/page_paint.hpp"
#include "page_view/view_state.hpp"
#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/forms/field_model.hpp"
#include "quirelet/render/inspection.hpp"

namespace quirelet::gui {

// The kind of field a field tool adds; its byte is the tool's kind byte. A class around the
// enumeration so that the kind can be read from a tool id where the kind is named.
class FormFieldKind {
 public:
  enum class Value : std::uint8_t { Text, Checkbox, Radio, Combo, List, Button, Image, Date, Signature };
  using enum Value;
  // Implicit both ways, so that kinds are written, compared and switched on as enumerators.
  constexpr FormFieldKind(Value value) noexcept : value_(value) {}
  // The kind of a tool's kind byte, as the active tool keeps it.
  constexpr explicit FormFieldKind(std::uint8_t byte) noexcept : value_(static_cast<Value>(byte)) {}
  constexpr operator Value() const noexcept { return value_; }
  constexpr explicit operator std::uint8_t() const noexcept { return static_cast<std::uint8_t>(value_); }
  // The kind of an exact command id "form.add.text" ... "form.add.signature"; none otherwise.
  [[nodiscard]] static std::optional<FormFieldKind> from_tool_id(std::string_view id);

 private:
  Value value_;
};
inline constexpr std::size_t kFormFieldKinds = 9;
// "Text field", "Checkbox", ...
[[nodiscard]] std::string_view form_field_kind_noun(FormFieldKind kind);
// Width and height in PDF units of a field added by a click.
[[nodiscard]] std::array<double, 2> default_field_size(FormFieldKind kind);
// The kind part of the added field; a radio button joins the selected radio group, if any.
[[nodiscard]] forms::NewFieldKind new_field_kind(FormFieldKind kind, const forms::FormField* selected);

// The field with this full name (the first of that name), or null.
[[nodiscard]] const forms::FormField* field_named(std::span<const forms::FormField> fields, std::string_view name);
// The widget a reference names, or null when the field or the widget is gone.
[[nodiscard]] const forms::FieldWidget* widget_of(std::span<const forms::FormField> fields, const FieldWidgetRef& ref);

// The font size of the field's default appearance (the number before "Tf" when above 0), else
// the widget's height × 0.6 held to 6-12; scaled by the page's zoom on screen and held to 6-64.
[[nodiscard]] float field_editor_font_size(const forms::FormField& field, std::size_t widget, float page_screen_width,
                                           float page_display_width);
// Rows of a multi-line editor of this height: ceil(height ÷ (font size × 1.3)), at least 1.
[[nodiscard]] int editor_rows(float height, float font_size);

// The calendar under the editor of a date field, dropped with the editor.
struct DatePickerState {
  // While clear, the shown month is read afresh from the editor's text (else today's month).
  bool initialised = false;
  std::int32_t shown_year = 1970;
  std::uint32_t shown_month = 1;  // 1-12
  // Where the calendar stood in the last frame, x0, y0, x1, y1 on screen: a press there belongs
  // to the calendar even while the pressed button hides the hover from the toolkit.
  std::array<float, 4> popup_rect{};
};

// A value being typed or chosen in a field on the page.
struct FieldEntry {
  std::string name;
  std::string text;
  std::vector<std::string> values;
  std::size_t widget = 0;
  bool focus_request = true;
  // The editor opens with its whole text selected, so typing replaces the value; kept until the
  // editor has the keys.
  bool select_all = true;
  // The editor had the keyboard focus in the last frame; losing it commits.
  bool had_focus = false;
  DatePickerState date_picker;
  [[nodiscard]] static FieldEntry for_field(const forms::FormField& field, std::size_t widget);
  // A copy of its own (texts and values copied), kept to put back when applying the value fails.
  [[nodiscard]] FieldEntry clone() const { return *this; }
};
// The fill a committed entry writes: text that differs from the stored value, chosen values that
// differ from the stored ones; none when nothing changed or the field is gone.
[[nodiscard]] std::optional<engine::EditOperation> field_value_edit(const FieldEntry& entry,
                                                                    std::span<const forms::FormField> fields);

// What a click on a widget while filling does.
enum class FieldRefusal : std::uint8_t { FillingNotAllowed = 0, ReadOnly = 1, NoAction = 2 };
struct FormNotice {
  FieldRefusal kind = FieldRefusal::FillingNotAllowed;
  std::string name;
  friend bool operator==(const FormNotice&, const FormNotice&) = default;
};
// The notice bar's text.
[[nodiscard]] std::string form_notice_text(const FormNotice& notice);
struct OpenFieldEditor {
  friend bool operator==(const OpenFieldEditor&, const OpenFieldEditor&) = default;
};
struct FieldActionRequest {
  std::string name;
  forms::ActivationAction action;
  friend bool operator==(const FieldActionRequest&, const FieldActionRequest&) = default;
};
struct SignField {
  std::string name;
  friend bool operator==(const SignField&, const SignField&) = default;
};
using FillClick = std::variant<std::monostate, FormNotice, OpenFieldEditor, engine::EditOperation::FillField,
                               FieldActionRequest, SignField>;
[[nodiscard]] FillClick fill_click(const forms::FormField& field, std::size_t widget, bool may_fill);

enum class FillCursor : std::uint8_t { NotAllowed, Text, Hand };
[[nodiscard]] FillCursor fill_cursor(const forms::FormField& field, bool may_fill);

// The widgets Tab visits: fields of text, combo and list kind that are not read-only, each
// widget on a page and not hidden, by page and then tab order (field order among equals).
struct FillableWidget {
  FieldWidgetRef ref;
  std::uint64_t page = 0;
};
[[nodiscard]] std::vector<FillableWidget> fillable_widgets(std::span<const forms::FormField> fields);
// The widget after (or before) `current`, wrapping round; none when the field is not in the list.
[[nodiscard]] std::optional<FillableWidget> next_fillable(std::span<const forms::FormField> fields,
                                                          const FieldWidgetRef& current, bool forward);

// What a push button's action comes to on the page.
struct GoToPage {
  std::uint64_t page = 0;
  friend bool operator==(const GoToPage&, const GoToPage&) = default;
};
struct StepPage {
  bool forward = true;
  friend bool operator==(const StepPage&, const StepPage&) = default;
};
struct OpenAddress {
  std::string address;
  friend bool operator==(const OpenAddress&, const OpenAddress&) = default;
};
struct RunCommand {
  std::string id;
  friend bool operator==(const RunCommand&, const RunCommand&) = default;
};
struct ShowNotice {
  std::string text;
  friend bool operator==(const ShowNotice&, const ShowNotice&) = default;
};
// The user is asked for a picture that becomes the button's icon.
struct PickButtonIcon {
  std::string field;
  friend bool operator==(const PickButtonIcon&, const PickButtonIcon&) = default;
};
using ButtonOutcome = std::variant<std::monostate, engine::EditOperation, GoToPage, StepPage, OpenAddress, RunCommand,
                                   ShowNotice, PickButtonIcon>;
[[nodiscard]] ButtonOutcome button_outcome(const FieldActionRequest& press, std::span<const forms::FormField> fields,
                                           std::uint64_t page_count);
// The full names of the fields that equal a listed name or lie under it ("a" covers "a.b").
[[nodiscard]] std::vector<std::string> matching_field_names(std::span<const forms::FormField> fields,
                                                            std::span<const std::string> names);

// Form layout. A widget as the page shows it.
struct PlacedWidget {
  FieldWidgetRef ref;
  ViewRect rect;
};
// The first placed widget whose rectangle holds the point, edges included.
[[nodiscard]] std::optional<std::size_t> widget_at(std::span<const PlacedWidget> widgets, float x, float y);

// A corner of the primary widget grabbed to resize it.
struct WidgetCorner {
  bool left = false;
  bool top = false;
  friend bool operator==(const WidgetCorner&, const WidgetCorner&) = default;
};
inline constexpr float kHandleReach = 6;
// The corner within 6 points, tried top-left, top-right, bottom-left, bottom-right.
[[nodiscard]] std::optional<WidgetCorner> handle_at(const ViewRect& rect, float x, float y);
[[nodiscard]] ViewRect moved_rect(const ViewRect& rect, float dx, float dy);
// The grabbed corner follows the pointer; edges that cross are swapped, not inverted.
[[nodiscard]] ViewRect resized_rect(const ViewRect& rect, WidgetCorner handle, float dx, float dy);
// The rectangle spanned by two points, ordered.
[[nodiscard]] ViewRect spanned_rect(std::array<float, 2> a, std::array<float, 2> b);
// A point held inside a rectangle.
[[nodiscard]] std::array<float, 2> clamped_point(std::array<float, 2> point, const ViewRect& rect);

// The selected widgets: the primary leads, the extra ones go with it.
struct FormLayoutSelection {
  std::optional<FieldWidgetRef> primary;
  std::vector<FieldWidgetRef> extra;
  // A primary click: on nothing clears, with Shift toggles a widget in the extra list (the
  // primary itself excepted), otherwise selects the widget alone.
  void click(const std::optional<FieldWidgetRef>& widget, bool shift);
  // A secondary click makes the widget the primary, keeping the whole selection when it was in it.
  void secondary_click(const FieldWidgetRef& widget);
  [[nodiscard]] bool contains_extra(const FieldWidgetRef& widget) const;
};

// The text after the full name's last period.
[[nodiscard]] std::string_view field_label(std::string_view full_name);
// The label's size for a page at this zoom: clamp(9 × clamp(z, 0.5, 3), 7, 13).
[[nodiscard]] float field_label_size(float page_screen_width, float page_display_width);

// A widget of a field and the rectangle (PDF space) it is to take.
struct WidgetRectChange {
  FieldWidgetRef widget;
  std::array<double, 4> rect{};
};
// The operations that give widgets their new rectangles, one per change in order; a change whose
// field or widget is gone, or whose rectangle moves no coordinate by more than 0.000001, gives
// none and the next one is looked at.
[[nodiscard]] std::vector<engine::EditOperation> widget_rect_operations(std::span<const forms::FormField> fields,
                                                                        std::span<const WidgetRectChange> changes);

// A point of the page `page` drawn at `placement` in that page's user space (points, y upwards):
// the view's turn undone, the laid-out size against the page's own, then the page's own turn.
[[nodiscard]] std::array<double, 2> page_point_from_view(const PagePlacement& placement,
                                                         std::span<const render::PageInfo> pages, std::uint64_t page,
                                                         float x, float y);

}  // namespace quirelet::gui
