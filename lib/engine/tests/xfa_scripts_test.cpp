// XFA form scripts through the engine: calculations in FormCalc and JavaScript follow filled
// fields into the saved file, opening runs initialize scripts, a button's click script hiding a
// subform lays the pages out again, and a runaway script stops with its notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/form_scripts.hpp"
#include "quirelet/engine/script_host.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"
#include "quirelet/xfa/overrides.hpp"

namespace quirelet::engine {
namespace {

using Op = EditOperation;

// The extra markup goes in after the ui element, so a calculate or event element becomes a child
// of the field.
std::string field_xml(const std::string& name, const std::string& extra = "") {
  return "<field name=\"" + name + "\" w=\"200pt\" h=\"20pt\"><ui><textEdit/></ui>" + extra + "</field>";
}

// The code is put into the XML unescaped, so it must not hold "<" or "&"; a loop condition has to
// be written with "!=", for example.
std::string script_event(const std::string& activity, const std::string& code, bool formcalc) {
  const std::string type = formcalc ? "application/x-formcalc" : "application/x-javascript";
  return "<event activity=\"" + activity + "\"><script contentType=\"" + type + "\">" + code + "</script></event>";
}

// A calculation has its own element with no activity name, so script_event cannot build it. The
// code is unescaped here too.
std::string calculate(const std::string& code, bool formcalc) {
  const std::string type = formcalc ? "application/x-formcalc" : "application/x-javascript";
  return "<calculate><script contentType=\"" + type + "\">" + code + "</script></calculate>";
}

// A one-page form with two inputs, their FormCalc and JavaScript totals, a greeting set on
// initialize, a button and a tall subform that pushes a second page.
std::string form_template(const std::string& extra_fields = "") {
  // The heights decide the page count: six fields of 20 points take 120, and the 700-point draw
  // brings that to 820, more than the 720-point content area, so there are two pages. With the
  // subform hidden, the 120 points fit on one.
  return "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\"><subform name=\"form1\" layout=\"tb\">"
         "<pageSet><pageArea name=\"P\"><contentArea x=\"36pt\" y=\"36pt\" w=\"540pt\" h=\"720pt\"/>"
         "<medium short=\"612pt\" long=\"792pt\"/></pageArea></pageSet>" +
         field_xml("a") + field_xml("b") + field_xml("total", calculate("a + b", true)) +
         field_xml("twice", calculate("a.rawValue * 2", false)) +
         field_xml("greeting", script_event("initialize", "this.rawValue = \"hello\";", false)) +
         "<field name=\"hide\" w=\"80pt\" h=\"20pt\"><ui><button/></ui>" +
         script_event("click", "extra.presence = \"hidden\"", true) + "</field>" + extra_fields +
         "<subform name=\"extra\" layout=\"tb\" w=\"540pt\"><draw name=\"tall\" w=\"300pt\" h=\"700pt\">"
         "<value><text>Appendix</text></value></draw></subform>"
         "</subform></template>";
}

// Objects are numbered in the order they are added, and the references in the strings rely on it:
// catalog 1, pages 2, page 3, AcroForm 4, XFA packets 5 to 8. The first and last packets open and
// close the xdp element around the other two. /Fields is empty, so the fields the tests find come
// from the layout.
std::string xfa_form(const std::string& template_text) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  pdf.add(
      "<< /Fields [] /NeedsRendering true /XFA [(preamble) 5 0 R (template) 6 0 R (datasets) 7 0 R "
      "(postamble) 8 0 R] >>");
  pdf.add_stream("", "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\">");
  pdf.add_stream("", template_text);
  // With a = 1 and b = 2 the totals start at 3 for "total" and 2 for "twice".
  pdf.add_stream("",
                 "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>"
                 "<a>1</a><b>2</b></form1></xfa:data></xfa:datasets>");
  pdf.add_stream("", "</xdp:xdp>");
  return pdf.build("/Root 1 0 R");
}

std::string value_of(const cos::CosDocument& document, const std::string& leaf) {
  for (const forms::FormField& field : forms::collect_fields(document)) {
    if (field.name == leaf || field.name.ends_with("." + leaf)) {
      return field.values.empty() ? std::string() : field.values.front();
    }
  }
  return "<none>";
}

// Uses the same match as value_of to get the name that edits need, because the layout puts parent
// names in front of the leaf. With no match the leaf comes back unchanged.
std::string full_name(const cos::CosDocument& document, const std::string& leaf) {
  for (const forms::FormField& field : forms::collect_fields(document)) {
    if (field.name == leaf || field.name.ends_with("." + leaf)) return field.name;
  }
  return leaf;
}

// Parses the bytes afresh, so the values read from the result come from the file and not from the
// session's memory. A function that returns a value cannot use ASSERT, so a failed load is
// recorded and an empty document returned.
cos::CosDocument saved_and_checked(Engine& engine, std::uint64_t id) {
  const base::SharedBytes saved = engine.document_bytes(id).value();
  if (testing::qpdf_available()) {
    const auto checked = testing::run_qpdf("--check", saved.span(), testing::QpdfOutput::None);
    EXPECT_EQ(checked.exit_code, 0) << checked.messages;
  }
  auto reopened = cos::load_document(saved, std::nullopt, cos::kMaxDocumentDecodeLimit);
  EXPECT_TRUE(reopened);
  return reopened ? std::move(*reopened) : cos::CosDocument::create();
}

// Keeps an engine and the one form opened in it together. A constructor cannot use ASSERT either:
// a failed opening is recorded and id stays 0, so tests check the session's document before going
// on.
struct Opened {
  Engine engine;
  std::uint64_t id = 0;
  explicit Opened(const std::string& template_text) {
    auto opened =
        engine.open_bytes("form.pdf", base::SharedBytes(testing::byte_vector(xfa_form(template_text))), std::nullopt);
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().describe());
    if (opened) id = *opened;
  }
  // Looks the session up on each call, so no pointer to it is kept across edits.
  DocumentSession& session() { return *engine.find(id); }
  // Joins notices and messages, one per line, mainly to explain a failed expectation. Reading them
  // here does not take them out of the session.
  std::string notices() {
    std::string all;
    for (const auto& text : session().script_outcome.notices) all += text + "\n";
    for (const auto& text : session().script_outcome.messages) all += text + "\n";
    return all;
  }
};

