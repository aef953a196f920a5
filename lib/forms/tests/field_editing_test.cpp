// Editing fields after they exist: property changes written into field and widget
// dictionaries, the checks that refuse a change, trigger actions read and written, copies of a
// field on further pages, and a picture made a button's icon.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "form_fixture.hpp"
#include "quirelet/cos/serialize.hpp"
#include "quirelet/forms/field_actions.hpp"
#include "quirelet/forms/field_authoring.hpp"
#include "quirelet/forms/field_properties.hpp"
#include "quirelet/testing/qpdf.hpp"

namespace quirelet::forms {
namespace {

using Props = FieldProperties;

// Objects 5 on: a text field "address.street" under "address" (5, 6), a combo box "Size" (7),
// a radio group "Pick" with one kid (8, 9), a text field "Total" (10), a locked text field
// "Fixed" (11), a text field "Tiny" only 3 points high (13). All widgets on the page.
cos::CosDocument sample_form() {
  // The first string goes into the AcroForm dictionary, which is object 4, and the second becomes
  // the /Annots of the page, object 3. The listed bodies are numbered from 5 in order, so
  // inserting one in the middle shifts every later reference and every object number the tests
  // name. Object 12 is an empty form that both states of the radio button share.
  return test::form_document(
      "/Fields [5 0 R 7 0 R 8 0 R 10 0 R 11 0 R 13 0 R] /DA (/Helv 0 Tf 0 g) /CO [10 0 R]",
      "[6 0 R 7 0 R 9 0 R 10 0 R 11 0 R 13 0 R]",
      {"<< /T (address) /Kids [6 0 R] >>",
       "<< /Parent 5 0 R /FT /Tx /T (street) /Type /Annot /Subtype /Widget /Rect [100 700 300 720] /P 3 0 R "
       "/DA (/Cour 9 Tf 0.5 g) /MK << /CA (x) /BC [0 0 1] >> /F 4 >>",
       "<< /FT /Ch /Ff 131072 /T (Size) /Opt [(b) (A) (c)] /Type /Annot /Subtype /Widget /Rect [100 650 200 670] "
       "/P 3 0 R >>",
       "<< /FT /Btn /Ff 49152 /T (Pick) /Kids [9 0 R] >>",
       "<< /Parent 8 0 R /Type /Annot /Subtype /Widget /Rect [100 600 118 618] /P 3 0 R "
       "/AP << /N << /One 12 0 R /Off 12 0 R >> >> >>",
       test::text_field("Total", "100 550 200 570", "/DA (0 0 0 1 k /Helv 12 Tf) /Ff 4096"),
       test::text_field("Fixed", "100 500 200 520", "/F 128 /TU (tip)"),
       "<< /Type /XObject /Subtype /Form /BBox [0 0 18 18] /Length 0 >>\nstream\n\nendstream",
       test::text_field("Tiny", "100 480 200 483")});
}

// A null pointer gives a marker text, so a removed entry can be expected in the same way as a
// written one. Other objects are compared exactly as the serializer spaces them, for example "<</W
// 12/S /D/D [3]>>".
std::string pdf_text(const cos::CosObject* object) {
  if (object == nullptr) return "<absent>";
  std::vector<std::uint8_t> out;
  cos::write_object(*object, out);
  return {out.begin(), out.end()};
}

// Returns a copy, so callers can keep the dictionary, and pointers into it, after the local object
// handle is gone. An object that is not a dictionary gives an empty one, whose entries then all
// read as absent.
cos::CosDictionary dict_at(const cos::CosDocument& doc, std::uint32_t number) {
  const cos::ObjectRef object = doc.get_object(number);
  const cos::CosDictionary* dict = object->dictionary_of();
  return dict != nullptr ? *dict : cos::CosDictionary{};
}

// The entry `key` of object `number`, or of that object's /MK when the key starts "MK.".
std::string entry(const cos::CosDocument& doc, std::uint32_t number, std::string_view key) {
  const cos::CosDictionary dict = dict_at(doc, number);
  // "MK.BC" looks up BC inside /MK. A missing /MK has a text of its own, so expecting "<absent>"
  // for such a key also proves that /MK itself is still there.
  if (key.starts_with("MK.")) {
    const cos::CosObject* mk = dict.get("MK");
    if (mk == nullptr || mk->dictionary_of() == nullptr) return "<no MK>";
    return pdf_text(mk->dictionary_of()->get(key.substr(3)));
  }
  return pdf_text(dict.get(key));
}

// One entry to check after an edit: the object number, a key that may carry the "MK." prefix, and
// the exact serialized text.
struct Expected {
  std::uint32_t object;
  std::string key;
  std::string text;
};

// One successful edit. The result name is the full dotted name after the edit. It is compared with
// the returned name and then used to find the field again, so a rename has to show up in both.
struct EditCase {
  std::string label;
  std::string field;
  // Fills in a Props that starts empty, so each case asks only for the properties it sets.
  std::function<void(Props&)> change;
  std::string result_name;
  std::vector<Expected> entries;
};

TEST(EditFieldProperties, WritesEachPropertyWhereItBelongs) {
  // A quarter turn keeps the centre: [100 650 200 670] is 100 by 20 about (150, 660), so it
  // becomes 20 by 100, [140 610 160 710]. Locking adds 128 to the annotation flags, so 4 becomes
  // 132. A text size of 150 is held to 100, and "0 0 0 1 k" is rewritten as "0 0 0 rg". A
  // calculation given to Size puts 7 after 10 in /CO, while clearing the only entry removes /CO
  // altogether.
  const std::vector<EditCase> cases = {
      {"rename below a parent",
       "address.street",
       [](Props& p) { p.name = "  road "; },
       "address.road",
       {{6, "T", "(road)"}}},
      {"rename to its own name", "Size", [](Props& p) { p.name = "Size"; }, "Size", {{7, "T", "(Size)"}}},
      {"flags",
       "Total",
       [](Props& p) {
         // Total starts with /Ff 4096, the multiline bit. Clearing that and setting read-only (1),
         // required (2) and 0x800000 (8388608) gives 8388611.
         p.read_only = true;
         p.required = true;
         p.multiline = false;
         p.flags = {{0x800000, true}};
       },
       "Total",
       {{10, "Ff", "8388611"}}},
      {"multiline ignored on a combo box", "Size", [](Props& p) { p.multiline = true; }, "Size", {{7, "Ff", "131072"}}},
      {"comb with a limit drops multiline",
       "Total",
       [](Props& p) {
         // Only the comb bit, 16777216, is left in /Ff: the 4096 Total started with is gone
         // although the case never mentions multiline. The limit has to come in the same request,
         // because a comb without one is refused.
         p.flags = {{0x1000000, true}};
         p.max_length = 5;
       },
       "Total",
       {{10, "Ff", "16777216"}, {10, "MaxLen", "5"}}},
      {"no limit removes MaxLen",
       "Fixed",
       [](Props& p) {
         // Unlocking in the same request is what lets the other two changes through on a locked
         // field. A limit of 0 and an empty tooltip both mean that the entry goes away, while /F
         // stays and is written as 0.
         p.locked = false;
         p.max_length = 0;
         p.tooltip = "";
       },
       "Fixed",
       {{11, "MaxLen", "<absent>"}, {11, "TU", "<absent>"}, {11, "F", "0"}}},
      {"sorted options", "Size", [](Props& p) { p.flags = {{0x80000, true}}; }, "Size", {{7, "Opt", "[(A) (b) (c)]"}}},
      {"new options",
       "Size",
       [](Props& p) { p.options = std::vector<std::string>{"x", "y"}; },
       "Size",
       {{7, "Opt", "[(x) (y)]"}}},
      {"alignment and default",
       "Total",
       [](Props& p) {
         // Right alignment is stored as /Q 2. The default of a text field is written as a string,
         // unlike that of the radio group in the next case, which becomes a name.
         p.align = FieldAlignment::Right;
         p.default_value = std::string("7");
       },
       "Total",
       {{10, "Q", "2"}, {10, "DV", "(7)"}}},
      {"default of a radio group is a name",
       "Pick",
       [](Props& p) { p.default_value = std::string("One"); },
       "Pick",
       {{8, "DV", "/One"}}},
      {"font size keeps the look, CMYK becomes RGB",
       "Total",
       [](Props& p) { p.font_size = 150; },
       "Total",
       {{10, "DA", "(/Helv 100 Tf 0 0 0 rg)"}}},
      {"look of the widgets",
       "address.street",
       [](Props& p) {
         // No border colour removes /BC, and the fill is clamped to the range 0 to 1, so (1.5, -1,
         // 0.5) becomes [1 0 0.5]. The width of 20 is cut to 12. The caption (x) stays in /MK, and
         // the text keeps its size of 9 while its font and colour change.
         p.appearance = FieldAppearance{std::nullopt, RgbColour{1.5, -1, 0.5}, 20,
                                        {1, 0, 0},    FieldFont::Times,        BorderStyle::Dashed};
       },
       "address.street",
       {{6, "MK.BC", "<absent>"},
        {6, "MK.BG", "[1 0 0.5]"},
        {6, "MK.CA", "(x)"},
        {6, "BS", "<</W 12/S /D/D [3]>>"},
        {6, "DA", "(/TiRo 9 Tf 1 0 0 rg)"}}},
      {"check style", "Pick", [](Props& p) { p.check_style = CheckStyle::Star; }, "Pick", {{9, "MK.CA", "(H)"}}},
      {"rectangle normalised",
       "Size",
       [](Props& p) { p.rect = std::array<double, 4>{300, 400, 200, 380}; },
       "Size",
       {{7, "Rect", "[200 380 300 400]"}}},
      {"quarter turn swaps width and height",
       "Size",
       [](Props& p) { p.rotation = 90; },
       "Size",
       {{7, "Rect", "[140 610 160 710]"}, {7, "MK.R", "90"}}},
      {"half turn keeps the rectangle",
       "Size",
       [](Props& p) { p.rotation = 180; },
       "Size",
       {{7, "Rect", "[100 650 200 670]"}, {7, "MK.R", "180"}}},
      {"lock alone", "Size", [](Props& p) { p.locked = true; }, "Size", {{7, "F", "128"}}},
      {"lock keeps other annotation flags",
       "address.street",
       [](Props& p) { p.locked = true; },
       "address.street",
       {{6, "F", "132"}}},
      {"range check",
       "Total",
       [](Props& p) { p.validate = ValueRange{0.0, 10.0}; },
       "Total",
       {{10, "AA", "<</V <</S /JavaScript/JS (AFRange_Validate\\(true, 0, true, 10\\);)>>>>"}}},
      {"format removed", "Total", [](Props& p) { p.format = NoFormat{}; }, "Total", {{10, "AA", "<absent>"}}},
      {"calculation moves to the end of the order",
       "Size",
       [](Props& p) { p.calculate = FieldCalculation{FieldsCalculation{{"Total"}, CalcOperation::Sum}}; },
       "Size",
       {{4, "CO", "[10 0 R 7 0 R]"}}},
      {"calculation cleared leaves the order",
       "Total",
       [](Props& p) { p.calculate = RemoveProperty{}; },
       "Total",
       {{4, "CO", "<absent>"}}},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case edits a fresh document, so no case depends on what an earlier one wrote.
    cos::CosDocument doc = sample_form();
    Props props;
    c.change(props);
    const auto edited = edit_field_properties(doc, c.field, props);
    // A failed ASSERT leaves the test body, so the result is not dereferenced when the edit was
    // refused.
    ASSERT_TRUE(edited) << edited.error().describe();
    EXPECT_EQ(*edited, c.result_name);
    for (const Expected& e : c.entries) EXPECT_EQ(entry(doc, e.object, e.key), e.text) << e.object << " " << e.key;
    // The fields are collected again from the edited document, so this checks the stored field
    // tree and not just the returned name.
    EXPECT_NE(test::find_field(collect_fields(doc), c.result_name), nullptr);
    // qpdf is an optional outside check that the saved file still parses. Without it the loop
    // relies on the entry comparisons alone.
    if (quirelet::testing::qpdf_available()) {
      const auto checked =
          quirelet::testing::run_qpdf("--check", test::save_bytes(doc), quirelet::testing::QpdfOutput::None);
      EXPECT_EQ(checked.exit_code, 0) << checked.messages;
    }
  }
}

// One refused edit. The message is compared in full, so changing the wording of an error means
// changing it here too.
struct RefusalCase {
  std::string field;
  std::function<void(Props&)> change;
  std::string message;
};

TEST(EditFieldProperties, RefusesWhatTheFieldCannotTake) {
  // Page indices count from 0, so GoToPageAction{1} is reported as page 2. Tiny is 100 by 3
  // points, and turning it is refused for size just as a 3 point wide rectangle is for Size. A
  // name of spaces only counts as empty, and the cast to 3 makes an alignment outside the
  // enumeration.
  const std::vector<RefusalCase> cases = {
      {"Nope", [](Props& p) { p.name = "x"; }, "there is no field named \"Nope\""},
      {"Size", [](Props& p) { p.rotation = 45; }, "rotation must be 0, 90, 180 or 270 degrees"},
      {"Tiny", [](Props& p) { p.rotation = 90; }, "the field is too small"},
      {"Fixed", [](Props& p) { p.tooltip = "new"; }, "Fixed is locked: unlock it first"},
      {"Fixed",
       [](Props& p) {
         // Asking to lock a field that is already locked does not unlock it, so the tooltip is
         // still refused. Only locked = false in the request opens the field to other changes.
         p.locked = true;
         p.tooltip = "new";
       },
       "Fixed is locked: unlock it first"},
      {"Size", [](Props& p) { p.name = "a.b"; }, "field names can't be empty or contain a period"},
      {"Size", [](Props& p) { p.name = "   "; }, "field names can't be empty or contain a period"},
      {"Size", [](Props& p) { p.name = "Total"; }, "a field named \"Total\" already exists"},
      {"Total", [](Props& p) { p.flags = {{0x1000000, true}}; }, "a comb of characters needs a character limit"},
      {"Size", [](Props& p) { p.options = std::vector<std::string>{}; }, "a list needs at least one option"},
      {"Total", [](Props& p) { p.align = static_cast<FieldAlignment>(3); },
       "alignment is 0 (left), 1 (centre) or 2 (right)"},
      {"Total", [](Props& p) { p.check_style = CheckStyle::Cross; },
       "only check boxes and radio buttons have a check style"},
      {"Size", [](Props& p) { p.rect = std::array<double, 4>{0, 0, 3, 100}; }, "the field is too small"},
      {"Pick", [](Props& p) { p.format = NoFormat{}; },
       "only text fields and drop-down lists have format, validate and calculate scripts"},
      {"Size", [](Props& p) { p.actions = std::vector<FieldAction>{{ActionTrigger::OnBlur, GoToPageAction{1}}}; },
       "the document has no page 2"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.message);
    cos::CosDocument doc = sample_form();
    Props props;
    c.change(props);
    const auto edited = edit_field_properties(doc, c.field, props);
    // If the edit goes through by mistake, the failure output shows the name it returned.
    ASSERT_FALSE(edited) << *edited;
    EXPECT_EQ(edited.error().describe(), c.message);
  }
}

TEST(EditFieldProperties, ALockedFieldWithNothingAskedRewritesItsFlags) {
  cos::CosDocument doc = sample_form();
  // The lock stands in the way of changes, and an empty request holds none, so the call succeeds.
  ASSERT_TRUE(edit_field_properties(doc, "Fixed", Props{}));
  // Even without a requested change the edit leaves an explicit /Ff of 0 on the field.
  EXPECT_EQ(entry(doc, 11, "Ff"), "0");
}

TEST(EditFieldProperties, ATextSizeReachesKidsWithTheirOwnAppearanceText) {
  // The field and its first widget each have their own /DA, with different fonts and colours,
  // while the second widget inherits the field's. The three checks below cover those three
  // situations.
  cos::CosDocument doc = test::form_document(
      "/Fields [5 0 R]", "[6 0 R 7 0 R]",
      {"<< /FT /Tx /T (Kid) /DA (/Helv 10 Tf 0 g) /Kids [6 0 R 7 0 R] >>",
       "<< /Parent 5 0 R /Type /Annot /Subtype /Widget /Rect [0 0 100 20] /P 3 0 R /DA (/Cour 9 Tf 0.5 g) >>",
       "<< /Parent 5 0 R /Type /Annot /Subtype /Widget /Rect [0 30 100 50] /P 3 0 R >>"});
  Props props;
  props.font_size = 11;
  ASSERT_TRUE(edit_field_properties(doc, "Kid", props));
  // The look is read from the first widget's own text; the size is the one asked for.
  EXPECT_EQ(entry(doc, 5, "DA"), "(/Cour 11 Tf 0.5 0.5 0.5 rg)");
  // A widget's own /DA takes precedence over the inherited one, so changing the field alone would
  // leave this widget at size 9. The grey "0.5 g" is written as three equal RGB parts.
  EXPECT_EQ(entry(doc, 6, "DA"), "(/Cour 11 Tf 0.5 0.5 0.5 rg)");
  // The second widget goes on inheriting and gets no copy of the text.
  EXPECT_EQ(entry(doc, 7, "DA"), "<absent>");
}

// The field's mark comes from its first widget's caption, whatever the field's kind; anything
// else there gives the kind's usual mark.
TEST(FieldCheckStyle, ReadsTheFirstWidgetsCaption) {
  struct Case {
    std::string field;
    CheckStyle style;
  };
  // Objects 10 and 13 are the two kids of object 9, in that order. Their captions differ, so the
  // result shows which of them was read.
  cos::CosDocument doc = test::form_document(
      "/Fields [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 11 0 R 12 0 R]", "[5 0 R 6 0 R 7 0 R 8 0 R 10 0 R]",
      {"<< /FT /Btn /T (Star) /Type /Annot /Subtype /Widget /Rect [0 0 9 9] /MK << /CA (H) >> >>",
       "<< /FT /Btn /T (Plain) /Type /Annot /Subtype /Widget /Rect [0 0 9 9] >>",
       "<< /FT /Btn /T (Odd) /Type /Annot /Subtype /Widget /Rect [0 0 9 9] /MK << /CA (HH) >> >>",
       "<< /FT /Btn /Ff 32768 /T (Group) /Type /Annot /Subtype /Widget /Rect [0 0 9 9] /MK << /CA 5 >> >>",
       "<< /FT /Btn /Ff 32768 /T (Kids) /Kids [10 0 R 13 0 R] >>",
       "<< /Parent 9 0 R /Type /Annot /Subtype /Widget /Rect [0 0 9 9] /MK << /CA (u) >> >>",
       "<< /FT /Btn /T (Bare) /Kids [] >>", test::text_field("Text", "0 0 9 9", "/MK << /CA (H) >>"),
       "<< /Parent 9 0 R /Type /Annot /Subtype /Widget /Rect [0 0 9 9] /MK << /CA (n) >> >>"});
  // The two letters of Odd and the number in Group are not usable marks, so they fall back to the
  // check and, with the radio flag 32768, to the circle. Kids takes the "u" of object 10 and not
  // the "n" of object 13. Bare has no widget at all and still gets a check.
  const Case cases[] = {{"Star", CheckStyle::Star},    {"Plain", CheckStyle::Check},  {"Odd", CheckStyle::Check},
                        {"Group", CheckStyle::Circle}, {"Kids", CheckStyle::Diamond}, {"Bare", CheckStyle::Check},
                        {"Text", CheckStyle::Star}};
  const auto fields = collect_fields(doc);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const FormField* field = test::find_field(fields, c.field);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field_check_style(doc, *field), c.style);
  }
}

