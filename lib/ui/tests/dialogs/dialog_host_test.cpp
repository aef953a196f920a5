// The dialog host in the real window under the test's own X server, driven through the control
// channel by Vellumor-cli ui: opening from commands, closing by Escape and by the backdrop, and
// what the confirmed dialogs write, compared with the automation tool run by Vellumor-cli run.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <tuple>

#include "blank_pages.hpp"
#include "quirelet/testing/testing.hpp"
#include "real_input.hpp"
#include "window_harness.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Exercises the window's dialogs from outside its process: a fixture starts an X server and then
// the window, and helpers send it requests through the command-line program, one process per
// request. A comparing test opens a small generated PDF, makes its choices by label, saves, then
// has the command-line program run a JSON script of tools on the same bytes. Both files are
// reduced to JSON or text by qpdf and must agree, so what is compared is meaning and not bytes.
// Requests depend on the control file, which SetUp waits for before a test body runs.
const std::map<std::string, std::string> kChildSanitizers = {{"ASAN_OPTIONS", "detect_leaks=0"}};

// The pages are 300 by 200 points, which the crop box numbers further down rely on.
std::string pages_pdf(int count) {
  return testing_pages::blank_pages_pdf(count, 300, 200);
}

// Pages of the given sizes, in points.
std::string sized_pdf(const std::vector<std::pair<int, int>>& sizes) {
  // Objects take their numbers from the order in which they are added: the catalog is 1, the page
  // tree 2, the pages follow from 3. References are written by hand, so inserting an object
  // earlier shifts every number after it.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  // Page i is object 3 + i, so two sizes give "3 0 R 4 0 R ". The trailing space is harmless
  // inside a PDF array.
  for (std::size_t i = 0; i < sizes.size(); ++i) kids += std::to_string(3 + i) + " 0 R ";
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(sizes.size()) + " >>");
  for (const auto& [w, h] : sizes) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(w) + " " + std::to_string(h) + "] >>");
  }
  return pdf.build("/Root 1 0 R");
}

// Each page's /Rotate (null where absent), in page order.
json rotations(const fs::path& file) {
  // Two parts of qpdf's JSON are needed: "pages" gives the page order, "qpdf" gives the objects
  // themselves.
  const auto run =
      testing::run_program({"/usr/bin/qpdf", "--json=2", "--json-key=qpdf", "--json-key=pages", file.string()});
  // With these arguments bad JSON yields a discarded value in place of a parse exception.
  const json tree = json::parse(run.output, nullptr, false);
  json turns = json::array();
  for (const json& page : tree["pages"]) {
    // Element 0 of "qpdf" is a header and element 1 the object map, keyed like "obj:3 0 R". The
    // page's own dictionary is read, and an absent /Rotate is kept as null so that the list has
    // one entry for each page.
    turns.push_back(tree["qpdf"][1]["obj:" + page["object"].get<std::string>()]["value"].value("/Rotate", json()));
  }
  return turns;
}

// One page with a description, a note, and two redaction marks over drawn squares.
std::string marked_pdf() {
  // Numbering by order again: page 3, its content 4, the annotations 5 to 7, the Info dictionary
  // 8. The /Annots array and the trailer name those numbers directly.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Annots [5 0 R 6 0 R 7 0 R] >>");
  // A blue square from (20, 20) to (80, 80) and a red one from (200, 100) to (260, 160). Each
  // redaction rectangle below reaches 10 points beyond its square on all sides, for example 10 to
  // 90 around 20 to 80.
  pdf.add_stream("", "0 0 1 rg 20 20 60 60 re f 1 0 0 rg 200 100 60 60 re f\n");
  pdf.add("<< /Type /Annot /Subtype /Text /Rect [100 100 120 120] /Contents (note) >>");
  pdf.add("<< /Type /Annot /Subtype /Redact /Rect [10 10 90 90] >>");
  pdf.add("<< /Type /Annot /Subtype /Redact /Rect [190 90 270 170] >>");
  // The metadata that the hidden-information cases expect to be removed.
  pdf.add("<< /Title (Secret) /Author (Ann) >>");
  return pdf.build("/Root 1 0 R /Info 8 0 R");
}

// The kinds of the comments on the pages, then the document's Info dictionary but its date.
json annotation_kinds(const fs::path& file) {
  // Cleanup can change both the comments and the metadata, so one array carries both and a single
  // comparison covers them.
  const auto run =
      testing::run_program({"/usr/bin/qpdf", "--json=2", "--json-key=qpdf", "--json-key=pages", file.string()});
  const json tree = json::parse(run.output, nullptr, false);
  json kinds = json::array();
  const json& objects = tree["qpdf"][1];
  for (const json& page : tree["pages"]) {
    const json body = objects["obj:" + page["object"].get<std::string>()]["value"];
    // A page without /Annots counts as having none. The entries must be indirect references, since
    // each is looked up as text in the object map.
    for (const json& ref : body.value("/Annots", json::array())) {
      kinds.push_back(objects["obj:" + ref.get<std::string>()]["value"].value("/Subtype", json()));
    }
  }
  // The trailer may hold /Info as a reference, as a dictionary in place, or not at all after a
  // cleanup. The first is looked up, the second used as it is, and the third stays null.
  const json trailer = objects["trailer"]["value"];
  const json info = trailer.value("/Info", json());
  json entries =
      info.is_string() ? objects.value("obj:" + info.get<std::string>(), json::object()).value("value", json()) : info;
  // The time of saving differs from one save to the next.
  if (entries.is_object()) entries.erase("/ModDate");
  // The Info entry is last whatever the number of comments: marked_pdf() gives /Text, /Redact,
  // /Redact and then a dictionary with the title and author.
  kinds.push_back(entries);
  return kinds;
}

// Two pages with a description, and a font on the first page.
std::string described_pdf() {
  // Pages are objects 3 and 4, the content 5, the font 6 and Info 7. The second page has neither
  // content nor resources.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  // 612 by 792 points is 8.5 by 11 inches, the size the Advanced tab is expected to show.
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
      "/Resources << /Font << /F1 6 0 R >> >> >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  pdf.add_stream("", "BT /F1 12 Tf 72 720 Td (Hello) Tj ET\n");
  // No font descriptor and no font file are given, which is why the Fonts tab is expected to call
  // this font not embedded.
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.add("<< /Title (Report) /Author (Ann) /Producer (Hand) >>");
  return pdf.build("/Root 1 0 R /Info 7 0 R");
}

