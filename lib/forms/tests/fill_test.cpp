// Filling fields of every kind, recalculation in calculation order, reset and tab-order edits.
#include "quirelet/forms/fill.hpp"

#include <gtest/gtest.h>

#include "form_fixture.hpp"
#include "quirelet/forms/form_updates.hpp"

namespace quirelet::forms {
namespace {

using test::find_field;
using test::form_document;
using test::text_field;
using test::value_of;

// Writes small forms in PDF syntax, changes them through the fill, recalculate, reset and
// tab-order calls, and reads the result back from the document. Values are read through value_of,
// which collects the fields afresh, while entries such as /AS, /I and /AP are read from the raw
// dictionaries by object number. calc makes the /AA entry of a calculated field; its script lands
// inside a PDF string in parentheses, so parentheses in it must be balanced or escaped. Tests on
// FillFixture each get a new document, but the steps inside one test build on each other, so their
// order matters.
std::string calc(const std::string& script) {
  return "/AA << /C << /S /JavaScript /JS (" + script + ") >> >>";
}

// The result refers into the object that holder points to, so holder belongs to the caller and
// must live, without being reassigned, for as long as the dictionary is read. The number must name
// an object that has a dictionary, because the pointer is dereferenced unchecked.
const cos::CosDictionary& dict_of(const cos::CosDocument& doc, std::uint32_t number, cos::ObjectRef& holder) {
  holder = doc.get_object(number);
  return *holder->dictionary_of();
}

// Folds success and failure into one string, so a single EXPECT_EQ covers both and a mismatch
// prints the actual error text.
std::string message_of(const std::expected<void, FormError>& result) {
  return result ? std::string("ok") : result.error().describe();
}

// Objects are numbered from 5 in the order of the list, and the references in /Fields, /Annots,
// /Kids and /AP depend on that: a body inserted in the middle shifts all the later numbers. Object
// 15, an empty form XObject, serves as the appearance for every button state. The radio group 7 is
// in /Fields but not in /Annots, where its widgets 8 and 9 stand instead.
class FillFixture : public ::testing::Test {
 protected:
  // 5 text (MaxLen 5), 6 check box with on-state Ja, 7 radio group (NoToggleToOff) of 8 and 9,
  // 10 combo with Edit, 11 multi-select list, 12 read-only text, 13 push button, 14 numeric text.
  cos::CosDocument doc = form_document(
      "/Fields [5 0 R 6 0 R 7 0 R 10 0 R 11 0 R 12 0 R 13 0 R 14 0 R] /DA (/Helv 10 Tf 0 g)",
      "[5 0 R 6 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R 13 0 R 14 0 R]",
      {text_field("name", "50 700 250 720", "/MaxLen 5 /V (old) /RV (<b>old</b>)"),
       "<< /FT /Btn /T (agree) /Type /Annot /Subtype /Widget /Rect [50 660 70 680] /P 3 0 R "
       "/AP << /N << /Ja 15 0 R /Off 15 0 R >> /D << /Ja 15 0 R /Off 15 0 R >> >> /AS /Off >>",
       "<< /FT /Btn /T (choice) /Ff 49152 /Opt [(First) (Second)] /V /0 /Kids [8 0 R 9 0 R] >>",
       "<< /Parent 7 0 R /Type /Annot /Subtype /Widget /Rect [50 620 70 640] /AP << /N << /0 15 0 R /Off 15 0 R >> >> "
       "/AS /0 >>",
       "<< /Parent 7 0 R /Type /Annot /Subtype /Widget /Rect [80 620 100 640] /AP << /N << /1 15 0 R /Off 15 0 R >> "
       ">> /AS /Off >>",
       "<< /FT /Ch /T (combo) /Ff 393216 /Opt [[(a) (Apple)]] /Type /Annot /Subtype /Widget /Rect [50 580 250 600] "
       "/P 3 0 R >>",
       "<< /FT /Ch /T (list) /Ff 2097152 /Opt [[(a) (Apple)] [(b) (Banana)]] /Type /Annot /Subtype /Widget "
       "/Rect [50 500 250 560] /P 3 0 R >>",
       text_field("locked", "50 460 250 480", "/Ff 1"),
       "<< /FT /Btn /T (button) /Ff 65536 /Type /Annot /Subtype /Widget /Rect [50 420 100 440] /P 3 0 R >>",
       text_field("amount", "50 380 250 400",
                  "/AA << /F << /JS (AFNumber_Format(2, 0, 0, 0, '$', true);) >> /V << /JS (AFRange_Validate(true, "
                  "0, true, 100);) >> >>"),
       "<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length 0 >>\nstream\n\nendstream"});
  NoScriptRunner runner;

