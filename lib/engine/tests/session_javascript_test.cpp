// Field, console and document JavaScript through the session: scripts run in the worker, what
// they set reaches the fields and their appearances, and one undo step takes it back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/script_host.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/script_storage.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

using Op = EditOperation;

// Builds one object that is both field and widget. The page is fixed as object 3, so a form using
// this must add its page third. Name, value and extra entries go in as they are, so parentheses in
// a script have to arrive already escaped for a PDF string.
std::string text_field(std::string_view name, std::string_view value, std::string_view rect, std::string_view extra) {
  return "<< /FT /Tx /T (" + std::string(name) + ") /V (" + std::string(value) +
         ") /Type /Annot /Subtype /Widget /Rect [" + std::string(rect) + "] /P 3 0 R /F 4 /DA (/Helv 10 Tf 0 g) " +
         std::string(extra) + " >>";
}

// The key picks the event within the additional actions, such as K for keystroke or V for
// validate. It yields a whole /AA entry, so a field with two scripts, like Total, has to write its
// own.
std::string actions(std::string_view key, std::string_view script) {
  return "/AA << /" + std::string(key) + " << /S /JavaScript /JS (" + std::string(script) + ") >> >>";
}

// Price x Qty = Total (a calculate script, shown with two decimals), Code upper-cased by its
// keystroke script, Age refused above 120 by its validate script, Note hiding Secret, Broken
// whose keystroke script throws. Objects 5 to 12 are the fields.
base::SharedBytes scripted_form() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 "
      "R] >>");
  // /CO is the calculation order and holds only object 7, Total. The /Fields and /Annots lists
  // must both follow the order in which the fields are added below.
  pdf.add("<< /Fields [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R] /CO [7 0 R] /DA (/Helv 0 Tf 0 g) >>");
  pdf.add(text_field("Price", "2", "72 700 172 720", ""));
  pdf.add(text_field("Qty", "3", "72 670 172 690", ""));
  // The calculate script sets the stored value, while the format script only shapes what is shown:
  // a value of 8 is drawn as 8.00.
  pdf.add(text_field(
      "Total", "6", "72 640 172 660",
      "/AA << /C << /S /JavaScript /JS (event.value = getField\\('Price'\\).value * getField\\('Qty'\\).value;) >>"
      " /F << /S /JavaScript /JS (AFNumber_Format\\(2, 0, 0, 0, '', true\\);) >> >>"));
  pdf.add(text_field("Code", "", "72 610 172 630", actions("K", "event.value = event.value.toUpperCase\\(\\);")));
  pdf.add(text_field("Age", "", "72 580 172 600",
                     actions("V", "if \\(event.value > 120\\) { app.alert\\('too old'\\); event.rc = false; }")));
  pdf.add(text_field("Note", "", "72 550 172 570",
                     actions("V", "getField\\('Secret'\\).hidden = true; getField\\('Secret'\\).readonly = true;")));
  pdf.add(text_field("Secret", "s", "72 520 172 540", ""));
  pdf.add(text_field("Broken", "", "72 490 172 510", actions("K", "throw new Error\\('no'\\);")));
  const std::string file = pdf.build("/Root 1 0 R /Info << /Title (Order) >>");
  return base::SharedBytes(quirelet::testing::byte_vector(file));
}

struct Fixture {
  Engine engine;
  std::uint64_t id = 0;

  Fixture() {
    // A fixed time keeps results from depending on when the tests run.
    engine.clock = [] { return std::uint64_t{1700000000}; };
    auto opened = engine.open_bytes("order.pdf", scripted_form(), std::nullopt);
    EXPECT_TRUE(opened) << opened.error().describe();
    id = opened.value_or(0);
  }
  DocumentSession& session() { return *engine.find(id); }
  // Collects the fields anew on each call, so edits made in between are seen. The reference points
  // into the fields member and holds only until the next call of field, value or appearance, which
  // replaces that vector. An unknown name throws, which fails the test.
  const forms::FormField& field(const std::string& name) {
    fields = forms::collect_fields(*session().document);
    for (const forms::FormField& f : fields)
      if (f.name == name) return f;
    throw std::runtime_error("no field " + name);
  }
  // A field without values and one with an empty value both read as an empty string.
  std::string value(const std::string& name) {
    const forms::FormField& f = field(name);
    return f.values.empty() ? std::string() : f.values.front();
  }
  // The decoded normal appearance of the field's first widget.
  std::string appearance(const std::string& name) {
    const cos::CosDocument& document = *session().document;
    const cos::ObjectRef widget = document.get_object(field(name).widgets.front().id.number);
    const cos::CosObject* ap = widget->dictionary_of()->get("AP");
    if (ap == nullptr) return {};
    // Both /AP and its /N entry may be references, so each is resolved before use.
    const cos::ObjectRef normal = document.resolve(*document.resolve(*ap)->dictionary_of()->get("N"));
    // A stream that can't be decoded gives an empty string, so a search in it finds nothing and
    // the expectation fails.
    const auto bytes = normal->as_stream()->decode(1 << 20);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  }
  std::vector<forms::FormField> fields;
};

