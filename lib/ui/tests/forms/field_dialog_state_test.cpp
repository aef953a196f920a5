// The field properties record read from a real small form, what confirming it changes, the
// editing rules its tabs follow, and the naming rules of form data files.
#include "forms/field_dialog_state.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/document_files.hpp"
#include "forms/form_data_files.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::gui {
namespace {

using forms::FieldProperties;

// A text field "person.name" (a kid of "person"), a locked check box "agree" drawing a cross,
// and two more text fields, the last of them on the second page.
cos::CosDocument small_form() {
  // References such as "9 0 R" rely on objects being numbered from 1 in the order they are added:
  // catalog 1, page tree 2, first page 3, "person" 4, down to the second page as 10. An object
  // inserted in the middle shifts the later ones and breaks the references to them, so new objects
  // belong at the end.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 6 0 R 7 0 R 8 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 10 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R 7 0 R] >>");
  pdf.add("<< /T (person) /Kids [5 0 R] >>");
  pdf.add(
      "<< /FT /Tx /T (name) /Parent 4 0 R /TU (Your name) /DA (/Helv 9.5 Tf 0 0 1 rg) /MaxLen 8 /Q 1 /Ff 2 "
      "/Type /Annot /Subtype /Widget /Rect [50 700 150 720] /P 3 0 R /MK << /BC [1 0 0] >> >>");
  // The annotation flags 132 are 128 (locked) plus 4 (print). The field's value is Off, so its
  // export value "Yes" can only come from the other state name in the /N dictionary.
  pdf.add(
      "<< /FT /Btn /T (agree) /V /Off /AS /Off /F 132 /Type /Annot /Subtype /Widget /Rect [50 650 70 670] /P 3 0 R "
      "/MK << /CA (8) >> /AP << /N << /Yes 9 0 R /Off 9 0 R >> >> >>");
  pdf.add("<< /FT /Tx /T (qty) /Type /Annot /Subtype /Widget /Rect [50 600 150 620] /P 3 0 R >>");
  pdf.add("<< /FT /Tx /T (price) /Type /Annot /Subtype /Widget /Rect [50 550 150 570] /P 10 0 R >>");
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [8 0 R] >>");
  const std::string bytes = pdf.build("/Root 1 0 R");
  auto document = cos::load_document(base::SharedBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end())),
                                     std::nullopt, 1 << 20);
  EXPECT_TRUE(document.has_value());
  return std::move(*document);
}

class FieldDialogRecord : public ::testing::Test {
 protected:
  // Passing loaded = false hands over no document while the field list stays the same. A missing
  // record fails the test but still returns a blank form, because gtest's ASSERT macros cannot be
  // used in a function that returns a value.
  FieldPropertiesForm open(std::string_view name, std::size_t widget = 0, bool loaded = true) {
    auto record = field_properties_record(loaded ? &document_ : nullptr, fields_, name, widget);
    EXPECT_TRUE(record.has_value()) << name;
    return record ? std::move(*record) : FieldPropertiesForm{};
  }

  // Members are initialised in declaration order and fields_ is collected from document_, so
  // document_ has to stay first. gtest builds a new fixture for each test, so edits do not carry
  // over.
  cos::CosDocument document_ = small_form();
  std::vector<forms::FormField> fields_ = forms::collect_fields(document_);
};