  // Changes the shared doc, so a value set here is what the next call in the same test starts
  // from.
  std::string set(std::string_view name, const FieldValue& value) {
    return message_of(set_field_value_by_name(doc, name, value, runner));
  }
};

// A widget kid with a /V of its own would keep showing the old value to readers that look there.
TEST(FillWidgets, WritingAValueDropsStrayWidgetValues) {
  // Object 5 is the field and holds the value; 6 and 7 are only its widgets. Widget 7 carries a /V
  // of its own, which the fill has to remove while it writes the new value to 5.
  cos::CosDocument doc =
      form_document("/Fields [5 0 R] /DA (/Helv 10 Tf 0 g)", "[6 0 R 7 0 R]",
                    {"<< /FT /Tx /T (shared) /V (old) /Kids [6 0 R 7 0 R] >>",
                     "<< /Parent 5 0 R /Type /Annot /Subtype /Widget /Rect [50 700 250 720] /P 3 0 R >>",
                     "<< /Parent 5 0 R /Type /Annot /Subtype /Widget /Rect [50 600 250 620] /P 3 0 R /V (old) >>"});
  NoScriptRunner runner;
  ASSERT_EQ(message_of(set_field_value_by_name(doc, "shared", FieldValue::Text{"new"}, runner)), "ok");
  EXPECT_EQ(value_of(doc, "shared"), "new");
  cos::ObjectRef holder;
  EXPECT_FALSE(dict_of(doc, 7, holder).contains("V"));
  // The widget without a value of its own still gets an appearance that shows the field's value.
  EXPECT_TRUE(dict_of(doc, 7, holder).contains("AP"));
}

TEST_F(FillFixture, TextFieldsCheckLengthFormatAndRange) {
  // The literal is split because a hex escape in C++ takes every hex digit that follows, and c and
  // d are hex digits. The text has five characters in six bytes, so it passes /MaxLen 5 only if
  // characters are counted, not bytes.
  EXPECT_EQ(set("name", FieldValue::Text{"ab\xC3\xA9"
                                         "cd"}),
            "ok");
  EXPECT_EQ(value_of(doc, "name"),
            "ab\xC3\xA9"
            "cd");
  EXPECT_EQ(set("name", FieldValue::Text{"abcdef"}), "\"name\" takes at most 5 characters");
  EXPECT_EQ(set("name", FieldValue::Check{true}), "\"name\" is a Text field and can't take Check(true)");
  cos::ObjectRef holder;
  // Text made only of spaces clears the field: /V goes, and so does the rich text in /RV, which
  // would otherwise still hold a value. The widget has an /AP all the same, so the page shows the
  // empty field.
  EXPECT_EQ(set("name", FieldValue::Text{"   "}), "ok");
  EXPECT_FALSE(dict_of(doc, 5, holder).contains("V"));
  EXPECT_FALSE(dict_of(doc, 5, holder).contains("RV"));
  EXPECT_TRUE(dict_of(doc, 5, holder).contains("AP"));

  // The comma is read as a thousands separator, so the text passes the number format as 1234.5 and
  // is refused only by the range 0 to 100.
  EXPECT_EQ(set("amount", FieldValue::Text{"1,234.5"}),
            "Invalid value: must be greater than or equal to 0 and less than or equal to 100.");
  EXPECT_EQ(set("amount", FieldValue::Text{"abc"}),
            "The value entered does not match the format of the field [ amount ]");
  // Parentheses mean a negative amount: this is -5 and falls below 0. Read as a plain 5 it would
  // have been accepted.
  EXPECT_EQ(set("amount", FieldValue::Text{"(5)"}),
            "Invalid value: must be greater than or equal to 0 and less than or equal to 100.");
  // Spaces around the number and the trailing zero are dropped before the value is stored.
  EXPECT_EQ(set("amount", FieldValue::Text{" 42.50 "}), "ok");
  EXPECT_EQ(value_of(doc, "amount"), "42.5");
  EXPECT_EQ(set("locked", FieldValue::Text{"x"}), "\"locked\" is read-only");
  EXPECT_EQ(set("nosuch", FieldValue::Text{"x"}), "there is no field named \"nosuch\"");
  EXPECT_EQ(set("button", FieldValue::Text{"x"}), "\"button\" is a button; it has no value");
}

TEST_F(FillFixture, CheckBoxesAcceptTheirWords) {
  struct Case {
    FieldValue value;
    std::string result;
    std::string stored;
  };
  // The rows run on one document in this order, so the stored text of a refused row is what the
  // row before it left: the last two find the box already cleared by Radio{}. Text is trimmed
  // first, may be the on-state itself or a word such as YES, and is stored as the box's own state
  // name, Ja. Empty text clears the box.
  const Case cases[] = {
      {FieldValue::Text{"  Ja "}, "ok", "Ja"},
      {FieldValue::Text{""}, "ok", "<none>"},
      {FieldValue::Text{"YES"}, "ok", "Ja"},
      {FieldValue::Text{"off"}, "ok", "<none>"},
      {FieldValue::Check{true}, "ok", "Ja"},
      {FieldValue::Radio{}, "ok", "<none>"},
      {FieldValue::Text{"maybe"}, "\"agree\" is a check box: use true or false", "<none>"},
      {FieldValue::Choice{{"Ja"}}, "\"agree\" is a check box: use true or false", "<none>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(set("agree", c.value), c.result) << debug_text(c.value);
    EXPECT_EQ(value_of(doc, "agree"), c.stored) << debug_text(c.value);
  }
  cos::ObjectRef holder;
  EXPECT_EQ(set("agree", FieldValue::Check{true}), "ok");
  // A viewer picks the picture to draw by /AS, so it has to follow the value.
  EXPECT_EQ(dict_of(doc, 6, holder).get_name("AS"), "Ja");
}

TEST_F(FillFixture, RadioGroupsMapExportTextsAndKeepASelection) {
  // The group carries the NoToggleToOff flag, so an empty selection is refused.
  EXPECT_EQ(set("choice", FieldValue::Radio{}), "\"choice\" must keep one option selected");
  // The text is looked up in /Opt, where Second is at position 1, and the kid whose on-state is
  // named 1 is the one to turn on. The value stored is that state name, not the text.
  EXPECT_EQ(set("choice", FieldValue::Text{"Second"}), "ok");
  EXPECT_EQ(value_of(doc, "choice"), "1");
  cos::ObjectRef holder;
  // Option 0 was selected at the start; its widget must be switched off in the same fill, or two
  // buttons would show as chosen.
  EXPECT_EQ(dict_of(doc, 8, holder).get_name("AS"), "Off");
  EXPECT_EQ(dict_of(doc, 9, holder).get_name("AS"), "1");
  // The message lists the /Opt texts, which are what a user sees, and not the state names 0 and 1.
  EXPECT_EQ(set("choice", FieldValue::Text{"Third"}), "\"choice\" has no option \"Third\" (options: First, Second)");
  EXPECT_EQ(set("choice", FieldValue::Check{true}), "\"choice\" is a radio group: choose one of its options");
}

TEST_F(FillFixture, ComboAndListBoxesWithExportValuesAndMultiSelect) {
  cos::ObjectRef holder;
  // The Edit flag lets a combo box take text outside its options. It is stored as typed, and as no
  // option matches there is no /I.
  EXPECT_EQ(set("combo", FieldValue::Text{"Cherry"}), "ok");
  EXPECT_EQ(value_of(doc, "combo"), "Cherry");
  EXPECT_FALSE(dict_of(doc, 10, holder).contains("I"));
  // Apple is the display text of the pair, so its export value a is stored.
  EXPECT_EQ(set("combo", FieldValue::Text{"Apple"}), "ok");
  EXPECT_EQ(value_of(doc, "combo"), "a");
  // Two entries are refused even when they are the same value; duplicates are not merged first.
  EXPECT_EQ(set("combo", FieldValue::Choice{{"a", "a"}}), "\"combo\" takes a single value");

  // A choice may be given by display text or by export value, here one of each. Both end up stored
  // as export values.
  EXPECT_EQ(set("list", FieldValue::Choice{{"Banana", "a"}}), "ok");
  const auto fields = collect_fields(doc);
  EXPECT_EQ(find_field(fields, "list")->values, (std::vector<std::string>{"b", "a"}));
  // /I holds positions in /Opt counted from 0: Banana is 1 and Apple is 0.
  const cos::CosObject* indices = dict_of(doc, 11, holder).get("I");
  ASSERT_NE(indices, nullptr);
  EXPECT_EQ(*indices, cos::CosObject(cos::CosArray{cos::CosObject(1), cos::CosObject(0)}));
  // Unlike the combo box above, a list takes nothing outside its options.
  EXPECT_EQ(set("list", FieldValue::Choice{{"Cherry"}}), "\"list\" has no option \"Cherry\" (options: Apple, Banana)");
  EXPECT_EQ(set("list", FieldValue::Radio{}), "\"list\" is a List field and can't take Radio(None)");
}

TEST_F(FillFixture, RefreshDropsOldDownAppearances) {
  // A check box merged its /D states with the new /N states; a text widget's /D goes away.
  const cos::CosDictionary added = [] {
    // The new /N has Ja only, while the widget's old /D has Ja and Off.
    cos::CosDictionary states;
    states.set("Ja", cos::CosObject(cos::ObjectId{15, 0}));
    cos::CosDictionary ap;
    ap.set("N", cos::CosObject(std::move(states)));
    return ap;
  }();
  const cos::CosDictionary merged = merge_widget_appearance(doc, {6, 0}, added);
  const cos::CosObject* down = merged.get("D");
  ASSERT_NE(down, nullptr);
  ASSERT_NE(down->as_dictionary(), nullptr);
  // An old down state survives only if the new /N has a state of the same name, so Off is gone and
  // one state is left.
  EXPECT_EQ(down->as_dictionary()->size(), 1U);
  EXPECT_TRUE(down->as_dictionary()->contains("Ja"));
}

TEST(Recalculate, ChainedCalculationsFollowTheCalculationOrder) {
  // sum = a + b + c, avg = mean(a, b, c), prd = sum * avg, mn = min(prd, sum), mx = max(mn, avg, a);
  // /CO lists them so each sees the values written before it.
  const std::vector<std::string> bodies = {
      text_field("a", "10 700 100 720", "/V (1)"),
      text_field("b", "10 670 100 690", "/V (2)"),
      text_field("c", "10 640 100 660", "/V (3)"),
      text_field("sum", "10 610 100 630", calc("AFSimple_Calculate\\(\"SUM\", new Array\\(\"a\", \"b\", \"c\"\\)\\);")),
      text_field("avg", "10 580 100 600", calc("AFSimple_Calculate\\(\"AVG\", \"a, b, c\"\\);")),
      text_field("prd", "10 550 100 570", calc("AFSimple_Calculate\\(\"PRD\", \"sum, avg\"\\);")),
      text_field("mn", "10 520 100 540", calc("AFSimple_Calculate\\(\"MIN\", \"prd, sum\"\\);")),
      text_field("mx", "10 490 100 510", calc("AFSimple_Calculate\\(\"MAX\", \"mn, avg, a\"\\);")),
  };
  const std::string annots = "[5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R]";
  const std::string fields = "/Fields [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R]";
  // a, b and c, objects 5 to 7, have no calculation and are left out of /CO.
  auto doc = form_document(fields + " /CO [8 0 R 9 0 R 10 0 R 11 0 R 12 0 R]", annots, bodies);
  NoScriptRunner runner;
  // The count is of fields whose value changed. From 1, 2 and 3 come sum 6, avg 2, prd 6 * 2 = 12,
  // mn min(12, 6) = 6 and mx max(6, 2, 1) = 6.
  EXPECT_EQ(recalculate_fields(doc, runner), 5U);
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"sum", "6"}, {"avg", "2"}, {"prd", "12"}, {"mn", "6"}, {"mx", "6"}})
    EXPECT_EQ(value_of(doc, name), value) << name;
  // Every result equals what is already stored, so nothing counts as changed.
  EXPECT_EQ(recalculate_fields(doc, runner), 0U);