TEST(SessionJavaScript, CalculateScriptsRunAfterAFillAndOneUndoTakesThemBack) {
  Fixture f;
  // Price stays 2, so a Qty of 4 makes Total 2 × 4 = 8. The fill and the recalculation it sets off
  // share one undo step, and undoing it restores both fields.
  const auto filled = apply_session_edit(f.engine, f.id, Op::FillField{"Qty", forms::FieldValue::Text{"4"}});
  ASSERT_TRUE(filled) << filled.error().describe();
  EXPECT_EQ(f.value("Total"), "8");
  EXPECT_NE(f.appearance("Total").find("(8.00)"), std::string::npos) << f.appearance("Total");
  ASSERT_EQ(f.session().undo.size(), 1u);
  ASSERT_TRUE(f.engine.undo(f.id));
  EXPECT_EQ(f.value("Qty"), "3");
  EXPECT_EQ(f.value("Total"), "6");
}

TEST(SessionJavaScript, KeystrokeAndValidateScriptsShapeOrRefuseTheValue) {
  Fixture f;
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::FillField{"Code", forms::FieldValue::Text{"ab-c"}}));
  EXPECT_EQ(f.value("Code"), "AB-C");
  // 130 is above 120, so the validate script clears event.rc. The fill then fails with the alert's
  // text as its error.
  const auto refused = apply_session_edit(f.engine, f.id, Op::FillField{"Age", forms::FieldValue::Text{"130"}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().describe(), "too old");
  // The one step is the fill of Code; the refused fill left none.
  EXPECT_EQ(f.session().undo.size(), 1u);
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::FillField{"Age", forms::FieldValue::Text{"40"}}));
  EXPECT_EQ(f.value("Age"), "40");
}

TEST(SessionJavaScript, ScriptsChangeVisibilityAndFlagsOfOtherFields) {
  Fixture f;
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::FillField{"Note", forms::FieldValue::Text{"x"}}));
  const forms::FormField& secret = f.field("Secret");
  // Bit 1 of the field flags is read-only.
  EXPECT_TRUE(secret.flags & 1u);
  const cos::ObjectRef widget = f.session().document->get_object(secret.widgets.front().id.number);
  // The widget began with F 4, the print flag. Hiding adds 2, which gives 6, so the print flag
  // must survive.
  EXPECT_EQ(*widget->dictionary_of()->get("F")->as_integer(), 6);
}

TEST(SessionJavaScript, AThrowingScriptKeepsTheValueAndLeavesANotice) {
  Fixture f;
  // An exception, unlike event.rc = false, doesn't refuse the fill: the typed value is stored and
  // the error becomes a notice.
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::FillField{"Broken", forms::FieldValue::Text{"kept"}}));
  EXPECT_EQ(f.value("Broken"), "kept");
  const PendingScriptEffects effects = take_script_effects(f.engine, f.id);
  EXPECT_EQ(effects.notices, std::vector<std::string>{"Error: no"});
  // Taking the effects also clears them, so each notice is handed out once.
  EXPECT_TRUE(take_script_effects(f.engine, f.id).notices.empty());
}

TEST(SessionJavaScript, WithJavaScriptOffNoFieldScriptRuns) {
  Fixture f;
  f.engine.javascript_off = true;
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::FillField{"Code", forms::FieldValue::Text{"ab"}}));
  // The keystroke script would have made this upper case. The fill itself still works with scripts
  // off.
  EXPECT_EQ(f.value("Code"), "ab");
  // A console script fails as a call here, unlike one that starts and throws, which returns a run
  // with its error set.
  const auto run = run_document_javascript(f.engine, f.id, "1", std::nullopt);
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error().describe(), "JavaScript is turned off (Preferences ▸ JavaScript)");
}

