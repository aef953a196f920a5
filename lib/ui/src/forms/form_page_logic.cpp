/*
 * Turns clicks, typed values and button actions on form fields into values that say what should
 * happen, and leaves carrying them out to the caller. A click goes through fill_click; when it
 * yields a FieldActionRequest, button_outcome maps that to an edit, a page move, a command or a
 * notice, which press_button acts on. Typing starts from FieldEntry::for_field and ends in
 * field_value_edit, which compares the entry with the fields as last read. The rest is geometry,
 * tab order and the layout selection. Apart from FormLayoutSelection, which changes its own
 * primary and extra, nothing here keeps state between calls.
 */
#include "forms/form_page_logic.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "page_view/page_tool.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

using forms::FieldKind;
using forms::FormField;

// The three tables share one index, the numeric value of FormFieldKind, so their entries must stay
// in the enumerators' order. A kind added or moved in one table alone would give a tool the noun
// or size of another.
constexpr std::array<std::string_view, kFormFieldKinds> kToolIds = {
    "form.add.text",   "form.add.checkbox", "form.add.radio", "form.add.combo",    "form.add.list",
    "form.add.button", "form.add.image",    "form.add.date",  "form.add.signature"};
constexpr std::array<std::string_view, kFormFieldKinds> kNouns = {"Text field",     "Checkbox",   "Radio button",
                                                                  "Drop-down list", "List box",   "Button",
                                                                  "Image field",    "Date field", "Digital signature"};
constexpr std::array<std::array<double, 2>, kFormFieldKinds> kSizes = {
    {{144, 22}, {14, 14}, {14, 14}, {144, 22}, {144, 54}, {72, 22}, {144, 108}, {108, 22}, {180, 36}}};

bool read_only(const FormField& field) {
  return (field.flags & forms::kFlagReadOnly) != 0;
}

// A check box or radio field is off without a value or with the value "Off".
bool is_on(const FormField& field) {
  return !field.values.empty() && field.values.front() != "Off";
}

// The number before the "Tf" operator of a default appearance, when it reads as one above 0.
std::optional<double> appearance_font_size(std::string_view da) {
  // Splitting at white space leaves the operand in previous when "Tf" is met: "/Helv 12 Tf 0 g"
  // gives 12. The first "Tf" decides, and later ones are not looked at.
  std::istringstream words{std::string(da)};
  std::string previous;
  std::string word;
  while (words >> word) {
    if (word == "Tf") {
      double size = 0;
      const auto [end, error] = std::from_chars(previous.data(), previous.data() + previous.size(), size);
      // The whole word has to be a number, so "12pt" gives nothing. A size of 0 gives nothing
      // either, and field_editor_font_size then works from the widget's height.
      if (error == std::errc{} && end == previous.data() + previous.size() && size > 0) return size;
      return std::nullopt;
    }
    previous = word;
  }
  return std::nullopt;
}

}  // namespace

// The position in kToolIds becomes the enumerator by a cast. run_command relies on the empty
// answer for any other id to go on to its remaining commands.
std::optional<FormFieldKind> FormFieldKind::from_tool_id(std::string_view id) {
  const auto found = std::ranges::find(kToolIds, id);
  if (found == kToolIds.end()) return std::nullopt;
  return FormFieldKind(static_cast<std::uint8_t>(found - kToolIds.begin()));
}

std::string_view form_field_kind_noun(FormFieldKind kind) {
  return kNouns.at(static_cast<std::uint8_t>(kind));
}

std::array<double, 2> default_field_size(FormFieldKind kind) {
  return kSizes.at(static_cast<std::uint8_t>(kind));
}