TEST_F(FieldDialogRecord, OpensWithTheFieldsPropertiesAndASnapshotOfThem) {
  const FieldPropertiesForm text = open("person.name");
  EXPECT_EQ(text.full_name, "person.name");
  // The dialog edits only the last part of the dotted name; the full name is kept beside it to
  // find the field and to work out its name after a rename.
  EXPECT_EQ(text.name, "name");
  EXPECT_EQ(text.tooltip, "Your name");
  EXPECT_DOUBLE_EQ(text.font_size, 9.5);
  EXPECT_EQ(text.max_length, 8u);
  EXPECT_TRUE(text.limit_length);
  EXPECT_EQ(text.align, 1);
  EXPECT_TRUE(text.required);
  EXPECT_FALSE(text.read_only);
  // The form keeps x, y, width and height, while the PDF holds two corners: [50 700 150 720]
  // becomes 50, 700, 100, 20.
  EXPECT_EQ(text.rect, (std::array<double, 4>{50, 700, 100, 20}));
  EXPECT_FALSE(text.check_style.has_value());
  // The field itself is left out of the candidates, so it cannot be picked as a source of its own
  // calculation. A check box is listed like the text fields.
  EXPECT_EQ(text.calculation_candidates, (std::vector<std::string>{"agree", "qty", "price"}));
  ASSERT_TRUE(text.appearance.has_value());
  EXPECT_EQ(text.appearance->border_color, (forms::RgbColour{1, 0, 0}));
  EXPECT_EQ(text.appearance->text_color, (forms::RgbColour{0, 0, 1}));
  ASSERT_NE(text.snapshot, nullptr);
  // The snapshot carries no snapshot of its own, so the chain ends after one step.
  EXPECT_EQ(text.snapshot->snapshot, nullptr);
  EXPECT_EQ(text.snapshot->tooltip, text.tooltip);
  EXPECT_FALSE(field_body_locked(text));

  const FieldPropertiesForm box = open("agree");
  EXPECT_EQ(box.export_value, "Yes");
  EXPECT_EQ(box.check_style, std::optional<std::uint8_t>(2));  // the cross
  EXPECT_TRUE(box.locked);
  EXPECT_TRUE(field_body_locked(box));
  // The lock is read from the edited value, not from the snapshot: clearing it in the dialog frees
  // the other settings at once, before anything is confirmed.
  FieldPropertiesForm unlocked = box;
  unlocked.locked = false;
  EXPECT_FALSE(field_body_locked(unlocked));
}

TEST_F(FieldDialogRecord, TakesThePlaceAndPageOfTheWidgetItWasOpenedOn) {
  struct Case {
    const char* name;
    std::size_t widget;
    std::array<double, 4> rect;
    std::uint64_t page;
  };
  // A widget index past the last one still opens the record, but with an empty rectangle and page
  // 0, even though the only widget of "price" is on page index 1. An unknown field name, by
  // contrast, gives no record at all.
  const Case cases[] = {
      {"person.name", 0, {50, 700, 100, 20}, 0},
      {"price", 0, {50, 550, 100, 20}, 1},
      {"price", 3, {0, 0, 0, 0}, 0},  // past the last widget
  };
  for (const Case& c : cases) {
    const FieldPropertiesForm state = open(c.name, c.widget);
    EXPECT_EQ(state.rect, c.rect) << c.name << " " << c.widget;
    EXPECT_EQ(state.page_index, c.page) << c.name << " " << c.widget;
    EXPECT_EQ(state.snapshot->page_index, c.page) << c.name << " " << c.widget;
    EXPECT_EQ(state.export_value, "") << c.name << " " << c.widget;
  }
  EXPECT_FALSE(field_properties_record(&document_, fields_, "nobody", 0).has_value());
}

TEST_F(FieldDialogRecord, WithoutTheLoadedDocumentOpensWithTheFieldsOwnPropertiesOnly) {
  const auto agree = std::ranges::find(fields_, "agree", &forms::FormField::name);
  ASSERT_NE(agree, fields_.end());
  // Built from one field alone, the record cannot list other fields as candidates.
  // field_properties_record adds them from the field list, which works without a document, whereas
  // the look, the check style and the actions stay empty until a document is there to read them
  // from.
  const FieldPropertiesForm own = FieldPropertiesForm::build_field_properties(*agree, 0);
  EXPECT_EQ(own.export_value, "Yes");
  EXPECT_FALSE(own.appearance.has_value());
  EXPECT_FALSE(own.check_style.has_value());
  EXPECT_TRUE(own.calculation_candidates.empty());
  ASSERT_NE(own.snapshot, nullptr);
  EXPECT_EQ(own.snapshot->snapshot, nullptr);

  const FieldPropertiesForm unloaded = open("agree", 0, false);
  EXPECT_FALSE(unloaded.appearance.has_value());
  EXPECT_FALSE(unloaded.check_style.has_value());
  EXPECT_TRUE(unloaded.actions.empty());
  EXPECT_EQ(unloaded.calculation_candidates, (std::vector<std::string>{"person.name", "qty", "price"}));
  // Record and snapshot lack the same parts, so what could not be read does not show up as a
  // change.
  EXPECT_TRUE(unloaded.diff_field_properties().empty());
  // Loaded, the document's look is read on the record and its snapshot alike.
  const FieldPropertiesForm loaded = open("agree");
  ASSERT_TRUE(loaded.snapshot->check_style.has_value());
  // Whatever is filled in on opening has to reach the snapshot too; otherwise confirming an
  // untouched dialog would send it as an edit.
  EXPECT_EQ(loaded.snapshot->calculation_candidates, loaded.calculation_candidates);
  EXPECT_TRUE(loaded.diff_field_properties().empty());
}