TEST(SessionJavaScript, ConsoleScriptsApplyTheirChangesAsOneStep) {
  Fixture f;
  // The value of the last expression, 1 + 1, becomes the result, and the title is read from the
  // file's /Info. Total follows both new values, 10 × 5 = 50, within the same undo step.
  auto run = run_document_javascript(
      f.engine, f.id, "getField('Price').value = 10; getField('Qty').value = 5; console.println(info.Title); 1 + 1",
      std::nullopt);
  ASSERT_TRUE(run) << run.error().describe();
  EXPECT_EQ(run->result, "2");
  EXPECT_EQ(run->console_lines, std::vector<std::string>{"Order"});
  ASSERT_EQ(f.session().undo.size(), 1u);
  EXPECT_EQ(f.session().undo.back().label, "Run JavaScript");
  EXPECT_EQ(f.value("Total"), "50");
  ASSERT_TRUE(f.engine.undo(f.id));
  EXPECT_EQ(f.value("Price"), "2");
  EXPECT_EQ(f.value("Total"), "6");

  run = run_document_javascript(f.engine, f.id, "console.println('only prints')", std::nullopt);
  ASSERT_TRUE(run);
  // The undo above emptied the list, and a script that changes nothing adds no step.
  EXPECT_EQ(f.session().undo.size(), 0u);
}

TEST(SessionJavaScript, ResetsAndFailuresOfConsoleScripts) {
  Fixture f;
  // Pri is only the beginning of a field name, so it matches nothing and does no harm. Price has
  // no default value and becomes empty; it doesn't go back to 2. The print call is returned as a
  // request for the caller.
  auto run = run_document_javascript(
      f.engine, f.id, "getField('Code').value = 'X'; resetForm(['Pri', 'Price']); print()", std::nullopt);
  ASSERT_TRUE(run) << run.error().describe();
  EXPECT_EQ(f.value("Code"), "X");
  EXPECT_EQ(f.value("Price"), "");
  EXPECT_EQ(run->requests, std::vector<js::ScriptRequest>{js::PrintRequest{}});
  // The undefined function stops the script, but the value set before it is still applied. The
  // call itself succeeds and carries the error inside the run.
  run = run_document_javascript(f.engine, f.id, "getField('Qty').value = 9; nope()", std::nullopt);
  ASSERT_TRUE(run);
  ASSERT_TRUE(run->error.has_value());
  EXPECT_EQ(f.value("Qty"), "9");
  // Naming a field runs the script as that field's mouse-up event, with the field as event.target.
  run = run_document_javascript(f.engine, f.id, "event.name + ' ' + event.target.name", std::string("Code"));
  ASSERT_TRUE(run);
  EXPECT_EQ(run->result, "Mouse Up Code");
}

// A reset lands after the values the script set, whatever order the script made them in, and a
// reset naming no field still is the one step of the run.
TEST(SessionJavaScript, ResetsComeAfterTheScriptsValuesInOneStep) {
  struct Case {
    const char* script;
    const char* code;
    const char* price;
  };
  // Without arguments every field is reset, so Code and Price both end empty. In the second case
  // the script sets X after the reset, yet the reset is applied last and X is lost. Resetting only
  // Code leaves Price at 2.
  const Case cases[] = {
      {"getField('Code').value = 'X'; resetForm()", "", ""},
      {"resetForm(); getField('Code').value = 'X'", "", ""},
      {"getField('Code').value = 'X'; resetForm('Code')", "", "2"},
      {"resetForm(['nothing'])", "", "2"},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh document, since the undo count of 1 and the starting values would
    // not hold after an earlier case.
    Fixture f;
    const auto run = run_document_javascript(f.engine, f.id, c.script, std::nullopt);
    ASSERT_TRUE(run) << c.script << ": " << run.error().describe();
    EXPECT_FALSE(run->error) << c.script;
    EXPECT_TRUE(run->requests.empty()) << c.script;
    EXPECT_EQ(f.value("Code"), c.code) << c.script;
    EXPECT_EQ(f.value("Price"), c.price) << c.script;
    ASSERT_EQ(f.session().undo.size(), 1u) << c.script;
    EXPECT_EQ(f.session().undo.back().label, "Run JavaScript");
  }
}