// True when a notice or message of the scripts holds `text`.
bool mentions(const PendingScriptEffects& effects, std::string_view text) {
  const auto has = [&](const std::string& line) { return line.find(text) != std::string::npos; };
  return std::ranges::any_of(effects.notices, has) || std::ranges::any_of(effects.messages, has);
}

// Opening alone has to give the greeting, 1 + 2 = 3 and 1 * 2 = 2, without marking the document as
// modified.
TEST(XfaScripts, OpeningRunsInitializeAndCalculateScripts) {
  Opened f(form_template());
  ASSERT_TRUE(f.session().document);
  ASSERT_TRUE(f.session().script_state) << f.notices();
  const cos::CosDocument& document = *f.session().document;
  EXPECT_EQ(value_of(document, "greeting"), "hello") << f.notices();
  EXPECT_EQ(value_of(document, "total"), "3") << f.notices();
  EXPECT_EQ(value_of(document, "twice"), "2") << f.notices();
  EXPECT_FALSE(f.session().modified);
}

TEST(XfaScripts, FillingAnInputUpdatesBothTotalsInTheSavedFileAsOneStep) {
  Opened f(form_template());
  ASSERT_TRUE(f.session().document);
  const std::string a = full_name(*f.session().document, "a");
  // Steps are counted from here, so the test does not depend on what opening leaves in the undo
  // list.
  const std::size_t steps = f.session().undo.size();
  const auto filled = apply_session_edit(f.engine, f.id, Op::FillField{a, forms::FieldValue::Text{"5"}});
  ASSERT_TRUE(filled) << filled.error().describe();
  EXPECT_EQ(f.session().undo.size(), steps + 1);
  // With a = 5 and b still 2, the file has to hold 5 + 2 = 7 and 5 * 2 = 10.
  const cos::CosDocument saved = saved_and_checked(f.engine, f.id);
  EXPECT_EQ(value_of(saved, "total"), "7") << f.notices();
  EXPECT_EQ(value_of(saved, "twice"), "10") << f.notices();

  // One undo takes back the typed value and the calculated ones together, so the total is 3 again.
  ASSERT_TRUE(f.engine.undo(f.id));
  EXPECT_EQ(value_of(*f.session().document, "total"), "3");
}