forms::NewFieldKind new_field_kind(FormFieldKind kind, const FormField* selected) {
  switch (kind) {
    case FormFieldKind::Text: return forms::NewFieldKind::Text{};
    case FormFieldKind::Checkbox: return forms::NewFieldKind::CheckBox{};
    case FormFieldKind::Combo: return forms::NewFieldKind::Dropdown{};
    case FormFieldKind::List: return forms::NewFieldKind::ListBox{};
    case FormFieldKind::Button: return forms::NewFieldKind::Button{};
    case FormFieldKind::Image: return forms::NewFieldKind::Image{};
    case FormFieldKind::Date: return forms::NewFieldKind::Date{};
    case FormFieldKind::Signature: return forms::NewFieldKind::Signature{};
    case FormFieldKind::Radio: break;
  }
  // Without a radio field selected, the new button starts a field of its own, with "Choice1" as
  // its value and no field name to join.
  if (selected == nullptr || selected->kind != FieldKind::Radio)
    return forms::NewFieldKind::Radio{"Choice1", std::nullopt};
  // Looks for the lowest free number among the selected field's on states, so gaps are filled:
  // with Choice1 and Choice3 present the new button gets Choice2. The loop ends because a field
  // has a finite number of widgets.
  for (std::uint64_t k = 1;; ++k) {
    const std::string value = "Choice" + std::to_string(k);
    const bool taken = std::ranges::any_of(
        selected->widgets, [&](const forms::FieldWidget& w) { return w.on_state && *w.on_state == value; });
    if (!taken) return forms::NewFieldKind::Radio{value, selected->name};
  }
}

const FormField* field_named(std::span<const FormField> fields, std::string_view name) {
  const auto found = std::ranges::find_if(fields, [&](const FormField& f) { return f.name == name; });
  return found == fields.end() ? nullptr : &*found;
}

// A reference is a field name and an index, so it can outlive a reread of the fields; null means
// that it no longer names a widget. The pointer returned points into fields and is good only while
// that storage is unchanged.
const forms::FieldWidget* widget_of(std::span<const FormField> fields, const FieldWidgetRef& ref) {
  const FormField* field = field_named(fields, ref.full_name);
  if (field == nullptr || ref.widget >= field->widgets.size()) return nullptr;
  return &field->widgets[ref.widget];
}

// The size is worked out in page units first and then scaled to the screen. A widget 22 high
// without a usable appearance size gives 13.2, limited to 12; on a page 600 wide shown 900 wide
// that becomes 18.
float field_editor_font_size(const FormField& field, std::size_t widget, float page_screen_width,
                             float page_display_width) {
  double size = 0;
  if (const auto da = appearance_font_size(field.default_appearance)) {
    size = *da;
  } else {
    // An index past the widgets counts as height 0, which the clamp below turns into the smallest
    // size, 6.
    const double height =
        widget < field.widgets.size() ? field.widgets[widget].rect[3] - field.widgets[widget].rect[1] : 0;
    size = std::clamp(height * 0.6, 6.0, 12.0);
  }
  // The lower bound of 1 keeps a page width of zero from dividing by zero.
  const double zoom = page_screen_width / std::max(page_display_width, 1.0F);
  return static_cast<float>(std::min(64.0, std::max(6.0, size * zoom)));
}

// A row takes 1.3 times the font size and a part of a row counts as a whole one: height 54 at size
// 12 is 54 / 15.6 = 3.46, so 4 rows. The font size is tested first because it is the divisor.
int editor_rows(float height, float font_size) {
  if (font_size <= 0) return 1;
  return std::max(1, static_cast<int>(std::ceil(height / (font_size * 1.3F))));
}

// Fills both text and values, since field_value_edit compares text for a text field and values for
// a multi-select list. An entry nobody has changed therefore makes no edit when it is committed.
FieldEntry FieldEntry::for_field(const FormField& field, std::size_t widget) {
  FieldEntry entry;
  entry.name = field.name;
  entry.text = field.values.empty() ? std::string() : field.values.front();
  entry.values = field.values;
  entry.widget = widget;
  return entry;
}

// An empty answer means there is nothing to write: the field is gone, the value is unchanged, or
// the kind is not one committed from the editor's entry. Drop-down lists and single-choice lists
// fall in the last group.
std::optional<engine::EditOperation> field_value_edit(const FieldEntry& entry, std::span<const FormField> fields) {
  const FormField* field = field_named(fields, entry.name);
  if (field == nullptr) return std::nullopt;
  if (field->kind == FieldKind::Text) {
    // A field without a value equals empty text, so opening and leaving it queues nothing.
    // Emptying a field that held "abc" does differ and fills it with empty text.
    if (field->values.empty() ? entry.text.empty() : entry.text == field->values.front()) return std::nullopt;
    return engine::EditOperation{engine::EditOperation::FillField{field->name, forms::FieldValue::Text{entry.text}}};
  }
  const bool multi = (field->flags & forms::kFlagMultiSelect) != 0;
  if ((field->kind == FieldKind::List && multi) && entry.values != field->values) {
    return engine::EditOperation{
        engine::EditOperation::FillField{field->name, forms::FieldValue::Choice{entry.values}}};
  }
  return std::nullopt;
}