  // Filling a field recalculates the whole chain.
  ASSERT_TRUE(set_field_value_by_name(doc, "c", FieldValue::Text{"9"}, runner));
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"sum", "12"}, {"avg", "4"}, {"prd", "48"}, {"mn", "12"}, {"mx", "12"}})
    EXPECT_EQ(value_of(doc, name), value) << name;

  // With /CO in reverse, each field sees the values of the previous call only.
  auto reversed = form_document(fields + " /CO [12 0 R 11 0 R 10 0 R 9 0 R 8 0 R]", annots, bodies);
  // mx runs first and finds only a filled, giving 1. mn has no filled input and gives 0, and prd
  // with no filled factor gives 1. avg and sum depend on a, b and c alone and are right at once.
  EXPECT_EQ(recalculate_fields(reversed, runner), 5U);
  EXPECT_EQ(value_of(reversed, "sum"), "6");
  EXPECT_EQ(value_of(reversed, "prd"), "1");
  EXPECT_EQ(value_of(reversed, "mn"), "0");
  EXPECT_EQ(value_of(reversed, "mx"), "1");
  // Now mx becomes max(0, 2, 1) = 2, mn becomes min(1, 6) = 1 and prd becomes 6 * 2 = 12. avg and
  // sum stay the same, which leaves three changes.
  EXPECT_EQ(recalculate_fields(reversed, runner), 3U);
  EXPECT_EQ(value_of(reversed, "prd"), "12");
}