TEST(XfaScripts, ClickScriptHidingASubformLaysThePagesOutAgain) {
  Opened f(form_template());
  ASSERT_TRUE(f.session().document);
  EXPECT_EQ(f.session().inspection.pages.size(), 2u);
  // A path without a click script is refused with an error that names the path.
  const auto missing = apply_session_edit(f.engine, f.id, Op::RunFormScript{"form1[0].nothing[0]", "click"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().describe(), "form1[0].nothing[0] has no click script");

  // RunFormScript takes the path of the field in the template, not its PDF field name, so the map
  // is searched by name to get the path.
  std::string button;
  for (const auto& [som, name] : xfa::map_fields_by_som(*f.session().document)) {
    if (name.ends_with("hide")) button = som;
  }
  ASSERT_FALSE(button.empty());
  const auto ran = apply_session_edit(f.engine, f.id, Op::RunFormScript{button, "click"});
  ASSERT_TRUE(ran) << ran.error().describe() << "\n" << f.notices();
  // Hiding the subform leaves 120 points of fields, which fit on one page.
  EXPECT_EQ(f.session().inspection.pages.size(), 1u) << f.notices();
  EXPECT_EQ(saved_and_checked(f.engine, f.id).object_numbers().empty(), false);
  // The values survive the new layout.
  EXPECT_EQ(value_of(*f.session().document, "total"), "3");
}

TEST(XfaScripts, RunFormScriptNeedsAScriptedXfaForm) {
  Engine engine;
  // Has to be set before opening, since opening is what runs the initialize script.
  engine.javascript_off = true;
  auto opened =
      engine.open_bytes("form.pdf", base::SharedBytes(testing::byte_vector(xfa_form(form_template()))), std::nullopt);
  ASSERT_TRUE(opened);
  EXPECT_EQ(value_of(*engine.find(*opened)->document, "greeting"), "");
  // This button does have a click script in the template, so the refusal comes from scripts being
  // off and not from a missing script.
  const auto ran = apply_session_edit(engine, *opened, Op::RunFormScript{"form1[0].hide[0]", "click"});
  ASSERT_FALSE(ran);
  EXPECT_EQ(ran.error().describe(), "this is not a laid-out XFA form, or JavaScript is off");
}

TEST(XfaScripts, APressedButtonRunsItsOwnClickScriptAndIgnoresTheJavaScriptGiven) {
  const std::string greet = "<field name=\"greet\" w=\"80pt\" h=\"20pt\"><ui><button/></ui>" +
                            script_event("click", "xfa.host.messageBox(\"hi\");", false) + "</field>";
  const std::string boom = "<field name=\"boom\" w=\"80pt\" h=\"20pt\"><ui><button/></ui>" +
                           script_event("click", "throw new Error(\"no\");", false) + "</field>";
  Opened f(form_template(greet + boom));
  ASSERT_TRUE(f.session().document);
  // The two extra buttons add 40 points, so the fields take 160 and still fit on one page once the
  // tall subform is hidden.
  ASSERT_EQ(f.session().inspection.pages.size(), 2u) << f.notices();
  const std::string a = full_name(*f.session().document, "a");
  const std::size_t steps = f.session().undo.size();

  // The given JavaScript would write to field a. The value staying "1" while the page count drops
  // to 1 shows that the button's own script ran in its place.
  auto run = run_document_javascript(f.engine, f.id, "getField('" + a + "').value = 'ignored'",
                                     full_name(*f.session().document, "hide"));
  ASSERT_TRUE(run) << run.error().describe();
  EXPECT_FALSE(run->error) << *run->error;
  EXPECT_EQ(f.session().inspection.pages.size(), 1u) << f.notices();
  EXPECT_EQ(value_of(*f.session().document, "a"), "1");
  EXPECT_EQ(f.session().undo.size(), steps + 1);

  run = run_document_javascript(f.engine, f.id, "app.alert('not me')", full_name(*f.session().document, "greet"));
  ASSERT_TRUE(run) << run.error().describe();
  // The message box text is returned with the run and not left in the session's messages, where it
  // could be shown a second time.
  EXPECT_EQ(run->alerts, std::vector<std::string>{"hi"});
  EXPECT_TRUE(f.session().script_outcome.messages.empty());

  // The click script's failure comes back as the run's error, filed under the button.
  f.session().script_outcome.notices.emplace_back("an earlier notice");
  run = run_document_javascript(f.engine, f.id, "1", full_name(*f.session().document, "boom"));
  ASSERT_TRUE(run) << run.error().describe();
  ASSERT_TRUE(run->error);
  // The error carries the activity in front of the script's own message, which is "no".
  EXPECT_NE(run->error->find("(click): "), std::string::npos) << *run->error;
  EXPECT_NE(run->error->find("no"), std::string::npos) << *run->error;
  // A notice still waiting from before the click is neither the click's error nor lost.
  EXPECT_EQ(run->error->find("an earlier notice"), std::string::npos) << *run->error;
  // Taking the effects is how a waiting notice is collected, so finding it here shows the click
  // did not remove it.
  EXPECT_TRUE(mentions(take_script_effects(f.engine, f.id), "an earlier notice"));

  // A field without a click script of its own runs the JavaScript as its Mouse Up script.
  run = run_document_javascript(f.engine, f.id, "event.name + ' ' + event.target.name", a);
  ASSERT_TRUE(run) << run.error().describe();
  // The run's result is the value of the last expression, which here shows the event name and
  // target that the script saw.
  EXPECT_EQ(run->result, "Mouse Up " + a);
}

TEST(XfaScripts, TheLaidOutButtonWithAClickScriptIsMarkedForIt) {
  Opened f(form_template());
  ASSERT_TRUE(f.session().document);
  const cos::CosDocument& document = *f.session().document;
  std::vector<forms::FormField> fields = forms::collect_fields(document);
  // Collecting the fields does not add this mark by itself; the call changes the vector in place,
  // so it has to come before the lookups.
  mark_xfa_click_buttons(document, fields);
  const auto button = std::ranges::find(fields, full_name(document, "hide"), &forms::FormField::name);
  ASSERT_NE(button, fields.end());
  EXPECT_EQ(button->button_action, forms::ActivationAction{forms::XfaClickAction{}});
  const auto text = std::ranges::find(fields, full_name(document, "a"), &forms::FormField::name);
  ASSERT_NE(text, fields.end());
  // A text field without a click script must stay without an action.
  EXPECT_FALSE(text->button_action);
}

TEST(XfaScripts, EndlessLoopStopsWithItsNoticeAndTheFormStaysUsable) {
  Opened f(form_template(field_xml("spin", calculate("while (1) do endwhile", true))));
  ASSERT_TRUE(f.session().document);
  // The notice gives the activity of the stopped script, which here is the calculation that never
  // ends.
  EXPECT_NE(f.notices().find("(calculate): "), std::string::npos) << f.notices();
  // The window program takes the opening scripts' notice as it takes an edit's, once.
  EXPECT_TRUE(mentions(take_script_effects(f.engine, f.id), "(calculate): "));
  // The first take emptied the effects, so a second one finds nothing.
  EXPECT_FALSE(mentions(take_script_effects(f.engine, f.id), "(calculate): "));
  const std::string b = full_name(*f.session().document, "b");
  const auto filled = apply_session_edit(f.engine, f.id, Op::FillField{b, forms::FieldValue::Text{"10"}});
  ASSERT_TRUE(filled) << filled.error().describe();
  // The other calculations still run beside the endless one: 1 + 10 = 11.
  EXPECT_EQ(value_of(*f.session().document, "total"), "11") << f.notices();
}

TEST(XfaScripts, AScriptAbandonedDuringAnEditTurnsTheScriptsOffAndSaysSo) {
  // Sorting with a script comparator takes far longer than a validate script may run, in few
  // enough loop steps that only the time limit can stop it.
  const std::string slow =
      "var s = new Array(200001).join('x'); for (var k = 0; k != 50; k++) "
      "{ s.split('').sort(function (p, q) { return p > q ? 1 : -1; }); }";
  // The script builds 200000 letters and sorts them 50 times. As a validate script it runs when
  // the field is filled, not on opening, so script_state is still set in the check below.
  Opened f(form_template(field_xml("slow", script_event("validate", slow, false))));
  ASSERT_TRUE(f.session().document);
  ASSERT_TRUE(f.session().script_state) << f.notices();
  const std::string name = full_name(*f.session().document, "slow");
  const auto filled = apply_session_edit(f.engine, f.id, Op::FillField{name, forms::FieldValue::Text{"x"}});
  // Abandoning the script does not fail the edit; the loss shows in the missing script_state and
  // in the notice.
  ASSERT_TRUE(filled) << filled.error().describe();
  EXPECT_FALSE(f.session().script_state);
  const auto& notices = f.session().script_outcome.notices;
  EXPECT_NE(std::ranges::find(notices, std::string(kScriptsAbandonedNotice)), notices.end()) << f.notices();
}

// The comparison gives a Boolean, true for the value "ok" alone.
const std::string kChecked = field_xml("checked", script_event("validate", "this.rawValue == \"ok\";", false));

TEST(XfaScripts, RejectedNonBlankValuesGiveTheValidationMessage) {
  Opened f(form_template(kChecked));
  ASSERT_TRUE(f.session().document);
  const std::string name = full_name(*f.session().document, "checked");
  // The counts are running totals over four edits of the same form. "abc" adds the first message,
  // two spaces count as blank and add none, "ok" passes, and "no" adds the second.
  const std::pair<const char*, std::size_t> cases[] = {{"abc", 1}, {"  ", 1}, {"ok", 1}, {"no", 2}};
  for (const auto& [value, messages] : cases) {
    ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::FillField{name, forms::FieldValue::Text{value}}));
    ASSERT_EQ(f.session().script_outcome.messages.size(), messages) << value << "\n" << f.notices();
    // Holds after the accepted values too, because the message from "abc" is still the last in the
    // list.
    EXPECT_EQ(f.session().script_outcome.messages.back(), name + ": the value is not valid");
  }
}