std::string form_notice_text(const FormNotice& notice) {
  switch (notice.kind) {
    case FieldRefusal::FillingNotAllowed:
      return std::string(ui::tr("The document's security settings don't allow filling in form fields"));
    case FieldRefusal::ReadOnly: return ui::fill_placeholders(ui::tr("{name} is read-only"), {{"name", notice.name}});
    case FieldRefusal::NoAction: return ui::fill_placeholders(ui::tr("{name} has no action"), {{"name", notice.name}});
  }
  return {};
}

// The document's permission is tested before the field's own flag, so a document that forbids
// filling gives the same notice for every field. std::monostate means that the click changes
// nothing and needs no notice.
FillClick fill_click(const FormField& field, std::size_t widget, bool may_fill) {
  if (!may_fill) return FormNotice{FieldRefusal::FillingNotAllowed, {}};
  if (read_only(field)) return FormNotice{FieldRefusal::ReadOnly, field.name};
  switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::Combo:
    case FieldKind::List: return OpenFieldEditor{};
    case FieldKind::CheckBox:
      return engine::EditOperation::FillField{field.name, forms::FieldValue::Check{!is_on(field)}};
    case FieldKind::Radio: {
      // The conditional mixes an existing object with a temporary, so its result is a copy whose
      // life the reference extends. An index past the widgets gives an empty state, handled like a
      // widget that names no choice.
      const std::optional<std::string>& on_state =
          widget < field.widgets.size() ? field.widgets[widget].on_state : std::optional<std::string>{};
      const engine::EditOperation::FillField off{field.name, forms::FieldValue::Radio{std::nullopt}};
      // A widget that names no choice can only clear the field; the no-toggle flag guards the
      // choice a widget shows as on.
      if (!on_state) {
        if (!is_on(field)) return std::monostate{};
        return off;
      }
      // The click landed on the choice already on. It clears the field unless the no-toggle flag
      // holds the choice; a click on another widget goes on to the fill below, which replaces the
      // value.
      if (!field.values.empty() && field.values.front() == *on_state) {
        if ((field.flags & forms::kFlagNoToggleToOff) != 0) return std::monostate{};
        return off;
      }
      return engine::EditOperation::FillField{field.name, forms::FieldValue::Radio{*on_state}};
    }
    case FieldKind::PushButton:
      if (!field.button_action) return FormNotice{FieldRefusal::NoAction, field.name};
      return FieldActionRequest{field.name, *field.button_action};
    case FieldKind::Signature: return SignField{field.name};
  }
  return std::monostate{};
}

FillCursor fill_cursor(const FormField& field, bool may_fill) {
  if (!may_fill) return FillCursor::NotAllowed;
  if (field.kind == FieldKind::Signature) return FillCursor::Hand;
  if (read_only(field)) return FillCursor::NotAllowed;
  switch (field.kind) {
    case FieldKind::Text: return FillCursor::Text;
    case FieldKind::PushButton: return field.button_action ? FillCursor::Hand : FillCursor::NotAllowed;
    default: return FillCursor::Hand;
  }
}

