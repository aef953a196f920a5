// The window switched to German the way a user does it, in the real window under its own X
// server: Menu ▸ Edit ▸ Preferences… with pointer clicks, the interface language set to Deutsch,
// and then the tools panel, every menu of the menu bar and the Preferences dialog read back
// through the accessibility tree: none of them may show an English text that the German
// catalog translates. The status line's notices, the create-from-images dialog and the password
// prompt speak German too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "blank_pages.hpp"
#include "labelled_widgets.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"
#include "quirelet/ui/text/catalog.hpp"
#include "quirelet/ui/text/language.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;

class ChromeGerman : public LabelledWidgets {
 protected:
  // The labels that are an English text with a German translation of its own (a German text that
  // reads like an English one, "Text" or "Name", is no English left behind).
  static std::vector<std::string> english_left(const std::set<std::string>& labels) {
    return english_left_in(ui::UiLanguage::find("de")->catalog(), labels);
  }

  static std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& text : texts) out += "\n  \"" + text + "\" → \"" + german(text) + "\"";
    return out;
  }
  // The window in an English environment, switched to German through its language option.
  void start_in_german(std::map<std::string, std::string> environment = {}) {
    environment.insert({{"LC_ALL", "C"}, {"LANG", "C"}, {"LANGUAGE", ""}});
    start_window(environment);
    if (IsSkipped()) return;
    ok({"set", "key=language", "value=de"});
  }
  // A document of two blank pages of that size, written to the scratch folder and opened.
  void open_blank(const std::string& name, int width, int height) {
    const std::filesystem::path file = scratch_.path() / name;
    std::ofstream(file, std::ios::binary) << testing_pages::blank_pages_pdf(2, width, height);
    ok({"open", "path=" + file.string()});
  }
  // Menu ▸ File ▸ the German title of `entry`, with pointer clicks.
  void choose_in_file_menu(const std::string& entry) {
    press("Menü");
    hover("Datei", "main_menu");
    press(german(entry));
  }
  static std::string german(const std::string& english) {
    const std::string* text = ui::Catalog::lookup(ui::UiLanguage::find("de")->catalog().plain, english);
    return text != nullptr ? *text : english;
  }
};

TEST_F(ChromeGerman, PreferencesSwitchTheToolsMenusAndDialogsToTheGermanCatalog) {
  // An English environment: only the preference makes the window German.
  start_window({{"LC_ALL", "C"}, {"LANG", "C"}, {"LANGUAGE", ""}});
  if (IsSkipped()) return;
  ASSERT_TRUE(labels_in("tools_panel").contains("All tools"));

  press("Menu");
  hover("Edit", "main_menu");
  press("Preferences…");
  ASSERT_TRUE(widget("Interface language").is_object());
  press("Interface language");
  json deutsch = nullptr;
  const json options = ok({"inspect", "role=ListBoxOption"});
  for (const json& w : options["widgets"]) {
    if (w["label"] == "Deutsch") deutsch = w;
  }
  ASSERT_TRUE(deutsch.is_object()) << "the language list did not open";
  ok({"click", "x=" + centre(deutsch, 0), "y=" + centre(deutsch, 1)});

  // The dialog changes language on the spot.
  const json language = widget("Sprache der Benutzeroberfläche");
  ASSERT_TRUE(language.is_object());
  EXPECT_EQ(language["value"], "Deutsch");
  const std::set<std::string> dialog = labels_in("Einstellungen");
  for (const char* text : {"Standardzoom", "Datumsformat", "Digitale IDs"}) {
    EXPECT_TRUE(dialog.contains(text)) << text;
  }
  EXPECT_EQ(english_left(dialog), std::vector<std::string>())
      << "English in Preferences:" << joined(english_left(dialog));
  press("OK");

  const std::set<std::string> tools = labels_in("tools_panel");
  for (const char* text : {"Alle Werkzeuge", "PDF exportieren", "Ausfüllen und signieren", "Seiten organisieren"}) {
    EXPECT_TRUE(tools.contains(text)) << text;
  }
  EXPECT_EQ(english_left(tools), std::vector<std::string>())
      << "English in the tools panel:" << joined(english_left(tools));

  // Each menu of the menu bar, opened by pointing at it, with the entries it lists.
  press("Menü");
  const std::set<std::string> menus = labels_in("main_menu");
  const std::vector<std::string> groups = {"Datei", "Bearbeiten", "Seiten", "Ansicht", "Hilfe"};
  for (const std::string& group : groups) EXPECT_TRUE(menus.contains(group)) << group;
  EXPECT_EQ(english_left(menus), std::vector<std::string>())
      << "English in the menu bar:" << joined(english_left(menus));
  for (const std::string& group : groups) {
    hover(group, "main_menu");
    std::set<std::string> entries;
    for (const json& w : widgets()) {
      if (w["label"].is_string() && w.value("role", "") == "Button") entries.insert(w["label"].get<std::string>());
    }
    EXPECT_EQ(english_left(entries), std::vector<std::string>())
        << "English in " << group << ":" << joined(english_left(entries));
  }
  hover("Datei", "main_menu");
  EXPECT_TRUE(widget("Öffnen…").is_object());
  hover("Bearbeiten", "main_menu");
  EXPECT_TRUE(widget("Einstellungen…").is_object());
}

