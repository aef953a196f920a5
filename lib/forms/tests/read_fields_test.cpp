// Reading field trees: inheritance, widgets, scripts, and damaged trees that must not crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "form_fixture.hpp"
#include "quirelet/forms/button_action.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/field_readers.hpp"
#include "quirelet/forms/form_error.hpp"
#include "quirelet/testing/qpdf.hpp"

namespace quirelet::forms {
namespace {

using test::find_field;
using test::form_document;

// Reads hand-written field trees, sound and damaged, and checks the FormField list that
// collect_fields gives: names, kinds, values, scripts, widgets and tab positions. The reader walks
// down from /Fields, joining /T names and handing attributes from parent to kid, and then adds
// fields found only through the widgets on the page. Kids without a /T are widgets of the field
// above them, not fields. The later tests cover the names used by actions and the wording of
// errors. Object numbers start at 5, in the order the bodies are listed.
TEST(CollectFields, InheritsAttributesAndBuildsNames) {
  // 5: parent a with /FT /Tx, /Ff, /DA, /MaxLen; 6 kid b merged with its widget; 7 kid without /T
  // under 8; 9 a radio group with two widgets 10, 11.
  const auto doc =
      form_document("/Fields [5 0 R 8 0 R 9 0 R] /DA (/Helv 12 Tf 0 g) /Q 1", "[6 0 R 10 0 R 11 0 R]",
                    {"<< /T (a) /FT /Tx /Ff 4096 /MaxLen 10 /V (top) /Kids [6 0 R] >>",
                     "<< /T (b) /Parent 5 0 R /MaxLen -1 /Rect [100 700 20 680] /TU (tip) /F 6 >>",
                     "<< /Parent 8 0 R /Rect [0 0 1 1] >>",
                     "<< /T (c) /FT /Ch /Ff 131072 /Opt [(x) [(y) (Why)] [(z)] 7] /V (y) /DV (x) /Kids [7 0 R] >>",
                     "<< /T (r) /FT /Btn /Ff 49152 /V /B /Kids [10 0 R 11 0 R] >>",
                     "<< /Parent 9 0 R /Rect [0 0 10 10] /AP << /N << /Off 1 0 R /A 1 0 R >> >> /AS /Off >>",
                     "<< /Parent 9 0 R /Rect [20 0 30 10] /AP << /N << /B 1 0 R /Off 1 0 R >> >> /AS /B >>"});
  const auto fields = collect_fields(doc);
  ASSERT_EQ(fields.size(), 3U);
  const FormField& b = fields[0];
  EXPECT_EQ(b.name, "a.b");
  EXPECT_EQ(b.kind, FieldKind::Text);
  // /Ff, /V and the kind come from the parent, while /Q and /DA, set on neither field, come from
  // the form dictionary.
  EXPECT_EQ(b.flags, 4096U);
  // The kid's own /MaxLen -1 is unusable, yet it still hides the parent's 10, so the field has no
  // limit.
  EXPECT_EQ(b.max_len, std::nullopt);
  EXPECT_EQ(b.values, std::vector<std::string>{"top"});
  EXPECT_EQ(b.default_appearance, "/Helv 12 Tf 0 g");
  EXPECT_EQ(b.quadding, 1);
  EXPECT_EQ(b.tooltip, "tip");
  ASSERT_EQ(b.widgets.size(), 1U);
  // The rectangle is written with its corners swapped; reading sorts it so that the lower left
  // comes first.
  EXPECT_EQ(b.widgets[0].rect, (std::array<double, 4>{20, 680, 100, 700}));
  // /F 6 is 2 + 4, and the bit worth 2 is the hidden flag.
  EXPECT_TRUE(b.widgets[0].hidden);
  EXPECT_EQ(b.widgets[0].page, 0U);

  const FormField& c = fields[1];
  EXPECT_EQ(c.kind, FieldKind::Combo);
  // Of four entries two are kept: the plain string x and the pair y with Why. The array with one
  // string and the number 7 are skipped.
  ASSERT_EQ(c.options.size(), 2U);
  EXPECT_EQ(c.options[1], (FieldOption{"y", "Why"}));
  EXPECT_EQ(c.widgets.size(), 1U);
  // Widget 7 is not in /Annots and has no /P, so neither a page nor a tab position can be given.
  EXPECT_EQ(c.widgets[0].page, std::nullopt);
  EXPECT_EQ(c.widgets[0].tab_index, kNoTabIndex);

  const FormField& r = fields[2];
  EXPECT_EQ(r.kind, FieldKind::Radio);
  ASSERT_EQ(r.widgets.size(), 2U);
  // The on-state is the /N key that is not Off, wherever it stands: the first widget lists Off
  // first, the second lists it last.
  EXPECT_EQ(r.widgets[0].on_state, "A");
  EXPECT_EQ(r.widgets[1].on_state, "B");
  // The current state comes from the widget's /AS.
  EXPECT_EQ(r.widgets[1].state, "B");
  EXPECT_EQ(r.values, std::vector<std::string>{"B"});
  // Structure order: the /Annots positions.
  EXPECT_EQ(b.widgets[0].tab_index, 0U);
  EXPECT_EQ(r.widgets[0].tab_index, 1U);
  EXPECT_EQ(r.widgets[1].tab_index, 2U);
}

TEST(CollectFields, KindsValuesAndScripts) {
  const auto doc = form_document(
      "/Fields [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R]", "[]",
      {"<< /T (radio) /FT /Btn /Ff 32768 /Rect [0 0 1 1] >>",
       "<< /T (push) /FT /Btn /Ff 98304 /Rect [0 0 1 1] /A << /S /JavaScript /JS (this.print();) >> >>",
       "<< /T (real) /FT /Btn /Ff 65536.0 /Rect [0 0 1 1] >>",
       "<< /T (half) /FT /Btn /Ff 65536.5 /Rect [0 0 1 1] /V /Off >>",
       "<< /T (num) /FT /Tx /Rect [0 0 1 1] /AA << /F << /S /JavaScript /JS (AFNumber_Format(2,0,0,0,'',true);) >> "
       "/K << /S /JavaScript /JS (AFNumber_Keystroke(2,0,0,0,'',true);) >> /C << /JS (  ) >> >> >>",
       "<< /T (mask) /FT /Tx /Rect [0 0 1 1] /AA << /K << /JS (AFSpecial_KeystrokeEx('99');) >> "
       "/V << /JS (check();) >> >> >>",
       "<< /T (arr) /FT /Ch /Rect [0 0 1 1] /V [/Off (b) 5] >>", "<< /T (ind) /FT 13 0 R /Rect [0 0 1 1] >>", "/Tx"});
  const auto fields = collect_fields(doc);
  // Eight fields are listed and seven come back; the one missing is ind, checked at the end.
  ASSERT_EQ(fields.size(), 7U);
  EXPECT_EQ(find_field(fields, "radio")->kind, FieldKind::Radio);
  // 98304 is 65536 + 32768, the push button and radio bits together, and the push button wins.
  EXPECT_EQ(find_field(fields, "push")->kind, FieldKind::PushButton);
  // A script that does nothing but print is recognised and given as the named action Print.
  EXPECT_EQ(find_field(fields, "push")->button_action, ActivationAction(NamedAction{"Print"}));
  // A real number without a fraction is accepted as flags. With one, as in 65536.5, it is not
  // rounded: the field reads as if the push button bit were unset and becomes a check box.
  EXPECT_EQ(find_field(fields, "real")->kind, FieldKind::PushButton);
  EXPECT_EQ(find_field(fields, "half")->kind, FieldKind::CheckBox);
  EXPECT_TRUE(find_field(fields, "half")->values.empty());
  const FormField* num = find_field(fields, "num");
  EXPECT_EQ(num->format, FieldFormat(NumberFormat{2, 0, 0, "", true}));
  // The format and keystroke scripts are both covered by the number format found, so neither is
  // reported as a script, and a /C script of blanks counts as none.
  EXPECT_TRUE(num->script_events.empty());
  EXPECT_FALSE(num->keystroke_script.has_value());
  EXPECT_FALSE(num->calculate_script.has_value());
  const FormField* mask = find_field(fields, "mask");
  // Here the format is found through the keystroke script alone. check() matches no known
  // function, so it stays as a script and its event is listed.
  EXPECT_EQ(mask->format, FieldFormat(MaskFormat{"99"}));
  EXPECT_EQ(mask->validate_script, "check();");
  EXPECT_EQ(mask->script_events, std::vector<std::string_view>{"validate"});
  // Inside an array the name Off is kept as text, although Off as the whole value of half reads as
  // empty. The number 5 is dropped.
  EXPECT_EQ(find_field(fields, "arr")->values, (std::vector<std::string>{"Off", "b"}));
  // /FT is a reference to the name /Tx in object 13; such a field is not read.
  EXPECT_EQ(find_field(fields, "ind"), nullptr);
}

TEST(CollectFields, DamagedTreesNeverCrash) {
  // Kids cycle (5 -> 6 -> 5), a /Parent cycle, a field listed twice, a non-dictionary kid,
  // missing /FT, wrong value types and a field object that is a number.
  const auto doc = form_document(
      "/Fields [5 0 R 5 0 R 8 0 R 9 0 R 10 0 R 11 0 R (junk) << /T (direct) >>] /DA 12", "7 0 R",
      {"<< /T (loop) /FT /Tx /Kids [6 0 R 7 0 R] >>", "<< /T (inner) /Parent 6 0 R /Kids [5 0 R] /Rect [0 0 1 1] >>",
       "42", "<< /T (noft) /Rect [0 0 1 1] >>",
       "<< /T [1 2] /FT /Tx /Ff (x) /V << /A 1 >> /DA 5 /Q /Q /MaxLen (9) /Rect 7 /Opt 3 /Kids 4 >>", "17",
       "<< /T (deepest) /FT /Btn /AP 5 /Rect [(a) 0 1 1] /F 4.5 >>"});
  // loop.inner has a field kid (loop itself, already read), so neither yields a field.
  const auto fields = collect_fields(doc);
  // The two left are objects 9 and 11. The field without /FT, the number 17, the string and the
  // dictionary written straight into /Fields give nothing.
  ASSERT_EQ(fields.size(), 2U);
  // /T is an array, so the name is empty, but the field is kept because its /FT is sound.
  EXPECT_EQ(fields[0].name, "");
  EXPECT_EQ(fields[0].kind, FieldKind::Text);
  EXPECT_TRUE(fields[0].values.empty());
  // Neither the field's /DA nor the form's is a string, so the built-in default is used.
  EXPECT_EQ(fields[0].default_appearance, "/Helv 0 Tf 0 g");
  EXPECT_EQ(fields[0].widgets[0].rect, (std::array<double, 4>{}));
  EXPECT_EQ(fields[1].name, "deepest");
  EXPECT_EQ(fields[1].kind, FieldKind::CheckBox);
  // One entry that is not a number spoils the whole rectangle, which then reads as zeros.
  EXPECT_EQ(fields[1].widgets[0].rect, (std::array<double, 4>{}));
  EXPECT_FALSE(fields[1].widgets[0].hidden);
  EXPECT_EQ(fields[1].widgets[0].on_state, std::nullopt);
}

TEST(CollectFields, TreesDeeperThanTheLimitStopQuietly) {
  std::vector<std::string> bodies;
  // Object i + 5 has object i + 6 as its kid, so the chain runs from 5 to 74 and ends at the leaf,
  // 75.
  for (int i = 0; i < 70; ++i)
    bodies.push_back("<< /T (n" + std::to_string(i) + ") /FT /Tx /Kids [" + std::to_string(i + 6) + " 0 R] >>");
  bodies.push_back("<< /T (leaf) /Rect [0 0 1 1] >>");
  const auto doc = form_document("/Fields [5 0 R]", "[]", bodies);
  // Neither the leaf nor the field where the walk stops is reported.
  EXPECT_TRUE(collect_fields(doc).empty());
}

TEST(CollectFields, RowsAndColumnsTabOrder) {
  const std::string annots = "[5 0 R 6 0 R 7 0 R]";
  const std::vector<std::string> bodies = {test::text_field("a", "300 680 350 700"),
                                           test::text_field("b", "100 672 150 692"),
                                           test::text_field("c", "50 630 100 650")};
  // Gives the tab index of a, b and c in that order, so the first number is the position of a and
  // not the first stop.
  auto order = [&](const std::string& tabs) {
    const auto doc = form_document("/Fields [5 0 R 6 0 R 7 0 R]", annots, bodies, tabs);
    std::vector<std::uint64_t> indices;
    for (const auto& field : collect_fields(doc)) indices.push_back(field.widgets[0].tab_index);
    return indices;
  };
  // a spans 680 to 700 and b 672 to 692; they overlap, so they share a row and b, further left,
  // goes first. c lies lower and is last.
  EXPECT_EQ(order("/Tabs /R"), (std::vector<std::uint64_t>{1, 0, 2}));
  // By columns the left edges decide: c at 50, b at 100, a at 300.
  EXPECT_EQ(order("/Tabs /C"), (std::vector<std::uint64_t>{2, 1, 0}));
  EXPECT_EQ(order("/Tabs /S"), (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_EQ(order(""), (std::vector<std::uint64_t>{0, 1, 2}));
}

// The fully qualified names qpdf reports in its form section.
std::vector<std::string> qpdf_field_names(const cos::CosDocument& doc) {
  // qpdf works on a file's bytes, so the document is saved first. Its JSON is read from the
  // messages of the run.
  const auto run = testing::run_qpdf("--json --json-key=acroform", test::save_bytes(doc), testing::QpdfOutput::None);
  const std::regex fullname(R"re("fullname": "([^"]*)")re");
  std::vector<std::string> names;
  // The iterator points into run.messages and fullname, so both have to outlive the loop. The
  // pattern ends at the first quote, which suits names that contain none.
  for (auto it = std::sregex_iterator(run.messages.begin(), run.messages.end(), fullname); it != std::sregex_iterator();
       ++it)
    names.push_back((*it)[1].str());
  return names;
}

TEST(CollectFields, WidgetsOutsideTheFieldListAreReadAsFields) {
  const std::vector<std::string> bodies = {
      test::text_field("Name", "100 700 300 720"),
      "<< /Type /Annot /Subtype /Widget /Parent 11 0 R /Rect [100 650 300 670] /P 3 0 R >>",
      "<< /FT /Ch /T (Car) /Opt [(Honda) (Ford) (Toyota)] /V (Ford) /Type /Annot /Subtype /Widget "
      "/Rect [100 600 300 616] /P 3 0 R >>",
      test::text_field("Name", "100 550 300 570"),                             // a second field of a name already taken
      "<< /Type /Annot /Subtype /Widget /Rect [100 500 300 520] /P 3 0 R >>",  // no field entries
      "<< /Type /Annot /Subtype /Text /T (Note) /FT /Tx /Rect [0 0 10 10] >>",  // not a widget
      "<< /T (Address) /FT /Tx /DA (/Helv 9 Tf 0 g) /Kids [6 0 R] >>",
  };
  const std::string annots = "[5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R]";
  struct Case {
    std::string fields_list;
    std::vector<std::string> names;
    std::vector<bool> listed;
  };
  // Listed fields come first, then those found through /Annots in its order. Widget 6 leads to its
  // parent 11, Address. The second Name, object 8, is left out when the name is already taken, but
  // kept when /Fields lists it. Objects 9 and 10 never count: one has no field entries, the other
  // is not a widget.
  const Case cases[] = {
      {"/Fields []", {"Name", "Address", "Car"}, {false, false, false}},
      {"", {"Name", "Address", "Car"}, {false, false, false}},
      {"/Fields [7 0 R]", {"Car", "Name", "Address"}, {true, false, false}},
      {"/Fields [5 0 R 11 0 R 7 0 R 8 0 R]", {"Name", "Address", "Car", "Name"}, {true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields_list);
    const auto doc = form_document(c.fields_list, annots, bodies);
    const auto fields = collect_fields(doc);
    std::vector<std::string> names;
    std::vector<bool> listed;
    for (const FormField& field : fields) {
      names.push_back(field.name);
      listed.push_back(field.listed);
      ASSERT_EQ(field.widgets.size(), 1u);
      // Fields found through the page get a page and a tab position just like listed ones.
      EXPECT_EQ(field.widgets[0].page, 0u) << field.name;
      EXPECT_NE(field.widgets[0].tab_index, kNoTabIndex) << field.name;
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(listed, c.listed);
    const FormField* address = test::find_field(fields, "Address");
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->default_appearance, "/Helv 9 Tf 0 g") << "the parent's entries are inherited";
    EXPECT_EQ(test::value_of(doc, "Car"), "Ford");
  }
  // qpdf, too, finds the three fields of the widgets when the list is empty (it also counts the
  // widget without field entries, as a field without a name, which no fill could reach).
  auto sorted = [](std::vector<std::string> names) {
    // Sorting has to come before unique, which removes only neighbouring repeats; Name, held by
    // two widgets, then counts once.
    std::erase(names, "");
    std::ranges::sort(names);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
  };
  EXPECT_EQ(sorted(qpdf_field_names(form_document("/Fields []", annots, bodies))),
            (std::vector<std::string>{"Address", "Car", "Name"}));
}

TEST(ActionNames, HideTargetsGiveFullNamesAndResetFieldsOwnNames) {
  // 5: parent p of the kid field 6 named c.
  const auto doc = form_document("/Fields [5 0 R]", "[6 0 R]",
                                 {"<< /T (p) /FT /Tx /Kids [6 0 R] >>", "<< /T (c) /Parent 5 0 R /Rect [0 0 9 9] >>"});
  // One target of each sort: a reference to a field, a string, a number and a name.
  const std::vector<cos::CosObject> targets{cos::CosObject(cos::ObjectId{6, 0}), cos::CosObject::new_string("x.y"),
                                            cos::CosObject(std::int64_t{7}), cos::CosObject::new_name("n")};
  // The reference to object 6 gives the full name p.c here but only its own /T, c, in the next
  // call. Strings and names are taken as they are, and the number is dropped.
  EXPECT_EQ(hide_target_names(doc, targets), (std::vector<std::string>{"p.c", "x.y", "n"}));
  EXPECT_EQ(action_field_names(doc, targets), (std::vector<std::string>{"c", "x.y", "n"}));
}

TEST(CollectFields, NoFormGivesNoFields) {
  testing::PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R >>");
  builder.add("<< /Type /Pages /Kids [] /Count 0 >>");
  // Covers a catalog without /AcroForm; the next line covers a form whose /Fields is not an array.
  EXPECT_TRUE(collect_fields(test::load_bytes(builder.build("/Root 1 0 R"))).empty());
  EXPECT_TRUE(collect_fields(form_document("/Fields 5", "[]", {})).empty());
}

TEST(FormErrorText, MessagesQuoteNames) {
  EXPECT_EQ(FormError::no_form_fields().describe(), "the document has no form fields");
  // Quotes and backslashes inside a name are escaped, so the end of the name stays clear.
  EXPECT_EQ(FormError::no_such_field("a\"b\\c").describe(), "there is no field named \"a\\\"b\\\\c\"");
  EXPECT_EQ(FormError::field_read_only("Total").describe(), "\"Total\" is read-only");
  // A ready-made message is passed through without quoting or escaping.
  EXPECT_EQ(FormError::from_message("say \"hi\"").describe(), "say \"hi\"");
  EXPECT_EQ(FormError::not_dictionary({12, 0}).describe(), "object 12 0 R is not a dictionary");
  EXPECT_EQ(debug_text(FieldValue::Radio{}), "Radio(None)");
  EXPECT_EQ(debug_text(FieldValue::Choice{}), "Choice([])");
  EXPECT_EQ(debug_text(FieldValue::Choice{{"a", "b"}}), "Choice([\"a\", \"b\"])");
  EXPECT_EQ(debug_text(FieldValue::Check{true}), "Check(true)");
}

}  // namespace
}  // namespace quirelet::forms