// Lists the widgets that Tab visits: those of text, drop-down and list fields that can be written,
// are on a page and are not hidden. A field with several widgets appears once for each of them.
std::vector<FillableWidget> fillable_widgets(std::span<const FormField> fields) {
  struct Item {
    FillableWidget widget;
    std::uint64_t tab = 0;
  };
  std::vector<Item> items;
  for (const FormField& field : fields) {
    const bool kind = field.kind == FieldKind::Text || field.kind == FieldKind::Combo || field.kind == FieldKind::List;
    if (!kind || read_only(field)) continue;
    for (std::size_t i = 0; i < field.widgets.size(); ++i) {
      const forms::FieldWidget& w = field.widgets[i];
      if (!w.page || w.hidden) continue;
      // The index kept is the widget's place within its field, not within this list, so widget_of
      // can look it up again.
      items.push_back({{{field.name, i}, *w.page}, w.tab_index});
    }
  }
  // Within a page Tab follows the document's own tab order (its /Tabs, which "Set tab order"
  // changes), not the order the fields are listed in: that order says nothing about where a
  // field sits, and a tab order the user set would otherwise be ignored by the Tab key.
  std::ranges::stable_sort(items, [](const Item& a, const Item& b) {
    // The page decides first and the tab index only within a page: page 0 tab 3 comes before page
    // 1 tab 0. The sort is stable, so widgets with equal indexes keep the order of the fields.
    return a.widget.page != b.widget.page ? a.widget.page < b.widget.page : a.tab < b.tab;
  });
  std::vector<FillableWidget> out;
  out.reserve(items.size());
  for (Item& item : items) out.push_back(std::move(item.widget));
  return out;
}

std::optional<FillableWidget> next_fillable(std::span<const FormField> fields, const FieldWidgetRef& current,
                                            bool forward) {
  const std::vector<FillableWidget> list = fillable_widgets(fields);
  auto at = std::ranges::find_if(list, [&](const FillableWidget& w) { return w.ref == current; });
  // The current widget may not be in the list, for instance when it is hidden. The first listed
  // widget of the same field then serves as the starting point.
  if (at == list.end()) {
    at = std::ranges::find_if(list, [&](const FillableWidget& w) { return w.ref.full_name == current.full_name; });
  }
  if (at == list.end()) return std::nullopt;
  const std::size_t n = list.size();
  const auto index = static_cast<std::size_t>(at - list.begin());
  // Wraps round at both ends. Adding n before subtracting 1 keeps the unsigned index from going
  // below zero: from index 0 of 3, backward gives (0 + 3 - 1) % 3 = 2. With one widget the answer
  // is that widget itself. The list is not empty here, as the search above found an entry.
  return list[forward ? (index + 1) % n : (index + n - 1) % n];
}

std::vector<std::string> matching_field_names(std::span<const FormField> fields, std::span<const std::string> names) {
  std::vector<std::string> out;
  if (names.empty()) return out;
  for (const FormField& field : fields) {
    // A name stands for the field itself and for everything below it: "address" matches "address"
    // and "address.street" but not "address2", because the next character must be a dot. Results
    // follow the order of fields, each field once however many names match it.
    const bool matches = std::ranges::any_of(names, [&](const std::string& name) {
      return field.name == name ||
             (field.name.size() > name.size() && field.name.starts_with(name) && field.name[name.size()] == '.');
    });
    if (matches) out.push_back(field.name);
  }
  return out;
}