// A refused command says why in the interface language, whichever way it was issued: the
// page-mark notice fills the German template with the German word for the missing mark.
TEST_F(ChromeGerman, RefusedCommandsSayWhyInTheInterfaceLanguage) {
  const std::filesystem::path file = scratch_.path() / "blank.pdf";
  std::ofstream(file, std::ios::binary) << testing_pages::blank_pages_pdf(1, 300, 400);
  start_window({{"LC_ALL", "C"}, {"LANG", "C"}, {"LANGUAGE", ""}}, {file.string(), "--language", "de"});
  if (IsSkipped()) return;
  state_with_page();
  const auto notice = [this] { return ok({"state"})["notice"]; };
  const auto from_palette = [this](const std::string& english_title) {
    ok({"key", "key=K", R"(modifiers=["command"])"});
    ok({"type", "text=" + german(english_title)});
    WindowSession::press(german(english_title));
  };
  struct Case {
    const char* what;
    std::function<void()> issue;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"Ctrl+Z with nothing done", [this] { ok({"key", "key=Z", R"(modifiers=["command"])"}); },
       german("Nothing to undo")},
      {"removing a watermark the document lacks", [&] { from_palette("Remove watermark"); },
       ui::fill_placeholders(german("This document has no {kind} to change"), {{"kind", german("watermark")}})},
      {"flattening fields the document lacks", [&] { from_palette("Flatten form fields"); },
       german("This document has no form fields to flatten")},
      {"removing security from an open document", [&] { from_palette("Remove security"); },
       german("This document isn't password-protected")},
      {"saving once the document is closed",
       [this] {
         ok({"key", "key=W", R"(modifiers=["command"])"});
         documents_when(0);
         ok({"key", "key=S", R"(modifiers=["command"])"});
       },
       german("Open a document first")},
  };
  for (const Case& c : cases) {
    c.issue();
    EXPECT_EQ(notice(), c.expected) << c.what;
  }
}

TEST_F(ChromeGerman, NoticesOfTheStatusLineAreInTheInterfaceLanguage) {
  start_in_german();
  if (IsSkipped()) return;
  // The clipboard of a fresh X server is empty: the menu entry answers with a notice.
  choose_in_file_menu("Create PDF from clipboard");
  const json state = state_when([](const json& s) { return s["notice"].is_string(); }, "no notice");
  EXPECT_EQ(state["notice"], german("The clipboard has no image or text"));
  EXPECT_NE(german("The clipboard has no image or text"), "The clipboard has no image or text");
  EXPECT_TRUE(state["documents"].empty());
}

// Without any file dialog program the Open button says so, in German, with the cause.
TEST_F(ChromeGerman, AMissingFilePickerIsReportedInGerman) {
  const std::filesystem::path empty = scratch_.path() / "no_programs";
  std::filesystem::create_directories(empty);
  start_in_german({{"PATH", empty.string()}});
  if (IsSkipped()) return;
  press(german("Open"));
  const json state = state_when([](const json& s) { return s["notice"].is_string(); }, "no notice");
  // The cause is German too: no English reason of the system at the end.
  const std::string cause = german("no file dialog program (zenity, kdialog or yad) is installed");
  EXPECT_NE(cause, "no file dialog program (zenity, kdialog or yad) is installed");
  EXPECT_EQ(state["notice"], ui::fill_placeholders(german("Couldn't show the file picker: {e}"), {{"e", cause}}));
}