TEST(FieldActions, ListedActionsAreTheOnesWritten) {
  cos::CosDocument doc = sample_form();
  // Six different triggers, with OnBlur given twice to show what happens to a repeated one. The é
  // makes the script go through text encoding and back.
  const std::vector<FieldAction> actions = {
      {ActionTrigger::MouseUp, UriAction{"https://example.org/a"}},
      {ActionTrigger::MouseDown, JavaScriptAction{"app.alert(\"é\");"}},
      {ActionTrigger::MouseEnter, ResetFormAction{{"Size", "Total"}, false}},
      {ActionTrigger::MouseExit, NamedAction{"Print"}},
      {ActionTrigger::OnFocus, GoToPageAction{0}},
      {ActionTrigger::OnBlur, HideAction{{"Pick"}, false}},
      {ActionTrigger::OnBlur, SubmitFormAction{"ignored: a trigger's first record wins"}},
  };
  Props props;
  props.actions = actions;
  ASSERT_TRUE(edit_field_properties(doc, "Total", props));
  const auto listed = list_field_actions(doc, "Total");
  ASSERT_TRUE(listed);
  // Everything but the last record comes back, in the order given, because the first OnBlur action
  // was kept and the second was dropped.
  EXPECT_EQ(*listed, std::vector<FieldAction>(actions.begin(), actions.end() - 1));
  // Every action written is an object of its own that says it is an action, then its type.
  const cos::CosDictionary widget = dict_at(doc, 10);
  // The mouse-up action is stored in /A and the other five triggers in /AA, which makes the six
  // expected below. The pointers lead into the local widget copy, so it has to outlive this
  // vector.
  std::vector<const cos::CosObject*> written{widget.get("A")};
  for (const cos::CosDictEntry& trigger : widget.get("AA")->as_dictionary()->entries())
    written.push_back(&trigger.value);
  ASSERT_EQ(written.size(), 6u);
  for (const cos::CosObject* reference : written) {
    ASSERT_NE(reference->as_reference(), nullptr);
    const cos::CosDictionary action = dict_at(doc, reference->as_reference()->number);
    const std::vector<cos::CosDictEntry>& entries = action.entries();
    // Guards the two indexed reads that follow.
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[0].key + " " + pdf_text(&entries[0].value), "Type /Action");
    EXPECT_EQ(entries[1].key, "S");
  }

  // A submission and an empty list round trip too; the empty list takes every action away.
  const std::vector<FieldAction> submit = {{ActionTrigger::MouseUp, SubmitFormAction{"https://example.org/s"}},
                                           {ActionTrigger::OnFocus, ResetFormAction{}}};
  // Setting actions replaces the whole set: the four triggers missing from this list must be gone,
  // or the listing would not equal it.
  ASSERT_TRUE(set_field_actions(doc, "Total", submit));
  EXPECT_EQ(list_field_actions(doc, "Total").value(), submit);
  // With no actions left, /AA is removed as well and not kept as an empty dictionary.
  ASSERT_TRUE(set_field_actions(doc, "Total", {}));
  EXPECT_TRUE(list_field_actions(doc, "Total").value().empty());
  EXPECT_EQ(entry(doc, 10, "A"), "<absent>");
  EXPECT_EQ(entry(doc, 10, "AA"), "<absent>");
  // Field names are matched by case. An unknown name is an error, which differs from the empty
  // list of a field without actions.
  EXPECT_FALSE(list_field_actions(doc, "total"));
}