// What a viewer reads of how the document opens and of its title, with the opening page as an
// index so that files numbered differently compare.
json opening_of(const fs::path& file) {
  // Both files go through the same reading, so a difference in the result is a difference in the
  // document's settings and not in object numbers or layout of the file.
  const auto run =
      testing::run_program({"/usr/bin/qpdf", "--json=2", "--json-key=qpdf", "--json-key=pages", file.string()});
  const json tree = json::parse(run.output, nullptr, false);
  // Output that is not a JSON object is returned as text, so a failed comparison prints what qpdf
  // said.
  if (!tree.is_object()) return json(run.output);
  const json& objects = tree["qpdf"][1];
  // Follows a reference such as "7 0 R" one level into the object map and passes other values
  // through. A reference to an object that is not in the map becomes null.
  const auto resolve = [&](const json& value) -> json {
    if (value.is_string() && value.get<std::string>().ends_with(" R")) {
      return objects.value("obj:" + value.get<std::string>(), json::object()).value("value", json());
    }
    return value;
  };
  const json trailer = objects["trailer"]["value"];
  const json root = resolve(trailer["/Root"]);
  // /OpenAction may be a destination array whose first element is a page reference. That element
  // is replaced by the page's index, so "3 0 R" becomes 0 when object 3 is the first page. An
  // action of another form is left as it stands.
  json action = resolve(root.value("/OpenAction", json()));
  if (action.is_array() && !action.empty()) {
    for (std::size_t i = 0; i < tree["pages"].size(); ++i) {
      if (tree["pages"][i]["object"] == action[0]) action[0] = i;
    }
  }
  // The title is read from the Info dictionary, so the file passed in must have one; settings
  // missing from the catalog become null and still take part in the comparison.
  return {{"title", resolve(trailer["/Info"]).value("/Title", json())},
          {"layout", root.value("/PageLayout", json())},
          {"mode", root.value("/PageMode", json())},
          {"open", action},
          {"preferences", resolve(root.value("/ViewerPreferences", json()))}};
}

// One finished run of the command-line program. The exit code stays -1 when the program could not
// be run, and the result is a discarded JSON value when standard output was not JSON.
struct CliAnswer {
  int exit_code = -1;
  json result;
  std::string error;
};

// Gives each test its own display, scratch folder and window process, so dialog choices remembered
// by one window do not reach the next test. Calls that go through ok() record a failure and carry
// on; helpers that use ASSERT stop only themselves, and the test must ask HasFatalFailure() before
// relying on them.
class DialogHost : public ::testing::Test {
 protected:
  void SetUp() override {
    // A machine without a usable X server skips these tests instead of failing them. A skip or a
    // fatal failure here also keeps the test body from running.
    auto server = ui::testing::XServer::start(1280, 900);
    if (!server) GTEST_SKIP() << server.error();
    server_.emplace(std::move(*server));
    // The window needs two settings on top of the sanitizer ones: the display of this test's
    // server, and an XDG data folder inside the scratch folder, apart from that of the account
    // running the test.
    std::map<std::string, std::string> env = kChildSanitizers;
    env["DISPLAY"] = server_->display();
    env["XDG_DATA_HOME"] = (scratch_.path() / "xdg").string();
    auto running = ui::testing::RunningProgram::start(QUIRELET_GUI_PATH, {"--control", control().string()}, env,
                                                      scratch_.path() / "window.err");
    ASSERT_TRUE(running.has_value()) << running.error();
    window_.emplace(std::move(*running));
    // The requests name the control file, so none can be sent before the window has written it.
    ASSERT_TRUE(ui::testing::wait_for_file(control()));
    // One round trip before the test body. It uses ui() and drops the answer, so a refusal at this
    // point is not counted as a failure.
    ui({"inspect"});
  }

  // Records a failure only when the program could not be run at all. A non-zero exit code is left
  // for the caller to judge, because one test expects a refusal.
  CliAnswer run_cli(std::vector<std::string> words) {
    auto run = ui::testing::run_program(QUIRELET_CLI_PATH, words, kChildSanitizers, {}, std::chrono::seconds(60));
    EXPECT_TRUE(run.has_value());
    if (!run) return {};
    return {run->exit_code, json::parse(run->standard_output, nullptr, false), run->standard_error};
  }

  CliAnswer ui(std::vector<std::string> words) {
    // The fixed words go in front of the request: {"key", "key=Escape"} is run as "ui --control
    // <control file> key key=Escape".
    words.insert(words.begin(), {"ui", "--control", control().string()});
    return run_cli(words);
  }

  // For requests that must succeed. The check is an EXPECT, since an ASSERT cannot be used in a
  // function that returns a value, so the test goes on with whatever came back.
  json ok(std::vector<std::string> words) {
    const CliAnswer answer = ui(words);
    EXPECT_EQ(answer.exit_code, 0) << answer.error;
    return answer.result;
  }

  // The widget labelled exactly `label`; a control before a plain text of the same name.
  json widget(const std::string& label) {
    // The query narrows the list but may return more than the exact label, as a search for
    // "Strength" finds a longer text. The comparison in the loop makes the match exact.
    const json found = ok({"inspect", "query=" + label});
    // Two passes over the same answer: clickable widgets first, the others only when no clickable
    // one matched. Within a pass the first match is taken.
    for (const bool want_control : {true, false}) {
      for (const json& w : found["widgets"]) {
        if (w.value("label", "") == label && w.value("clickable", false) == want_control) return w;
      }
    }
    // The failure is recorded and an empty object returned, so reading a field such as "value"
    // gives null and the caller's own expectation fails too.
    ADD_FAILURE() << "no widget labelled " << label;
    return json::object();
  }

  // The control labelled exactly `label` (clickable), or an empty object.
  json control_named(const std::string& label) {
    // Unlike widget(), finding nothing is no failure here. That makes it fit for polling and for
    // checking that a control is absent.
    const json found = ok({"inspect", "query=" + label});
    for (const json& w : found["widgets"]) {
      if (w.value("label", "") == label && w.value("clickable", false)) return w;
    }
    return json::object();
  }