TEST_F(FieldDialogRecord, ConfirmingSendsOnlyWhatDiffersFromTheSnapshot) {
  // Each case below edits a fresh copy of this record. The copies share its snapshot, so every
  // difference is measured against the state as opened and no edit leaks into the next case.
  const FieldPropertiesForm opened = open("person.name");
  EXPECT_TRUE(opened.diff_field_properties().empty());
  FieldPropertiesForm spaced = opened;
  spaced.name = "  name \t";
  EXPECT_TRUE(spaced.diff_field_properties().empty()) << "surrounding spaces are no new name";

  struct Case {
    const char* what;
    // A plain function pointer is enough here because the lambdas in the table capture nothing.
    void (*edit)(FieldPropertiesForm&);
    FieldProperties expected;
  };
  // Sets only the named members and leaves the rest unset, so comparing whole objects also proves
  // that nothing else would be sent.
  const auto with = [](auto set) {
    FieldProperties p;
    set(p);
    return p;
  };
  // A rectangle of 10, 20 with size 2 by 30 is first widened to 4, then sent as the corners 10,
  // 20, 14, 50. The opened field has no default value, so an empty one equals none and sends
  // nothing. Clearing bit 0x2 in the flags sends nothing either, as the required setting travels
  // in a member of its own.
  const Case cases[] = {
      {"renamed, trimmed", [](FieldPropertiesForm& s) { s.name = " given "; },
       with([](FieldProperties& p) { p.name = "given"; })},
      {"tooltip emptied", [](FieldPropertiesForm& s) { s.tooltip.clear(); },
       with([](FieldProperties& p) { p.tooltip = ""; })},
      {"flags of the General tab",
       [](FieldPropertiesForm& s) {
         s.read_only = true;
         s.required = false;
       },
       with([](FieldProperties& p) {
         p.read_only = true;
         p.required = false;
       })},
      {"size within a millionth is kept", [](FieldPropertiesForm& s) { s.font_size += 0.0000001; }, {}},
      {"size", [](FieldPropertiesForm& s) { s.font_size = 0; }, with([](FieldProperties& p) { p.font_size = 0.0; })},
      {"length off counts as no limit", [](FieldPropertiesForm& s) { s.limit_length = false; },
       with([](FieldProperties& p) { p.max_length = 0u; })},
      {"rectangle as corners, at least 4 points", [](FieldPropertiesForm& s) { s.rect = {10, 20, 2, 30}; },
       with([](FieldProperties& p) { p.rect = std::array<double, 4>{10, 20, 14, 50}; })},
      {"rotation alone", [](FieldPropertiesForm& s) { s.rotation = 180; },
       with([](FieldProperties& p) { p.rotation = 180; })},
      {"place of the widget the dialog was opened on",
       [](FieldPropertiesForm& s) {
         // The index says which widget the rectangle belongs to, so both are sent together; 10, 20
         // with size 30 by 30 gives the corners 10, 20, 40, 50. In the rows where the index stays
         // 0, no widget is sent.
         s.widget_index = 2;
         s.rect = {10, 20, 30, 30};
       },
       with([](FieldProperties& p) {
         p.widget = 2;
         p.rect = std::array<double, 4>{10, 20, 40, 50};
       })},
      {"another widget's name change carries that widget too",
       [](FieldPropertiesForm& s) {
         s.widget_index = 1;
         s.name = "other";
       },
       with([](FieldProperties& p) {
         p.widget = 1;
         p.name = "other";
       })},
      {"a flag set; a bit no box stands for is never sent",
       [](FieldPropertiesForm& s) { s.flags = (s.flags | 0x2000) & ~0x2u; },
       with([](FieldProperties& p) { p.flags = {{0x2000, true}}; })},
      {"two boxes in the fixed order, not the bits' order",
       [](FieldPropertiesForm& s) { s.flags |= 0x400000 | 0x800000 | 0x40000 | 0x2000000; },
       with([](FieldProperties& p) {
         // The order follows the list of boxes: 0x800000 comes first although 0x40000 is the
         // lowest of the four bits. Each entry names one bit and its new state, so flags that were
         // not touched are left out.
         p.flags = {{0x800000, true}, {0x2000000, true}, {0x400000, true}, {0x40000, true}};
       })},
      {"a ticked limit's new count", [](FieldPropertiesForm& s) { s.max_length = 12; },
       with([](FieldProperties& p) { p.max_length = 12u; })},
      {"a new count of an unticked limit is sent off",
       [](FieldPropertiesForm& s) {
         // A count of 0 is how "no limit" is sent, so the unticked box wins over the 12 typed
         // beside it.
         s.limit_length = false;
         s.max_length = 12;
       },
       with([](FieldProperties& p) { p.max_length = 0u; })},
      {"alignment clamped", [](FieldPropertiesForm& s) { s.align = 7; },
       with([](FieldProperties& p) { p.align = forms::FieldAlignment::Right; })},
      {"default emptied is removed", [](FieldPropertiesForm& s) { s.default_value = ""; }, {}},
      {"default given", [](FieldPropertiesForm& s) { s.default_value = "x"; },
       with([](FieldProperties& p) { p.default_value = std::string("x"); })},
      {"range without bounds is sent as edited", [](FieldPropertiesForm& s) { s.validate = forms::FieldRange{}; },
       with([](FieldProperties& p) { p.validate = forms::FieldRange{}; })},
      {"range", [](FieldPropertiesForm& s) { s.validate = forms::FieldRange{1.0, std::nullopt}; },
       with([](FieldProperties& p) { p.validate = forms::FieldRange{1.0, std::nullopt}; })},
      {"calculation", [](FieldPropertiesForm& s) { s.calculate = forms::FieldsCalculation{{"qty"}, {}}; },
       with([](FieldProperties& p) { p.calculate = forms::FieldsCalculation{{"qty"}, {}}; })},
      {"format", [](FieldPropertiesForm& s) { s.format = forms::SpecialFormat{2}; },
       with([](FieldProperties& p) { p.format = forms::SpecialFormat{2}; })},
      {"lock", [](FieldPropertiesForm& s) { s.locked = true; }, with([](FieldProperties& p) { p.locked = true; })},
  };
  for (const Case& c : cases) {
    FieldPropertiesForm edited = opened;
    c.edit(edited);
    EXPECT_EQ(edited.diff_field_properties(), c.expected) << c.what;
  }
  // The whole look goes when any part of it changed, and never when it was not read.
  FieldPropertiesForm looked = opened;
  // Only fill and font are edited, yet the red border read from the document must come along,
  // since the look is sent as one value. The dialog's font choice is converted to the forms
  // library's own font type on the way.
  looked.appearance->fill_color = forms::RgbColour{0, 1, 0};
  looked.appearance->font = StandardFontChoice::Courier;
  const FieldProperties look = looked.diff_field_properties();
  ASSERT_TRUE(look.appearance.has_value());
  EXPECT_EQ(look.appearance->fill_color, (forms::RgbColour{0, 1, 0}));
  EXPECT_EQ(look.appearance->font, forms::FieldFont::Courier);
  EXPECT_EQ(look.appearance->border_color, (forms::RgbColour{1, 0, 0}));
  // Ticking the limit of a field without one while its count is 0 sends the limit as off.
  FieldPropertiesForm unlimited = open("qty");
  ASSERT_FALSE(unlimited.limit_length);
  unlimited.limit_length = true;
  unlimited.max_length = 0;
  EXPECT_EQ(unlimited.diff_field_properties(), with([](FieldProperties& p) { p.max_length = 0u; }));
  // An absent look means "not known" rather than "cleared": the snapshot still has one, and the
  // difference is nevertheless not sent.
  FieldPropertiesForm unread = opened;
  unread.appearance.reset();
  EXPECT_TRUE(unread.diff_field_properties().empty());
  // Two actions swapped are a change: the whole list goes, in its new order, and stays the
  // field's own when the dialog's list is edited further.
  const forms::FieldAction press{forms::ActionTrigger::MouseDown, forms::JavaScriptAction{"a()"}};
  const forms::FieldAction release{forms::ActionTrigger::MouseUp, forms::UriAction{"https://example.org/"}};
  FieldPropertiesForm acting = opened;
  acting.actions = {press, release};
  // The field has no actions in the document, so the form gets a new snapshot that already holds
  // both. Only then is the order the one thing that differs after the swap.
  acting.snapshot = std::make_shared<const FieldPropertiesForm>(acting);
  EXPECT_TRUE(acting.diff_field_properties().empty());
  acting.actions = {release, press};
  const FieldProperties swapped = acting.diff_field_properties();
  acting.actions.clear();
  EXPECT_EQ(swapped.actions, (std::vector<forms::FieldAction>{release, press}));
}

