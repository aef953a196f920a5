// The signing screens in the real window: a self-signed digital ID made in the Configure step
// signs a small file through the signing dialog, pdfsig finds the saved signature intact, and the
// Signatures panel shows what the command-line tool's sign_list reports, before and after its
// certificate is trusted from the row's menu; the certificate viewer and the signed version.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "quirelet/testing/testing.hpp"
#include "real_input.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The references count the add calls from 1: catalog 1, page tree 2, page 3, content stream 4.
// Adding an object in between shifts the numbers. with_update and the revision test also rely on
// the catalog being object 1 and the page tree object 2.
std::string one_page_pdf() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R >>");
  pdf.add_stream("", "0 0 1 rg 50 50 200 200 re f");
  return pdf.build("/Root 1 0 R");
}

// `base` with an incremental update that adds or replaces `objects` (number, body), as a
// program that saves incrementally writes it.
std::string with_update(const std::string& base, const std::vector<std::pair<int, std::string>>& objects, int size) {
  // "startxref" is nine letters and a line break follows it, hence 10. The search runs from the
  // end because a file that was updated before holds several of them, and /Prev must name the
  // newest section. For a tail of "812\n%%EOF\n" the next line keeps "812".
  const std::string tail = base.substr(base.rfind("startxref") + 10);
  const std::string previous = tail.substr(0, tail.find('\n'));
  std::string out = base;
  // The table is gathered in a string of its own while the objects go to `out`, since it stands
  // after them in the file but needs the offset of each one.
  std::string xref = "xref\n";
  for (const auto& [number, body] : objects) {
    char entry[32];
    // The offset is read before the object is appended, so it points at the first digit of "5 0
    // obj". An entry must be exactly 20 bytes: 10 digits, a space, 5 digits, a space, "n", a space
    // and the line break. With its terminator that is 21 characters, which fits the buffer.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", out.size());
    xref += std::to_string(number) + " 1\n" + entry;
    out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  }
  // Taken after the last object and before the table is appended, so that startxref leads to the
  // word "xref". `size` has to be one more than the highest object number in the whole file, not
  // in this update: 6 once object 5 exists, 7 once object 6 does.
  const std::size_t xref_at = out.size();
  out += xref + "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R /Prev " + previous + " >>\nstartxref\n" +
         std::to_string(xref_at) + "\n%%EOF\n";
  return out;
}

// Fixture that works the window from outside: a helper sends a command with ok() and reads the
// answer as JSON. Two files in the scratch folder stand in for the system's file dialogs: a test
// appends its answers to answers.txt, and what the window asked is read from answers.txt.asked.
// tool_signatures runs the command-line program on the saved file, which gives the tests a second
// reading to compare the panel with.
class SigningScreensWindow : public WindowSession {
 protected:
  // The path is handed over in the environment, so it has to be set as the window starts. The file
  // itself need not exist then; the first answer() creates it.
  void SetUp() override { start_window({{"QUIRELET_DIALOG_ANSWERS", (scratch_.path() / "answers.txt").string()}}); }