  // A pointer click on the control `label` where the settled dialog shows it: a window that just
  // appeared moves over its first frames.
  void press_settled(RealInput& pointer, const std::string& label) {
    // Settled means that two readings in a row gave the same rectangle. The first reading is
    // compared with null and so cannot end the loop, which guarantees a second look at least 50 ms
    // later.
    json w;
    json before;
    // At most 200 readings with 50 ms between them, about ten seconds plus the time of the
    // requests. A control that vanishes meanwhile resets the remembered rectangle to null.
    for (int i = 0; i < 200; ++i) {
      w = control_named(label);
      if (w.contains("rect") && w["rect"] == before) break;
      before = w.value("rect", json());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Only a missing control fails here; one still moving after the last reading is clicked where
    // it was last seen.
    ASSERT_TRUE(w.contains("rect")) << label;
    // A rectangle is left, top, right, bottom, so [10, 20, 50, 40] is clicked at (30, 30). The
    // coordinates go to the pointer unchanged.
    const json& r = w["rect"];
    ASSERT_TRUE(
        pointer.click((r[0].get<double>() + r[2].get<double>()) / 2, (r[1].get<double>() + r[3].get<double>()) / 2)
            .has_value());
  }

  // The password protection dialog, asked for until it is up.
  void open_protect_dialog() {
    // The state starts as null, which reads as no dialog, so the command is sent at least once. It
    // is sent again only while the state still shows another dialog or none.
    json state;
    for (int i = 0; i < 200 && state["dialog"] != "Protect"; ++i) {
      ok({"command", "id=protect.password"});
      state = ok({"state"});
      if (state["dialog"] != "Protect") std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // This leaves the helper and not the test, hence the HasFatalFailure() check after each call.
    ASSERT_EQ(state["dialog"], "Protect");
  }

  void open_fresh(const std::string& name, int pages) { open_bytes(name, pages_pdf(pages)); }
  // The stream is a temporary that closes at the end of its statement, so the bytes are on disk
  // before the window is asked to open them.
  void open_bytes(const std::string& name, const std::string& bytes) {
    std::ofstream(path(name), std::ios::binary) << bytes;
    // The window answers with the path it opened; comparing it catches a request that succeeded
    // for another file.
    EXPECT_EQ(ok({"open", "path=" + path(name).string()})["opened"], path(name).string());
  }

  // The same document with the automation tool applied by the command-line program.
  fs::path with_tool(const std::string& name, int pages, const json& tool) {
    // The page count must match the one given to open_fresh(), so that both programs start from
    // identical bytes and differ only by the edit.
    return with_tools(name, pages_pdf(pages), json::array({tool}));
  }
  // Returns the path of the tool's file. The prefixes keep three files apart in the scratch
  // folder: the plain name belongs to the window, "in-" is the untouched input, "cli-" the result.
  fs::path with_tools(const std::string& name, const std::string& bytes, const json& tools) {
    std::ofstream(path("in-" + name), std::ios::binary) << bytes;
    // The script opens a single document, which the tools then address as doc 1. Its paths are
    // relative and are resolved against the scratch folder given as the root.
    json script = json::array({{{"tool", "doc_open"}, {"args", {{"path", "in-" + name}}}}});
    for (const json& tool : tools) script.push_back(tool);
    // The save must stay the last step, after the tools under test, or the file would lack their
    // edits.
    script.push_back({{"tool", "doc_save"}, {"args", {{"doc", 1}, {"path", "cli-" + name}}}});
    // The same script name is overwritten by each call, which works because each run has finished
    // before the next begins.
    std::ofstream(path("script.json")) << script.dump();
    const CliAnswer run =
        run_cli({"run", "--script", path("script.json").string(), "--root", scratch_.path().string()});
    EXPECT_EQ(run.exit_code, 0) << run.error;
    return path("cli-" + name);
  }

  fs::path path(const std::string& name) const { return scratch_.path() / name; }
  fs::path control() const { return scratch_.path() / "control.json"; }

  // Members are destroyed in reverse order: the window goes first, then the scratch folder holding
  // its files, and the display last. Reordering them would take the display or the files away from
  // a running window.
  std::optional<ui::testing::XServer> server_;
  ui::testing::ScratchFolder scratch_;
  std::optional<ui::testing::RunningProgram> window_;
};

// Returns qpdf's text as it is, for searching or for comparing whole. An empty password leaves the
// option out, which reads the file as someone without a password would.
std::string encryption(const fs::path& file, const std::string& password) {
  std::vector<std::string> args = {"/usr/bin/qpdf", "--show-encryption"};
  if (!password.empty()) args.push_back("--password=" + password);
  args.push_back(file.string());
  return testing::run_program(args, true).output;
}

// One document passes through several openings of the dialog without being saved, so each part
// needs the dialog closed by the part before it.
TEST_F(DialogHost, PasswordDialogOpensEmptyClosesByEscapeOrBackdropAndValidatesAsTyped) {
  open_fresh("a.pdf", 1);
  ok({"command", "id=protect.password"});
  EXPECT_EQ(ok({"state"})["dialog"], "Protect");
  EXPECT_EQ(widget("Protect Using Password")["role"], "Dialog");
  // The defaults of an untouched form: a password for viewing is chosen, and Apply stays off until
  // there is a password to apply.
  EXPECT_EQ(widget("Viewing")["selected"], true);
  EXPECT_EQ(widget("Editing")["selected"], false);
  EXPECT_EQ(widget("Apply")["enabled"], false);
  EXPECT_TRUE(ok({"inspect", "query=Strength"})["widgets"].empty());
  EXPECT_TRUE(ok({"inspect", "query=Type a password."})["widgets"].empty()) << "no message on an untouched form";
  EXPECT_TRUE(ok({"inspect", "query=Compatibility"})["widgets"].empty()) << "advanced options start hidden";
  EXPECT_FALSE(ok({"inspect", "query=Anyone opening the document will need this password"})["widgets"].empty());
  // The buttons run from the right: Apply is the rightmost.
  EXPECT_GT(widget("Apply")["rect"][0].get<double>(), widget("Cancel")["rect"][0].get<double>());

  ok({"key", "key=Escape"});
  EXPECT_EQ(ok({"state"})["dialog"], nullptr);
  ok({"command", "id=protect.password"});
  ok({"click", "x=4", "y=4"});
  EXPECT_EQ(ok({"state"})["dialog"], nullptr) << "a click on the backdrop closes it";

  ok({"command", "id=protect.password"});
  ok({"click", "label=protect-pw"});
  ok({"type", "text=abcdefgh1"});
  // Nine characters of letters and digits rate as medium. The second field is still empty, so the
  // mismatch message is due at the same moment.
  EXPECT_FALSE(ok({"inspect", "query=Strength: Medium"})["widgets"].empty());
  EXPECT_FALSE(ok({"inspect", "query=The passwords don't match."})["widgets"].empty());
  ok({"click", "label=protect-pw2"});
  ok({"type", "text=abcdefgh1"});
  // Equal passwords in both fields are what turns Apply on.
  EXPECT_EQ(widget("Apply")["enabled"], true);

  // With a list open, Escape closes the list, not the dialog.
  ok({"click", "label=Advanced Options \u2304"});
  ok({"click", "label=Compatibility"});
  ok({"key", "key=Escape"});
  EXPECT_EQ(ok({"state"})["dialog"], "Protect");
  EXPECT_EQ(widget("All document contents except metadata")["enabled"], true);
  ok({"click", "label=Editing"});
  // Choosing Editing brings in the row for permitted changes and swaps the hint for one about the
  // restrictions.
  EXPECT_FALSE(ok({"inspect", "query=Changes allowed"})["widgets"].empty());
  EXPECT_FALSE(ok({"inspect", "query=this password is needed to change the restrictions"})["widgets"].empty());

  // Cancel keeps nothing: the next opening starts empty again.
  ok({"click", "label=Cancel"});
  EXPECT_EQ(ok({"state"})["dialog"], nullptr);
  // The typed passwords and the changed choices must not have marked the document as edited.
  EXPECT_EQ(ok({"state"})["documents"][0]["dirty"], false);
  ok({"command", "id=protect.password"});
  EXPECT_EQ(widget("Viewing")["selected"], true);
  EXPECT_EQ(widget("Apply")["enabled"], false);
  ok({"key", "key=Escape"});
}

// Uses real pointer and key events on the test's display, with the labels of the German window, so
// the buttons are found by their translated names.
TEST_F(DialogHost, TheProtectionNoticeIsInTheWindowsLanguage) {
  open_fresh("german.pdf", 1);
  ok({"set", "key=language", "value=de"});
  auto pointer = RealInput::open(server_->display());
  ASSERT_TRUE(pointer.has_value()) << pointer.error();
  const auto press = [&](const std::string& label) { press_settled(*pointer, label); };
  open_protect_dialog();
  // The helper's ASSERT ended only the helper; without this the steps below would run against a
  // dialog that never opened.
  if (HasFatalFailure()) return;
  json state;
  press("protect-pw");
  // The text mixes upper and lower case, a space and punctuation, so both shifted and plain keys
  // are exercised.
  ASSERT_TRUE(pointer->type("Sesame 42!").has_value());
  press("protect-pw2");
  ASSERT_TRUE(pointer->type("Sesame 42!").has_value());
  // Real key events are not answered like a request, so Apply is polled until the window has taken
  // in both fields. If it stays off, the press below does nothing and the dialog check after it
  // fails.
  for (int i = 0; i < 200 && control_named("Anwenden").value("enabled", false) != true; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  press("Anwenden");
  // The dialog closes some time after the click. The last state read is kept, because the notice
  // is checked from that same answer.
  for (int i = 0; i < 200; ++i) {
    state = ok({"state"});
    if (state["dialog"].is_null()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(state["dialog"], nullptr);
  EXPECT_EQ(state["notice"], "Der Kennwortschutz wird beim Speichern angewendet");
  ok({"set", "key=language", "value=en"});
}

// Protection applied in the dialog is not in force before the save: nothing is restricted yet,
// so the banner must not say the document is secured; the Security tab says it is pending.
TEST_F(DialogHost, ProtectionAppliedButNotSavedShowsNoSecuredBanner) {
  open_fresh("pending.pdf", 1);
  // The fields are filled by real keys, which makes the waiting loops below necessary.
  auto pointer = RealInput::open(server_->display());
  ASSERT_TRUE(pointer.has_value()) << pointer.error();
  const auto press = [&](const std::string& label) { press_settled(*pointer, label); };
  open_protect_dialog();
  if (HasFatalFailure()) return;
  json state;
  // Editing restrictions with a permissions password: once saved and reopened without it, the
  // document is restricted.
  press("Editing");
  press("protect-pw");
  ASSERT_TRUE(pointer->type("Sesame 42!").has_value());
  press("protect-pw2");
  ASSERT_TRUE(pointer->type("Sesame 42!").has_value());
  for (int i = 0; i < 200 && control_named("Apply").value("enabled", false) != true; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  press("Apply");
  for (int i = 0; i < 200; ++i) {
    state = ok({"state"});
    if (state["dialog"].is_null()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Fatal, because the banner checks mean nothing while the dialog is still open.
  ASSERT_EQ(state["dialog"], nullptr);
  EXPECT_EQ(state["notice"], "Password protection will be applied when you save");
  // One string serves both the check that the banner is absent and the later check that it
  // appears. The second proves that the text is spelled as the window shows it, which an absence
  // alone could not.
  const std::string secured = "This document is secured. Some changes are restricted by its security settings.";
  // Several frames drawn after the change: the banner is chosen again in each.
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(ok({"inspect", "query=" + secured})["widgets"].empty()) << "frame " << i;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Saved, the restrictions are in force for a reopening without the password.
  ok({"command", "id=file.save"});
  // The document must be closed first so that opening it reads the saved file, this time without
  // the permissions password.
  ok({"command", "id=file.close"});
  ok({"open", "path=" + path("pending.pdf").string()});
  // The banner may come some frames after opening, so it is waited for before the final check.
  for (int i = 0; i < 200 && ok({"inspect", "query=" + secured})["widgets"].empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_FALSE(ok({"inspect", "query=" + secured})["widgets"].empty());
}

// Each case sets the same protection twice, once by clicks and once by tool arguments, and
// compares how qpdf describes the two files. The files themselves can differ through random key
// material.
TEST_F(DialogHost, AppliedProtectionIsSavedAsTheAutomationToolWritesIt) {
  // The clicks and the tool arguments of a case must describe the same settings; a new case needs
  // both sides filled in.
  struct Case {
    std::string name;
    std::vector<std::vector<std::string>> choices;  // ui calls after the passwords are typed
    json tool_args;
    // What qpdf needs to open the file. It is empty for the editing case, where the password only
    // guards permissions and the file opens without one.
    std::string password_for_qpdf;
  };
  // The first case clicks nothing extra and gives the tool only a password, so it checks that the
  // defaults of the dialog and of the tool agree. The other two change the choices under Advanced
  // Options.
  const Case cases[] = {
      {"viewing.pdf", {}, {{"open_password", "Sesame 42!"}}, "Sesame 42!"},
      {"aes128.pdf",
       {{"click", "label=Advanced Options \u2304"},
        {"click", "label=Compatibility"},
        {"click", "label=Acrobat 7.0 and later (128-bit AES)"},
        {"click", "label=All document contents except metadata"}},
       {{"open_password", "Sesame 42!"}, {"compatibility", "aes-128"}, {"encrypt_metadata", false}},
       "Sesame 42!"},
      {"editing.pdf",
       {{"click", "label=Editing"},
        {"click", "label=Advanced Options \u2304"},
        {"click", "label=Printing allowed"},
        {"click", "label=Low Resolution (150 dpi)"},
        {"click", "label=Changes allowed"},
        {"click", "label=Any except extracting pages"},
        {"click", "label=Enable copying of text, images, and other content"}},
       {{"permissions_password", "Sesame 42!"}, {"printing", "low"}, {"changes", "any-except-extract"}, {"copy", true}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open_fresh(c.name, 2);
    ok({"command", "id=protect.password"});
    ok({"click", "label=protect-pw"});
    ok({"type", "text=Sesame 42!"});
    ok({"click", "label=protect-pw2"});
    ok({"type", "text=Sesame 42!"});
    // The choices come after the passwords, in the listed order: the advanced options must be
    // unfolded before their lists can be clicked.
    for (const auto& call : c.choices) ok(call);
    ok({"click", "label=Apply"});
    json state = ok({"state"});
    EXPECT_EQ(state["dialog"], nullptr);
    EXPECT_EQ(state["notice"], "Password protection will be applied when you save");
    ok({"command", "id=file.save"});
    // Closing leaves the next case with a single open document.
    ok({"command", "id=file.close"});

    json tool_args = c.tool_args;
    // The document number is the same for all cases, so it is added here and not repeated in the
    // table.
    tool_args["doc"] = 1;
    const fs::path cli = with_tool(c.name, 2, {{"tool", "doc_protect"}, {"args", tool_args}});
    const std::string ours = encryption(path(c.name), c.password_for_qpdf);
    // Encryption details must be present at all; otherwise two identical error messages would pass
    // the comparison below.
    EXPECT_NE(ours.find("R = "), std::string::npos) << ours;
    EXPECT_EQ(ours, encryption(cli, c.password_for_qpdf));
    // The same password fits every case, since qpdf accepts an open password or a permissions
    // password. Exit code 0 means it reported neither errors nor warnings.
    const auto check =
        testing::run_program({"/usr/bin/qpdf", "--check", "--password=Sesame 42!", path(c.name).string()}, true);
    EXPECT_EQ(check.exit_code, 0) << check.output;
  }
  // The restrictions of the last case, as qpdf reads them: 0x4 | 0x128 | 0x210 | 0x200.
  const std::string shown = encryption(path("editing.pdf"), "");
  // Fixed expectations beside the comparison with the tool, which would also pass if both sides
  // were wrong in the same way. Low-resolution printing and copying are allowed, while assembling
  // pages stays forbidden.
  EXPECT_NE(shown.find("print low resolution: allowed"), std::string::npos) << shown;
  EXPECT_NE(shown.find("print high resolution: not allowed"), std::string::npos) << shown;
  EXPECT_NE(shown.find("modify document assembly: not allowed"), std::string::npos) << shown;
  EXPECT_NE(shown.find("extract for any purpose: allowed"), std::string::npos) << shown;
}

// Covers the layout, the live preview, the saved labels and the remembered choices of one dialog,
// then the shortcuts list. The later parts build on the saved document.
TEST_F(DialogHost, NumberPagesPreviewsTheLabelsAndWritesWhatTheToolWrites) {
  open_fresh("labels.pdf", 5);
  ok({"command", "id=page.number"});
  EXPECT_EQ(ok({"state"})["dialog"], "NumberPages");
  EXPECT_EQ(widget("From page")["value"], "1");
  EXPECT_EQ(widget("To page")["value"], "1");
  EXPECT_FALSE(ok({"inspect", "query=Labels: 1. Later pages keep their labels."})["widgets"].empty());
  {
    // The range reads "from to to of n"; the controls stand in one column, rows 8 points apart,
    // and the prefix field is 160 points wide.
    const auto rect = [&](const std::string& label, int i) { return widget(label)["rect"][i].get<double>(); };
    // Index 0 is the left edge and 2 the right, so each comparison says that one widget ends
    // before the next begins. Further down, 1 is the top and 3 the bottom.
    EXPECT_LT(rect("From page", 2), rect("to", 0));
    EXPECT_LT(rect("to", 2), rect("To page", 0));
    EXPECT_LT(rect("To page", 2), rect("of 5", 0));
    EXPECT_NEAR(rect("Prefix", 2) - rect("Prefix", 0), 160, 1);
    EXPECT_NEAR(rect("Prefix", 0), rect("From page", 0), 1);
    EXPECT_NEAR(rect("Start", 1) - rect("Prefix", 3), 8, 1);
    // The title heads the body, larger than the row labels, above the rows.
    const auto label = [&](const std::string& text) {
      // Only plain labels count, because the query may also return controls or a dialog of the
      // same name. Without a match the value stays null, which the assertion below catches before
      // a rectangle is read.
      json found = nullptr;
      const json shown = ok({"inspect", "query=" + text});
      for (const json& w : shown["widgets"]) {
        if (w.value("label", "") == text && w.value("role", "") == "Label") found = w;
      }
      return found;
    };
    const json title = label("Number pages");
    const json pages = label("Pages");
    ASSERT_TRUE(title.is_object() && pages.is_object());
    const auto height = [](const json& w) { return w["rect"][3].get<double>() - w["rect"][1].get<double>(); };
    // The margin of 3 points calls for a clearly larger face and not a difference of rounding.
    EXPECT_GT(height(title), height(pages) + 3);
    EXPECT_LT(title["rect"][3].get<double>(), pages["rect"][1].get<double>());
  }
  ok({"click", "label=To page"});
  ok({"type", "text=\"3\""});
  ok({"key", "key=Enter"});
  ok({"click", "label=Style"});
  // Labels are matched without case, so the lower-case numerals are picked by id.
  ok({"click", "id=" + widget("i, ii, iii")["id"].get<std::string>()});
  ok({"click", "label=Prefix"});
  ok({"type", "text=A-"});
  // With three pages in the range the preview spells out the first two labels and the last: A-i,
  // A-ii, an ellipsis, A-iii.
  EXPECT_FALSE(
      ok({"inspect", "query=Labels: A-i, A-ii \u2026 A-iii. Later pages keep their labels."})["widgets"].empty());
  ok({"click", "label=OK"});
  EXPECT_EQ(ok({"state"})["dialog"], nullptr);
  // qpdf reads the file on disk, so the labels have to be saved before they are compared.
  ok({"command", "id=file.save"});

  // The range is given as the dialog had it, pages 1 to 3 of 5, with the start number left to the
  // tool's default.
  const fs::path cli =
      with_tool("labels.pdf", 5,
                {{"tool", "page_number"},
                 {"args", {{"doc", 1}, {"from", 1}, {"to", 3}, {"style", "lower-roman"}, {"prefix", "A-"}}}});
  const auto labels = [](const fs::path& file) {
    const auto run = testing::run_program({"/usr/bin/qpdf", "--json", "--json-key=pagelabels", file.string()});
    return json::parse(run.output, nullptr, false)["pagelabels"];
  };
  const json ours = labels(path("labels.pdf"));
  // Two empty lists would be equal, so the window's file must first be shown to have labels.
  ASSERT_FALSE(ours.empty());
  // The labels compare by what they say; qpdf names each by its object, which may differ.
  const auto said = [](json list) {
    // The list is taken by value, so the original keeps its object names.
    for (json& entry : list) entry["label"].erase("obj");
    return list;
  };
  EXPECT_EQ(said(ours), said(labels(cli)));

  // Reopening keeps the style and prefix; Escape closes without a change.
  ok({"command", "id=page.number"});
  EXPECT_EQ(widget("Style")["value"], "i, ii, iii");
  EXPECT_EQ(widget("Prefix")["value"], "A-");
  ok({"key", "key=Escape"});
  const json state = ok({"state"});
  EXPECT_EQ(state["dialog"], nullptr);
  // The save cleared the edited mark, so a set mark here would come from the cancelled dialog.
  EXPECT_EQ(state["documents"][0]["dirty"], false);

  // The shortcuts list opens over the document and closes with its one button.
  ok({"command", "id=help.shortcuts"});
  EXPECT_EQ(ok({"state"})["dialog"], "Shortcuts");
  EXPECT_FALSE(ok({"inspect", "query=Ctrl+D"})["widgets"].empty());
  // Each row reads the keys first and what they do to the right of them, on the same line.
  const json action = widget("Copy selected text");
  // The row's key text is a single label, the command sign followed by C, and must be matched in
  // full.
  const json key = widget("\u2318C");
  EXPECT_LT(key["rect"][2].get<double>(), action["rect"][0].get<double>());
  EXPECT_NEAR(action["rect"][1].get<double>(), key["rect"][1].get<double>(), 3.0);
  ok({"click", "label=Close"});
  EXPECT_EQ(ok({"state"})["dialog"], nullptr);
}

// Ctrl+W closes an unedited document under an open Number pages dialog: the dialog then keeps
// only its heading, with no OK or Cancel to act on a document that is gone, and Escape closes it.
TEST_F(DialogHost, NumberPagesWithoutADocumentShowsOnlyItsHeading) {
  open_fresh("gone.pdf", 2);
  ok({"command", "id=page.number"});
  ASSERT_EQ(ok({"state"})["dialog"], "NumberPages");
  // Shows that OK was there before the document closed, which gives meaning to its absence
  // afterwards.
  ASSERT_TRUE(control_named("OK").contains("rect"));
  auto keys = RealInput::open(server_->display());
  ASSERT_TRUE(keys.has_value()) << keys.error();
  // A real key press, since the case depends on the shortcut reaching the window while a dialog is
  // open.
  ASSERT_TRUE(keys->tap_holding("w", "Control_L").has_value());
  json state;
  for (int i = 0; i < 200; ++i) {
    state = ok({"state"});
    if (state["documents"].empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Fatal, because the checks on the bare dialog apply only once no document is left.
  ASSERT_TRUE(state["documents"].empty());
  EXPECT_EQ(state["dialog"], "NumberPages");
  EXPECT_FALSE(ok({"inspect", "query=Number pages"})["widgets"].empty());
  // Both the buttons and the rows must be gone. control_named() is used because widget() would
  // report each missing control as a failure.
  for (const std::string label : {"OK", "Cancel", "From page", "Style"}) {
    EXPECT_FALSE(control_named(label).contains("rect")) << label;
  }
  ASSERT_TRUE(keys->tap("Escape").has_value());
  // The state read before Escape still names the dialog, so the loop waits and reads anew until it
  // is gone.
  for (int i = 0; i < 200 && !state["dialog"].is_null(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    state = ok({"state"});
  }
  EXPECT_EQ(state["dialog"], nullptr);
}

// Follows a margin through dragging, a change of unit and typing, then compares the saved boxes.
// Before the drag the defaults are checked: the crop box, inches, no margins and all three pages.
TEST_F(DialogHost, PageBoxesLoadTheCurrentBoxAndSetItOnTheChosenPagesAsTheToolDoes) {
  open_fresh("boxes.pdf", 3);
  ok({"command", "id=page.boxes"});
  EXPECT_EQ(ok({"state"})["dialog"], "PageBoxes");
  EXPECT_EQ(widget("Box")["value"], "CropBox");
  EXPECT_EQ(widget("Units")["value"], "in");
  // Each margin reads with its unit; outside a range the page fields show the whole document.
  EXPECT_EQ(widget("Top")["value"], "0.00 in");
  EXPECT_EQ(widget("From page")["value"], "1");
  EXPECT_EQ(widget("To page")["value"], "3");
  EXPECT_EQ(widget("To page")["enabled"], true);
  EXPECT_FALSE(ok({"inspect", "query=Page 1"})["widgets"].empty()) << "the preview caption";
  // A drag of 10 points moves an inch margin by a hundredth of an inch per point.
  const json top_field = widget("Top");
  // The drag starts at the field's middle and runs level, so the height is used for both ends.
  const double y = (top_field["rect"][1].get<double>() + top_field["rect"][3].get<double>()) / 2;
  const double x = (top_field["rect"][0].get<double>() + top_field["rect"][2].get<double>()) / 2;
  // Two steps of 5: the toolkit starts counting once the pointer is 3 points past the press.
  ok({"drag", "from=" + json({x, y}).dump(), "to=" + json({x + 10, y}).dump(), "steps=2"});
  // 10 points at 0.01 inch each make 0.10 inch.
  EXPECT_EQ(widget("Top")["value"], "0.10 in");
  // The units list inches first, then millimetres, then points.
  ok({"click", "label=Units"});
  // Compares the tops of the rows while the list is open, so a smaller value stands higher.
  const auto row_of = [&](const std::string& unit) { return widget(unit)["rect"][1].get<double>(); };
  EXPECT_LT(row_of("in"), row_of("mm"));
  EXPECT_LT(row_of("mm"), row_of("pt"));
  ok({"click", "label=pt"});
  // Changing the unit converts the margin and does not reset it: 0.10 inch times 72 is 7.20
  // points.
  EXPECT_EQ(widget("Top")["value"], "7.20 pt");
  ok({"click", "label=Top"});
  ok({"type", "text=\"10\""});
  ok({"key", "key=Enter"});
  ok({"click", "label=Left"});
  ok({"type", "text=\"20.5\""});
  ok({"key", "key=Enter"});
  // Typing replaced the old value, and the field shows two decimals with its unit after Enter.
  EXPECT_EQ(widget("Left")["value"], "20.50 pt");
  ok({"click", "label=From"});
  ok({"click", "label=From page"});
  ok({"type", "text=\"2\""});
  ok({"key", "key=Enter"});
  ok({"click", "label=To page"});
  ok({"type", "text=\"3\""});
  ok({"key", "key=Enter"});
  ok({"click", "label=OK"});
  EXPECT_EQ(ok({"state"})["dialog"], nullptr);
  ok({"command", "id=file.save"});

  // The tool takes the margins as one list with the left one first and the top one last, here 20.5
  // and 10 points. Its page list stands for the range 2 to 3 entered in the dialog.
  const fs::path cli =
      with_tool("boxes.pdf", 3,
                {{"tool", "page_set_box"},
                 {"args", {{"doc", 1}, {"box", "crop"}, {"margins", {20.5, 0, 0, 10}}, {"pages", {2, 3}}}}});
  // A page without its own /CropBox gives null, so pages that were left alone can be told from
  // changed ones.
  const auto crop_boxes = [](const fs::path& file) {
    const auto run =
        testing::run_program({"/usr/bin/qpdf", "--json=2", "--json-key=qpdf", "--json-key=pages", file.string()});
    const json tree = json::parse(run.output, nullptr, false);
    json boxes = json::array();
    for (const json& page : tree["pages"]) {
      boxes.push_back(tree["qpdf"][1]["obj:" + page["object"].get<std::string>()]["value"].value("/CropBox", json()));
    }
    return boxes;
  };
  const json ours = crop_boxes(path("boxes.pdf"));
  // Page 1 lies outside the range and must not gain a box.
  EXPECT_EQ(ours[0], nullptr) << ours.dump();
  // On a page of 300 by 200 points the left margin moves the left edge to 20.5, and the top margin
  // lowers the upper edge to 200 - 10 = 190. PDF boxes count upwards from the bottom.
  EXPECT_EQ(ours[1], json({20.5, 0, 300, 190})) << ours.dump();
  EXPECT_EQ(ours, crop_boxes(cli));

  // The next opening reads the second page's box afresh once that page is current.
  ok({"command", "id=page.boxes"});
  // Page 1 is still the current page, so the margins entered for pages 2 and 3 do not show, while
  // the unit chosen earlier is kept.
  EXPECT_EQ(widget("Top")["value"], "0.00 pt") << "page 1 has no crop box";
  ok({"key", "key=Escape"});
}

TEST_F(DialogHost, RotatePagesTurnsThePagesItsChoicesPickAsTheToolDoes) {
  // Pages 1, 3 and 5 are landscape and pages 2 and 4 portrait. A range ending at page 4 then
  // leaves only pages 1 and 3 for an odd, landscape choice.
  const std::vector<std::pair<int, int>> sizes = {{800, 600}, {600, 800}, {800, 600}, {600, 800}, {800, 600}};
  open_bytes("turn.pdf", sized_pdf(sizes));
  ok({"command", "id=page.rotate_dialog"});
  EXPECT_EQ(ok({"state"})["dialog"], "RotatePages");
  EXPECT_EQ(widget("All")["selected"], true);
  EXPECT_EQ(widget("To page")["value"], "5") << "the range ends at the last page";
  // The fields show the full range but stay off while All is chosen.
  EXPECT_EQ(widget("To page")["enabled"], false);
  {
    // "From", its two fields and "of 5" read as one line.
    const auto middle = [&](const std::string& label) {
      const json r = widget(label)["rect"];
      return std::pair{r[0].get<double>(), (r[1].get<double>() + r[3].get<double>()) / 2};
    };
    // Each label must start further right than the one before it, the first further right than the
    // window's edge.
    double left = 0;
    for (const char* label : {"From", "From page", "to", "To page", "of 5"}) {
      const auto [x, y] = middle(label);
      EXPECT_GT(x, left) << label;
      EXPECT_NEAR(y, middle("From page").second, 2) << label;
      left = x;
    }
  }
  ok({"click", "label=Direction:"});
  {
    // A quarter turn each way, then the half turn.
    std::vector<std::string> listed;
    // The whole window is listed, so the role and the ending pick out the rows of the open list.
    // They are compared in the order in which the inspection gives them.
    const json shown = ok({"inspect"});
    for (const json& w : shown["widgets"]) {
      const std::string label = w.value("label", "");
      if (w.value("role", "") == "ListBoxOption" && label.ends_with("degrees")) listed.push_back(label);
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"Clockwise 90 degrees", "Counterclockwise 90 degrees", "180 degrees"}));
  }
  ok({"click", "label=Counterclockwise 90 degrees"});
  ok({"click", "label=From"});
  ok({"click", "label=To page"});
  ok({"type", "text=\"4\""});
  ok({"key", "key=Enter"});
  ok({"click", "label=Rotate:"});
  ok({"click", "label=Odd Pages Only"});
  ok({"click", "label=Orientation"});
  ok({"click", "label=Landscape Pages"});
  ok({"click", "label=OK"});
  ok({"command", "id=file.save"});
  // /Rotate counts clockwise, so a counterclockwise quarter turn is 270 degrees for the tool.
  const fs::path cli = with_tools("turn.pdf", sized_pdf(sizes),
                                  json::array({{{"tool", "page_rotate"},
                                                {"args",
                                                 {{"doc", 1},
                                                  {"degrees", 270},
                                                  {"pages", {1, 2, 3, 4}},
                                                  {"subset", "odd"},
                                                  {"orientation", "landscape"}}}}}));
  const json ours = rotations(path("turn.pdf"));
  // Pages 1 and 3 are turned. Page 5 is odd and landscape too but lies past the end of the range,
  // and untouched pages have no /Rotate at all.
  EXPECT_EQ(ours, json({270, nullptr, 270, nullptr, nullptr})) << ours.dump();
  EXPECT_EQ(ours, rotations(cli));

  // Choices that pick nothing say so and change nothing.
  ok({"command", "id=page.rotate_dialog"});
  // Only the subset is chosen anew. Finding nothing rests on Landscape Pages being kept from the
  // last opening: the even pages, 2 and 4, are 600 by 800 and so portrait.
  ok({"click", "label=Rotate:"});
  ok({"click", "label=Even Pages Only"});
  ok({"click", "label=OK"});
  const json state = ok({"state"});
  EXPECT_EQ(state["notice"], "No pages match those choices");
  EXPECT_EQ(state["documents"][0]["dirty"], false);
}

// Runs three cleanup commands, each on a fresh copy of the marked document, and compares the
// remaining comments and metadata with the tool's result.
TEST_F(DialogHost, CleanupDialogsApplyTheirEditsAsTheToolsDoAndReportWhatWasRemoved) {
  // The notice is matched as a beginning, so a case may give only the stable part of its text, as
  // "Removed " does.
  struct Case {
    std::string name;
    std::string command;
    std::vector<std::vector<std::string>> clicks;
    std::string notice;
    json tool;
  };
  // In the second case the click unticks the comments and leaves the metadata, hence the tool's
  // single category. The third gives the tool no categories, to match sanitizing as a whole.
  const Case cases[] = {
      {"apply.pdf",
       "redact.apply",
       {{"click", "label=Apply"}},
       "Applied 2 redaction marks. Save to remove the content from the file.",
       {{"tool", "redact_apply"}, {"args", {{"doc", 1}}}}},
      {"hidden.pdf",
       "protect.remove_hidden",
       {{"click", "label=Comments and markups"}, {"click", "label=Remove"}},
       "Removed ",
       {{"tool", "doc_remove_hidden"}, {"args", {{"doc", 1}, {"categories", {"metadata"}}}}}},
      {"sanitize.pdf",
       "redact.sanitize",
       {{"click", "label=Sanitize"}},
       "Document sanitized. Save to finish: saving rewrites the whole file.",
       {{"tool", "doc_remove_hidden"}, {"args", {{"doc", 1}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open_bytes(c.name, marked_pdf());
    ok({"command", "id=" + c.command});
    // These checks come before the clicks, while the form still shows what it found: metadata is
    // ticked, and a kind that is absent from the document cannot be chosen.
    if (c.command == "protect.remove_hidden") {
      EXPECT_EQ(widget("Metadata")["toggled"], "true");
      EXPECT_EQ(widget("File attachments")["enabled"], false);
      EXPECT_FALSE(ok({"inspect", "query=None found"})["widgets"].empty());
    }
    if (c.command == "redact.apply") {
      EXPECT_FALSE(ok({"inspect", "query=You are about to apply 2 redaction marks."})["widgets"].empty());
    }
    for (const auto& call : c.clicks) ok(call);
    const json state = ok({"state"});
    EXPECT_EQ(state["dialog"], nullptr);
    EXPECT_TRUE(state["notice"].get<std::string>().starts_with(c.notice)) << state["notice"];
    ok({"command", "id=file.save"});
    ok({"command", "id=file.close"});
    const fs::path cli = with_tools(c.name, marked_pdf(), json::array({c.tool}));
    const json ours = annotation_kinds(path(c.name));
    // Guards the comparison below, which would also pass if neither program had changed anything.
    // The "in-" file still holds the original bytes, as the script saves under another name.
    EXPECT_NE(ours, annotation_kinds(path("in-" + c.name))) << "the document changed: " << ours.dump();
    EXPECT_EQ(ours, annotation_kinds(cli));
  }
  // Without marks the command is refused and opens nothing.
  open_fresh("plain.pdf", 1);
  // Uses ui() because the refusal is expected, and ok() would count it as a failure.
  EXPECT_NE(ui({"command", "id=redact.apply"}).exit_code, 0);
  EXPECT_EQ(ok({"state"})["dialog"], nullptr);
}

// Walks the tabs of one dialog, applies edits made on two of them together, then follows
// protection from the Security tab until it is removed again. The order matters: the removal at
// the end acts on protection that was applied but not yet saved.
TEST_F(DialogHost, DocumentPropertiesShowsTheDocumentAndAppliesItsChangesAsTheToolsDo) {
  open_bytes("props.pdf", described_pdf());
  ok({"command", "id=file.properties"});
  // The state names the open tab in brackets, so a change of tab can be read from it.
  EXPECT_EQ(ok({"state"})["dialog"], "Properties(Description)");
  EXPECT_EQ(widget("Title")["value"], "Report");
  EXPECT_EQ(widget("Author")["value"], "Ann");
  EXPECT_EQ(widget("Subject")["value"], "");
  EXPECT_FALSE(ok({"inspect", "query=Hand"})["widgets"].empty()) << "the producer row";
  EXPECT_TRUE(widget("Close")["enabled"]);
  EXPECT_TRUE(ok({"inspect", "query=Cancel"})["widgets"].empty()) << "nothing changed: only Close";

  // The other tabs, each in the same dialog.
  ok({"click", "label=Fonts"});
  EXPECT_EQ(ok({"state"})["dialog"], "Properties(Fonts)");
  EXPECT_FALSE(ok({"inspect", "query=Type1 \u00b7 Not embedded (substituted)"})["widgets"].empty());
  ok({"click", "label=Advanced"});
  // The page's 612 by 792 points divided by 72.
  EXPECT_FALSE(ok({"inspect", "query=8.50 \u00d7 11.00 in"})["widgets"].empty());
  EXPECT_FALSE(ok({"inspect", "query=" + path("props.pdf").string()})["widgets"].empty());
  ok({"click", "label=Security"});
  EXPECT_FALSE(ok({"inspect", "query=No security"})["widgets"].empty());

  ok({"click", "label=Description"});
  ok({"click", "label=Title"});
  ok({"type", "text=Report 2"});
  // Clicking into the field and typing replaced the old title; otherwise "Report" would stand in
  // front.
  EXPECT_EQ(widget("Title")["value"], "Report 2");
  // The first edit brings the OK button into a dialog that offered only Close.
  EXPECT_TRUE(widget("OK")["enabled"]);
  ok({"click", "label=Initial View"});
  ok({"click", "label=Page layout"});
  ok({"click", "label=Single Page Continuous"});
  ok({"click", "label=Magnification"});
  ok({"click", "label=125%"});
  ok({"click", "label=Hide toolbars"});
  // The choice is read back before OK, so a wrong magnification shows up here and not only in the
  // saved file.
  EXPECT_EQ(widget("Magnification")["value"], "125%");
  ok({"click", "label=OK"});
  json state = ok({"state"});
  EXPECT_EQ(state["dialog"], nullptr);
  EXPECT_EQ(state["documents"][0]["dirty"], true);
  ok({"command", "id=edit.undo"});
  // The title and the view settings come from different tabs, yet a single undo must name and take
  // back the whole change.
  EXPECT_EQ(ok({"state"})["notice"], "Undid Change document properties") << "one history step";
  ok({"command", "id=edit.redo"});
  ok({"command", "id=file.save"});

  // The tools need two steps for what the dialog does in one: one for the title, one for the view.
  // The second gives only the settings that were clicked.
  const fs::path cli = with_tools(
      "props.pdf", described_pdf(),
      json::array(
          {{{"tool", "doc_set_info"}, {"args", {{"doc", 1}, {"key", "Title"}, {"value", "Report 2"}}}},
           {{"tool", "doc_initial_view"},
            {"args", {{"doc", 1}, {"layout", "continuous"}, {"magnification", 125}, {"hide_toolbar", true}}}}}));
  const json ours = opening_of(path("props.pdf"));
  // A fixed check beside the comparison: the continuous single-page layout is written as
  // /OneColumn.
  EXPECT_EQ(ours["layout"], "/OneColumn") << ours.dump();
  EXPECT_EQ(ours, opening_of(cli));

  // The security tab offers protection; its command opens the password dialog after closing.
  ok({"command", "id=protect.properties"});
  EXPECT_EQ(ok({"state"})["dialog"], "Properties(Security)");
  ok({"click", "label=Protect using password\u2026"});
  EXPECT_EQ(ok({"state"})["dialog"], "Protect");
  ok({"click", "label=protect-pw"});
  ok({"type", "text=pw"});
  ok({"click", "label=protect-pw2"});
  ok({"type", "text=pw"});
  ok({"click", "label=Apply"});
  ok({"command", "id=protect.properties"});
  // The tab describes the protection that was just applied, although the file on disk does not
  // have it yet.
  EXPECT_FALSE(ok({"inspect", "query=AES, 256-bit"})["widgets"].empty());
  EXPECT_FALSE(ok({"inspect", "query=protection is applied when you save"})["widgets"].empty());
  // The change and remove buttons stand under how it was opened, above what it allows.
  {
    // The bottom of one row is compared with the top of the button, then the tops of the button
    // and the following row, which together give the order down the tab.
    const double opened = widget("Opened with")["rect"][3].get<double>();
    const double change = widget("Change settings\u2026")["rect"][1].get<double>();
    const double printing = widget("Printing")["rect"][1].get<double>();
    EXPECT_LT(opened, change);
    EXPECT_LT(change, printing);
  }
  ok({"click", "label=Remove security"});
  state = ok({"state"});
  EXPECT_EQ(state["dialog"], nullptr);
  EXPECT_EQ(state["notice"], "Security will be removed when you save");
  ok({"command", "id=file.save"});
  // The earlier save came before the password was set and this one after its removal, so the file
  // has to be plain.
  EXPECT_NE(encryption(path("props.pdf"), "").find("File is not encrypted"), std::string::npos);
}

// The Window Options' "Show:" row holds its two choices beside it, and choosing the title there
// writes the viewer preference the automation tool writes.
TEST_F(DialogHost, InitialViewShowsFileNameOrTitleOnOneRow) {
  open_bytes("view.pdf", described_pdf());
  ok({"command", "id=file.properties"});
  ok({"click", "label=Initial View"});
  // All three widgets are read from one unchanged tab, so their rectangles can be compared with
  // each other.
  const json show = widget("Show:");
  const json name = widget("File Name");
  const json title = widget("Document Title");
  // Fatal, because a widget that was not found has no rectangle to read numbers from.
  ASSERT_TRUE(show["rect"].is_array() && name["rect"].is_array() && title["rect"].is_array());
  // The label's text lies within the height of each choice beside it.
  for (const json& choice : {name, title}) {
    EXPECT_GE(show["rect"][1].get<double>(), choice["rect"][1].get<double>()) << show.dump() << choice.dump();
    EXPECT_LE(show["rect"][3].get<double>(), choice["rect"][3].get<double>()) << show.dump() << choice.dump();
  }
  // From left to right the row reads the label, the file name, then the document title, without
  // overlap.
  EXPECT_LT(show["rect"][2].get<double>(), name["rect"][0].get<double>());
  EXPECT_LT(name["rect"][2].get<double>(), title["rect"][0].get<double>());
  // Clicks by the id of the widget already measured, so the label need not be searched for again.
  ok({"click", "id=" + title["id"].get<std::string>()});
  ok({"click", "label=OK"});
  ok({"command", "id=file.save"});
  const json ours = opening_of(path("view.pdf"));
  EXPECT_EQ(ours["preferences"].value("/DisplayDocTitle", json()), true) << ours.dump();
}

// The page dialogs open with their title heading the body, larger than the rows under it.
TEST_F(DialogHost, PageDialogsHeadTheirBodyWithTheirTitle) {
  open_fresh("heads.pdf", 3);
  // Each entry is a command, the heading it must show and a text of ordinary size from the rows
  // below, against which the heading is measured.
  for (const auto& [command, title, row] : {std::tuple{"page.extract", "Extract pages", "1 page selected."},
                                            std::tuple{"page.rotate_dialog", "Rotate Pages", "Direction:"}}) {
    SCOPED_TRACE(title);
    ok({"command", std::string("id=") + command});
    // Declared inside the loop so that a rectangle from the first dialog cannot stand in for one
    // missing from the second.
    json heading;
    json below;
    const auto height = [](const json& w) { return w["rect"][3].get<double>() - w["rect"][1].get<double>(); };
    // A face used for the first time is ready a frame later.
    for (int i = 0; i < 40; ++i) {
      const json shown = ok({"inspect"});
      for (const json& w : shown["widgets"]) {
        if (w.value("role", "") == "Label" && w.value("label", "") == title) heading = w;
        if (w.value("role", "") == "Label" && w.value("label", "") == row) below = w;
      }
      // Both texts must be there from the first reading on; only their size is given time, up to
      // 40 readings 50 ms apart.
      ASSERT_TRUE(heading.contains("rect") && below.contains("rect")) << shown.dump();
      if (height(heading) > height(below) + 3) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_GT(height(heading), height(below) + 3);
    EXPECT_LT(heading["rect"][3].get<double>(), below["rect"][1].get<double>());
    // The dialog must be gone before the next command opens the other one.
    ok({"key", "key=Escape"});
    EXPECT_EQ(ok({"state"})["dialog"], nullptr);
  }
}

}  // namespace
}  // namespace quirelet::gui