TEST(FieldActions, ReadsWhatItCanAndKeepsWhatItCannotEdit) {
  // Field A mixes readable and unreadable actions. Its /A hides the mouse-up action in /AA, its /D
  // goes to a named destination, and /K is a keystroke script, not one of the listed triggers. In
  // B, /A refers to object 7, which is a bare name and not an action dictionary.
  cos::CosDocument doc = test::form_document(
      "/Fields [5 0 R 6 0 R]", "[5 0 R 6 0 R]",
      {test::text_field("A", "0 0 50 20",
                        "/A << /S /Launch /F (x.exe) >> /AA << /U << /S /URI /URI (u) >> /D << /S /GoTo /D /Named >> "
                        "/E << /S /Hide /T [(one) 5 0 R] >> /X << /S /URL >> /K << /S /JavaScript /JS (k) >> >>"),
       test::text_field("B", "0 30 50 50", "/A 7 0 R /AA << /U << /S /URI /URI (u) >> >>"), "/URI"});
  // The named destination under /D is left out of the listing. Of the two hide targets only the
  // text "one" is reported, not the reference, and without an /H entry the action counts as
  // hiding. Types with no action kind of their own are listed by their type name.
  const std::vector<FieldAction> expected = {{ActionTrigger::MouseUp, OtherAction{"Launch"}},
                                             {ActionTrigger::MouseEnter, HideAction{{"one"}, true}},
                                             {ActionTrigger::MouseExit, OtherAction{"URL"}}};
  EXPECT_EQ(list_field_actions(doc, "A").value(), expected);
  // /A is present but unreadable: /AA /U is not consulted.
  EXPECT_TRUE(list_field_actions(doc, "B").value().empty());

  // Writing the listing back keeps the Launch action and the field's keystroke script.
  const std::vector<FieldAction> back = {{ActionTrigger::MouseUp, OtherAction{"Launch"}},
                                         {ActionTrigger::MouseDown, NamedAction{"NextPage"}}};
  // OtherAction carries just the type name, so the writer cannot rebuild the action from the list
  // and has to keep the stored dictionary. The /F entry checked next would be lost otherwise.
  ASSERT_TRUE(set_field_actions(doc, "A", back));
  EXPECT_EQ(entry(doc, 5, "A"), "<</S /Launch/F (x.exe)>>");
  const auto listed = list_field_actions(doc, "A").value();
  EXPECT_EQ(listed, back);
  // The dictionary is copied within this statement because dict_at returns a temporary that is
  // gone at its end.
  const cos::CosDictionary aa = *dict_at(doc, 5).get("AA")->as_dictionary();
  // An action left as it was stays wherever it was stored.
  EXPECT_TRUE(aa.contains("U"));
  // The keystroke script never appears in the listing, so its absence from the new list must not
  // delete it.
  EXPECT_TRUE(aa.contains("K"));
  // Mouse-enter can be listed and is missing from the new list, so its action is removed.
  EXPECT_FALSE(aa.contains("E"));
}