// An open document with changes joins the combine list with its note in German.
TEST_F(ChromeGerman, AnEditedDocumentJoinsTheCombineListWithItsNoteInGerman) {
  start_in_german();
  if (IsSkipped()) return;
  open_blank("draft.pdf", 300, 200);
  ok({"command", "id=page.rotate"});
  ok({"command", "id=page.combine"});
  press(german("Add open documents"));
  press("draft.pdf");
  const json state =
      state_when([](const json& s) { return !s["combine"]["rows"].empty(); }, "the document never joined the list");
  EXPECT_NE(german("Includes unsaved changes"), "Includes unsaved changes");
  EXPECT_EQ(state["combine"]["rows"][0]["warnings"], json::array({german("Includes unsaved changes")}));
  // The row's page field is named in German too.
  bool named = false;
  for (int i = 0; i < 100 && !named; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    named = widget("Seiten von draft.pdf").is_object();
  }
  EXPECT_TRUE(named);
  EXPECT_FALSE(widget("Pages of draft.pdf").is_object());
}

TEST_F(ChromeGerman, TheCreateFromImagesDialogSpeaksTheInterfaceLanguage) {
  // The dialog only counts the chosen files; their bytes are read, not decoded, before Create.
  const std::filesystem::path picture = scratch_.path() / "scan.png";
  std::ofstream(picture) << "picture";
  const std::filesystem::path answers = scratch_.path() / "answers.txt";
  std::ofstream(answers) << picture.string() << "\n";
  start_in_german({{"QUIRELET_DIALOG_ANSWERS", answers.string()}});
  if (IsSkipped()) return;
  choose_in_file_menu("Create PDF from images…");
  state_when([](const json& s) { return s["dialog"] == "CreateImages"; }, "the dialog never opened");
  const std::set<std::string> shown = labels_in(german("Create PDF from images"));
  const std::string count = german("Selected image files: {count}");
  EXPECT_TRUE(shown.contains(count.substr(0, count.find("{count}")) + "1")) << json(shown).dump();
  EXPECT_TRUE(shown.contains(german("Use 72 DPI (one point per pixel)")));
  EXPECT_EQ(english_left(shown), std::vector<std::string>()) << "English in the dialog:" << joined(english_left(shown));
}

TEST_F(ChromeGerman, ThePasswordPromptAsksAndRefusesInTheInterfaceLanguage) {
  QUIRELET_REQUIRE_QPDF();
  start_in_german();
  if (IsSkipped()) return;
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>");
  const auto locked =
      testing::run_qpdf("--encrypt secret owner-pw 256 --", testing::byte_vector(pdf.build("/Root 1 0 R")));
  ASSERT_EQ(locked.exit_code, 0) << locked.messages;
  const std::filesystem::path file = scratch_.path() / "locked.pdf";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(locked.output.data()), static_cast<std::streamsize>(locked.output.size()));
  ok({"open", "path=" + file.string()});
  const std::set<std::string> asked = labels_in(german("Password required"));
  const std::string line = german("\u201c{name}\u201d is protected. Enter a password to open it.");
  EXPECT_TRUE(
      asked.contains(line.substr(0, line.find("{name}")) + "locked.pdf" + line.substr(line.find("{name}") + 6)));
  EXPECT_EQ(english_left(asked), std::vector<std::string>()) << "English in the prompt:" << joined(english_left(asked));
  // A wrong password, sent with a pointer click on the prompt's own button, is refused in German.
  ok({"type", "text=wrong"});
  press(german("Open"), german("Password required"));
  state_when([](const json& s) { return !s["password_prompt_details"]["error"].is_null(); },
             "the wrong password was never refused");
  EXPECT_TRUE(labels_in(german("Password required")).contains(german("Incorrect password. Try again.")));
  EXPECT_NE(german("Incorrect password. Try again."), "Incorrect password. Try again.");
}