TEST(Recalculate, CyclesAreWalkedOncePerCall) {
  // /CO names q twice and then object 9, an empty dictionary that is no field and is passed over.
  // p and box have calculations but are missing from /CO; p is still computed, after the listed
  // fields.
  auto doc =
      form_document("/Fields [5 0 R 6 0 R 7 0 R] /CO [6 0 R 6 0 R 9 0 R]", "[5 0 R 6 0 R 7 0 R]",
                    {text_field("p", "0 0 10 10", calc("/** BVCALC q + 1 EVCALC **/")),
                     text_field("q", "0 20 10 30", calc("/** BVCALC p + 1 EVCALC **/")),
                     "<< /FT /Btn /T (box) /Rect [0 40 10 50] " + calc("AFSimple_Calculate\\('SUM', 'p'\\)") + " >>",
                     "<< /Not (a field) >>", "<< >>"});
  NoScriptRunner runner;
  // q = p + 1 = 1, q again unchanged (not counted), then p = q + 1 = 2; the check box is
  // computed but never written. The cycle ends with the order: one step per entry.
  EXPECT_EQ(recalculate_fields(doc, runner), 2U);
  EXPECT_EQ(value_of(doc, "q"), "1");
  EXPECT_EQ(value_of(doc, "p"), "2");
  EXPECT_EQ(value_of(doc, "box"), "<none>");
  // Each call goes on from the stored values: q = 2 + 1 = 3, then p = 3 + 1 = 4. A loop until
  // nothing changes would never end here.
  EXPECT_EQ(recalculate_fields(doc, runner), 2U);
  EXPECT_EQ(value_of(doc, "q"), "3");
  EXPECT_EQ(value_of(doc, "p"), "4");
}