TEST(FieldActions, DescriptionsNameEachKind) {
  // Page indices are shown counted from 1, so 41 reads as page 42. An empty reset list drops the
  // colon, while an empty hide list keeps it. Empty names are still joined, which gives ", b". The
  // flag of HideAction picks between "Hide" and "Show".
  const std::pair<ActionKind, std::string> cases[] = {
      {JavaScriptAction{"app.alert(1)"}, "Run a JavaScript"},
      {UriAction{"https://a.b"}, "Open a web link: https://a.b"},
      {ResetFormAction{}, "Reset a form"},
      {ResetFormAction{{"a", "b"}, false}, "Reset a form: a, b"},
      {ResetFormAction{{"", "b"}, false}, "Reset a form: , b"},
      {NamedAction{"Print"}, "Execute a menu item: Print"},
      {GoToPageAction{0}, "Go to a page view: page 1"},
      {GoToPageAction{41}, "Go to a page view: page 42"},
      {HideAction{{"a"}, false}, "Show a field: a"},
      {HideAction{{"a", "b"}, true}, "Hide a field: a, b"},
      {HideAction{{}, true}, "Hide a field: "},
      {SubmitFormAction{"https://s.example"}, "Submit a form: https://s.example"},
      {OtherAction{"Launch"}, "Launch"},
  };
  for (const auto& [action, text] : cases) EXPECT_EQ(describe_field_action(action), text);
}