// Only decides; the caller queues, moves or shows the result. Edits go into the document's queue
// behind the values typed earlier, so a script or a reset runs after those are written.
ButtonOutcome button_outcome(const FieldActionRequest& press, std::span<const FormField> fields,
                             std::uint64_t page_count) {
  // Page numbers start at 0. A document without pages gives 0 instead of wrapping round to a huge
  // number.
  const std::uint64_t last = page_count == 0 ? 0 : page_count - 1;
  const auto& action = press.action;
  if (const auto* reset = std::get_if<forms::ResetFormAction>(&action)) {
    if (reset->fields.empty()) return engine::EditOperation{engine::EditOperation::ClearForm{}};
    std::vector<std::string> names = matching_field_names(fields, reset->fields);
    // The list names what to keep, so it is turned round: with fields a, b.c and d and the name b,
    // the fields to clear are a and d.
    if (reset->exclude) {
      std::vector<std::string> others;
      for (const FormField& f : fields) {
        if (std::ranges::find(names, f.name) == names.end()) others.push_back(f.name);
      }
      names = std::move(others);
    }
    return engine::EditOperation{engine::EditOperation::ClearForm{std::move(names)}};
  }
  if (const auto* named = std::get_if<forms::NamedAction>(&action)) {
    if (named->name == "Print") return RunCommand{"print.dialog"};
    if (named->name == "SaveAs") return RunCommand{"file.save_as"};
    if (named->name == "NextPage") return StepPage{true};
    if (named->name == "PrevPage") return StepPage{false};
    if (named->name == "FirstPage") return GoToPage{0};
    if (named->name == "LastPage") return GoToPage{last};
    return ShowNotice{ui::fill_placeholders(ui::tr("{name}: the {other} action isn't supported yet"),
                                            {{"name", press.name}, {"other", named->name}})};
  }
  if (const auto* uri = std::get_if<forms::UriAction>(&action)) return OpenAddress{uri->uri};
  // A target past the end goes to the last page: page 9 in a document of 5 pages becomes 4.
  if (const auto* go = std::get_if<forms::GoToPageAction>(&action)) return GoToPage{std::min(go->page, last)};
  if (const auto* hide = std::get_if<forms::HideAction>(&action)) {
    std::vector<forms::FieldChange> changes;
    for (std::string& name : matching_field_names(fields, hide->fields)) {
      forms::FieldChange change;
      change.name = std::move(name);
      change.display = hide->hide ? 1 : 0;
      changes.push_back(std::move(change));
    }
    // Names that match no field leave nothing to change, so no empty step is queued.
    if (changes.empty()) return std::monostate{};
    std::vector<engine::EditOperation> batch;
    batch.emplace_back(engine::EditOperation::RunJavaScript{std::move(changes)});
    // All the matching fields change in one labelled batch. The form edit runner passes a batch to
    // apply_edit, and not to the script host, as it is no RunFormScript.
    return engine::EditOperation{
        engine::EditOperation::Batch{hide->hide ? "Hide a field" : "Show a field", std::move(batch)}};
  }
  if (const auto* alert = std::get_if<forms::AlertAction>(&action)) return ShowNotice{alert->message};
  if (const auto* submit = std::get_if<forms::SubmitFormAction>(&action)) {
    return ShowNotice{ui::fill_placeholders(
        ui::tr("{name} submits the form to {url}; Vellumor doesn't send form data. Save the document to keep your "
               "entries."),
        {{"name", press.name}, {"url", submit->url}})};
  }
  if (const auto* script = std::get_if<forms::JavaScriptAction>(&action)) {
    // Queued as the button's name and script; the page runs it through the script host.
    return engine::EditOperation{engine::EditOperation::RunFormScript{press.name, script->script}};
  }
  if (const auto* click = std::get_if<forms::XfaClickAction>(&action)) {
    // The engine finds the button's click script in the XFA form and runs it in its place.
    return engine::EditOperation{engine::EditOperation::RunFormScript{press.name, click->script}};
  }
  if (std::holds_alternative<forms::ImportIconAction>(action)) return PickButtonIcon{press.name};
  // Layer changes need the engine's layer step, which the page carries out before asking here.
  return std::monostate{};
}

// Where widgets overlap, the first in the list wins, so the caller's order decides which one is
// hit.
std::optional<std::size_t> widget_at(std::span<const PlacedWidget> widgets, float x, float y) {
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    if (widgets[i].rect.contains(x, y)) return i;
  }
  return std::nullopt;
}

std::optional<WidgetCorner> handle_at(const ViewRect& rect, float x, float y) {
  const std::array<std::pair<WidgetCorner, std::array<float, 2>>, 4> corners = {{
      {{true, true}, {rect.x0, rect.y0}},
      {{false, true}, {rect.x1, rect.y0}},
      {{true, false}, {rect.x0, rect.y1}},
      {{false, false}, {rect.x1, rect.y1}},
  }};
  // Reach is a circle round each corner. On a widget so small that several corners are within
  // reach, the first listed wins, starting with the one at x0, y0.
  for (const auto& [handle, at] : corners) {
    if (std::hypot(at[0] - x, at[1] - y) <= kHandleReach) return handle;
  }
  return std::nullopt;
}

ViewRect moved_rect(const ViewRect& rect, float dx, float dy) {
  return {rect.x0 + dx, rect.y0 + dy, rect.x1 + dx, rect.y1 + dy};
}