TEST_F(FieldDialogRecord, TheSelectionFollowsAChangedPartialName) {
  FieldPropertiesForm state = open("person.name");
  // The part after the last dot is replaced by the trimmed name, so "person.name" becomes
  // "person.surname". A field without a parent, like "qty" below, takes the new name alone.
  state.name = " surname ";
  EXPECT_EQ(state.name_after_change(), "person.surname");
  FieldPropertiesForm top = open("qty");
  top.name = "d";
  EXPECT_EQ(top.name_after_change(), "d");
}

TEST(FieldDialogRules, TabsAndTitlesFollowTheKind) {
  using forms::FieldKind;
  using Tab = FieldPropertiesTab;
  EXPECT_EQ(field_tabs(FieldKind::Combo).size(), 8u);
  // begin() and end() come from two separate calls, so field_tabs has to return a view of the same
  // lasting storage each time; a container built per call would make this range invalid.
  const std::vector<Tab> check(field_tabs(FieldKind::CheckBox).begin(), field_tabs(FieldKind::CheckBox).end());
  EXPECT_EQ(check, (std::vector<Tab>{Tab::General, Tab::Appearance, Tab::Position, Tab::Options, Tab::Actions}));
  const std::vector<Tab> button(field_tabs(FieldKind::Signature).begin(), field_tabs(FieldKind::Signature).end());
  EXPECT_EQ(button, (std::vector<Tab>{Tab::General, Tab::Appearance, Tab::Position, Tab::Actions}));
  EXPECT_EQ(field_dialog_title(FieldKind::Combo), "Dropdown Properties");
  EXPECT_EQ(field_dialog_title(FieldKind::List), "List Box Properties");
}