TEST(FieldActions, ScriptActionsAreNewObjects) {
  cos::CosDocument doc = sample_form();
  const cos::CosObject first = new_javascript_action(doc, "app.alert(\"\u00e9\");");
  const cos::CosObject second = new_javascript_action(doc, "1;");
  ASSERT_NE(first.as_reference(), nullptr);
  ASSERT_NE(second.as_reference(), nullptr);
  // Each call adds an object of its own, so two fields can be given scripts without sharing one.
  EXPECT_NE(first.as_reference()->number, second.as_reference()->number);
  EXPECT_EQ(first.as_reference()->generation, 0);
  const cos::CosDictionary plain = dict_at(doc, second.as_reference()->number);
  // The object holds /S and /JS and nothing else, so it has no /Type, unlike the actions written
  // through edit_field_properties above.
  EXPECT_EQ(plain.size(), 2u);
  EXPECT_EQ(pdf_text(plain.get("S")), "/JavaScript");
  EXPECT_EQ(pdf_text(plain.get("JS")), "(1;)");
  const cos::CosDictionary stored = dict_at(doc, first.as_reference()->number);
  const cos::CosString* script = stored.get("JS")->as_string();
  ASSERT_NE(script, nullptr);
  // The bytes FE FF mark a PDF text string as UTF-16BE. The script with é is stored that way,
  // while "1;" above stays a plain string.
  EXPECT_TRUE(script->view().starts_with("\xFE\xFF"));
  EXPECT_EQ(cos::decode_text_string(*script), "app.alert(\"\u00e9\");");
}