// A validate script judges by a Boolean; one whose result is none (here the value itself)
// says nothing against the value, so no message is shown.
TEST(XfaScripts, AValidateScriptWhoseResultIsNoBooleanLetsTheValueStand) {
  // The script's result is the text "abc", which is neither true nor false.
  Opened f(form_template(field_xml("echo", script_event("validate", "this.rawValue;", false))));
  ASSERT_TRUE(f.session().document);
  const std::string name = full_name(*f.session().document, "echo");
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::FillField{name, forms::FieldValue::Text{"abc"}}));
  EXPECT_TRUE(f.session().script_outcome.messages.empty()) << f.notices();
}

// The runner itself, over the laid-out document of an opened form.
struct Runner {
  // Members are initialised in the order they are declared, and each later one is built from those
  // above it, so this order must be kept. The document is a clone, which keeps the changes out of
  // the opened session.
  Opened opened{form_template()};
  cos::CosDocument document = clone_cos_document(*opened.session().document);
  PendingScriptEffects effects;
  FormScriptContext context{effects, 2, std::nullopt, false};
  FormScriptSession session =
      make_form_script_session(document, *opened.session().script_state, context, kFormScriptBudgetMs);

  // Each entry belongs to the hide button, so messages about it begin with "form1[0].hide[0]"
  // whatever the activity.
  xfa::XfaScriptEntry entry(const std::string& activity, const std::string& code) {
    return {"form1[0].hide[0]", activity, code, std::nullopt, false};
  }
  // Ends the run and returns the notices. The session is moved away, so no script may be run on
  // this Runner afterwards.
  std::vector<std::string> finish() {
    EXPECT_TRUE(describe_script_outcome(std::move(session)));
    return effects.notices;
  }
};