  fs::path write(const std::string& name, const std::string& bytes) {
    // Binary mode keeps the bytes as built, which the offsets in a PDF's cross-reference table
    // depend on. The unnamed stream closes at the end of its statement, so the file is complete
    // when the path is returned.
    const fs::path path = scratch_.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  void answer(const fs::path& path) {
    // Appends one path per line, so answers given for several dialogs stay in the order of the
    // calls. Call it before the click or key that opens the dialog, or the window finds no answer
    // waiting.
    std::ofstream(scratch_.path() / "answers.txt", std::ios::app) << path.string() << "\n";
  }
  std::string asked() {
    // Returns the whole record since the window started, one line per dialog with its parts
    // separated by tabs. A comparison with one full line therefore also shows that no other dialog
    // was opened before. A record that does not exist yet reads as an empty string.
    std::ifstream in(scratch_.path() / "answers.txt.asked");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The label is the text on screen, so after a change of language a test must click the
  // translated word, or switch back to English first.
  void click(const std::string& label) { ok({"click", "label=" + label}); }
  // Types into the text field of that name (a check box may share it).
  void type_into(const std::string& field, const std::string& text) {
    // The text is added to what the field already holds, as keys would add it. The tests use this:
    // "sesame" and then "!" make the password "sesame!". The label is compared again below,
    // because the query may also find widgets whose label merely contains the word.
    const json found = ok({"inspect", "query=" + field});
    std::optional<std::string> id;
    for (const json& widget : found["widgets"]) {
      const std::string role = widget.value("role", "");
      if (widget.value("label", "") == field && (role == "TextInput" || role == "PasswordInput")) {
        // An id may arrive as a string or as a number; dump() would put quotes round a string, so
        // that case is read with get instead.
        id = widget["id"].is_string() ? widget["id"].get<std::string>() : widget["id"].dump();
      }
    }
    // The assertion leaves this helper alone. The test that called it goes on, with the field left
    // as it was.
    ASSERT_TRUE(id.has_value()) << "no field " << field;
    ok({"click", "id=" + *id});
    ok({"type", "text=" + text});
  }
  // Asks the window anew on each call. A value kept in a variable is a snapshot from that moment
  // and has to be fetched again after the next click.
  json signing() { return ok({"state"})["signing"]; }
  std::size_t shown(const std::string& text) {
    // Counts the widgets whose label is exactly `text`, at this moment and without waiting. A
    // count of 0 proves something is gone only when an earlier step has already waited for the
    // screen to change; otherwise it may just be too early. Tests compare with 1 to catch a text
    // that is listed twice.
    std::size_t count = 0;
    const json found = ok({"inspect", "query=" + text});
    for (const json& widget : found["widgets"]) count += widget.value("label", "") == text;
    return count;
  }
  json shown_when(const std::string& text) {
    // Looks up to 200 times with 50 ms between, so it gives up after 10 seconds or a little more.
    // It returns the first widget with exactly that label. When none comes, the failure is
    // recorded, the test runs on and the result is a null value with no "rect" in it.
    for (int i = 0; i < 200; ++i) {
      const json found = ok({"inspect", "query=" + text})["widgets"];
      for (const json& widget : found) {
        if (widget.value("label", "") == text) return widget;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "never shown: " << text;
    return nullptr;
  }
  void secondary_click(const json& widget) {
    // A rect is left, top, right, bottom, and the click goes to its middle: [10, 20, 110, 40]
    // gives x 60 and y 30. The position is the one `widget` had when it was read, so read it again
    // if the panel has moved since.
    const json& r = widget["rect"];
    ok({"click", "x=" + std::to_string((r[0].get<double>() + r[2].get<double>()) / 2),
        "y=" + std::to_string((r[1].get<double>() + r[3].get<double>()) / 2), "button=secondary"});
  }
  std::string notice_starting(const std::string& start) {
    // The notice is null while there is none, and reading null as a string would throw, so its
    // type is tested first. The text returned comes from the same state that met the condition, so
    // a later notice cannot slip in between.
    return state_when(
               [&](const json& s) {
                 return s["notice"].is_string() && s["notice"].get<std::string>().starts_with(start);
               },
               "the notice never came")["notice"]
        .get<std::string>();
  }
  // The outputs of a script of tools run by the command-line program.
  std::vector<json> run_tools(const json& script) { return run_cli_script(script, "/"); }
  // Opens the file, runs the steps of `before`, then lists, all in one script; "doc": 1 is the
  // first document opened in it. Steps such as sign_trust must go in here to act on the same run
  // as the listing. The last output is the listing, and without outputs the result is null.
  json tool_signatures(const fs::path& pdf, const json& before = json::array()) {
    json script = json::array({{{"tool", "doc_open"}, {"args", {{"path", pdf.string()}}}}});
    for (const json& step : before) script.push_back(step);
    script.push_back({{"tool", "sign_list"}, {"args", {{"doc", 1}}}});
    const auto outputs = run_tools(script);
    return outputs.empty() ? json() : outputs.back();
  }
};

// One long path in which the stages build on each other: the ID made first signs the file, the
// signed file fills the panel, and the trust given from the panel is what the certificate viewer
// shows later. Moving a stage means checking what the later ones expect to find.
TEST_F(SigningScreensWindow, NewSelfSignedIdSignsAFileThePanelAndPdfsigAgreeOn) {
  const fs::path input = write("contract.pdf", one_page_pdf());
  ok({"open", "path=" + input.string()});
  // Certifying invisibly needs no rectangle on the page, so the dialog is there at once. It starts
  // at Configure because no digital ID is known yet; with one it would start at ChooseId, as the
  // tests further down show. Level 2 permits form fill-in and digital signatures.
  command("sign.certify_invisible");
  EXPECT_EQ(ok({"state"})["dialog"], "Sign");
  json dialog = signing()["dialog"];
  EXPECT_EQ(dialog["step"], "Configure");
  EXPECT_EQ(dialog["certify_level"], 2);
  EXPECT_EQ(shown("Back"), 0u) << "with no digital ID there is nothing to go back to";
  // In German too every field starts 12 points after the longest label of the form.
  ok({"set", "key=language", "value=de"});
  (void)shown_when("Organisationseinheit");
  // The label and its text field share one name, so the role tells them apart: here the label's
  // rectangle is wanted, and for "Name" below the text field's.
  json unit;
  const json units = ok({"inspect", "query=Organisationseinheit"})["widgets"];
  for (const json& w : units) {
    if (w.value("role", "") == "Label") unit = w["rect"];
  }
  ASSERT_FALSE(unit.is_null());
  json field;
  const json named = ok({"inspect", "query=Name"})["widgets"];
  for (const json& w : named) {
    if (w.value("label", "") == "Name" && w.value("role", "") == "TextInput") field = w["rect"];
  }
  ASSERT_FALSE(field.is_null());
  // The widest label of the column the unit's label stands in (the lines above and below the
  // grid reach past the fields).
  double widest = 0;
  // The limit is set high so that the listing covers the whole window. A label counts when its
  // left edge is within 0.5 of the unit label's and it ends before the field begins, which keeps
  // to the one column of the form.
  const json all = ok({"inspect", "role=Label", "limit=2000"})["widgets"];
  for (const json& w : all) {
    if (w.contains("rect") && std::abs(w["rect"][0].get<double>() - unit[0].get<double>()) < 0.5 &&
        w["rect"][2].get<double>() < field[0].get<double>()) {
      widest = std::max(widest, w["rect"][2].get<double>());
    }
  }
  // With the widest label ending at 188, the fields should begin at 200. The tolerance of 2.5
  // accepts gaps from 9.5 to 14.5.
  EXPECT_NEAR(field[0].get<double>() - widest, 12, 2.5);
  // The clicks and fields below are named in English, so the language has to be set back before
  // them.
  ok({"set", "key=language", "value=en"});

  // Saving the empty form comes first: the error must show in the dialog, which stays on its step,
  // before the fields are filled in.
  click("Save");
  EXPECT_EQ(signing()["dialog"]["error"], "Enter a name.");
  type_into("Name", "Jane Tester");
  type_into("Password", "sesame!");
  type_into("Confirm Password", "sesame!");
  click("Save");
  // Making the ID takes time, so the step is waited for. The dialog is then taken from the very
  // state that met the condition.
  dialog = state_when([](const json& s) { return s["signing"]["dialog"]["step"] == "ChooseId"; },
                      "the new ID was never made")["signing"]["dialog"];
  EXPECT_EQ(dialog["selected_id"], 0);
  const json ids = signing()["digital_ids"];
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0]["name"], "Jane Tester");
  // The file takes its name from the name typed in the form. Its path is used again below, where
  // the command-line tool trusts the same certificate.
  const fs::path id_file = scratch_.path() / "xdg" / "Vellumor" / "Digital IDs" / "Jane Tester.p12";
  EXPECT_EQ(ids[0]["path"], id_file.string());
  ASSERT_TRUE(fs::exists(id_file));

  click("Continue");
  EXPECT_EQ(signing()["dialog"]["step"], "SignAs");
  EXPECT_EQ(shown("The signature will be invisible."), 1u);
  type_into("Reason", "Approved");
  // One character short on purpose: the first try fails with the wrong password, and typing the
  // missing "!" later completes it in the same field.
  type_into("Digital ID password", "sesame");
  click("Sign");
  EXPECT_EQ(signing()["dialog"]["error"], "The password is incorrect.");
  EXPECT_EQ(ok({"state"})["dialog"], "Sign");
  // The error belongs to the dialog. It must not appear as the window's notice as well.
  EXPECT_NE(ok({"state"})["notice"], "The password is incorrect.");
  // What was typed stays; finishing the password signs.
  type_into("Digital ID password", "!");
  const fs::path out = scratch_.path() / "contract_signed.pdf";
  answer(out);
  click("Sign");
  EXPECT_EQ(notice_starting("Signed and saved to "), "Signed and saved to " + out.string());
  // The record holds this one line, which also shows that the try with the wrong password stopped
  // before it asked where to save. The suggested name is the input's with "_signed" added.
  EXPECT_EQ(asked(), "save_file\t\tPDF: pdf\tcontract_signed.pdf\n");
  json state = ok({"state"});
  EXPECT_EQ(state["dialog"], nullptr);
  EXPECT_EQ(state["signing"]["dialog"], nullptr);
  // The open document has become the signed file: its path is the new one, and it has no unsaved
  // changes, since what is shown is what was written.
  EXPECT_EQ(state["documents"][0]["path"], out.string());
  EXPECT_EQ(state["documents"][0]["dirty"], false);
  EXPECT_EQ(state["panels"]["side_panel"], "Signatures");
  // Closed from the rail, the panel comes back from the signature banner over the pages.
  press("Signatures");
  EXPECT_NE(ok({"state"})["panels"]["side_panel"], "Signatures");
  press("Signature panel");
  EXPECT_EQ(ok({"state"})["panels"]["side_panel"], "Signatures");

  // pdfsig reads the file independently of the program's own code. Its "Signature is Valid" speaks
  // of the signed bytes, not of trust in the certificate, so it does not clash with the status
  // "unknown" that sign_list gives below for a signer nobody has trusted.
  const auto pdfsig = testing::run_program({"/usr/bin/pdfsig", out.string()});
  EXPECT_NE(pdfsig.output.find("Signature Validation: Signature is Valid."), std::string::npos) << pdfsig.output;
  EXPECT_NE(pdfsig.output.find("Signer Certificate Common Name: Jane Tester"), std::string::npos) << pdfsig.output;

  // The panel's row says what sign_list says of the saved file.
  const json listed = tool_signatures(out);
  ASSERT_EQ(listed["signatures"].size(), 1u);
  const json& signature = listed["signatures"][0];
  EXPECT_EQ(signature["status"], "unknown");
  EXPECT_EQ(signature["reason"], "Approved");
  // The row's title is put together from the tool's listing, not written out, so the panel has to
  // agree on both the revision and the signer for the title to be found.
  const std::string title = "Rev. " + std::to_string(signature["revision"].get<int>()) + ": Certified by " +
                            signature["signer"].get<std::string>();
  {
    // Before its title the row shows the status: a signature of unknown validity, in orange.
    const auto row = widget_rect(title);
    ASSERT_TRUE(row.has_value());
    const fs::path shot = scratch_.path() / "rows.png";
    ok({"screenshot", "--out", shot.string()});
    const auto picture = ui::testing::read_png(shot);
    ASSERT_TRUE(picture.has_value()) << picture.error();
    // Looks at the strip 24 pixels wide to the left of the title, and 4 pixels above and below it.
    // A pixel counts when its three channels together differ from (230, 134, 25) by less than 40:
    // (220, 140, 30) differs by 21 and counts, (200, 134, 60) by 65 and does not. Blended edges
    // drop out this way, and 4 pixels are enough.
    int orange = 0;
    const int x1 = static_cast<int>((*row)[0].get<double>());
    for (int y = static_cast<int>((*row)[1].get<double>()) - 4; y < static_cast<int>((*row)[3].get<double>()) + 4;
         ++y) {
      for (int x = x1 - 24; x < x1; ++x) {
        const auto p = picture->at(x, y);
        orange += std::abs(p[0] - 0xe6) + std::abs(p[1] - 0x86) + std::abs(p[2] - 0x19) < 40;
      }
    }
    EXPECT_GE(orange, 4);
  }
  // A click on the title opens the row, and the heading, the reason and the sentences checked
  // below stand inside it.
  click(title);
  const json heading = shown_when("Signature validity is UNKNOWN:");
  EXPECT_EQ(shown("Reason: Approved"), 1u);
  {
    // The signing time reads year-month-day hours:minutes, as the window's other dates do.
    std::vector<std::string> times;
    const json found = ok({"inspect", "query=Signing time"});
    for (const json& widget : found["widgets"]) {
      const std::string label = widget.value("label", "");
      if (label.starts_with("Signing time: ")) times.push_back(label);
    }
    ASSERT_EQ(times.size(), 1u);
    // regex_match tests the whole label, so anything after the minutes fails: "Signing time:
    // 2024-05-06 07:08" passes and the same with ":09" added does not.
    EXPECT_TRUE(std::regex_match(times[0], std::regex(R"(Signing time: \d{4}-\d{2}-\d{2} \d{2}:\d{2})"))) << times[0];
  }
  for (const json& sentence : signature["details"])
    EXPECT_EQ(shown("• " + sentence.get<std::string>()), 1u) << sentence;

  // Trusting the signer from the row's menu makes the panel agree with sign_list after sign_trust.
  secondary_click(heading);
  // The heading changes some time after the menu item is clicked, so the new wording is waited for
  // before the tool's answer is compared.
  click("Add to trusted certificates");
  shown_when("Signature is valid:");
  // The script trusts the certificate itself, reading it from the ID file with its password, and
  // lists the signatures in the same run.
  const json trusted = tool_signatures(
      out, json::array({{{"tool", "sign_trust"}, {"args", {{"paths", {id_file.string()}}, {"password", "sesame!"}}}}}));
  EXPECT_EQ(trusted["signatures"][0]["status"], "valid");
  EXPECT_EQ(signing()["trusted"], json::array({"Jane Tester"}));
  ok({"screenshot", "--out", (scratch_.path() / "panel.png").string()});
  fs::copy_file(scratch_.path() / "panel.png", "/tmp/signing_panel.png", fs::copy_options::overwrite_existing);

  // The certificate viewer shows the one self-signed certificate, trusted now.
  secondary_click(shown_when("Signature is valid:"));
  click("Show certificate…");
  EXPECT_EQ(ok({"state"})["dialog"], "CertificateViewer");
  EXPECT_EQ(signing()["viewer"]["certificates"], json::array({"Jane Tester"}));
  click("Details");
  EXPECT_EQ(shown("Yes"), 1u) << "the self-signed row";
  {
    // The detail labels are drawn in the secondary text colour (94, 94, 102 in the light theme):
    // their darkest pixel is darker than the weaker grey (107, 107, 115) and lighter than the
    // values' text colour.
    const auto label = widget_rect("Serial number");
    // The rectangle must exist before it is used to read pixels; without this check a missing
    // label would end the test in a crash instead of a message.
    ASSERT_TRUE(label.has_value());
    const fs::path shot = scratch_.path() / "details.png";
    ok({"screenshot", "--out", shot.string()});
    const auto picture = ui::testing::read_png(shot);
    ASSERT_TRUE(picture.has_value()) << picture.error();
    // The edges of letters blend into the light background, so the darkest pixel comes nearest to
    // the text's true colour. Only the red channel is read. The bounds leave 81 to 103: the
    // expected 94 passes, while the weaker grey with 107 does not.
    int darkest = 255;
    for (int y = static_cast<int>((*label)[1].get<double>()); y < static_cast<int>((*label)[3].get<double>()); ++y) {
      for (int x = static_cast<int>((*label)[0].get<double>()); x < static_cast<int>((*label)[2].get<double>()); ++x)
        darkest = std::min(darkest, static_cast<int>(picture->at(x, y)[0]));
    }
    EXPECT_LT(darkest, 104);
    EXPECT_GT(darkest, 80);
  }
  click("Trust");
  // The signer was trusted from the row's menu above, so the tab says so and no longer offers to
  // add the certificate.
  EXPECT_EQ(shown("This certificate is in your list of trusted certificates."), 1u);
  EXPECT_EQ(shown("Add to Trusted Certificates"), 0u);
  ok({"screenshot", "--out", "/tmp/signing_viewer.png"});
  click("OK");
  EXPECT_EQ(ok({"state"})["dialog"], nullptr);

  // The signed version opens beside it as a document of its own.
  secondary_click(shown_when("Signature is valid:"));
  click("View signed version");
  // Waits until two documents are open. The signed version has a name but a null path: it was
  // taken out of the open file and has no file of its own.
  const json documents = documents_when(2);
  EXPECT_EQ(documents[1]["name"], "contract_signed (signed version).pdf");
  EXPECT_EQ(documents[1]["path"], nullptr);
}

// A certificate trusted through the window is trusted again after a restart: the settings
// record keeps what the engine trusts, and the list read at start reaches the engine.
TEST_F(SigningScreensWindow, ACertificateTrustedInTheWindowStaysTrustedAfterARestart) {
  const fs::path id_file = scratch_.path() / "clerk.p12";
  const fs::path out = scratch_.path() / "minutes_signed.pdf";
  const fs::path input = write("minutes.pdf", one_page_pdf());
  // The command-line program prepares the ID and the signed file, which leaves the window's own
  // lists empty at the start. sign_document gets no "certify" here, so the row reads "Signed by"
  // and not "Certified by".
  run_tools(json::array(
      {{{"tool", "sign_id_create"},
        {"args", {{"name", "Clerk"}, {"password", "opensesame"}, {"key", "p256"}, {"path", id_file.string()}}}},
       {{"tool", "doc_open"}, {"args", {{"path", input.string()}}}},
       {{"tool", "sign_document"},
        {"args", {{"doc", 1}, {"id", id_file.string()}, {"password", "opensesame"}, {"out", out.string()}}}}}));
  // The outputs of the script are not looked at. That the file exists is the sign that its steps
  // went through.
  ASSERT_TRUE(fs::exists(out));
  const std::string title =
      "Rev. " + std::to_string(tool_signatures(out)["signatures"][0]["revision"].get<int>()) + ": Signed by Clerk";
  // Used before and after the restart, so that both windows reach the row in the same way. The
  // title is waited for before the click, since the panel fills after the document has opened.
  const auto show_signature = [&] {
    ok({"open", "path=" + out.string()});
    documents_when(1);
    command("sign.panel");
    click(shown_when(title)["label"].get<std::string>());
  };
  show_signature();
  secondary_click(shown_when("Signature validity is UNKNOWN:"));
  click("Add to trusted certificates");
  shown_when("Signature is valid:");
  EXPECT_EQ(signing()["trusted"], json::array({"Clerk"}));

  // Closed as its close button closes it, and started again on the same settings.
  ASSERT_TRUE(server_->close_windows().has_value());
  // The process must have ended before the saved settings are read by a new one, so its end is
  // waited for, up to 60 seconds. Then the handles to the old window are dropped and its control
  // file is removed, so that start_window cannot take up what the ended window left behind.
  const auto ended = window_->wait(std::chrono::seconds(60));
  ASSERT_TRUE(ended.has_value()) << ended.error();
  window_.reset();
  connection_.reset();
  fs::remove(control());
  start_window({{"QUIRELET_DIALOG_ANSWERS", (scratch_.path() / "answers.txt").string()}});
  // Checked before a document is opened: the name can come only from the settings read at the
  // start. The heading further down then shows that the trust also acts on a signature.
  EXPECT_EQ(signing()["trusted"], json::array({"Clerk"}));
  show_signature();
  shown_when("Signature is valid:");
}

// A linearized file keeps two cross-reference sections in its one saved revision: signed twice,
// its signatures are numbered by the revisions the signings saved, 2 and 3, not by sections.
TEST_F(SigningScreensWindow, TheSignaturesOfALinearizedFileSignedTwiceAreNumberedByTheirRevisions) {
  const fs::path plain = write("plain.pdf", one_page_pdf());
  const fs::path linear = scratch_.path() / "linear.pdf";
  const auto linearized = testing::run_program({"/usr/bin/qpdf", "--linearize", plain.string(), linear.string()});
  // Exit code 0 is asked for, so a run in which qpdf merely warns, and returns 3, is refused as
  // well. The rest of the test depends on a proper linearized file.
  ASSERT_EQ(linearized.exit_code, 0) << linearized.output;
  const fs::path id_file = scratch_.path() / "clerk.p12";
  const fs::path once = scratch_.path() / "once.pdf";
  const fs::path twice = scratch_.path() / "twice.pdf";
  run_tools(json::array(
      {{{"tool", "sign_id_create"},
        {"args", {{"name", "Clerk"}, {"password", "opensesame"}, {"key", "p256"}, {"path", id_file.string()}}}}}));
  // The second round signs what the first one wrote: linear to once, then once to twice. Each
  // round is a run of its own, so the document is number 1 both times.
  for (const auto& [from, to] : {std::pair{linear, once}, std::pair{once, twice}}) {
    run_tools(json::array(
        {{{"tool", "doc_open"}, {"args", {{"path", from.string()}}}},
         {{"tool", "sign_document"},
          {"args", {{"doc", 1}, {"id", id_file.string()}, {"password", "opensesame"}, {"out", to.string()}}}}}));
    ASSERT_TRUE(fs::exists(to)) << "signing " << from << " wrote nothing";
  }
  const auto pdfsig = testing::run_program({"/usr/bin/pdfsig", twice.string()});
  // pdfsig counts signatures from 1, so "Signature #2" means that the second signing kept the
  // first signature in the file.
  ASSERT_NE(pdfsig.output.find("Signature #2"), std::string::npos) << pdfsig.output;
  ok({"open", "path=" + twice.string()});
  documents_when(1);
  command("sign.panel");
  shown_when("Rev. 2: Signed by Clerk");
  shown_when("Rev. 3: Signed by Clerk");
  // Counted by cross-reference sections, the original would take up 1 and 2 and the signings would
  // read Rev. 3 and Rev. 4. The two titles looked for here would give such a count away. They are
  // tested after the right ones have appeared, so the panel is known to be filled.
  for (const char* other : {"Rev. 1: Signed by Clerk", "Rev. 4: Signed by Clerk"}) {
    EXPECT_EQ(shown(other), 0u) << other;
  }
}

// The other way into the dialog: a visible signature whose place is drawn by hand, with an ID that
// already exists as a file. It also covers the Enter key, and what the form keeps after a failure
// and drops after a success.
TEST_F(SigningScreensWindow, IdFromAFileSignsTheRectangleDrawnOnThePage) {
  const fs::path id_file = scratch_.path() / "tool id.p12";
  run_tools(json::array({{{"tool", "sign_id_create"},
                          {"args",
                           {{"name", "Tool Maker"},
                            {"password", "opensesame"},
                            {"key", "p256"},
                            {"email", "tool@example.com"},
                            {"path", id_file.string()}}}}}));
  ASSERT_TRUE(fs::exists(id_file));
  const fs::path input = write("form.pdf", one_page_pdf());
  ok({"open", "path=" + input.string()});
  command("sign.digital");
  EXPECT_EQ(ok({"state"})["notice"], "Drag to draw the area where the signature should appear.");
  const json page = state_with_page()["active"]["pages_on_screen"][0]["rect"];
  // The page's corner in the window, from which both drags are measured. The first is 7.5 wide,
  // just too narrow to count, and the second is 200 wide and 70 high.
  const double left = page[0].get<double>(), top = page[1].get<double>();
  // A box under 8 points wide is let go of, and the tool waits for another.
  ok({"drag", "from=" + json({left + 40, top + 40}).dump(), "to=" + json({left + 47.5, top + 110}).dump(), "steps=8"});
  // There is no change to wait for when nothing should happen, so the test pauses and then looks.
  // Without the pause a dialog that opens late would be missed.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(ok({"state"})["dialog"].is_null());
  ok({"drag", "from=" + json({left + 40, top + 40}).dump(), "to=" + json({left + 240, top + 110}).dump(), "steps=8"});
  const json dialog =
      state_when([](const json& s) { return s["dialog"] == "Sign"; }, "the dialog never opened")["signing"]["dialog"];
  EXPECT_EQ(dialog["step"], "Configure");
  // This command makes a plain signature, not a certification; the saved file confirms it below,
  // where "certify" is null and the row reads "Signed by".
  EXPECT_EQ(dialog["certify"], false);
  ASSERT_TRUE(dialog["placement"].is_array());

  click("Use a Digital ID from a file");
  type_into("File (.p12, .pfx)", id_file.string());
  // The last letter is left out and typed after the failed try, which works only because the field
  // keeps its text.
  type_into("Password", "opensesam");
  click("Continue");
  EXPECT_EQ(signing()["dialog"]["error"], "The password is incorrect.");
  EXPECT_EQ(signing()["dialog"]["file_path"], id_file.string()) << "a failure keeps what was typed";
  type_into("Password", "e");
  click("Continue");
  json state = ok({"state"})["signing"];
  EXPECT_EQ(state["dialog"]["step"], "ChooseId");
  EXPECT_EQ(state["dialog"]["create_new"], true) << "the form starts afresh";
  // The ID is listed under the path of the file chosen, and its e-mail address is read from the
  // certificate made above.
  ASSERT_EQ(state["digital_ids"].size(), 1u);
  EXPECT_EQ(state["digital_ids"][0]["path"], id_file.string());
  EXPECT_EQ(state["digital_ids"][0]["email"], "tool@example.com");

  click("Continue");
  // The appearance is offered because this signature has a place on the page. The invisible one in
  // the first test shows a sentence instead.
  EXPECT_EQ(shown("Appearance"), 1u);
  // Enter in the reason field does not sign; Enter in the password field does.
  type_into("Reason", "Checked");
  ok({"key", "key=Enter"});
  EXPECT_EQ(ok({"state"})["dialog"], "Sign");
  const fs::path out = scratch_.path() / "form_signed.pdf";
  answer(out);
  type_into("Digital ID password", "opensesame");
  ok({"key", "key=Enter"});
  notice_starting("Signed and saved to ");
  // One line for the whole test: had Enter in the reason field started the signing, the record
  // would hold a second one.
  EXPECT_EQ(asked(), "save_file\t\tPDF: pdf\tform_signed.pdf\n");

  const auto pdfsig = testing::run_program({"/usr/bin/pdfsig", out.string()});
  EXPECT_NE(pdfsig.output.find("Signature Validation: Signature is Valid."), std::string::npos) << pdfsig.output;
  const json listed = tool_signatures(out);
  ASSERT_EQ(listed["signatures"].size(), 1u);
  const json& signature = listed["signatures"][0];
  EXPECT_EQ(signature["visible"], true);
  EXPECT_EQ(signature["page"], 1);
  EXPECT_EQ(signature["certify"], nullptr);
  // The name of the new field was not chosen by the test, so it is taken from the tool's listing,
  // as the revision is.
  click("Rev. " + std::to_string(signature["revision"].get<int>()) + ": Signed by Tool Maker");
  shown_when("Field: " + signature["field"].get<std::string>() + " on page 1");
  EXPECT_EQ(shown("Reason: Checked"), 1u);
}

// Signs a field that the document already has. The field brings its own rectangle and page, so
// nothing is drawn, and the ID file is chosen with Browse… instead of being typed.
TEST_F(SigningScreensWindow, AnEmptyFieldIsSignedFromThePanel) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R /Annots [5 0 R] >>");
  pdf.add_stream("", "0 0 1 rg 50 150 200 100 re f");
  // One object is both the form field and its widget on the page, which is why object 5 stands in
  // the catalog's /Fields and in the page's /Annots. It has no /V, which makes it an unsigned
  // field. /F 4 is the flag for printing.
  pdf.add("<< /Type /Annot /Subtype /Widget /FT /Sig /T (Approval) /Rect [50 50 250 100] /P 3 0 R /F 4 >>");
  const fs::path input = write("approval.pdf", pdf.build("/Root 1 0 R"));
  const fs::path id_file = scratch_.path() / "approver.p12";
  run_tools(json::array(
      {{{"tool", "sign_id_create"},
        {"args", {{"name", "Approver"}, {"password", "opensesame"}, {"key", "p256"}, {"path", id_file.string()}}}}}));
  ok({"open", "path=" + input.string()});
  command("sign.panel");
  click("Unsigned signature field: Approval");
  click("Sign this field…");
  const json dialog = signing()["dialog"];
  EXPECT_EQ(dialog["field"], "Approval");
  // No placement is given, since the field's own rectangle says where the signature goes; the page
  // is the one the field stands on.
  EXPECT_EQ(dialog["placement"], nullptr);
  EXPECT_EQ(dialog["page"], 1);

  click("Use a Digital ID from a file");
  // Browse… fills in the file chosen, asked for under the interface language's name for it.
  ok({"set", "key=language", "value=de"});
  answer(id_file);
  click("Durchsuchen\u2026");
  // Waits for up to 5 seconds of pauses until the chosen path arrives in the form. The loop ends
  // without a word when it does not come, and the comparison after it reports the failure.
  for (int i = 0; i < 100 && signing()["dialog"]["file_path"] != id_file.string(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(signing()["dialog"]["file_path"], id_file.string());
  // The translated name "Digitale ID" is what matters here, so the line is matched up to the tab
  // after the file types and the rest of it is left open.
  EXPECT_NE(asked().find("open_file\t\tDigitale ID: p12 pfx\t"), std::string::npos) << asked();
  ok({"set", "key=language", "value=en"});
  type_into("Password", "opensesame");
  // The first Continue takes the ID from the file and leads to the list, the second goes on with
  // the ID just added.
  click("Continue");
  click("Continue");
  EXPECT_EQ(shown("Appearance"), 1u) << "an existing field is a visible signature";
  type_into("Digital ID password", "opensesame");
  const fs::path out = scratch_.path() / "approved.pdf";
  answer(out);
  click("Sign");
  notice_starting("Signed and saved to ");
  const json listed = tool_signatures(out);
  ASSERT_EQ(listed["signatures"].size(), 1u);
  EXPECT_EQ(listed["signatures"][0]["field"], "Approval");
  EXPECT_EQ(listed["signatures"][0]["signed"], true);
  EXPECT_EQ(listed["signatures"][0]["signer"], "Approver");
  const auto pdfsig = testing::run_program({"/usr/bin/pdfsig", out.string()});
  EXPECT_NE(pdfsig.output.find("Signature Validation: Signature is Valid."), std::string::npos) << pdfsig.output;
  // The row now tells of the signature, not of an empty field.
  shown_when("Rev. " + std::to_string(listed["signatures"][0]["revision"].get<int>()) + ": Signed by Approver");
  EXPECT_EQ(shown("Unsigned signature field: Approval"), 0u);
}

// A click on a signature field that holds a signature opens that signature in the Signatures
// panel instead of signing again; clicking it once more keeps it open, listed once.
TEST_F(SigningScreensWindow, AClickOnASignedFieldOpensItsSignatureInThePanel) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R /Annots [5 0 R] >>");
  pdf.add_stream("", "0 0 1 rg 50 150 200 100 re f");
  pdf.add("<< /Type /Annot /Subtype /Widget /FT /Sig /T (Approval) /Rect [50 50 250 100] /P 3 0 R /F 4 >>");
  const fs::path input = write("approval.pdf", pdf.build("/Root 1 0 R"));
  const fs::path id_file = scratch_.path() / "approver.p12";
  const fs::path signed_file = scratch_.path() / "approved.pdf";
  // The tool signs the field by its name, so the window meets a file whose field already holds a
  // signature and has no part in making it.
  run_tools(json::array(
      {{{"tool", "sign_id_create"},
        {"args", {{"name", "Approver"}, {"password", "opensesame"}, {"key", "p256"}, {"path", id_file.string()}}}},
       {{"tool", "doc_open"}, {"args", {{"path", input.string()}}}},
       {{"tool", "sign_document"},
        {"args",
         {{"doc", 1},
          {"id", id_file.string()},
          {"password", "opensesame"},
          {"field", "Approval"},
          {"out", signed_file.string()}}}}}));
  ASSERT_TRUE(fs::exists(signed_file));
  ok({"open", "path=" + signed_file.string()});
  const json page = state_with_page()["active"]["pages_on_screen"][0]["rect"];
  const double left = page[0].get<double>(), top = page[1].get<double>();
  // Window units per point of the page. For a page drawn 600 wide the scale is 2, and the middle
  // of the field, (150, 75) in points, lies 300 right of the page's left edge and 450 below its
  // top, since a PDF counts y from the bottom and the window from the top.
  const double scale = (page[2].get<double>() - left) / 300;
  // The field spans x 50 to 250 and y 50 to 100 of the 300-point page, y upwards.
  const double x = left + 150 * scale, y = top + (300 - 75) * scale;
  // These clicks go through the display as a person's would, not through the window's "click"
  // command, so they also pass the page's own handling of the pointer.
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  ASSERT_TRUE(person->click(x, y).has_value());
  state_when([](const json& s) { return s["panels"]["side_panel"] == "Signatures"; },
             "the Signatures panel never showed");
  shown_when("Field: Approval on page 1");
  EXPECT_TRUE(ok({"state"})["dialog"].is_null()) << "the signed field was offered for signing again";
  ASSERT_TRUE(person->click(x, y).has_value());
  // The right outcome of the second click is that nothing changes, so there is no state to wait
  // for. The pause gives a wrong reaction time to show.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(shown("Field: Approval on page 1"), 1u) << "a second click closed or doubled the signature";
  EXPECT_TRUE(ok({"state"})["dialog"].is_null());
}

// The digital-ID list as a person's pointer uses it: one click on a row selects it, a double
// click selects it and goes on to the signing screen with it.
TEST_F(SigningScreensWindow, ADoubleClickOnADigitalIdGoesOnToSignWithIt) {
  const std::vector<std::string> names = {"First Clerk", "Second Clerk"};
  for (const std::string& name : names) {
    run_tools(json::array({{{"tool", "sign_id_create"},
                            {"args",
                             {{"name", name},
                              {"password", "opensesame"},
                              {"key", "p256"},
                              {"path", (scratch_.path() / (name + ".p12")).string()}}}}}));
  }
  ok({"open", "path=" + write("memo.pdf", one_page_pdf()).string()});
  for (const std::string& name : names) {
    command("sign.certify_invisible");
    // In the first round no ID is known and the dialog opens at Configure. In the second it opens
    // at the list, and the form has to be asked for.
    if (signing()["dialog"]["step"] == "ChooseId") click("Configure New Digital ID");
    click("Use a Digital ID from a file");
    type_into("File (.p12, .pfx)", (scratch_.path() / (name + ".p12")).string());
    type_into("Password", "opensesame");
    click("Continue");
    state_when([](const json& s) { return s["signing"]["dialog"]["step"] == "ChooseId"; }, "the ID was never added");
    // Cancel ends the signing but leaves the ID in the list, which the size of 2 checked below
    // depends on. The dialog must be gone before the next round gives its command.
    click("Cancel");
    state_when([](const json& s) { return s["dialog"].is_null(); }, "the dialog stayed open");
  }
  command("sign.certify_invisible");
  ASSERT_EQ(signing()["dialog"]["step"], "ChooseId");
  ASSERT_EQ(signing()["digital_ids"].size(), 2u);
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const auto row_middle = [&](const std::string& name) {
    const json row = shown_when(name);
    const json& r = row["rect"];
    return std::pair{(r[0].get<double>() + r[2].get<double>()) / 2, (r[1].get<double>() + r[3].get<double>()) / 2};
  };
  // Each row's detail line, who issued the ID and when it expires, is read out within its row.
  for (const std::string& name : names) {
    const json row = shown_when(name)["rect"];
    // The IDs are self-signed, so the issuer's name is the ID's own and the text finds the line of
    // one row.
    const json details = ok({"inspect", "query=Issued by: " + name + ", Expires: "})["widgets"];
    ASSERT_EQ(details.size(), 1u) << name;
    const json& line = details[0]["rect"];
    // The line has to lie inside its row on all four sides, and it begins at least 39 in from the
    // row's left edge.
    EXPECT_GE(line[0].get<double>(), row[0].get<double>() + 39);
    EXPECT_GE(line[1].get<double>(), row[1].get<double>());
    EXPECT_LE(line[2].get<double>(), row[2].get<double>());
    EXPECT_LE(line[3].get<double>(), row[3].get<double>());
  }
  const auto [x, y] = row_middle(names[1]);
  ASSERT_TRUE(person->click(x, y).has_value());
  const json chosen = state_when([](const json& s) { return s["signing"]["dialog"]["selected_id"] == 1; },
                                 "a click never selected the row")["signing"]["dialog"];
  EXPECT_EQ(chosen["step"], "ChooseId") << "one click only selects";
  // The second row is selected at this point and the double click goes to the first. That
  // selected_id is 0 afterwards shows that the double click selects by itself and does not go on
  // with the earlier choice.
  const auto [x0, y0] = row_middle(names[0]);
  ASSERT_TRUE(person->click(x0, y0, 1, 2).has_value());
  const json signing_as = state_when([](const json& s) { return s["signing"]["dialog"]["step"] == "SignAs"; },
                                     "a double click never went on to sign")["signing"]["dialog"];
  EXPECT_EQ(signing_as["selected_id"], 0);
}

// Each screen's buttons stand on one bottom row, and on the signing screen every control starts
// 12 points after the widest label of its column, in German as in English.
TEST_F(SigningScreensWindow, EachFooterIsOneRowAndNoLabelRunsUnderItsControl) {
  const fs::path id_file = scratch_.path() / "clerk.p12";
  run_tools(json::array(
      {{{"tool", "sign_id_create"},
        {"args", {{"name", "Clerk"}, {"password", "opensesame"}, {"key", "p256"}, {"path", id_file.string()}}}}}));
  ok({"open", "path=" + write("memo.pdf", one_page_pdf()).string()});
  command("sign.certify_invisible");
  click("Use a Digital ID from a file");
  type_into("File (.p12, .pfx)", id_file.string());
  type_into("Password", "opensesame");
  // The vertical middle is compared, not the top edge, so controls of different heights still
  // count as standing on one line.
  const auto middle = [](const json& r) { return (r[1].get<double>() + r[3].get<double>()) / 2; };
  // Measures the others against the first button, with 1 of tolerance. shown_when fetches each
  // button, so this also waits for the screen that has just been opened.
  const auto one_row = [&](const std::vector<std::string>& buttons) {
    std::vector<double> middles;
    for (const std::string& b : buttons) middles.push_back(middle(shown_when(b)["rect"]));
    for (std::size_t i = 1; i < middles.size(); ++i) EXPECT_NEAR(middles[i], middles[0], 1) << buttons[i];
  };
  one_row({"Continue", "Cancel"});
  // 8 points from the choices to the grid.
  {
    const json widgets = ok({"inspect", "limit=2000"})["widgets"];
    // One listing serves both look-ups, so the two rectangles belong to the same moment. A missing
    // widget is recorded as a failure and gives zeros, so that the code after it can still do its
    // sums.
    const auto rect_of = [&](const std::string& role, const std::string& label) {
      for (const json& w : widgets)
        if (w.value("role", "") == role && w.value("label", "") == label && w.contains("rect")) return w["rect"];
      ADD_FAILURE() << "no " << role << " " << label;
      return json::array({0, 0, 0, 0});
    };
    const std::string create = "Create a new Digital ID (self-signed, saved to a password-protected file)";
    EXPECT_NEAR(rect_of("TextInput", "File (.p12, .pfx)")[1].get<double>() - rect_of("Button", create)[3].get<double>(),
                8, 1);
  }
  click("Continue");
  (void)state_when([](const json& s) { return s["signing"]["dialog"]["step"] == "ChooseId"; }, "never chosen");
  one_row({"Configure New Digital ID", "Continue", "Cancel"});
  // A list that fits has no scroll bar: its row runs to the content's right edge, where the
  // footer's last button ends.
  EXPECT_NEAR(shown_when("Clerk")["rect"][2].get<double>(), shown_when("Continue")["rect"][2].get<double>(), 1.5);
  click("Configure New Digital ID");
  (void)state_when([](const json& s) { return s["signing"]["dialog"]["step"] == "Configure"; }, "never configuring");
  // Back is here because an ID is known by now. In the first test, with none, the same screen has
  // no Back.
  one_row({"Back", "Save", "Cancel"});
  click("Back");
  (void)state_when([](const json& s) { return s["signing"]["dialog"]["step"] == "ChooseId"; }, "never back");
  click("Continue");
  (void)state_when([](const json& s) { return s["signing"]["dialog"]["step"] == "SignAs"; }, "never signing");
  one_row({"Back", "Sign", "Cancel"});
  struct Language {
    const char* code;
    const char* permitted;
  };
  for (const Language language : {Language{"en", "Permitted actions after certifying"},
                                  Language{"de", "Zul\u00e4ssige Aktionen nach dem Zertifizieren"}}) {
    SCOPED_TRACE(language.code);
    ok({"set", "key=language", std::string("value=") + language.code});
    (void)shown_when(language.permitted);
    // Before measuring, the translated text has been waited for, so the rectangles are those of
    // the new language and not of the layout before it.
    json label;
    json control;
    const json found = ok({"inspect", std::string("query=") + language.permitted})["widgets"];
    for (const json& w : found) {
      // Label and control carry the same name. The one with the role "Label" goes to `label` and
      // the other to `control`, in whatever order they are listed.
      if (w.value("label", "") != language.permitted || !w.contains("rect")) continue;
      (w.value("role", "") == "Label" ? label : control) = w["rect"];
    }
    ASSERT_FALSE(label.is_null());
    ASSERT_FALSE(control.is_null());
    EXPECT_NEAR(control[0].get<double>() - label[2].get<double>(), 12, 2.5);
    EXPECT_NEAR(middle(control), middle(label), 2);
  }
  ok({"set", "key=language", "value=en"});
}

// Certifies the same file once per level in the window and once with the tool, and expects both
// listings to agree. The files it leaves behind serve the second half, on validating and on a
// change made after certifying.
TEST_F(SigningScreensWindow, EachCertificationLevelIsWhatTheToolWritesAndValidateAllShowsThePanel) {
  const fs::path id_file = scratch_.path() / "notary.p12";
  run_tools(json::array(
      {{{"tool", "sign_id_create"},
        {"args", {{"name", "Notary"}, {"password", "opensesame"}, {"key", "p256"}, {"path", id_file.string()}}}}}));
  ASSERT_TRUE(fs::exists(id_file));
  const fs::path input = write("policy.pdf", one_page_pdf());
  struct Level {
    int level;
    const char* label;
    const char* tool;  // the level's name in sign_document
  };
  // Level 2 comes last on purpose of the checks after the loop: the window then still shows
  // "policy level 2.pdf", and the panel is compared with that file.
  const Level levels[] = {
      {1, "No changes allowed", "no_changes"},
      {3, "Annotations, form fill-in, and digital signatures", "comments"},
      {2, "Form fill-in and digital signatures", "form_fill"},
  };
  bool first = true;
  for (const Level& l : levels) {
    SCOPED_TRACE(l.label);
    // Each round certifies the unsigned file, opened afresh: the last one became the signed file.
    ok({"open", "path=" + input.string()});
    command("sign.certify_invisible");
    // The ID stays in the list after the first round, so the later rounds begin at ChooseId and do
    // not add it again.
    if (first) {
      click("Use a Digital ID from a file");
      type_into("File (.p12, .pfx)", id_file.string());
      type_into("Password", "opensesame");
      click("Continue");
    }
    EXPECT_EQ(signing()["dialog"]["step"], "ChooseId");
    click("Continue");
    // The rounds before chose 1 and 3, so a level carried over from the last signing would show
    // here in the second and third round.
    EXPECT_EQ(signing()["dialog"]["certify_level"], 2) << "every opening starts from form fill-in";
    click("Permitted actions after certifying");
    click(l.label);
    EXPECT_EQ(signing()["dialog"]["certify_level"], l.level);
    type_into("Digital ID password", "opensesame");
    const std::string n = std::to_string(l.level);
    const fs::path out = scratch_.path() / ("policy level " + n + ".pdf");
    answer(out);
    click("Sign");
    // The whole notice is compared, with its path. The notice of the round before begins with the
    // same words, so waiting for the beginning alone could end at once on the old one.
    state_when([&](const json& st) { return st["notice"] == "Signed and saved to " + out.string(); },
               "the certified file was never saved");

    const fs::path by_tool = scratch_.path() / ("tool level " + n + ".pdf");
    // The same input, ID and permission as in the window, so a difference between the two listings
    // can only come from how the file was signed.
    run_tools(json::array({{{"tool", "doc_open"}, {"args", {{"path", input.string()}}}},
                           {{"tool", "sign_document"},
                            {"args",
                             {{"doc", 1},
                              {"id", id_file.string()},
                              {"password", "opensesame"},
                              {"certify", l.tool},
                              {"out", by_tool.string()}}}}}));
    const json window = tool_signatures(out)["signatures"][0];
    const json tool = tool_signatures(by_tool)["signatures"][0];
    EXPECT_EQ(window["certify"], l.level);
    EXPECT_EQ(window["certify"], tool["certify"]);
    EXPECT_EQ(window["status"], tool["status"]);
    EXPECT_EQ(window["details"], tool["details"]);
    const auto pdfsig = testing::run_program({"/usr/bin/pdfsig", out.string()});
    EXPECT_NE(pdfsig.output.find("Signature Validation: Signature is Valid."), std::string::npos) << pdfsig.output;
    first = false;
  }

  // Validate all brings the Signatures panel back and shows what sign_list reads of the file.
  command("form.fields");
  EXPECT_EQ(ok({"state"})["panels"]["side_panel"], "Fields");
  command("sign.validate");
  EXPECT_EQ(ok({"state"})["panels"]["side_panel"], "Signatures");
  click("Validate all");
  // Turns the tool's status into the heading the panel should show; a status other than "valid"
  // and "invalid" counts as unknown. Then each sentence of the listing must stand in the panel
  // exactly once.
  const auto panel_agrees = [&](const json& listed) {
    const std::string heading = listed["status"] == "valid"     ? "Signature is valid:"
                                : listed["status"] == "invalid" ? "Signature is INVALID:"
                                                                : "Signature validity is UNKNOWN:";
    // Rows stay open by field name, so the row may be open already.
    if (shown(heading) == 0) click("Rev. " + std::to_string(listed["revision"].get<int>()) + ": Certified by Notary");
    shown_when(heading);
    for (const json& sentence : listed["details"]) EXPECT_EQ(shown("• " + sentence.get<std::string>()), 1u) << sentence;
  };
  panel_agrees(tool_signatures(scratch_.path() / "policy level 2.pdf")["signatures"][0]);

  // A note added after certifying with no changes allowed: the panel tells of the change as
  // sign_list does.
  const fs::path changed = scratch_.path() / "policy changed.pdf";
  // The change is made to a copy, since doc_save writes into the file that was opened.
  fs::copy_file(scratch_.path() / "policy level 1.pdf", changed);
  run_tools(
      json::array({{{"tool", "doc_open"}, {"args", {{"path", changed.string()}}}},
                   {{"tool", "comment_add"},
                    {"args", {{"doc", 1}, {"page", 1}, {"type", "note"}, {"at", {20, 20}}, {"contents", "Late"}}}},
                   {{"tool", "doc_save"}, {"args", {{"doc", 1}}}}}));
  const json after = tool_signatures(changed)["signatures"][0];
  // Makes sure that the tool does report a change. With an empty list the comparison of the panel
  // would pass without testing what this part is about.
  EXPECT_FALSE(after["changes"].empty()) << after.dump();
  ok({"open", "path=" + changed.string()});
  command("sign.panel");
  panel_agrees(after);
  ok({"screenshot", "--out", "/tmp/signing_panel_changed.png"});
}

// Follows one certificate out of the program: the digest shown in the viewer must equal the one
// openssl computes from the exported file. On the way the spacing of the viewer is measured, and
// its German wording at the end.
TEST_F(SigningScreensWindow, TheViewerExportsTheSignersCertificateAsOpensslReadsIt) {
  const fs::path id_file = scratch_.path() / "keeper.p12";
  run_tools(json::array(
      {{{"tool", "sign_id_create"},
        {"args",
         {{"name", "Deed Signer"}, {"password", "opensesame"}, {"key", "p256"}, {"path", id_file.string()}}}}}));
  ASSERT_TRUE(fs::exists(id_file));
  const fs::path input = write("deed.pdf", one_page_pdf());
  ok({"open", "path=" + input.string()});
  command("sign.certify_invisible");
  click("Use a Digital ID from a file");
  type_into("File (.p12, .pfx)", id_file.string());
  type_into("Password", "opensesame");
  click("Continue");
  // The first Continue adds the ID from the file, the second goes on from the list to the signing
  // screen.
  click("Continue");
  type_into("Digital ID password", "opensesame");
  const fs::path out = scratch_.path() / "deed_signed.pdf";
  answer(out);
  click("Sign");
  notice_starting("Signed and saved to ");
  const json listed = tool_signatures(out)["signatures"][0];
  EXPECT_EQ(listed["signer"], "Deed Signer");

  // The viewer's Export… writes the signer's certificate as PEM under its name; openssl reads
  // the same SHA-256 digest the Details tab shows.
  shown_when("Rev. " + std::to_string(listed["revision"].get<int>()) + ": Certified by Deed Signer");
  click("Rev. " + std::to_string(listed["revision"].get<int>()) + ": Certified by Deed Signer");
  secondary_click(shown_when("Signature validity is UNKNOWN:"));
  click("Show certificate…");
  EXPECT_EQ(ok({"state"})["dialog"], "CertificateViewer");
  click("Details");
  // The heading's rule between 4 and 8 points of space, the columns 8 points under the
  // description, and the OK row 10 points under the taller one.
  {
    (void)shown_when("SHA-256 digest");
    const json widgets = ok({"inspect", "limit=2000"})["widgets"];
    const auto rect_of = [&](const std::string& role, const std::string& label) {
      for (const json& w : widgets)
        if (w.value("role", "") == role && w.value("label", "") == label && w.contains("rect")) return w["rect"];
      ADD_FAILURE() << "no " << role << " " << label;
      return json::array({0, 0, 0, 0});
    };
    const json description = rect_of("Label", "This dialog shows the details of a certificate and its chain.");
    // 12.5 is made up of the 4 above the rule, the 8 below it and about half a point for the rule
    // itself.
    EXPECT_NEAR(description[1].get<double>() - rect_of("Label", "Certificate Viewer")[3].get<double>(), 12.5, 1);
    EXPECT_NEAR(rect_of("Button", "Summary")[1].get<double>() - description[3].get<double>(), 8, 1);
    EXPECT_NEAR(rect_of("Button", "OK")[1].get<double>() - rect_of("Button", "Export…")[3].get<double>(), 10, 1);
  }
  // The fields are lines of text 5 points apart.
  const json version = shown_when("Version")["rect"];
  const json serial = shown_when("Serial number")["rect"];
  EXPECT_NEAR(serial[1].get<double>() - version[3].get<double>(), 5, 1);
  // The longest tab still shows Export… whole, 10 points above the OK row.
  EXPECT_LE(shown_when("Export…")["rect"][3].get<double>() + 10, shown_when("OK")["rect"][1].get<double>());
  std::string digest;
  const json widgets = ok({"inspect", "limit=2000"})["widgets"];
  for (const json& widget : widgets) {
    const std::string label = widget.value("label", "");
    // The digest row: 32 pairs of hexadecimal digits separated by spaces.
    if (label.size() == 95 && label[2] == ' ' && label.find_first_not_of("0123456789ABCDEF ") == std::string::npos) {
      digest = label;
    }
  }
  ok({"screenshot", "--out", "/tmp/signing_viewer_details.png"});
  // Saved where the save dialog says, which suggests the signer's name.
  const fs::path cer = scratch_.path() / "exported.cer";
  answer(cer);
  click("Export…");
  // The file is written some time after the click, so it is waited for before it is read.
  ASSERT_TRUE(ui::testing::wait_for_file(cer));
  // Searched for, not compared as a whole: the record already holds the line of the dialog that
  // saved the signed PDF.
  EXPECT_NE(asked().find("save_file\tExport certificate\t\tDeed Signer.cer\n"), std::string::npos) << asked();
  std::ifstream in(cer);
  const std::string pem{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_TRUE(pem.starts_with("-----BEGIN CERTIFICATE-----\n")) << pem;
  const auto openssl = testing::run_program(
      {"/usr/bin/openssl", "x509", "-in", cer.string(), "-noout", "-subject", "-fingerprint", "-sha256"});
  EXPECT_NE(openssl.output.find("CN = Deed Signer"), std::string::npos) << openssl.output;
  const std::size_t named = openssl.output.find("Fingerprint=");
  ASSERT_NE(named, std::string::npos) << openssl.output;
  // "Fingerprint=" has 12 characters, and the value runs to the end of its line. openssl writes
  // "AB:CD" where the viewer writes "AB CD", so the colons are turned into spaces before the two
  // are compared.
  std::string fingerprint = openssl.output.substr(named + 12);
  fingerprint = fingerprint.substr(0, fingerprint.find('\n'));
  std::ranges::replace(fingerprint, ':', ' ');
  EXPECT_EQ(fingerprint, digest) << "the exported certificate is the one the viewer shows";
  EXPECT_EQ(ok({"state"})["dialog"], "CertificateViewer") << "exporting leaves the viewer open";

  // In German the Details tab's labels and fixed values are German too.
  ok({"set", "key=language", "value=de"});
  // The German texts are waited for first, so the English ones are looked for only when the change
  // of language has reached the screen.
  for (const std::string german : {"SHA-1-Hashwert", "SHA-256-Hashwert", "Endeinheit", "Ja"}) {
    EXPECT_TRUE(shown_when(german).is_object()) << german;
  }
  for (const std::string english : {"SHA-1 digest", "SHA-256 digest", "End entity", "Yes"}) {
    EXPECT_EQ(shown(english), 0u) << english;
  }
  // The label column is as wide as its longest German label: the values start 12 points after it.
  const json label = shown_when("Basiseinschr\u00e4nkungen")["rect"];
  const json value = shown_when("Endeinheit")["rect"];
  // The gap should be 12; asking for 11 leaves room for rounding.
  EXPECT_GE(value[0].get<double>(), label[2].get<double>() + 11);
}

// Every file under `folder` (and the file itself when it is one) holding `text`.
std::vector<fs::path> files_holding(const fs::path& folder, const std::string& text) {
  // Compares raw bytes, so it finds `text` where it is stored as it stands. A path that does not
  // exist gives an empty list just as a folder without a match does; a caller who takes an empty
  // list as proof has to make sure the files are there.
  std::vector<fs::path> found;
  std::error_code ec;
  const auto check = [&](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.find(text) != std::string::npos) found.push_back(file);
  };
  if (fs::is_regular_file(folder, ec)) check(folder);
  if (!fs::is_directory(folder, ec)) return found;
  // The error_code forms do not throw; an error while stepping on ends the walk, with what was
  // found so far as the result.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) check(it->path());
  }
  return found;
}

// Follows a folder of ID files from the preferences to a signature, then checks that its password
// has not been kept: not in what the window reports, and not in its files after it has closed.
TEST_F(SigningScreensWindow, TheStoreFolderChosenInPreferencesListsItsIdsAndOneOfThemSigns) {
  // Two identities in the store folder, opened with the one store password.
  const fs::path store = scratch_.path() / "Company IDs";
  fs::create_directories(store);
  // Both ID files take the same password, since the folder is opened with a single one. It is also
  // the text searched for at the end, so it must be a string that would not turn up in the files
  // by chance.
  const std::string password = "St0re-Secret!";
  for (const char* name : {"Clerk One", "Clerk Two"}) {
    run_tools(json::array({{{"tool", "sign_id_create"},
                            {"args",
                             {{"name", name},
                              {"password", password},
                              {"key", "p256"},
                              {"path", (store / (std::string(name) + ".p12")).string()}}}}}));
  }
  ASSERT_TRUE(fs::exists(store / "Clerk Two.p12"));
  // The starting point: no folder chosen and no password typed. The report says just whether there
  // is a password, not what it is.
  EXPECT_EQ(signing()["store"], json({{"folder", ""}, {"password_typed", false}}));

  command("app.preferences");
  EXPECT_EQ(shown("Digital IDs"), 1u);
  answer(store);
  click("Choose folder…");
  // The folder chosen in the dialog reaches the settings a little later, so it is waited for
  // before the password is typed.
  state_when([&](const json& st) { return st["signing"]["store"]["folder"] == store.string(); },
             "the chosen folder never became the setting");
  EXPECT_EQ(asked(), "choose_folder\tCertificate store folder\t\t\n");
  type_into("Store password", password);
  EXPECT_EQ(signing()["store"]["password_typed"], true);
  click("OK");
  EXPECT_EQ(ok({"state"})["home_dialog"], nullptr);

  // The signing dialog lists the store's IDs; one of them signs without a password of its own.
  const fs::path input = write("order.pdf", one_page_pdf());
  ok({"open", "path=" + input.string()});
  command("sign.certify_invisible");
  json state = signing();
  // The list opens at once although no ID was ever added in this window: the IDs of the folder
  // count like the others.
  EXPECT_EQ(state["dialog"]["step"], "ChooseId");
  ASSERT_EQ(state["digital_ids"].size(), 2u) << state.dump();
  EXPECT_EQ(state["digital_ids"][0]["name"], "Clerk One");
  EXPECT_EQ(state["digital_ids"][1]["name"], "Clerk Two");
  // Entries from the store carry this prefix in their path, which tells them from IDs in files of
  // their own. The check on the saved settings at the end relies on it.
  EXPECT_TRUE(state["digital_ids"][1]["path"].get<std::string>().starts_with("windows:"));
  click("Clerk Two");
  EXPECT_EQ(signing()["dialog"]["selected_id"], 1);
  click("Continue");
  EXPECT_EQ(shown("Digital ID password"), 0u) << "the store's password opens its keys";
  type_into("Reason", "Store signed");
  const fs::path out = scratch_.path() / "order_signed.pdf";
  answer(out);
  click("Sign");
  EXPECT_EQ(notice_starting("Signed and saved to "), "Signed and saved to " + out.string());
  const auto pdfsig = testing::run_program({"/usr/bin/pdfsig", out.string()});
  EXPECT_NE(pdfsig.output.find("Signature Validation: Signature is Valid."), std::string::npos) << pdfsig.output;
  EXPECT_NE(pdfsig.output.find("Signer Certificate Common Name: Clerk Two"), std::string::npos) << pdfsig.output;
  EXPECT_EQ(tool_signatures(out)["signatures"][0]["signer"], "Clerk Two");

  // The password is in no report and, once the window has closed and saved its settings, in no
  // file of the window: the settings keep the folder only.
  command("app.preferences");
  // Both reports are taken with the preferences open, where the password field itself is on
  // screen.
  for (const json& report : {ok({"state"}), ok({"inspect", "limit=5000"})}) {
    EXPECT_EQ(report.dump().find(password), std::string::npos);
  }
  ASSERT_TRUE(server_->close_windows().has_value());
  // The settings are complete only when the process has ended, so nothing is read from the disk
  // before that.
  const auto ended = window_->wait(std::chrono::seconds(60));
  ASSERT_TRUE(ended.has_value()) << ended.error();
  window_.reset();
  const fs::path storage = scratch_.path() / "xdg" / "Vellumor" / "data" / "storage.json";
  ASSERT_TRUE(fs::exists(storage));
  const auto stored = ui::testing::read_json(storage);
  ASSERT_TRUE(stored.has_value());
  // The settings are a JSON text kept as a string inside the JSON file, so they are parsed a
  // second time. With the last argument false, a broken text gives a discarded value instead of an
  // exception.
  const json settings = json::parse((*stored)["Quirelet"].get<std::string>(), nullptr, false);
  EXPECT_EQ(settings["certificate_store"], store.string());
  for (const json& id : settings["digital_ids"])
    EXPECT_FALSE(id["path"].get<std::string>().starts_with("windows:")) << "store entries are never stored";
  // Comparing with an empty list, not merely asking whether it is empty, makes a failure print the
  // files that hold the password.
  EXPECT_EQ(files_holding(scratch_.path() / "xdg", password), std::vector<fs::path>{});
  EXPECT_EQ(files_holding(scratch_.path() / "window.err", password), std::vector<fs::path>{});
}

}  // namespace
}  // namespace quirelet::gui