TEST(FieldActions, SubmitAddressesAreTextsOnly) {
  // Objects 5 on, each read as the address of a submission.
  cos::CosDocument doc =
      test::form_document("/Fields []", "[]",
                          {"(far)", "(plain)", "/Name", "<< /F (x) >>", "<< /UF (x) >>", "<< /F /x >>",
                           "<< /F 5 0 R >>", "[(x)]", "12", "<< /F (s) /Length 0 >>\nstream\n\nendstream"});
  // A string counts directly, or through /F of a dictionary or of a stream's dictionary, and /F
  // may itself be a reference: object 11 leads to "far" in object 5. Names, numbers, arrays and a
  // lone /UF give nothing, and neither does number 99, which does not exist.
  const std::pair<std::uint32_t, std::optional<std::string>> cases[] = {
      {6, "plain"}, {7, std::nullopt},  {8, "x"},           {9, std::nullopt}, {10, std::nullopt},
      {11, "far"},  {12, std::nullopt}, {13, std::nullopt}, {14, "s"},         {99, std::nullopt},
  };
  for (const auto& [number, address] : cases) {
    SCOPED_TRACE(number);
    // The argument is a reference and not the object, so resolving it is part of what is tested.
    EXPECT_EQ(file_spec_string(doc, cos::CosObject(cos::ObjectId{number, 0})), address);
  }
}

// Two pages; "Name" merged with its widget on page 1 (object 5, listed after an inline note),
// "Kid" a field with one kid widget on page 2, listed through an indirect /Annots array.
cos::CosDocument two_pages() {
  // Objects are numbered in the order they are added, from 1, and the references in the texts rely
  // on that. The pages are objects 3, 6 and 10.
  testing::PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
  builder.add("<< /Type /Pages /Kids [3 0 R 6 0 R 10 0 R] /Count 3 >>");
  builder.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [<< /Subtype /Text >> 5 0 R] >>");
  builder.add("<< /Fields [5 0 R 7 0 R] >>");
  // Field and widget entries share this one dictionary, so it has to be split before the field can
  // have a second widget.
  builder.add(
      "<< /FT /Tx /T (Name) /V (Ann) /Type /Annot /Subtype /Widget /Rect [72 700 272 720] /P 3 0 R "
      "/StructParent 4 /MK << /BC [1 0 0] >> >>");
  builder.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots 9 0 R >>");
  builder.add("<< /FT /Tx /T (Kid) /Kids [8 0 R] >>");
  builder.add("<< /Parent 7 0 R /Type /Annot /Subtype /Widget /Rect [72 600 272 620] /P 6 0 R >>");
  builder.add("[8 0 R]");
  // This page has no /Annots, so a copy placed here needs a new array.
  builder.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  return test::load_bytes(builder.build("/Root 1 0 R"));
}

TEST(DuplicateField, ASelfWidgetFieldIsSplitAndCopiedOntoEachFreePage) {
  cos::CosDocument doc = two_pages();
  // Page indices count from 0. Name already has a widget on the first page, so that page is
  // skipped and two copies are added.
  const std::uint64_t pages[] = {0, 1, 2};
  const auto added = duplicate_field(doc, "Name", pages);
  ASSERT_TRUE(added) << added.error().describe();
  EXPECT_EQ(*added, 2u);
  // After the split, object 5 keeps its number as the field, and the entries that belong to a
  // widget have moved out of it.
  const cos::CosDictionary field = dict_at(doc, 5);
  for (const char* key : {"Type", "Subtype", "Rect", "P", "AP", "MK", "StructParent"})
    EXPECT_FALSE(field.contains(key)) << key;
  const auto fields = collect_fields(doc);
  const FormField* name = test::find_field(fields, "Name");
  ASSERT_NE(name, nullptr);
  ASSERT_EQ(name->widgets.size(), 3u);
  const cos::ObjectId split = name->widgets[0].id;
  // The split-off widget takes the place of object 5 in /Annots, and the inline note before it is
  // left alone.
  EXPECT_EQ(entry(doc, 3, "Annots"), "[<</Subtype /Text>> " + split.to_string() + "]");
  EXPECT_EQ(name->widgets[1].page, 1u);
  EXPECT_EQ(name->widgets[2].page, 2u);
  for (const FieldWidget& widget : name->widgets) {
    EXPECT_EQ(widget.rect, (std::array<double, 4>{72, 700, 272, 720}));
    EXPECT_EQ(entry(doc, widget.id.number, "MK"), "<</BC [1 0 0]>>");
    EXPECT_EQ(entry(doc, widget.id.number, "Parent"), "5 0 R");
    EXPECT_TRUE(dict_at(doc, widget.id.number).contains("AP"));
  }
  // /StructParent is an object's own key into the structure tree, so it goes with the original
  // widget and is not repeated on the copies.
  EXPECT_EQ(entry(doc, name->widgets[0].id.number, "StructParent"), "4");
  EXPECT_EQ(entry(doc, name->widgets[1].id.number, "StructParent"), "<absent>");
  // The indirect /Annots array of page 2 gained the copy; the page still refers to it.
  EXPECT_EQ(entry(doc, 6, "Annots"), "9 0 R");
  EXPECT_EQ(pdf_text(&*doc.get_object(9)), "[8 0 R " + name->widgets[1].id.to_string() + "]");
  // The value stays on the field, where all three widgets share it.
  EXPECT_EQ(name->values, (std::vector<std::string>{"Ann"}));

  // Every page now has a widget of the field, so the same request adds nothing the second time.
  EXPECT_EQ(duplicate_field(doc, "Name", pages).value(), 0u);
  if (quirelet::testing::qpdf_available()) {
    const auto checked =
        quirelet::testing::run_qpdf("--check", test::save_bytes(doc), quirelet::testing::QpdfOutput::None);
    EXPECT_EQ(checked.exit_code, 0) << checked.messages;
  }
}

