// What form filling and layout on the page decide without a window: clicks on widgets, entries
// committed, Tab order, button actions, handles, drags, the selection and field arrangement.
#include "forms/form_page_logic.hpp"

#include <gtest/gtest.h>

#include "forms/field_arrangement.hpp"
#include "forms/form_page_commit.hpp"
#include "quirelet/engine/command_table.hpp"

namespace quirelet::gui {
namespace {

using engine::EditOperation;
using forms::FieldKind;
using forms::FormField;

// The rectangle is left, bottom, right, top with y growing upward, so the top edge is the fourth
// number. Tests that pass {} get an all-zero rectangle because geometry plays no part in them. A
// widget without a page is on no page at all, and one without an on_state names no choice.
forms::FieldWidget widget(std::array<double, 4> rect, std::optional<std::uint64_t> page = 0,
                          std::optional<std::string> on_state = std::nullopt) {
  forms::FieldWidget w;
  w.rect = rect;
  w.page = page;
  w.on_state = std::move(on_state);
  return w;
}

// By default a field has one 10 by 10 widget on page 0, no stored value and no flags. Tests that
// depend on several widgets, a value or a flag have to pass them explicitly.
FormField field(std::string name, FieldKind kind, std::vector<forms::FieldWidget> widgets = {widget({0, 0, 10, 10})},
                std::vector<std::string> values = {}, std::uint32_t flags = 0) {
  FormField f;
  f.name = std::move(name);
  f.kind = kind;
  f.widgets = std::move(widgets);
  f.values = std::move(values);
  f.flags = flags;
  return f;
}

// The whole id has to match, case included: "form.add.text2" and the bare prefix "form.add" both
// give no kind. An id that is not a field tool therefore can't start placing a field by accident.
TEST(FormPageLogic, FieldToolsAreNamedByTheirExactCommandIds) {
  const struct {
    std::string_view id;
    std::optional<FormFieldKind> kind;
  } cases[] = {{"form.add.text", FormFieldKind::Text},
               {"form.add.radio", FormFieldKind::Radio},
               {"form.add.signature", FormFieldKind::Signature},
               {"form.add.date", FormFieldKind::Date},
               {"Form.add.text", std::nullopt},
               {"form.add.text2", std::nullopt},
               {"", std::nullopt},
               {"form.add", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(FormFieldKind::from_tool_id(c.id), c.kind) << c.id;
  // Sizes are width then height.
  EXPECT_EQ(default_field_size(FormFieldKind::List), (std::array<double, 2>{144, 54}));
  EXPECT_EQ(default_field_size(FormFieldKind::Signature), (std::array<double, 2>{180, 36}));
}

// The free name is searched from Choice1 upward and only among the group's own on-states. With
// Choice1 and Choice3 taken and a third widget naming none, the gap Choice2 is filled instead of
// going on to Choice4. Yes and No occupy no ChoiceN, so that group gets Choice1.
TEST(FormPageLogic, ANewRadioButtonJoinsTheSelectedGroupUnderTheFirstFreeChoiceName) {
  const FormField gapped =
      field("g", FieldKind::Radio, {widget({}, 0, "Choice1"), widget({}, 0, "Choice3"), widget({}, 0, std::nullopt)});
  const FormField named = field("yn", FieldKind::Radio, {widget({}, 0, "Yes"), widget({}, 0, "No")});
  const FormField check = field("c", FieldKind::CheckBox);
  // The second part of the expected value is the field to join. It stays empty when nothing is
  // selected or when the selected field is not a radio group, as with the check box.
  const struct {
    const FormField* selected;
    forms::NewFieldKind::Radio expected;
  } cases[] = {{&gapped, {"Choice2", "g"}},
               {&named, {"Choice1", "yn"}},
               {&check, {"Choice1", std::nullopt}},
               {nullptr, {"Choice1", std::nullopt}}};
  for (const auto& c : cases) {
    EXPECT_EQ(new_field_kind(FormFieldKind::Radio, c.selected), forms::NewFieldKind(c.expected));
  }
  // The selected field matters only for a new radio button; a drop-down made while a radio group
  // is selected takes nothing from it.
  EXPECT_EQ(new_field_kind(FormFieldKind::Combo, &gapped), forms::NewFieldKind(forms::NewFieldKind::Dropdown{}));
}

// The size comes from the Tf operator when that is above zero, otherwise from 0.6 of the widget
// height held to 12. That is multiplied by the zoom and the product is held between 6 and 64. The
// cap of 12 has to come before the zoom: 20 × 0.6 = 12, times 10 is 120, held to 64. Capped
// afterwards, that case would end at 12.
TEST(FormPageLogic, TheEditorFontFollowsTheAppearanceOrTheWidgetHeightAndTheZoom) {
  const struct {
    std::string da;
    double height;
    float screen_width;
    float expected;
  } cases[] = {
      {"/Helv 0 Tf 0 g", 20, 600, 12},    // auto size: 20 × 0.6 = 12 at zoom 1
      {"/Helv 0 Tf 0 g", 20, 6000, 64},   // zoom 10 is held at 64
      {"/Helv 9 Tf 0 g", 20, 1200, 18},   // the appearance's size, zoom 2
      {"/Helv 12.5 Tf", 20, 300, 6.25F},  // zoom one half
      {"", 5, 600, 6},                    // a low widget still gets 6
      {"0 g", 40, 600, 12},               // no Tf at all: 40 × 0.6 held to 12
      {"/Helv 2 Tf", 20, 600, 6},         // on screen never below 6
  };
  for (const auto& c : cases) {
    FormField f = field("t", FieldKind::Text, {widget({0, 0, 100, c.height})});
    f.default_appearance = c.da;
    // The last argument is the page's own width, so the zoom is screen_width / 600. At 1200 the
    // zoom is 2 and a 9 point appearance gives 18.
    EXPECT_FLOAT_EQ(field_editor_font_size(f, 0, c.screen_width, 600), c.expected) << c.da << " " << c.screen_width;
  }
  // The rows are the height divided by the row height, and never fewer than one: 40 over 10 gives
  // 4, while 5 over 10 would give none and is raised to 1.
  EXPECT_EQ(editor_rows(40, 10), 4);
  EXPECT_EQ(editor_rows(5, 10), 1);
}

// An edit is made only when the entry differs from the stored value, so leaving a field untouched
// adds no change to the document. Clearing is a change of its own: an empty text over "Ann" is
// written, while an empty text over a field with no value is not.
TEST(FormPageLogic, ACommittedEntryWritesOnlyWhatChanged) {
  const FormField empty = field("name", FieldKind::Text);
  const FormField filled = field("name", FieldKind::Text, {widget({})}, {"Ann"});
  const FormField multi = field("pick", FieldKind::List, {widget({})}, {"a", "b"}, forms::kFlagMultiSelect);
  const FormField single = field("pick", FieldKind::List, {widget({})}, {"a"});
  const FormField combo = field("pick", FieldKind::Combo, {widget({})}, {"a"});
  // The entry's name follows from its values: with none it addresses the text field "name",
  // otherwise the choice field "pick". It has to equal the stored field's name, since the field is
  // looked up by it.
  const auto entry = [](std::string text, std::vector<std::string> values) {
    FieldEntry e;
    e.name = values.empty() ? "name" : "pick";
    e.text = std::move(text);
    e.values = std::move(values);
    return e;
  };
  // For a multi-select list the order of the values counts, so {"b", "a"} over {"a", "b"} is
  // written. A single-select list or a combo gets no edit from here even when the entry's values
  // differ from the stored ones.
  const struct {
    const FormField* stored;
    FieldEntry typed;
    std::optional<forms::FieldValue> written;
  } cases[] = {
      {&empty, entry("", {}), std::nullopt},
      {&filled, entry("Ann", {}), std::nullopt},
      {&filled, entry("Anne", {}), forms::FieldValue::Text{"Anne"}},
      {&filled, entry("", {}), forms::FieldValue::Text{""}},
      {&multi, entry("", {"b", "a"}), forms::FieldValue::Choice{{"b", "a"}}},
      {&multi, entry("", {"a", "b"}), std::nullopt},
      {&single, entry("", {"b"}), std::nullopt},
      {&combo, entry("", {"b"}), std::nullopt},
  };
  for (const auto& c : cases) {
    // The stored field is passed as a list of one, as the lookup goes over all fields of a
    // document.
    const auto op = field_value_edit(c.typed, std::span(c.stored, 1));
    ASSERT_EQ(op.has_value(), c.written.has_value()) << c.typed.text;
    if (op) {
      EXPECT_EQ(op->get_if<EditOperation::FillField>()->value, *c.written);
    }
  }
  // An entry whose field is no longer in the list yields no edit, even though it holds text.
  FieldEntry gone;
  gone.name = "nobody";
  gone.text = "x";
  EXPECT_FALSE(field_value_edit(gone, std::span(&filled, 1)));
  EXPECT_EQ(FieldEntry::for_field(filled, 0).text, "Ann");
}

// A committed value waits behind what was queued before it; when the engine refuses it, the
// editor opens again with the typed text instead of losing it.
TEST(FormPageLogic, ARefusedFillReopensItsEditorWithWhatWasTyped) {
  // The check box fill is queued first, so it has to reach the engine before the text. had_focus
  // is set by hand so that its reset on reopening can be seen.
  FormPageDocument doc;
  doc.fields = {field("name", FieldKind::Text, {widget({})}, {"Ann"}), field("ok", FieldKind::CheckBox)};
  doc.deferred_operations.push_back(EditOperation{EditOperation::FillField{"ok", forms::FieldValue::Check{true}}});
  doc.field_edit = FieldEntry::for_field(doc.fields[0], 0);
  doc.field_edit->text = "Anne";
  doc.field_edit->had_focus = true;
  // Committing closes the editor at once and only queues the edit. The engine sees nothing until
  // apply_pending_form_edits runs.
  commit_field_entry(doc);
  EXPECT_FALSE(doc.field_edit);
  ASSERT_EQ(doc.deferred_operations.size(), 2u) << "the check box fill stays queued";

  std::vector<std::string> applied;
  // This callback stands for the engine: it notes the order of the calls and returns false for the
  // field "name", which means the edit was refused.
  const auto refuse_text = [&](const EditOperation& op) {
    const auto* fill = op.get_if<EditOperation::FillField>();
    applied.push_back(fill != nullptr ? fill->name : "?");
    return fill == nullptr || fill->name != "name";
  };
  // The result is false as soon as an edit is refused. The fill of "ok" before it has gone through
  // by then, and the refused entry comes back in doc.field_edit.
  EXPECT_FALSE(apply_pending_form_edits(doc, refuse_text));
  EXPECT_EQ(applied, (std::vector<std::string>{"ok", "name"}));
  ASSERT_TRUE(doc.field_edit);
  EXPECT_EQ(doc.field_edit->text, "Anne");
  // The reopened editor asks for the keyboard focus again and forgets that it had it before, so it
  // starts like a newly opened one.
  EXPECT_TRUE(doc.field_edit->focus_request);
  EXPECT_FALSE(doc.field_edit->had_focus);

  // Accepted, it is gone for good; an unchanged value queues nothing.
  commit_field_entry(doc);
  // The commit before this takes the entry that the refusal reopened, so no new typing is needed
  // to try again.
  EXPECT_TRUE(apply_pending_form_edits(doc, [](const EditOperation&) { return true; }));
  EXPECT_FALSE(doc.field_edit);
  EXPECT_FALSE(doc.deferred_field_edit);
  // Applying the edits here does not touch doc.fields, which still holds "Ann". An entry made from
  // it is therefore unchanged, and committing it must leave both the queue and the deferred entry
  // empty.
  doc.field_edit = FieldEntry::for_field(doc.fields[0], 0);
  commit_field_entry(doc);
  EXPECT_TRUE(doc.deferred_operations.empty());
  EXPECT_FALSE(doc.deferred_field_edit);
}

// Committed twice before the queue is applied, a field is written once, with its newer value,
// while the other fields' edits keep their places.
TEST(FormPageLogic, ANewerValueOfAFieldReplacesTheOneStillQueued) {
  // Both fields are queued twice. After the first round the queue is name = Anne, then ok; in the
  // second round Annie takes the place of Anne and the second check replaces the first.
  FormPageDocument doc;
  doc.fields = {field("name", FieldKind::Text, {widget({})}, {"Ann"}), field("ok", FieldKind::CheckBox)};
  for (const char* typed : {"Anne", "Annie"}) {
    doc.field_edit = FieldEntry::for_field(doc.fields[0], 0);
    doc.field_edit->text = typed;
    commit_field_entry(doc);
    queue_form_edit(doc, EditOperation{EditOperation::FillField{"ok", forms::FieldValue::Check{true}}});
  }
  std::vector<std::pair<std::string, forms::FieldValue>> applied;
  EXPECT_TRUE(apply_pending_form_edits(doc, [&](const EditOperation& op) {
    const auto* fill = op.get_if<EditOperation::FillField>();
    if (fill != nullptr) applied.emplace_back(fill->name, fill->value);
    return true;
  }));
  // The text stays ahead of the check box. Had the newer value been put at the end of the queue
  // instead of into the old slot, "ok" would come first here.
  const std::vector<std::pair<std::string, forms::FieldValue>> expected = {{"name", forms::FieldValue::Text{"Annie"}},
                                                                           {"ok", forms::FieldValue::Check{true}}};
  EXPECT_EQ(applied, expected);
}

// A click gives one of four results: an edit to queue, a request to open the editor, a notice
// saying why nothing can be filled, or nothing. The current state is read from the field's values
// against the on-state of the clicked widget.
TEST(FormPageLogic, ClicksToggleCheckBoxesAndRadioButtonsAndReportWhatCannotBeFilled) {
  const FormField check_on = field("c", FieldKind::CheckBox, {widget({}, 0, "Yes")}, {"Yes"});
  const FormField check_off = field("c", FieldKind::CheckBox, {widget({}, 0, "Yes")}, {"Off"});
  // The third button names no on-state, so clicking it can't choose anything. It clears the group
  // when a choice is shown and does nothing when the group is already empty.
  const std::vector<forms::FieldWidget> pair = {widget({}, 0, "A"), widget({}, 0, "B"), widget({}, 0, std::nullopt)};
  const FormField radio = field("r", FieldKind::Radio, pair, {"A"});
  const FormField radio_locked = field("r", FieldKind::Radio, pair, {"A"}, forms::kFlagNoToggleToOff);
  const FormField radio_off = field("r", FieldKind::Radio, pair, {});
  const FormField signature = field("sig", FieldKind::Signature, {widget({})}, {}, forms::kFlagReadOnly);
  const FormField button = field("b", FieldKind::PushButton);
  const FormField text = field("t", FieldKind::Text);
  using Fill = EditOperation::FillField;
  // Clicking the choice that is shown turns the group off, unless the no-toggle flag is set. A
  // refusal that concerns filling as a whole carries an empty name, whereas one that concerns a
  // field names it.
  const struct {
    const FormField* f;
    std::size_t widget;
    bool may_fill;
    FillClick expected;
  } cases[] = {
      {&check_on, 0, true, Fill{"c", forms::FieldValue::Check{false}}},
      {&check_off, 0, true, Fill{"c", forms::FieldValue::Check{true}}},
      {&radio, 0, true, Fill{"r", forms::FieldValue::Radio{std::nullopt}}},
      {&radio_locked, 0, true, std::monostate{}},
      // The no-toggle flag keeps the shown choice on; a widget that names none still clears it.
      {&radio_locked, 2, true, Fill{"r", forms::FieldValue::Radio{std::nullopt}}},
      {&radio, 1, true, Fill{"r", forms::FieldValue::Radio{"B"}}},
      {&radio, 2, true, Fill{"r", forms::FieldValue::Radio{std::nullopt}}},
      {&radio_off, 2, true, std::monostate{}},
      {&signature, 0, true, FormNotice{FieldRefusal::ReadOnly, "sig"}},
      {&button, 0, true, FormNotice{FieldRefusal::NoAction, "b"}},
      {&text, 0, true, OpenFieldEditor{}},
      {&text, 0, false, FormNotice{FieldRefusal::FillingNotAllowed, ""}},
  };
  for (const auto& c : cases) {
    const FillClick got = fill_click(*c.f, c.widget, c.may_fill);
    // The alternative is compared first and ends the test on a mismatch, because std::get below
    // would throw on the wrong one.
    ASSERT_EQ(got.index(), c.expected.index()) << c.f->name << " " << c.widget;
    if (const auto* fill = std::get_if<Fill>(&got)) {
      EXPECT_EQ(fill->value, std::get<Fill>(c.expected).value) << c.f->name << " " << c.widget;
    }
    if (const auto* notice = std::get_if<FormNotice>(&got)) {
      EXPECT_EQ(*notice, std::get<FormNotice>(c.expected));
    }
  }
  // The cursor does not mirror the click result: a read-only signature field still shows the hand
  // although a click gives a notice, while a button without an action shows that it can't be used.
  EXPECT_EQ(fill_cursor(signature, true), FillCursor::Hand);
  EXPECT_EQ(fill_cursor(button, true), FillCursor::NotAllowed);
  EXPECT_EQ(fill_cursor(text, false), FillCursor::NotAllowed);
  EXPECT_EQ(form_notice_text({FieldRefusal::ReadOnly, "sig"}), "sig is read-only");
}

// The order is by page first and by field order within a page. Page 0 gives two1 then pick0, page
// 1 gives late0 and page 2 gives two0. Widgets that are read-only, hidden or on no page are left
// out, and so is the check box.
TEST(FormPageLogic, TabVisitsFillableWidgetsByPageAndWrapsRound) {
  forms::FieldWidget hidden = widget({}, 0);
  hidden.hidden = true;
  const std::vector<FormField> fields = {
      field("late", FieldKind::Text, {widget({}, 1)}),
      field("two", FieldKind::Text, {widget({}, 2), widget({}, 0)}),
      field("locked", FieldKind::Text, {widget({}, 0)}, {}, forms::kFlagReadOnly),
      field("hidden", FieldKind::Text, {hidden}),
      field("nowhere", FieldKind::Text, {widget({}, std::nullopt)}),
      field("box", FieldKind::CheckBox, {widget({}, 0)}),
      field("pick", FieldKind::Combo, {widget({}, 0)}),
  };
  std::vector<std::string> order;
  for (const FillableWidget& w : fillable_widgets(fields))
    order.push_back(w.ref.full_name + std::to_string(w.ref.widget));
  EXPECT_EQ(order, (std::vector<std::string>{"two1", "pick0", "late0", "two0"}));
  // Forward from the last widget, two0, leads to the first, two1, and backward from two1 leads to
  // two0. A widget that is not itself in the order, such as the locked one, has no neighbour.
  const struct {
    FieldWidgetRef from;
    bool forward;
    std::optional<std::string> to;
  } cases[] = {{{"two", 0}, true, "two1"},
               {{"two", 1}, false, "two0"},
               {{"late", 0}, true, "two0"},
               {{"pick", 0}, true, "late0"},
               {{"locked", 0}, true, std::nullopt}};
  for (const auto& c : cases) {
    const auto next = next_fillable(fields, c.from, c.forward);
    ASSERT_EQ(next.has_value(), c.to.has_value()) << c.from.full_name;
    if (next) {
      EXPECT_EQ(next->ref.full_name + std::to_string(next->ref.widget), *c.to);
    }
  }
  // With a single fillable widget the wrap leads back to that same widget instead of giving no
  // result.
  const std::vector<FormField> one = {field("only", FieldKind::Text)};
  EXPECT_EQ(next_fillable(one, {"only", 0}, true)->ref, (FieldWidgetRef{"only", 0}));
}

// The outcome only describes what should happen, so each kind of action can be checked without a
// window or an engine to carry it out.
TEST(FormPageLogic, ButtonActionsBecomeEditsPagesAddressesOrNotices) {
  const std::vector<FormField> fields = {field("address.street", FieldKind::Text),
                                         field("address.city", FieldKind::Text), field("addressee", FieldKind::Text)};
  // The button is called "go" and the document has 12 pages, so the last page has the zero-based
  // index 11.
  const auto run = [&](forms::ActivationAction action) {
    return button_outcome({"go", std::move(action)}, fields, 12);
  };
  const auto cleared = [](const ButtonOutcome& o) {
    return std::get<EditOperation>(o).get_if<EditOperation::ClearForm>()->names;
  };
  // A listed name also covers the fields beneath it, split at the dots: "address" takes
  // address.street and address.city but not addressee, which merely starts with the same letters.
  EXPECT_EQ(cleared(run(forms::ResetFormAction{{"address"}, false})),
            (std::vector<std::string>{"address.street", "address.city"}));
  // With the flag set the list names what to keep, so the one field not listed is cleared.
  EXPECT_EQ(cleared(run(forms::ResetFormAction{{"address.city", "addressee"}, true})),
            (std::vector<std::string>{"address.street"}));
  // An empty list without the flag leaves the names unset, which differs from an empty list of
  // names.
  EXPECT_EQ(cleared(run(forms::ResetFormAction{{}, false})), std::nullopt);
  // A target past the end is held to the last page: index 40 of 12 pages becomes 11.
  EXPECT_EQ(std::get<GoToPage>(run(forms::GoToPageAction{40})), GoToPage{11});
  EXPECT_EQ(std::get<GoToPage>(run(forms::NamedAction{"LastPage"})), GoToPage{11});
  // The named actions that run a command run one the window has.
  for (const char* named : {"Print", "SaveAs"}) {
    const std::string id = std::get<RunCommand>(run(forms::NamedAction{named})).id;
    EXPECT_NE(engine::find_command(id), nullptr) << named << " runs " << id;
  }
  EXPECT_EQ(std::get<ShowNotice>(run(forms::NamedAction{"GoBack"})).text, "go: the GoBack action isn't supported yet");
  EXPECT_EQ(std::get<OpenAddress>(run(forms::UriAction{"https://example.org"})).address, "https://example.org");
  EXPECT_EQ(std::get<ShowNotice>(run(forms::SubmitFormAction{"https://x.test/s"})).text,
            "go submits the form to https://x.test/s; Vellumor doesn't send form data. Save the document to keep "
            "your entries.");
  // Hiding a field the form does not have leaves nothing to do, so there is neither an edit nor a
  // notice.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(run(forms::HideAction{{"nothing"}, true})));
  EXPECT_EQ(std::get<PickButtonIcon>(run(forms::ImportIconAction{})), PickButtonIcon{"go"});
  // The script's edit carries the button's name as its target, so the script runs on behalf of
  // that button.
  const auto script = std::get<EditOperation>(run(forms::JavaScriptAction{"this.resetForm();"}));
  EXPECT_EQ(script.get_if<EditOperation::RunFormScript>()->target, "go");
  // A button of a laid-out XFA form is run under its name, so the engine finds its click script.
  const auto click = std::get<EditOperation>(run(forms::XfaClickAction{}));
  ASSERT_NE(click.get_if<EditOperation::RunFormScript>(), nullptr);
  EXPECT_EQ(click.get_if<EditOperation::RunFormScript>()->target, "go");
}

// These are view coordinates with y growing downward, so the top edge is the smaller y, unlike in
// the page rectangles. A corner is given as left and top: {true, false} is the bottom-left.
TEST(FormPageLogic, HandlesResizeTheirCornerAndCrossedEdgesFlip) {
  const ViewRect r{100, 100, 200, 150};
  // A handle can be hit some way around its corner, both inside and outside the rectangle, as at 4
  // and 3 or at 5 units off. The middle of an edge is no handle.
  EXPECT_EQ(handle_at(r, 104, 103), (WidgetCorner{true, true}));
  EXPECT_EQ(handle_at(r, 200, 155), (WidgetCorner{false, false}));
  EXPECT_EQ(handle_at(r, 96, 150), (WidgetCorner{true, false}));
  EXPECT_EQ(handle_at(r, 150, 100), std::nullopt);
  // The corner moves only its two edges, and a crossed pair is put back in order. Moving the left
  // edge from 100 by 150 gives 250, past the right edge at 200, so the result runs from 200 to
  // 250.
  const struct {
    WidgetCorner handle;
    float dx, dy;
    ViewRect expected;
  } cases[] = {
      {{true, false}, -10, 20, {90, 100, 200, 170}},  // bottom-left: left and bottom edges only
      {{false, true}, 5, -5, {100, 95, 205, 150}},    // top-right
      {{true, true}, 150, 0, {200, 100, 250, 150}},   // past the right edge: flipped
      {{false, false}, 0, -80, {100, 70, 200, 100}},  // past the top edge
  };
  for (const auto& c : cases) EXPECT_EQ(resized_rect(r, c.handle, c.dx, c.dy), c.expected);
  EXPECT_EQ(moved_rect(r, 3, -4), (ViewRect{103, 96, 203, 146}));
  // Where two widgets overlap the first in the list wins, and the right and bottom edges still
  // count as inside.
  EXPECT_EQ(widget_at(std::vector<PlacedWidget>{{{"a", 0}, r}, {{"b", 0}, r}}, 200, 150), 0u);
}

TEST(FormPageLogic, TheSelectionFollowsClicksShiftClicksAndRightClicks) {
  const FieldWidgetRef a{"a", 0}, b{"b", 0}, c{"c", 0};
  // The primary is kept apart from the extra ones, which stay in the order they were added.
  FormLayoutSelection s;
  s.click(a, false);
  s.click(b, true);
  s.click(c, true);
  EXPECT_EQ(s.extra, (std::vector{b, c}));
  s.click(a, true);  // the primary itself: nothing changes
  EXPECT_EQ(s.primary, a);
  EXPECT_EQ(s.extra, (std::vector{b, c}));
  s.click(b, true);  // a selected one leaves the selection
  EXPECT_EQ(s.extra, (std::vector{c}));
  // The selection is now a with c. Right-clicking c swaps their roles, so a moves into the extra
  // ones instead of being dropped.
  s.secondary_click(c);  // the whole selection stays, c leads
  EXPECT_EQ(s.primary, c);
  EXPECT_EQ(s.extra, (std::vector{a}));
  s.secondary_click(b);  // outside the selection: alone
  EXPECT_EQ(s.primary, b);
  EXPECT_TRUE(s.extra.empty());
  // A plain click on empty space clears the whole selection.
  s.click(std::nullopt, false);
  EXPECT_FALSE(s.primary);
  EXPECT_EQ(field_label("form.address.city"), "city");
  EXPECT_EQ(field_label("plain"), "plain");
  // The label is 9 when the page is shown at its own width and is held between 7 and 13: at a
  // sixth of the width it stays at 7, at ten times at 13.
  EXPECT_FLOAT_EQ(field_label_size(600, 600), 9);
  EXPECT_FLOAT_EQ(field_label_size(100, 600), 7);
  EXPECT_FLOAT_EQ(field_label_size(6000, 600), 13);
}

TEST(FormPageLogic, WidgetRectanglesChangeOnlyWhereTheyMove) {
  const std::vector<FormField> fields = {
      field("f", FieldKind::Radio, {widget({0, 0, 10, 10}), widget({20, 0, 30, 10})})};
  using Rect = std::array<double, 4>;
  struct Case {
    FieldWidgetRef widget;
    Rect rect;
    bool changes;
  };
  const Case cases[] = {
      {{"f", 0}, {5e-7, 0, 10, 10 - 5e-7}, false},  // within a millionth of a point
      {{"g", 0}, {0, 0, 5, 5}, false},              // no such field
      {{"f", 0}, {0, 0, 10.5, 10}, true},           // only x1 moved by half a point
      {{"f", 2}, {0, 0, 5, 5}, false},              // past the field's widgets
      {{"f", 1}, {20, 0, 30, 10}, false},           // the second widget where it is
      {{"f", 1}, {40, 0, 50, 10}, true},            // the second widget moved
  };
  // The expected changes are collected in the same order as the input, so the comparison below
  // checks the order too.
  std::vector<WidgetRectChange> changes;
  std::vector<const Case*> moving;
  for (const Case& c : cases) {
    changes.push_back({c.widget, c.rect});
    if (c.changes) moving.push_back(&c);
  }
  // Skipped entries do not end the walk: the changes after them still come, in order.
  const std::vector<EditOperation> ops = widget_rect_operations(fields, changes);
  ASSERT_EQ(ops.size(), moving.size());
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const auto* set = ops[i].get_if<EditOperation::SetFieldProperties>();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->name, "f");
    // Only the widget index and the rectangle are set here. Comparing the whole properties shows
    // that the edit touches nothing else of the field.
    forms::FieldProperties only_rect;
    only_rect.widget = moving[i]->widget.widget;
    only_rect.rect = moving[i]->rect;
    EXPECT_EQ(set->properties, only_rect) << i;
  }
  // Each change is also tried alone, which shows that whether it is kept does not depend on its
  // neighbours.
  for (const Case& c : cases) {
    const WidgetRectChange one{c.widget, c.rect};
    EXPECT_EQ(widget_rect_operations(fields, std::span(&one, 1)).size(), c.changes ? 1u : 0u)
        << c.widget.full_name << " " << c.widget.widget;
  }
}

// Runs an arrangement with the first widget of "ref" as the reference and returns the new
// rectangles in the order of the batch. The result is empty when nothing has to move, and then the
// label is left as it was.
std::vector<std::array<double, 4>> arranged(const std::vector<FormField>& fields, std::vector<FieldWidgetRef> further,
                                            FieldArrangement how, std::string* label = nullptr) {
  const auto op = arrange_fields(fields, {"ref", 0}, further, how);
  std::vector<std::array<double, 4>> out;
  if (!op) return out;
  const auto* batch = op->get_if<EditOperation::Batch>();
  if (label != nullptr) *label = batch->label;
  for (const EditOperation& edit : batch->operations) {
    out.push_back(*edit.get_if<EditOperation::SetFieldProperties>()->properties.rect);
  }
  return out;
}

TEST(FormPageLogic, FieldsAlignToTheReferenceAndMatchItsSize) {
  using R = std::array<double, 4>;
  // The reference spans 100 to 200 across and 50 to 70 upward, so its centre is at 150, 60 and it
  // measures 100 by 20.
  const auto with = [](R other) {
    return std::vector<FormField>{field("ref", FieldKind::Text, {widget({100, 50, 200, 70})}),
                                  field("o", FieldKind::Text, {widget(other)})};
  };
  // Aligning keeps the other field's size: for the right edges, a width of 60 ending at 200 starts
  // at 140. Matching sizes keeps the left and top edges: a height of 20 below the top at 90 gives
  // a bottom of 70.
  const struct {
    R other;
    FieldArrangement how;
    R expected;
    std::string label;
  } cases[] = {
      {{300, 10, 360, 40}, FieldArrangement::AlignLeft, {100, 10, 160, 40}, "Align fields"},
      {{300, 10, 360, 40}, FieldArrangement::AlignRight, {140, 10, 200, 40}, "Align fields"},
      {{300, 10, 360, 40}, FieldArrangement::AlignTop, {300, 40, 360, 70}, "Align fields"},
      {{300, 10, 360, 40}, FieldArrangement::AlignBottom, {300, 50, 360, 80}, "Align fields"},
      {{0, 0, 50, 10}, FieldArrangement::CenterHorizontally, {125, 0, 175, 10}, "Align fields"},
      {{0, 0, 50, 10}, FieldArrangement::CenterVertically, {0, 55, 50, 65}, "Align fields"},
      {{10, 10, 30, 90}, FieldArrangement::SameWidth, {10, 10, 110, 90}, "Match field sizes"},
      {{10, 10, 30, 90}, FieldArrangement::SameHeight, {10, 70, 30, 90}, "Match field sizes"},
      {{10, 10, 30, 90}, FieldArrangement::SameSize, {10, 70, 110, 90}, "Match field sizes"},
  };
  for (const auto& c : cases) {
    std::string label;
    EXPECT_EQ(arranged(with(c.other), {{"o", 0}}, c.how, &label), (std::vector<R>{c.expected}));
    EXPECT_EQ(label, c.label);
  }
  // Already in place, a missing widget, too few to distribute: nothing.
  EXPECT_TRUE(arranged(with({100, 0, 130, 10}), {{"o", 0}}, FieldArrangement::AlignLeft).empty());
  EXPECT_TRUE(arranged(with({0, 0, 1, 1}), {{"o", 3}}, FieldArrangement::AlignLeft).empty());
  // Distributing needs a field between two outer ones, so the reference and one other are too few.
  EXPECT_TRUE(arranged(with({0, 0, 1, 1}), {{"o", 0}}, FieldArrangement::DistributeHorizontally).empty());
}

TEST(FormPageLogic, DistributingSpreadsTheGapsEvenlyAndTheReferenceMayMove) {
  using R = std::array<double, 4>;
  // The fields are ordered by position, not by selection: a, b, ref. The span is 120 and the
  // widths add up to 40, so the two gaps are 40 each and b starts at 10 + 40 = 50. The outer two
  // stay and get no edit.
  const std::vector<FormField> across = {field("ref", FieldKind::Text, {widget({100, 0, 120, 10})}),
                                         field("a", FieldKind::Text, {widget({0, 0, 10, 10})}),
                                         field("b", FieldKind::Text, {widget({15, 0, 25, 10})})};
  std::string label;
  EXPECT_EQ(arranged(across, {{"a", 0}, {"b", 0}}, FieldArrangement::DistributeHorizontally, &label),
            (std::vector<R>{{50, 0, 60, 10}}));
  EXPECT_EQ(label, "Distribute fields");
  // Equal tops keep the selection order, the reference last; the middle one moves.
  const std::vector<FormField> down = {field("ref", FieldKind::Text, {widget({0, 80, 10, 100})}),
                                       field("a", FieldKind::Text, {widget({0, 80, 10, 100})}),
                                       field("b", FieldKind::Text, {widget({0, 0, 10, 20})})};
  // From the top down the order is a, ref, b. The span of 100 less 60 of heights leaves two gaps
  // of 20, so the reference goes below a, from 60 down to 40.
  EXPECT_EQ(arranged(down, {{"a", 0}, {"b", 0}}, FieldArrangement::DistributeVertically),
            (std::vector<R>{{0, 40, 10, 60}}));
  // Longer than the span: a negative gap, the first keeps its place.
  const std::vector<FormField> tight = {field("ref", FieldKind::Text, {widget({20, 0, 50, 10})}),
                                        field("a", FieldKind::Text, {widget({0, 0, 30, 10})}),
                                        field("b", FieldKind::Text, {widget({5, 0, 35, 10})})};
  // The widths add up to 90 in a span of 50, so each gap is -20 and b starts at 30 - 20 = 10.
  EXPECT_EQ(arranged(tight, {{"a", 0}, {"b", 0}}, FieldArrangement::DistributeHorizontally),
            (std::vector<R>{{10, 0, 40, 10}}));
}

// The top-left corner of the drawn page through the two turns: the page box's top-left when
// nothing turns, its bottom-left under a quarter turn of the view, its bottom-right on a page the
// file turns half round; a page laid out larger than its own size maps the same.
TEST(FormPageLogic, ViewPointsBecomePagePointsThroughBothTurns) {
  render::PageInfo upright;
  upright.page_box = {10, 20, 210, 120};
  upright.width = 200;
  upright.height = 100;
  render::PageInfo half_turned = upright;
  half_turned.rotation = 180;
  const std::vector<render::PageInfo> pages{upright, half_turned};
  struct Case {
    std::uint64_t page;
    std::uint16_t view_rotation;
    float stretch;
    std::array<double, 2> corner;
  };
  const Case cases[] = {{0, 0, 1, {10, 120}}, {0, 90, 1, {10, 20}}, {1, 0, 1, {210, 20}}, {0, 0, 2, {10, 120}}};
  for (const Case& c : cases) {
    const bool sideways = c.view_rotation % 180 != 0;
    // A quarter turn of the view swaps the drawn width and height, while the page size given to
    // the placement stays unturned. The page's own half turn needs no swap.
    const float w = (sideways ? 100.0F : 200.0F) * c.stretch;
    const float h = (sideways ? 200.0F : 100.0F) * c.stretch;
    const PagePlacement placement{{50, 60, 50 + w, 60 + h}, {200 * c.stretch, 100 * c.stretch}, c.view_rotation};
    // The point 50, 60 is the top-left corner of the placement, so each case asks which corner of
    // the page box is drawn there.
    const auto at = page_point_from_view(placement, pages, c.page, 50, 60);
    EXPECT_NEAR(at[0], c.corner[0], 1e-3) << c.page << " " << c.view_rotation;
    EXPECT_NEAR(at[1], c.corner[1], 1e-3) << c.page << " " << c.view_rotation;
  }
}

}  // namespace
}  // namespace quirelet::gui