// The Print and watermark dialogs end with German buttons, the watermark dialog's title is one
// German phrase rather than a German verb glued to an English noun, and a long German label of
// Preferences keeps to its column instead of running under its control.
TEST_F(ChromeGerman, DialogButtonsTitlesAndLongLabelsAreWholeGerman) {
  start_in_german();
  if (IsSkipped()) return;
  open_blank("pages.pdf", 612, 792);
  state_with_page();

  ok({"key", "key=P", R"(modifiers=["ctrl"])"});
  state_when([](const json& s) { return s["dialog"] == "Print"; }, "Print never opened");
  // The two-sided choice shows its German value; the dialog settles over its first frames.
  const auto shows_value = [this](const std::string& value) {
    for (const json& w : widgets()) {
      if (w.value("value", json()).is_string() && w["value"] == value) return true;
    }
    return false;
  };
  bool german_value = false;
  for (int i = 0; i < 100 && !german_value; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    german_value = shows_value("Aus");
  }
  EXPECT_TRUE(german_value);
  EXPECT_FALSE(shows_value("Off"));
  const std::set<std::string> print = labels_in(german("Print"));
  EXPECT_TRUE(print.contains("Abbrechen"));
  EXPECT_FALSE(print.contains("Cancel"));
  press("Abbrechen");
  state_when([](const json& s) { return s["dialog"].is_null(); }, "Print stayed open");

  command("edit.watermark");
  const std::string title = german("Add Watermark");
  EXPECT_EQ(title, "Wasserzeichen hinzufügen");
  // The dialog is drawn the frame after the command.
  std::set<std::string> marks;
  for (int i = 0; i < 100 && !marks.contains("Abbrechen"); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    marks = labels_in(title);
  }
  EXPECT_TRUE(marks.contains("Abbrechen"));
  EXPECT_FALSE(marks.contains("Cancel"));
  press("Abbrechen");
  state_when([](const json& s) { return s["dialog"].is_null(); }, "the watermark dialog stayed open");

  command("app.preferences");
  const std::string dates = german("Fill & Sign dates");
  json label = nullptr;
  for (const json& w : widgets()) {
    if (w.value("label", "") == dates && w.value("role", "") == "Label") label = w;
  }
  const json box = widget(dates);
  ASSERT_TRUE(label.is_object() && box.is_object()) << dates;
  EXPECT_LE(label["rect"][2].get<double>(), box["rect"][0].get<double>()) << "the label runs under its box";
}

// Fields and buttons are named in the interface language too, not only their visible labels: the
// tab's close button, the palette's search field and the Number Pages prefix field.
TEST_F(ChromeGerman, FieldsAndTheTabCloseButtonAreNamedInGerman) {
  start_in_german();
  if (IsSkipped()) return;
  open_blank("pages.pdf", 612, 792);
  state_with_page();
  EXPECT_TRUE(widget("pages.pdf schließen").is_object());
  EXPECT_FALSE(widget("Close pages.pdf").is_object());

  // The field of the palette that Ctrl+K opens, and that of Number Pages.
  const auto field_named = [this](const std::string& name) {
    for (int i = 0; i < 100; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      for (const json& w : widgets()) {
        if (w.value("role", "") == "TextInput" && w.value("label", "") == name) return true;
      }
    }
    return false;
  };
  ok({"key", "key=K", R"(modifiers=["ctrl"])"});
  EXPECT_TRUE(field_named("Werkzeuge und Befehle suchen"));
  ok({"key", "key=Escape"});
  command("page.number");
  EXPECT_TRUE(field_named("Präfix"));
}

// Whether the signing dialog is open at that step.
bool at_step(const json& state, const std::string& step) {
  const json& dialog = state["signing"]["dialog"];
  return dialog.is_object() && dialog.value("step", "") == step;
}