TEST(DuplicateField, KidsAreAppendedAndRequestsChecked) {
  cos::CosDocument doc = two_pages();
  // Kid has no widget on page index 2 yet. Naming that page twice in one request gives two copies,
  // since just the pages occupied before the call are skipped.
  const std::uint64_t twice[] = {2, 2};
  EXPECT_EQ(duplicate_field(doc, "Kid", twice).value(), 2u);
  const auto fields = collect_fields(doc);
  const FormField* kid = test::find_field(fields, "Kid");
  ASSERT_NE(kid, nullptr);
  ASSERT_EQ(kid->widgets.size(), 3u);
  EXPECT_EQ(kid->widgets[0].id, (cos::ObjectId{8, 0}));

  cos::CosDocument fresh = two_pages();
  const std::uint64_t own_page[] = {0};
  EXPECT_EQ(duplicate_field(fresh, "Name", own_page).value(), 0u);
  // When no page is left to copy to, the merged field is not even split, so the document has no
  // pending changes.
  EXPECT_TRUE(fresh.changes().empty());
  // Index 1 could take a copy, but index 3 is past the last page. The whole request is refused
  // before anything is written, as the second check for changes confirms.
  const std::uint64_t past_end[] = {1, 3};
  EXPECT_EQ(duplicate_field(fresh, "Name", past_end).error().describe(), "page 4 does not exist");
  EXPECT_EQ(duplicate_field(fresh, "name", own_page).error().describe(), "there is no field named \"name\"");
  EXPECT_TRUE(fresh.changes().empty());
}

// A field with three widgets (two copies made on the other pages): a change of place or turn
// names the widget it acts on and leaves the others where they were.
TEST(EditFieldProperties, PlaceAndTurnActOnTheNamedWidget) {
  cos::CosDocument doc = two_pages();
  const std::uint64_t pages[] = {1, 2};
  ASSERT_EQ(duplicate_field(doc, "Name", pages).value(), 2u);
  using Rect = std::array<double, 4>;
  const Rect start{72, 700, 272, 720};
  const Rect moved{100, 400, 300, 420};
  // The start rectangle is 200 by 20 about (172, 710). Turned by 90 degrees it is 20 by 200 about
  // the same point, which gives 162 to 182 across and 610 to 810 up.
  const Rect turned{162, 610, 182, 810};
  struct Case {
    std::string_view what;
    std::uint64_t widget;
    std::optional<Rect> rect;
    std::optional<std::int64_t> rotation;
    std::array<Rect, 3> after;  // every widget, the earlier cases included
  };
  // These cases run in order on one document, so each expected row includes the results of the
  // rows before it.
  const Case cases[] = {
      {"second widget moved, corners in any order", 1, Rect{300, 420, 100, 400}, std::nullopt, {start, moved, start}},
      {"third widget turned about its centre", 2, std::nullopt, 90, {start, moved, turned}},
      {"first widget by default", 0, Rect{10, 10, 60, 40}, std::nullopt, {Rect{10, 10, 60, 40}, moved, turned}},
  };
  for (const Case& c : cases) {
    FieldProperties props;
    props.widget = c.widget;
    props.rect = c.rect;
    props.rotation = c.rotation;
    ASSERT_TRUE(edit_field_properties(doc, "Name", props)) << c.what;
    const auto fields = collect_fields(doc);
    const FormField* name = test::find_field(fields, "Name");
    ASSERT_NE(name, nullptr);
    ASSERT_EQ(name->widgets.size(), 3u);
    EXPECT_EQ((std::array<Rect, 3>{name->widgets[0].rect, name->widgets[1].rect, name->widgets[2].rect}), c.after)
        << c.what;
  }
  auto fields = collect_fields(doc);
  // The turn is recorded on the third widget alone, not on the field as a whole.
  EXPECT_EQ(test::find_field(fields, "Name")->widgets[0].rotation, 0);
  EXPECT_EQ(test::find_field(fields, "Name")->widgets[2].rotation, 90);

  // A widget number past the field's widgets is refused before anything is written.
  for (const bool turn : {false, true}) {
    FieldProperties past;
    // Widgets count from 0, so with three of them 3 is the first number out of range, and the
    // message calls it widget 4.
    past.widget = 3;
    past.tooltip = "never written";
    if (turn)
      past.rotation = 90;
    else
      past.rect = Rect{0, 0, 50, 50};
    EXPECT_EQ(edit_field_properties(doc, "Name", past).error().describe(), "Name has no widget 4");
  }
  fields = collect_fields(doc);
  // The refused requests also carried a tooltip. Its absence shows that the widget number is
  // checked before any property is stored.
  EXPECT_EQ(test::find_field(fields, "Name")->tooltip, std::nullopt);
  // The widget number alone asks for nothing.
  FieldProperties only_widget;
  // The widget number only says where a rectangle or rotation applies, so a request holding
  // nothing else still counts as empty.
  only_widget.widget = 2;
  EXPECT_TRUE(only_widget.empty());
}