// A reset's name covers the field of that name and those below it, not those it only begins.
TEST(SessionJavaScript, AResetCoversTheNamedFieldAndThoseBelowIt) {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R 7 0 R 8 0 R] >>");
  pdf.add("<< /Fields [5 0 R 6 0 R 7 0 R 8 0 R] /DA (/Helv 0 Tf 0 g) >>");
  // Four separate fields without a parent, whose names alone carry the hierarchy. Resetting a must
  // empty a, a.b and a.b.c, while ab only shares its first letter and keeps its x.
  const char* names[] = {"a", "a.b", "a.b.c", "ab"};
  for (int i = 0; i < 4; ++i) {
    // Each field is 20 high and starts 30 below the one before, so the boxes don't overlap: 700 to
    // 720, then 670 to 690.
    const std::string top = std::to_string(700 - 30 * i);
    pdf.add(text_field(names[i], "x", "72 " + top + " 172 " + std::to_string(720 - 30 * i), ""));
  }
  Engine engine;
  const auto id = engine.open_bytes(
      "reset.pdf", base::SharedBytes(quirelet::testing::byte_vector(pdf.build("/Root 1 0 R"))), std::nullopt);
  ASSERT_TRUE(id) << id.error().describe();
  const auto run = run_document_javascript(engine, *id, "resetForm(['a'])", std::nullopt);
  ASSERT_TRUE(run) << run.error().describe();
  // Only fields that still hold text are gathered, so a field reset to an empty value or to none
  // counts as cleared.
  std::vector<std::string> kept;
  for (const forms::FormField& field : forms::collect_fields(*engine.find(*id)->document))
    if (!field.values.empty() && !field.values.front().empty()) kept.push_back(field.name);
  EXPECT_EQ(kept, std::vector<std::string>{"ab"});
}

TEST(SessionJavaScript, ARefusingValidateScriptShowsItsLastAlert) {
  Fixture f;
  // The new script takes the place of the validate script Note had from the file. It is passed as
  // plain JavaScript, without the escaping the hand-written PDF strings need.
  ASSERT_TRUE(apply_session_edit(
      f.engine, f.id, Op::SetFieldScript{"Note", "validate", "app.alert('one'); app.alert('two'); event.rc = false;"}));
  const auto refused = apply_session_edit(f.engine, f.id, Op::FillField{"Note", forms::FieldValue::Text{"x"}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().describe(), "two");
  // The refused fill leaves Note as it was.
  EXPECT_EQ(f.value("Note"), "");
}

TEST(SessionJavaScript, DocumentScriptsAreStoredAndRunAheadOfEveryScript) {
  Fixture f;
  ASSERT_TRUE(
      apply_session_edit(f.engine, f.id, Op::SetDocumentJavaScript{"lib", "function twice(x) { return 2 * x; }"}));
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::SetDocumentJavaScript{"a", "var base = 21;"}));
  // The scripts were added as lib and then a, but the list comes back sorted by name.
  const auto listed = forms::list_document_scripts(*f.session().document);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].name, "a");
  EXPECT_EQ(listed[1].name, "lib");
  // The console script sees the function of one document script and the variable of the other: 2 ×
  // 21 = 42.
  auto run = run_document_javascript(f.engine, f.id, "twice(base)", std::nullopt);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->result, "42");
  // Passing no script deletes the one of that name.
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::SetDocumentJavaScript{"lib", std::nullopt}));
  EXPECT_EQ(forms::list_document_scripts(*f.session().document).size(), 1u);
  EXPECT_EQ(f.session().undo.back().label, "Delete document JavaScript");
}

TEST(SessionJavaScript, FieldScriptsAreStoredAndRecalculated) {
  Fixture f;
  // Storing a calculate script runs it at once, even though the form's /CO listed only Total:
  // Secret goes from s to 2 + 1 = 3. The script gets Price as a number; as text the sum would be
  // 21.
  ASSERT_TRUE(apply_session_edit(
      f.engine, f.id, Op::SetFieldScript{"Secret", "calculate", "event.value = getField('Price').value + 1;"}));
  EXPECT_EQ(f.value("Secret"), "3");
  EXPECT_EQ(f.session().undo.back().label, "Edit script of Secret");
  // Event names are matched by case, so Format is refused although format is valid.
  const auto unknown = apply_session_edit(f.engine, f.id, Op::SetFieldScript{"Secret", "Format", "1"});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().describe(),
            "unknown field event \"Format\" (keystroke, format, validate, calculate, mouse_up)");
  // An if is used here and not a skip, so the test still counts as passed without qpdf. The check
  // covers the file as saved after a script was added.
  if (quirelet::testing::qpdf_available()) {
    const base::SharedBytes saved = f.engine.document_bytes(f.id).value();
    const auto checked = quirelet::testing::run_qpdf("--check", saved.span(), quirelet::testing::QpdfOutput::None);
    EXPECT_EQ(checked.exit_code, 0) << checked.messages;
  }
}

}  // namespace
}  // namespace quirelet::engine