TEST(XfaScriptRunner, LimitsSkipScriptsAndTheFinishStepSaysWhy) {
  {
    Runner r;
    // Starts at the limit, so the very next script is the one refused, with no need to run 2000
    // first.
    r.session.scripts_run = kMaxFormScriptRuns;
    const auto ran = execute_form_scripts(r.session, r.entry("click", "xfa.host.beep();"), "");
    ASSERT_TRUE(ran);
    // The outer result says that nothing went wrong, the inner one that the script did not run.
    // Reaching a limit is not an error.
    EXPECT_FALSE(*ran);
    EXPECT_EQ(r.finish(),
              std::vector<std::string>{"The form's scripts were stopped: more than 2000 scripts ran; 1 more "
                                       "were skipped"});
  }
  {
    Runner r;
    // Moves the start back four seconds, past the limit of three, so the time is used up without
    // waiting.
    r.session.started -= std::chrono::seconds(4);
    ASSERT_FALSE(*execute_form_scripts(r.session, r.entry("click", "xfa.host.beep();"), ""));
    ASSERT_FALSE(*execute_form_scripts(r.session, r.entry("click", "xfa.host.beep();"), ""));
    EXPECT_EQ(r.finish(), std::vector<std::string>{"The form's scripts were stopped: the scripts took more than 3 "
                                                   "seconds; 2 more were skipped"});
    // Neither skipped script got as far as its beep.
    EXPECT_TRUE(r.effects.requests.empty());
  }
}