TEST(ButtonImage, ThePictureBecomesTheIconOfEveryWidget) {
  // Object 7 is the picture. Object 6 is a text field, needed for the refusal at the end of the
  // test.
  cos::CosDocument doc = test::form_document(
      "/Fields [5 0 R 6 0 R]", "[5 0 R]",
      {"<< /FT /Btn /Ff 65536 /T (Photo) /Type /Annot /Subtype /Widget /Rect [0 0 100 20] /P 3 0 R "
       "/MK << /CA (OK) /TP 2 >> >>",
       test::text_field("Text", "0 40 100 60"),
       "<< /Type /XObject /Subtype /Image /Width 50 /Height 50 /ColorSpace /DeviceGray /BitsPerComponent 8 "
       "/Length 0 >>\nstream\n\nendstream"});
  // The last two arguments are the picture's size. Zeros come out as a 1 by 1 box, so the icon
  // never has an empty one, even though the image dictionary itself says 50 by 50.
  ASSERT_TRUE(set_button_image(doc, "Photo", {7, 0}, 0, 0));
  const cos::CosDictionary widget = dict_at(doc, 5);
  const cos::CosDictionary mk = *widget.get("MK")->as_dictionary();
  // Adding /I leaves the other /MK entries in place, here the caption position.
  EXPECT_EQ(pdf_text(mk.get("TP")), "2");
  const cos::ObjectId icon = *mk.get("I")->as_reference();
  const cos::ObjectRef form = doc.get_object(icon.number);
  ASSERT_NE(form->as_stream(), nullptr);
  EXPECT_EQ(pdf_text(form->as_stream()->dict.get("BBox")), "[0 0 1 1]");
  const auto content = form->as_stream()->decode(1 << 20).value();
  // A PDF image fills a unit square, so the matrix scales it to the size of the form's box, here 1
  // by 1.
  EXPECT_EQ(std::string(content.begin(), content.end()), "q 1 0 0 1 0 0 cm /Im0 Do Q");
  // The button's appearance draws the icon: a 1 by 1 box scaled into 98 by 18 and centred.
  const cos::ObjectRef ap = doc.resolve(*widget.get("AP")->as_dictionary()->get("N"));
  const auto drawn = ap->as_stream()->decode(1 << 20).value();
  const std::string text(drawn.begin(), drawn.end());
  // The 100 by 20 button less 1 point on each side leaves 98 by 18. The smaller ratio, 18, keeps
  // the proportions, and the icon starts at 1 + (98 - 18) / 2 = 41 across and 1 up.
  EXPECT_NE(text.find("q 18.000000 0 0 18.000000 41.000 1.000 cm /Icon Do Q"), std::string::npos) << text;
  EXPECT_NE(text.find("(OK) Tj"), std::string::npos);

  EXPECT_EQ(set_button_image(doc, "Text", {7, 0}, 1, 1).error().describe(), "Text is not a button or image field");
  EXPECT_EQ(set_button_image(doc, "photo", {7, 0}, 1, 1).error().describe(), "there is no field named \"photo\"");
}

TEST(ButtonImage, AnIconIsDrawnOnlyFromAFourNumberBoxWithArea) {
  struct Case {
    const char* bbox;
    const char* drawn;  // nullptr: no icon and no XObject resource
  };
  // A 50 by 50 box fits the 98 by 18 area at 18 / 50 = 0.36 and is again 18 wide, so it starts at
  // 41. The name /X is skipped, which leaves four numbers. A box of no width has nothing to scale
  // by, and three or five numbers are not a box.
  const Case cases[] = {
      {"[0 0 50 50]", "q 0.360000 0 0 0.360000 41.000 1.000 cm /Icon Do Q"},
      {"[0 0 /X 50 50]", "q 0.360000 0 0 0.360000 41.000 1.000 cm /Icon Do Q"},
      {"[10 10 10 20]", nullptr},
      {"[0 0 50]", nullptr},
      {"[0 0 50 50 60]", nullptr},
  };
  for (const Case& c : cases) {
    cos::CosDocument doc = test::form_document(
        "/Fields [5 0 R]", "[5 0 R]",
        {"<< /FT /Btn /Ff 65536 /T (Go) /Type /Annot /Subtype /Widget /Rect [0 0 100 20] /P 3 0 R "
         "/MK << /I 6 0 R >> >>",
         std::string("<< /Type /XObject /Subtype /Form /BBox ") + c.bbox + " /Length 0 >>\nstream\n\nendstream"});
    // An unusable icon is not an error: the appearance is still built, just without it.
    ASSERT_TRUE(build_widget_appearance(doc, "Go")) << c.bbox;
    const cos::ObjectRef ap = doc.resolve(*dict_at(doc, 5).get("AP")->as_dictionary()->get("N"));
    const auto drawn = ap->as_stream()->decode(1 << 20).value();
    const std::string text(drawn.begin(), drawn.end());
    const cos::CosDictionary* resources = ap->as_stream()->dict.get("Resources")->as_dictionary();
    if (c.drawn != nullptr) {
      EXPECT_NE(text.find(c.drawn), std::string::npos) << c.bbox << ": " << text;
      // The resource refers to the icon's own object, so the form is shared and not copied into
      // the appearance.
      EXPECT_EQ(pdf_text(resources->get("XObject")), "<</Icon 6 0 R>>") << c.bbox;
    } else {
      EXPECT_EQ(text.find("/Icon"), std::string::npos) << c.bbox << ": " << text;
      // Without an icon there is no /XObject entry at all, not an empty dictionary.
      EXPECT_EQ(resources->get("XObject"), nullptr) << c.bbox;
    }
  }
}

}  // namespace
}  // namespace quirelet::forms