// The texts a person meets on the way rather than on a screen of their own, in German: the hover
// text of every button of the title bar, the workspace bar, the side rail, the tool rail, the tools
// panel and the find bar, read once the pointer rests on it; the notices the tools and a refused
// edit leave, with each of their parts (a notice may join a template and a message with ": ");
// the undo notice's edit name; and the digital-ID list with an ID on it and the signing step.
TEST_F(ChromeGerman, HoverTextsNoticesAndTheDigitalIdListLeaveNoTranslatedTextInEnglish) {
  const std::filesystem::path id_file = scratch_.path() / "Erika Muster.p12";
  run_cli_script(json::array(
      {{{"tool", "sign_id_create"},
        {"args",
         {{"name", "Erika Muster"}, {"password", "opensesame"}, {"key", "p256"}, {"path", id_file.string()}}}}}));
  start_in_german();
  if (IsSkipped()) return;
  use_direct_calls();
  open_blank("pages.pdf", 300, 200);
  state_with_page();

  ok({"key", "key=F", R"(modifiers=["command"])"});
  std::set<std::string> hovered;
  std::string area;
  std::vector<std::string> buttons;
  for (const json& w : widgets()) {
    if (w.value("depth", 0) == 1) area = w.value("label", "");
    static const std::set<std::string> kAreas = {"title_bar", "workspace_bar", "side_rail",
                                                 "tool_rail", "tools_panel",   "find_bar"};
    if (kAreas.contains(area) && w.value("clickable", false) && w.value("label", json()).is_string()) {
      buttons.push_back(w["label"].get<std::string>());
    }
  }
  ASSERT_GT(buttons.size(), 30u);
  for (const std::string& button : buttons) {
    const std::string text = hover_text_of(button);
    if (!text.empty()) hovered.insert(text);
  }
  EXPECT_GT(hovered.size(), 30u) << "few buttons showed a hover text";
  EXPECT_EQ(english_left(hovered), std::vector<std::string>())
      << "English hover texts:" << joined(english_left(hovered));
  ok({"key", "key=Escape"});

  // A notice and each part of it; the commands run one after the other on the blank pages.
  const auto notice_after = [this](const std::vector<std::string>& ids) {
    for (const std::string& id : ids) command(id);
    return state_when([](const json& s) { return s["notice"].is_string(); }, "no notice")["notice"].get<std::string>();
  };
  const std::vector<std::vector<std::string>> runs = {
      {"edit.snapshot"},
      {"edit.link"},
      {"page.crop"},
      {"sign.digital"},
      {"form.add.text"},
      {"comment.stamp"},
      {"edit.edit_text"},
      {"edit.remove_links"},
      {"page.copy"},
      {"bookmark.add", "edit.undo"},
      {"page.rotate", "edit.undo"},
  };
  // A refused edit ends with the engine's own reason, which the notice shows as the engine gave it.
  const std::set<std::string> engine_refusals = {"edit.remove_links"};
  std::set<std::string> notices;
  for (const auto& run : runs) {
    ok({"key", "key=Escape"});
    std::string text = notice_after(run);
    if (engine_refusals.contains(run.back())) text = text.substr(0, text.rfind(": "));
    notices.insert(text);
    for (std::size_t from = 0, at = 0; from <= text.size(); from = at + 2) {
      at = std::min(text.find(": ", from), text.size());
      notices.insert(text.substr(from, at - from));
    }
  }
  EXPECT_EQ(english_left(notices), std::vector<std::string>())
      << "English in notices:" << joined(english_left(notices));

  // The digital-ID list once an ID from a file joins it, and the step that signs with it. The
  // dialog centres itself again as its steps grow or shrink: each click waits for it to stand.
  const auto press_standing = [this](const std::string& label) {
    json last = nullptr;
    for (int i = 0; i < 200; ++i) {
      const json now = widget(label);
      if (now.is_object() && last.is_object() && now["rect"] == last["rect"]) return click_on(now);
      last = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "never stood still: " << label;
  };
  ok({"key", "key=Escape"});
  command("sign.certify_invisible");
  press_standing(german("Use a Digital ID from a file"));
  press_standing(german("File (.p12, .pfx)"));
  ok({"type", "text=" + id_file.string()});
  press_standing(german("Password"));
  ok({"type", "text=opensesame"});
  press_standing(german("Continue"));
  state_when([](const json& s) { return at_step(s, "ChooseId"); }, "the ID was never listed");
  std::set<std::string> list;
  for (const json& w : widgets()) {
    if (w.value("label", json()).is_string()) list.insert(w["label"].get<std::string>());
  }
  EXPECT_TRUE(list.contains("Erika Muster"));
  EXPECT_EQ(english_left(list), std::vector<std::string>()) << "English in the ID list:" << joined(english_left(list));
  press_standing("Erika Muster");
  press_standing(german("Continue"));
  state_when([](const json& s) { return at_step(s, "SignAs"); }, "never went on to sign");
  std::set<std::string> signing;
  for (const json& w : widgets()) {
    if (w.value("label", json()).is_string()) signing.insert(w["label"].get<std::string>());
    if (w.value("value", json()).is_string() && w.value("role", "") == "ComboBox") {
      signing.insert(w["value"].get<std::string>());
    }
  }
  EXPECT_EQ(english_left(signing), std::vector<std::string>())
      << "English on the signing step:" << joined(english_left(signing));
}

}  // namespace
}  // namespace quirelet::gui