TEST(XfaScriptRunner, HostRequestsNeedAClickAndFullListsCountWhatTheyDrop) {
  Runner r;
  // The list is full from the start, so the message box of each of the two runs below is dropped,
  // which gives the 2 in the final notice.
  r.effects.messages.assign(kMaxScriptMessages, "earlier");
  const std::string code = "xfa.host.messageBox(\"hi\"); xfa.host.print(); xfa.host.beep();";
  ASSERT_TRUE(*execute_form_scripts(r.session, r.entry("click", code), ""));
  ASSERT_TRUE(*execute_form_scripts(r.session, r.entry("change", code), ""));
  EXPECT_EQ(r.effects.messages.size(), kMaxScriptMessages);
  // The click gives a print and a beep, the change just a beep. Its print is refused with a
  // console line, but the script goes on to the next call.
  const std::vector<js::ScriptRequest> requests{js::PrintRequest{}, js::BeepRequest{}, js::BeepRequest{}};
  EXPECT_EQ(r.effects.requests, requests);
  EXPECT_EQ(r.effects.console_lines,
            std::vector<std::string>{"form1[0].hide[0] (change): a script may only print when a button is clicked; "
                                     "ignored"});
  EXPECT_EQ(r.finish(), std::vector<std::string>{"The form's scripts produced too much output; 2 more messages were "
                                                 "left out"});
}

TEST(XfaScriptRunner, AStoredPresenceIsNotChangedTwice) {
  Runner r;
  const auto hide = r.entry("click", "extra.presence = \"hidden\"");
  ASSERT_TRUE(*execute_form_scripts(r.session, hide, ""));
  ASSERT_TRUE(*execute_form_scripts(r.session, hide, ""));
  // The second run finds the presence already stored, so it counts no further change and asks for
  // no further layout.
  EXPECT_EQ(r.session.objects_changed, 1u);
  EXPECT_EQ(r.session.layouts_repeated, 1u);
  EXPECT_EQ(r.session.xfa_overrides.presence.size(), 1u);
}

TEST(XfaScriptRunner, AValueSetAndSetBackLeavesTheFieldAlone) {
  Runner r;
  // The vector has to outlive the iterator a, which points into it.
  const std::vector<forms::FormField> before = forms::collect_fields(r.document);
  const auto a =
      std::ranges::find_if(before, [](const forms::FormField& f) { return f.name == "a" || f.name.ends_with(".a"); });
  ASSERT_NE(a, before.end());
  ASSERT_EQ(a->values, std::vector<std::string>{"1"});
  ASSERT_FALSE(a->widgets.empty());
  // Clones are kept because the document's own objects could be changed in place by the flush, and
  // a reference would then compare equal to itself.
  const cos::CosObject field = r.document.get_object(a->id.number)->clone();
  const cos::CosObject widget = r.document.get_object(a->widgets.front().id.number)->clone();
  // Both values are set before the flush, so the field ends at the 1 it began with and there is
  // nothing to write.
  set_value_from_script(r.session, "form1[0].a[0]", "7");
  set_value_from_script(r.session, "form1[0].a[0]", "1");
  ASSERT_TRUE(flush_script_changes(r.session));
  EXPECT_EQ(value_of(r.document, "a"), "1");
  // Neither its value nor its appearance was written again.
  EXPECT_TRUE(*r.document.get_object(a->id.number) == field);
  EXPECT_TRUE(*r.document.get_object(a->widgets.front().id.number) == widget);
}

TEST(XfaScriptRunner, ListedSomPathsMatchRunsOfParts) {
  // Indexes are ignored, as a.b matches a[2].b[0], and so are leading "xfa.form" and "$form" and
  // an empty part between dots. The parts must follow each other without a gap, so a.c fails on
  // a.b.c. A listed path with no name left matches nothing, and an unclosed bracket is cut off,
  // leaving form1.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"b", "form1[0].a[0].b[0]", true},           {"a.b", "form1[0].a[2].b[0]", true},
      {"xfa.form.form1.a", "form1[0].a[0]", true}, {"$form.a..b", "form1[0].a[0].b[0]", true},
      {"a.c", "form1[0].a[0].b[0].c[0]", false},   {" [3]. ", "form1[0].a[0]", false},
      {"form1[unclosed", "form1[0].a[0]", true},
  };
  for (const auto& [listed, entry, matches] : cases) {
    const xfa::FieldSomMap table{{entry, "field"}};
    auto at = table.begin();
    // The first reference never matches, so a hit shows that the later ones are tried as well.
    const std::vector<std::string> references{"unrelated", listed};
    EXPECT_EQ(next_som_match(table, references, at), matches ? std::optional<std::string>("field") : std::nullopt)
        << listed;
    // The search goes on from where the first call left the iterator, so the only entry in the
    // table is not returned twice.
    EXPECT_EQ(next_som_match(table, references, at), std::nullopt) << listed;
  }
}

}  // namespace
}  // namespace quirelet::engine