TEST(FieldDialogRules, RotationTurnsTheRectangleOnlyBetweenOrientations) {
  FieldPropertiesForm state;
  state.rect = {50, 700, 100, 20};
  choose_rotation(state, 180);
  EXPECT_EQ(state.rect, (std::array<double, 4>{50, 700, 100, 20}));
  choose_rotation(state, 90);
  // The rectangle turns about its centre: 50, 700 with size 100 by 20 is centred on 100, 710, and
  // the swapped size 20 by 100 then starts at 100 - 10 = 90 and 710 - 50 = 660. The step is taken
  // against the rotation chosen before, so 180 to 90 swaps the sides and 90 to 270 does not.
  EXPECT_EQ(state.rect, (std::array<double, 4>{90, 660, 20, 100}));
  choose_rotation(state, 270);
  EXPECT_EQ(state.rect, (std::array<double, 4>{90, 660, 20, 100}));
  EXPECT_EQ(state.rotation, 270u);
}

TEST(FieldDialogRules, FlagBoxesAndTheCombRule) {
  std::uint32_t flags = 0;
  EXPECT_TRUE(flag_ticked(flags, 0x800000, true)) << "an inverted box shows ticked while its bit is clear";
  // Unticking an inverted box sets its bit and ticking it clears the bit. Other bits must survive
  // either way: ticking this box again later turns 0x802000 into 0x2000.
  set_flag_ticked(flags, 0x800000, true, false);
  EXPECT_EQ(flags, 0x800000u);
  set_flag_ticked(flags, 0x2000, false, true);
  EXPECT_EQ(flags, 0x802000u);
  set_flag_ticked(flags, 0x800000, true, true);
  EXPECT_EQ(flags, 0x2000u);

  FieldPropertiesForm state;
  state.multiline = true;
  // A comb needs a length limit and excludes multiline, password and file selection, so the rule
  // clears those three and leaves the unrelated bit 0x400000 alone. A form without a count gets
  // 10; a count already given, like the 4 below, is kept when the rule runs again.
  state.flags = kCombFlag | kPasswordFlag | kFileSelectFlag | 0x400000;
  apply_comb_rule(state);
  EXPECT_FALSE(state.multiline);
  EXPECT_TRUE(state.limit_length);
  EXPECT_EQ(state.max_length, 10u);
  EXPECT_EQ(state.flags, kCombFlag | 0x400000);
  state.max_length = 4;
  apply_comb_rule(state);
  EXPECT_EQ(state.max_length, 4u);
}