namespace quirelet::gui {
namespace {

// Builds a file of three revisions by hand, with 1, 2 and 3 pages, so that the page count alone
// tells which revision has been opened.
TEST_F(SigningScreensWindow, AnEarlierRevisionOpensFromTheAdvancedTabOfTheProperties) {
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>";
  // Each update writes object 2, the page tree, again with one page more, and adds the new page
  // under the next free number. The third revision is built on the second, so its /Prev leads
  // there and from there to the first.
  const std::string second =
      with_update(one_page_pdf(), {{2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>"}, {5, page}}, 6);
  const std::string third =
      with_update(second, {{2, "<< /Type /Pages /Kids [3 0 R 5 0 R 6 0 R] /Count 3 >>"}, {6, page}}, 7);
  const fs::path input = write("Ledger.pdf", third);
  ok({"open", "path=" + input.string()});
  documents_when(1);

  ok({"key", "key=D", "modifiers=[\"ctrl\"]"});
  state_when([](const json& s) { return s["dialog"] == "Properties(Description)"; }, "no properties dialog");
  press("Advanced");
  state_when([](const json& s) { return s["dialog"] == "Properties(Advanced)"; }, "no Advanced tab");
  // The current revision has no button of its own.
  EXPECT_EQ(shown("Revisions"), 1u);
  // The file as it is open now is revision 3, so buttons are there for 1 and 2 only.
  EXPECT_EQ(shown("View revision 3"), 0u);
  EXPECT_EQ(shown("View revision 2"), 1u);
  EXPECT_EQ(hover_text_of("View revision 1"), "Open the file as it was saved then");

  press("View revision 1");
  const json documents = documents_when(2);
  EXPECT_EQ(ok({"state"})["dialog"], nullptr);
  EXPECT_EQ(documents[1]["name"], "Ledger (revision 1).pdf");
  // One page shows that the later updates were left out, and the null path that this document does
  // not stand for the file on the disk. It becomes the active document, while the first keeps its
  // three pages.
  EXPECT_EQ(documents[1]["pages"], 1);
  EXPECT_EQ(documents[1]["path"], nullptr);
  EXPECT_EQ(documents[1]["active"], true);
  EXPECT_EQ(documents[0]["pages"], 3);

  // A document saved once has no earlier revision to offer.
  ok({"key", "key=D", "modifiers=[\"ctrl\"]"});
  press("Advanced");
  state_when([](const json& s) { return s["dialog"] == "Properties(Advanced)"; }, "no Advanced tab");
  // The keys went to the active document, which is now revision 1 by itself. The Advanced tab is
  // waited for first, so the missing buttons are not just late.
  EXPECT_EQ(shown("Revisions"), 0u);
  EXPECT_EQ(shown("View revision 1"), 0u);
}

// The window of a machine too loaded to draw quickly: every frame counts as half a second, longer
// than the toolkit waits before it repeats a key held down.
class SlowFramesSigningWindow : public SigningScreensWindow {
 protected:
  void SetUp() override {
    // This takes the place of the SetUp above it and does not call it, so the variable for the
    // dialog answers has to be given here again.
    start_window(
        {{"QUIRELET_DIALOG_ANSWERS", (scratch_.path() / "answers.txt").string()}, {"QUIRELET_FRAME_SECONDS", "0.5"}});
  }
};

// The new-ID form typed into as a password manager types: a click into one field, then its text,
// Tab and the next field's text with no pause between the keys. Every key reaches the field that
// has the focus when it comes, in order, however slowly the frames come.
TEST_F(SlowFramesSigningWindow, KeysTypedStraightAfterTabReachTheNextFieldInOrder) {
  const fs::path input = write("contract.pdf", one_page_pdf());
  ok({"open", "path=" + input.string()});
  command("sign.certify_invisible");
  ASSERT_EQ(signing()["dialog"]["step"], "Configure");
  // Asks the window on each call, so "value" and "focused" are those of the moment. The role keeps
  // to the text field, since its label has the same name.
  const auto field = [this](const std::string& label) {
    const json listed = ok({"inspect", "query=" + label});
    for (const json& widget : listed["widgets"]) {
      if (widget.value("label", "") == label && widget.value("role", "") == "TextInput") return widget;
    }
    ADD_FAILURE() << "no field " << label;
    return json();
  };
  auto keys = RealInput::open(server_->display());
  ASSERT_TRUE(keys.has_value()) << keys.error();
  const json unit = field("Organizational Unit");
  ASSERT_FALSE(unit.is_null());
  const json& r = unit["rect"];
  ASSERT_TRUE(keys->click((r[0].get<double>() + r[2].get<double>()) / 2, (r[1].get<double>() + r[3].get<double>()) / 2)
                  .has_value());
  // The condition ignores the state it is handed and asks the field itself. Keys sent before the
  // field has the focus would go elsewhere, so the typing must wait for this.
  state_when([&](const json&) { return field("Organizational Unit").value("focused", false); },
             "the field never took the focus");
  // A tab in the text is the Tab key, and the keys follow each other without waiting for the
  // window. The capitals, the digit and the @ in the middle of the words show whether a key was
  // lost, repeated or taken out of order.
  ASSERT_TRUE(keys->type("Unit\tXyz0\tJane@Example.org").has_value());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Organizational Unit", "Unit"}, {"Organization Name", "Xyz0"}, {"Email Address", "Jane@Example.org"}};
  // True once the three fields hold their final text. The loop below asks up to 300 times with 100
  // ms between, so a slow window gets 30 seconds or more.
  const auto typed = [&] {
    return std::ranges::all_of(expected, [&](const auto& e) { return field(e.first).value("value", "") == e.second; });
  };
  // A loaded machine draws its frames slowly; what is typed still lands, only later.
  for (int i = 0; i < 300 && !typed(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Compared field by field after the wait, so that a failure names the field and shows what it
  // received.
  for (const auto& [label, text] : expected) EXPECT_EQ(field(label).value("value", ""), text) << label;
}

}  // namespace
}  // namespace quirelet::gui