ViewRect resized_rect(const ViewRect& rect, WidgetCorner handle, float dx, float dy) {
  ViewRect r = rect;
  (handle.left ? r.x0 : r.x1) += dx;
  (handle.top ? r.y0 : r.y1) += dy;
  // A corner dragged past the opposite one would leave the edges in the wrong order. With x from
  // 10 to 50, moving the left edge by 60 gives 70 and 50, which becomes 50 to 70.
  return spanned_rect({r.x0, r.y0}, {r.x1, r.y1});
}

ViewRect spanned_rect(std::array<float, 2> a, std::array<float, 2> b) {
  return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1])};
}

// The rectangle must have its edges in order, as spanned_rect returns them; std::clamp is
// undefined when the lower bound exceeds the upper.
std::array<float, 2> clamped_point(std::array<float, 2> point, const ViewRect& rect) {
  return {std::clamp(point[0], rect.x0, rect.x1), std::clamp(point[1], rect.y0, rect.y1)};
}

void FormLayoutSelection::click(const std::optional<FieldWidgetRef>& widget, bool shift) {
  if (!widget) {
    primary.reset();
    extra.clear();
    return;
  }
  // Shift adds to or removes from a selection that has a primary widget; without one it selects
  // like a plain click. The primary widget itself is left alone, so it never enters extra as well.
  if (shift && primary) {
    if (*widget == *primary) return;
    if (const auto found = std::ranges::find(extra, *widget); found != extra.end()) {
      extra.erase(found);
    } else {
      extra.push_back(*widget);
    }
    return;
  }
  primary = *widget;
  extra.clear();
}

// Keeps a group together when the click lands on one of its members, which trades places with the
// primary widget: primary A with extra B and C, clicked on B, becomes primary B with extra C and
// A. A click outside the group selects that widget alone.
void FormLayoutSelection::secondary_click(const FieldWidgetRef& widget) {
  if (primary && *primary == widget) return;
  if (const auto found = std::ranges::find(extra, widget); found != extra.end()) {
    extra.erase(found);
    if (primary) extra.push_back(*primary);
  } else {
    extra.clear();
  }
  primary = widget;
}

bool FormLayoutSelection::contains_extra(const FieldWidgetRef& widget) const {
  return std::ranges::find(extra, widget) != extra.end();
}

// The answer is a view into full_name, so the caller's string has to outlive it. "address.street"
// gives "street", and a name without a dot comes back whole.
std::string_view field_label(std::string_view full_name) {
  const std::size_t dot = full_name.rfind('.');
  return dot == std::string_view::npos ? full_name : full_name.substr(dot + 1);
}

float field_label_size(float page_screen_width, float page_display_width) {
  const float zoom = page_screen_width / std::max(page_display_width, 1.0F);
  // The label grows with the zoom between 7 and 13: zoom 1 gives 9, while zoom 2 would give 18 and
  // stops at 13.
  return std::clamp(9 * std::clamp(zoom, 0.5F, 3.0F), 7.0F, 13.0F);
}

// Makes one edit for each widget that really moved, in the order of the changes. Each edit carries
// the new rectangle itself, not the distance moved.
std::vector<engine::EditOperation> widget_rect_operations(std::span<const FormField> fields,
                                                          std::span<const WidgetRectChange> changes) {
  std::vector<engine::EditOperation> out;
  for (const WidgetRectChange& change : changes) {
    const forms::FieldWidget* present = widget_of(fields, change.widget);
    // A widget that is no longer among the fields is passed over, and the others still get their
    // edits.
    if (present == nullptr) continue;
    bool moved = false;
    // Converting between screen and page leaves tiny rounding differences. A change of at most
    // 1e-6 in each edge counts as none, so no edit is made for it.
    for (std::size_t i = 0; i < 4; ++i) moved = moved || std::abs(present->rect[i] - change.rect[i]) > 1e-6;
    if (!moved) continue;
    engine::EditOperation::SetFieldProperties op;
    op.name = change.widget.full_name;
    op.properties.widget = change.widget.widget;
    op.properties.rect = change.rect;
    out.emplace_back(std::move(op));
  }
  return out;
}

std::array<double, 2> page_point_from_view(const PagePlacement& placement, std::span<const render::PageInfo> pages,
                                           std::uint64_t page, float x, float y) {
  return view_point_to_pdf({page, placement, pages}, x, y);
}

}  // namespace quirelet::gui