TEST(FieldDialogRules, SmallReadingsOfTheFieldsLook) {
  // The last Tf decides, so two fonts in one string give 10.25, not 8. If the operand before Tf is
  // missing or not a number, the size is 0, the same as for an empty string.
  const std::pair<const char*, double> sizes[] = {
      {"/Helv 12 Tf 0 g", 12}, {"/Helv 0 Tf", 0}, {"", 0}, {"/F1 8 Tf /F2 10.25 Tf 0 g", 10.25},
      {"/Helv x Tf", 0},       {"Tf", 0},
  };
  for (const auto& [text, size] : sizes) EXPECT_DOUBLE_EQ(default_appearance_font_size(text), size) << text;
  // Widths between two choices go to the thicker one: 1 still reads as choice 0, but 1.5 is
  // already choice 1.
  const std::pair<double, std::size_t> widths[] = {{0.5, 0}, {1, 0}, {1.5, 1}, {2, 1}, {4, 2}};
  for (const auto& [width, choice] : widths) EXPECT_EQ(line_thickness_choice(width), choice) << width;
}

TEST(FieldDialogRules, FormatCategoriesStartFromTheirDefaults) {
  forms::FieldFormat format = forms::NoFormat{};
  choose_format_category(format, 1);
  EXPECT_EQ(format, forms::FieldFormat(forms::NumberFormat{2, 0, 0, "", true}));
  // This reference points into the variant and holds only while format is a NumberFormat. Choosing
  // category 3 below replaces the alternative, so it must not be used after that.
  auto& number = std::get<forms::NumberFormat>(format);
  number.decimals = 4;
  choose_format_category(format, 1);
  EXPECT_EQ(std::get<forms::NumberFormat>(format).decimals, 4) << "picking the current category changes nothing";
  choose_format_category(format, 3);
  EXPECT_EQ(format, forms::FieldFormat(forms::DateFormat{"mm/dd/yyyy"}));
  // The sample is a value to be formatted, not a formatted one: written as mm/dd/yyyy, the day
  // would read 01.
  EXPECT_EQ(format_sample(format), "10/1/2026");
  choose_format_category(format, 5);
  EXPECT_EQ(format, forms::FieldFormat(forms::SpecialFormat{0}));
  // Choice 4 swaps the SpecialFormat for a MaskFormat, yet both count as category 5. Without that,
  // a mask would not lead back to its own category in the dialog. Picking choice 2 afterwards
  // swaps the type back.
  choose_special(format, 4);
  EXPECT_EQ(format, forms::FieldFormat(forms::MaskFormat{"999-999"}));
  EXPECT_EQ(format_category(format), 5u);
  EXPECT_EQ(special_choice(format), 4u);
  EXPECT_EQ(format_sample(format), "");
  choose_special(format, 4);
  EXPECT_EQ(format, forms::FieldFormat(forms::MaskFormat{"999-999"}));
  choose_special(format, 2);
  EXPECT_EQ(format, forms::FieldFormat(forms::SpecialFormat{2}));
  EXPECT_EQ(format_sample(format), "5551234567");
  choose_format_category(format, 0);
  EXPECT_EQ(format, forms::FieldFormat(forms::NoFormat{}));
}