TEST(Reset, PutsFieldsBackToTheirDefaults) {
  // Only the list has a default that is a real value, and it starts with no /V. The box has the
  // default Off, and t and radio have a value but no /DV. The push button has no value to reset.
  auto make = [] {
    return form_document(
        "/Fields [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R]", "[5 0 R 6 0 R 7 0 R 8 0 R 9 0 R]",
        {text_field("t", "0 0 100 20", "/V (abc)"),
         "<< /FT /Btn /T (box) /V /Yes /DV /Off /Rect [0 30 10 40] /AP << /N << /Yes 10 0 R /Off 10 0 R >> >> >>",
         "<< /FT /Btn /T (radio) /Ff 49152 /V /x /Rect [0 50 10 60] /AP << /N << /x 10 0 R /Off 10 0 R >> >> >>",
         "<< /FT /Ch /T (list) /Ff 2097152 /Opt [(x) (y) (z)] /DV [(x) (y)] /Rect [0 70 100 90] >>",
         "<< /FT /Btn /T (push) /Ff 65536 /Rect [0 100 10 110] >>",
         "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 0 >>\nstream\n\nendstream"});
  };
  struct Case {
    std::optional<std::vector<std::string>> names;
    std::string result;
  };
  // No list of names means all fields, while an empty list means none. A push button may be named
  // but adds nothing to the count, and one unknown name makes the whole call an error.
  const Case cases[] = {
      {std::nullopt, "4"},
      {std::vector<std::string>{"t"}, "1"},
      {std::vector<std::string>{}, "0"},
      {std::vector<std::string>{"push"}, "0"},
      {std::vector<std::string>{"t", "nosuch"}, "there is no field named \"nosuch\""},
  };
  for (const auto& c : cases) {
    // A new document for each case, because a reset already done would lower the next count.
    auto doc = make();
    const auto count = reset_form_fields(doc, c.names);
    EXPECT_EQ(count ? std::to_string(*count) : count.error().describe(), c.result);
  }
  auto doc = make();
  ASSERT_TRUE(reset_form_fields(doc, std::nullopt));
  const auto fields = collect_fields(doc);
  // Without a /DV a reset clears the value, and a default of Off also reads back as no value.
  EXPECT_TRUE(find_field(fields, "t")->values.empty());
  EXPECT_TRUE(find_field(fields, "box")->values.empty());
  EXPECT_TRUE(find_field(fields, "radio")->values.empty());
  EXPECT_EQ(find_field(fields, "list")->values, (std::vector<std::string>{"x", "y"}));
  // Fields already at their default are not counted.
  EXPECT_EQ(reset_form_fields(doc, std::nullopt), 0U);
}