TEST(FieldDialogRules, ValidationAndCalculationChoices) {
  FieldPropertiesForm state;
  choose_validation(state, true);
  EXPECT_EQ(state.validate, (forms::FieldRange{0.0, 100.0}));
  // A range that exists is kept when validation is chosen again, even with one bound removed; the
  // 0 to 100 default is filled in only where there was no range.
  state.validate->min.reset();
  choose_validation(state, true);
  EXPECT_EQ(state.validate, (forms::FieldRange{std::nullopt, 100.0}));
  choose_validation(state, false);
  EXPECT_FALSE(state.validate.has_value());

  // Switching modes discards what the old one held: the notation "a + b" is gone when mode 2 is
  // chosen again further down and starts empty.
  forms::FieldCalculation calculation = forms::NotationCalculation{"a + b"};
  choose_calculation_mode(calculation, 1);
  EXPECT_EQ(calculation, forms::FieldCalculation(forms::FieldsCalculation{}));
  // Names are kept in the order they were ticked, B before A, and unticking removes just the one
  // name.
  tick_calculation_field(calculation, "B", true);
  tick_calculation_field(calculation, "A", true);
  EXPECT_EQ(std::get<forms::FieldsCalculation>(calculation).names, (std::vector<std::string>{"B", "A"}));
  tick_calculation_field(calculation, "B", false);
  EXPECT_EQ(std::get<forms::FieldsCalculation>(calculation).names, (std::vector<std::string>{"A"}));
  choose_calculation_mode(calculation, 2);
  EXPECT_EQ(calculation, forms::FieldCalculation(forms::NotationCalculation{}));
  choose_calculation_mode(calculation, 0);
  EXPECT_EQ(calculation_mode(calculation), 0);
}

TEST(FieldDialogRules, DraftedActions) {
  using forms::ActionKind;
  struct Case {
    std::uint8_t kind;
    const char* text;
    std::expected<ActionKind, std::string> expected;
  };
  // Script text is stored untouched, while URLs, page numbers and field names lose surrounding
  // spaces and empty names between commas are dropped. Pages are typed from 1 and stored from 0,
  // so " +12 " gives 11 and "0" is refused; twenty nines exceed 64 bits and are refused rather
  // than wrapped. Kinds 5 and 6 both make a HideAction, but only 5 accepts an empty list.
  const Case cases[] = {
      {0, "", forms::JavaScriptAction{""}},
      {0, "  app.alert(1) ", forms::JavaScriptAction{"  app.alert(1) "}},
      {1, "  https://example.com ", forms::UriAction{"https://example.com"}},
      {1, "   ", std::unexpected("Enter a URL")},
      {2, "", forms::ResetFormAction{{}, false}},
      {2, " a ,, , b,", forms::ResetFormAction{{"a", "b"}, false}},
      {3, "", forms::NamedAction{"Print"}},
      {3, "Whatever", forms::NamedAction{"Whatever"}},
      {4, "1", forms::GoToPageAction{0}},
      {4, " +12 ", forms::GoToPageAction{11}},
      {4, "0", std::unexpected("Enter a page number")},
      {4, "-3", std::unexpected("Enter a page number")},
      {4, "+", std::unexpected("Enter a page number")},
      {4, "3a", std::unexpected("Enter a page number")},
      {4, "99999999999999999999", std::unexpected("Enter a page number")},
      {5, ",,", forms::HideAction{{}, false}},
      {6, "x, y", forms::HideAction{{"x", "y"}, true}},
      {6, "", std::unexpected("Enter the field names")},
      {7, " https://example.com/submit", forms::SubmitFormAction{"https://example.com/submit"}},
      {7, "", std::unexpected("Enter a URL")},
  };
  for (const Case& c : cases) {
    // The cast makes the kind print as a number; a std::uint8_t would be streamed as a character.
    EXPECT_EQ(build_draft_action({0, c.kind, c.text}), c.expected) << int(c.kind) << " " << c.text;
  }
}

TEST(FieldDialogRules, AnAddedActionReplacesItsTriggersAndKeepsTriggerOrder) {
  FieldPropertiesForm state;
  state.action_draft = {5, 1, "https://blur.example"};
  EXPECT_EQ(add_draft_action(state), std::nullopt);
  EXPECT_EQ(state.action_draft, (ActionDraft{5, 1, ""})) << "the trigger and kind stay";
  state.action_draft = {1, 3, ""};
  EXPECT_EQ(add_draft_action(state), std::nullopt);
  state.action_draft = {5, 0, "x()"};
  EXPECT_EQ(add_draft_action(state), std::nullopt);
  // Three drafts were accepted but two entries remain: the script for trigger 5 took the place of
  // that trigger's URL. MouseDown, trigger 1, comes first although it was added second.
  ASSERT_EQ(state.actions.size(), 2u);
  EXPECT_EQ(state.actions[0].trigger, forms::ActionTrigger::MouseDown);
  EXPECT_EQ(state.actions[1].action, forms::ActionKind(forms::JavaScriptAction{"x()"}));
  // A refused draft leaves both the list and the typed text as they were, so the entry can be
  // corrected instead of typed again.
  state.action_draft = {0, 4, "page two"};
  EXPECT_EQ(add_draft_action(state), std::optional<std::string>("Enter a page number"));
  EXPECT_EQ(state.actions.size(), 2u);
  EXPECT_EQ(state.action_draft.text, "page two");
}

TEST(FieldDialogRules, TypedItemsAreTrimmedAndBlankOnesKept) {
  FieldPropertiesForm state;
  state.new_option = "  Apple ";
  EXPECT_TRUE(add_typed_option(state));
  state.new_option = "   ";
  // What is kept is the typed text, not a blank item: nothing joins the options, the call reports
  // false and the input stays as it was.
  EXPECT_FALSE(add_typed_option(state));
  EXPECT_EQ(state.options, (std::vector<std::string>{"Apple"}));
  EXPECT_EQ(state.new_option, "   ");
}

TEST(FormDataFiles, NamesAndFormats) {
  // The results fit cutting lower-case endings first, repeatedly, and an upper-case one after
  // that. "Form.PDF.pdf" therefore loses both, while "Form.pdf.PDF" loses only the last and keeps
  // ".pdf" in its name.
  const std::pair<const char*, const char*> names[] = {{"Report.pdf", "Report.xfdf"}, {"Scan.Pdf", "Scan.Pdf.xfdf"},
                                                       {"Form.PDF.pdf", "Form.xfdf"}, {"Form.pdf.PDF", "Form.pdf.xfdf"},
                                                       {"a.pdf.pdf", "a.xfdf"},       {"notes", "notes.xfdf"}};
  for (const auto& [name, expected] : names) EXPECT_EQ(form_data_file_name(name), expected) << name;
  using xfdf::FormDataFormat;
  // The extension is matched without regard to case, and an unknown or missing one means XFDF. A
  // file named just ".csv" has no extension, since its leading dot belongs to the name, so it
  // falls back to XFDF too.
  const std::pair<const char*, FormDataFormat> formats[] = {
      {"/tmp/a.CSV", FormDataFormat::Csv},  {"/tmp/a.fdf", FormDataFormat::Fdf},   {"/tmp/a.xml", FormDataFormat::Xml},
      {"/tmp/a.tsv", FormDataFormat::Text}, {"/tmp/a.dat", FormDataFormat::Xfdf},  {"/tmp/noext", FormDataFormat::Xfdf},
      {"/tmp/.csv", FormDataFormat::Xfdf},  {"/tmp/a.xfdf", FormDataFormat::Xfdf},
  };
  for (const auto& [path, format] : formats) EXPECT_EQ(form_data_format_for(path), format) << path;
  EXPECT_FALSE(read_whole_file("/nonexistent/folder/file.xfdf").has_value());
}

}  // namespace
}  // namespace quirelet::gui