TEST(TabOrder, SetTabsAndMoveFieldsAroundComments) {
  auto doc = form_document("/Fields [5 0 R 6 0 R 7 0 R]", "[5 0 R 8 0 R 6 0 R 7 0 R]",
                           {text_field("a", "0 700 10 710"), text_field("b", "0 600 10 610"),
                            text_field("c", "0 500 10 510"), "<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] >>"},
                           "/Tabs /R");
  // c, object 7, trades places with the field before it, b, object 6. The comment, object 8, keeps
  // its position in /Annots.
  ASSERT_TRUE(move_field_in_tab_order(doc, "c", true));
  cos::ObjectRef holder;
  const cos::CosObject* annots = dict_of(doc, 3, holder).get("Annots");
  ASSERT_NE(annots, nullptr);
  const cos::CosArray expected{cos::CosObject(cos::ObjectId{5, 0}), cos::CosObject(cos::ObjectId{8, 0}),
                               cos::CosObject(cos::ObjectId{7, 0}), cos::CosObject(cos::ObjectId{6, 0})};
  EXPECT_EQ(*annots->as_array(), expected);
  // /Tabs /R would order the fields by rows whatever the array says, so it has to go for the new
  // order to count.
  EXPECT_FALSE(dict_of(doc, 3, holder).contains("Tabs"));
  // a is already the first field: the move succeeds and leaves the array as it was.
  ASSERT_TRUE(move_field_in_tab_order(doc, "a", true));
  EXPECT_EQ(*dict_of(doc, 3, holder).get("Annots")->as_array(), expected);
  EXPECT_EQ(message_of(move_field_in_tab_order(doc, "zz", false)), "there is no field named \"zz\"");

  const std::uint64_t pages[] = {0};
  ASSERT_TRUE(set_tab_order(doc, pages, TabOrder::Columns));
  EXPECT_EQ(dict_of(doc, 3, holder).get_name("Tabs"), "C");
  // Unspecified is written as no /Tabs entry at all.
  ASSERT_TRUE(set_tab_order(doc, pages, TabOrder::Unspecified));
  EXPECT_FALSE(dict_of(doc, 3, holder).contains("Tabs"));
  const std::uint64_t past[] = {0, 7};
  // Page indices count from 0 and messages from 1, so index 7 is reported as page 8.
  EXPECT_EQ(message_of(set_tab_order(doc, past, TabOrder::Rows)), "page 8 does not exist");
  // The pages are handled in turn: page 0 was already set to rows when index 7 failed, and it
  // stays so.
  EXPECT_EQ(dict_of(doc, 3, holder).get_name("Tabs"), "R");
}

}  // namespace
}  // namespace quirelet::forms
