// The real window walked through its main screens and dialogs in each interface language, each
// chosen in Preferences with pointer clicks: the home screen, a document's tab, the Menu and each
// of its groups, Preferences, Print, the watermark, export, optimizer and digital ID dialogs.
// On each of them no text may be drawn as a missing glyph (the window counts what it drew with
// no glyph in any font, and names the characters its texts hold that the fonts lack) and none
// may be an English text that the language's catalogue translates.
//
// Telugu: the toolkit does not shape Telugu, and a machine may have no face for it at all; the
// fonts then draw no Telugu letter. Its screens must still hold no English the catalogue
// translates, and every character missing there must be a Telugu one. With a Telugu face
// installed, none may be missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "blank_pages.hpp"
#include "labelled_widgets.hpp"
#include "quirelet/ui/text/catalog.hpp"
#include "quirelet/ui/text/language.hpp"
#include "quirelet/ui/theme/interface_fonts.hpp"
#include "real_input.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;

bool is_telugu(const std::string& code_point) {
  const unsigned value = static_cast<unsigned>(std::stoul(code_point.substr(2), nullptr, 16));
  return value >= 0x0C00 && value <= 0x0C7F;
}

class EveryLanguage : public LabelledWidgets {
 protected:
  // `english` in the language, as its catalogue gives it.
  static std::string in(const ui::UiLanguage& language, const std::string& english) {
    const std::string* text = ui::Catalog::lookup(language.catalog().plain, english);
    return text != nullptr ? *text : english;
  }

  // Every label on screen and every value but what text fields hold, which is the user's (an
  // author name, a page number). "Support" is the one label the interface keeps in English.
  static std::set<std::string> texts_of(const json& widgets) {
    static const std::set<std::string> kTextFields = {"TextInput", "MultilineTextInput", "PasswordInput"};
    std::set<std::string> texts;
    for (const json& w : widgets) {
      if (w.contains("label") && w["label"].is_string()) texts.insert(w["label"].get<std::string>());
      if (w.contains("value") && w["value"].is_string() && !kTextFields.contains(w.value("role", ""))) {
        texts.insert(w["value"].get<std::string>());
      }
    }
    texts.erase("Support");
    return texts;
  }

  // The glyph problems of one inspected frame, empty when there are none.
  static std::string glyph_faults(const json& glyphs, bool telugu) {
    std::string faults;
    for (const json& c : glyphs["missing_characters"]) {
      if (!(telugu && is_telugu(c.get<std::string>()))) faults += " " + c.get<std::string>();
    }
    if (!faults.empty()) faults = "characters with no glyph:" + faults;
    if (!telugu && glyphs["missing_drawn"].get<std::size_t>() > 0) {
      faults += " " + std::to_string(glyphs["missing_drawn"].get<std::size_t>()) + " glyphs drawn as missing";
    }
    return faults;
  }

  // Checks the screen now on show: fonts learn a character the frame after it is first needed,
  // so the frame is read again until the glyphs settle (a few seconds at most).
  void check_screen(const ui::UiLanguage& language, const std::string& screen) {
    // Telugu letters may only be missing where the machine has no face for them.
    const bool telugu = language.code() == "te" && !ui::theme::SystemFontLoader::script_font("te");
    json answer;
    std::string faults;
    for (int i = 0; i < 60; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      answer = ok({"inspect", "limit=5000", "glyphs=true"});
      faults = glyph_faults(answer["glyphs"], telugu);
      if (faults.empty()) break;
    }
    EXPECT_EQ(answer["glyphs"]["fonts_without_mark"], 0) << "missing glyphs cannot be told from a real mark";
    if (!faults.empty()) ADD_FAILURE() << language.code() << ", " << screen << ": " << faults;
    if (telugu) telugu_missing_ = telugu_missing_ || !answer["glyphs"]["missing_characters"].empty();
    std::string english;
    for (const std::string& text : english_left_in(language.catalog(), texts_of(answer["widgets"]))) {
      english += "\n  \"" + text + "\" → \"" + in(language, text) + "\"";
    }
    if (!english.empty()) ADD_FAILURE() << language.code() << ", " << screen << ": English left" << english;
  }

  // The widget `find` gives once it stands still: a dialog or a list finds its size and place
  // over its first frames.
  template <typename Find>
  json settled(Find find) {
    json last = nullptr;
    for (int i = 0; i < 200; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const json now = find();
      if (now.is_object() && last.is_object() && now["rect"] == last["rect"]) return now;
      last = now;
    }
    return nullptr;
  }

  // A click of the pointer's own at the middle of the widget.
  void real_click(const json& w) {
    if (!pointer_) {
      auto opened = RealInput::open(server_->display());
      ASSERT_TRUE(opened.has_value()) << opened.error();
      pointer_.emplace(std::move(*opened));
    }
    const json& r = w["rect"];
    auto clicked =
        pointer_->click((r[0].get<double>() + r[2].get<double>()) / 2, (r[1].get<double>() + r[3].get<double>()) / 2);
    ASSERT_TRUE(clicked.has_value()) << clicked.error();
  }

  // Preferences, from the current language to `language`, with pointer clicks on its language
  // list; the dialog itself is checked in the new language before OK.
  void choose_language(const ui::UiLanguage& from, const ui::UiLanguage& language) {
    command("app.preferences");
    const std::string list = in(from, "Interface language");
    const json box = settled([&] { return widget(list); });
    ASSERT_TRUE(box.is_object()) << "no " << list;
    real_click(box);
    // The list shows eight languages at a time: one of the later ones is scrolled to first, with
    // the wheel over the list, as a person does.
    const auto languages = ui::ui_languages();
    const auto index = static_cast<std::size_t>(&language - languages.data());
    const json& b = box["rect"];
    // On a busy machine the list can open a few frames after the click: the wheel waits for it,
    // and turns again when the first turn went by before the list took it.
    const json opened = settled([&] {
      const json options = ok({"inspect", "role=ListBoxOption"});
      return options["widgets"].empty() ? json(nullptr) : options["widgets"][0];
    });
    ASSERT_TRUE(opened.is_object()) << "the language list did not open";
    json option = nullptr;
    for (int turn = 0; turn < 3 && !option.is_object(); ++turn) {
      // Twenty notches reach either end of the list: back to its top for the first languages.
      ASSERT_TRUE(
          pointer_->wheel((b[0].get<double>() + b[2].get<double>()) / 2, b[3].get<double>() + 30, index < 7 ? -20 : 20)
              .has_value());
      option = settled([&] {
        json found = nullptr;
        const json options = ok({"inspect", "role=ListBoxOption"});
        for (const json& w : options["widgets"]) {
          if (w.value("label", "") == language.native_name()) found = w;
        }
        return found;
      });
    }
    ASSERT_TRUE(option.is_object()) << "the language list does not show " << language.native_name();
    real_click(option);
    const std::string chosen = in(language, "Interface language");
    json shown = nullptr;
    for (int i = 0; i < 100; ++i) {
      shown = widget(chosen);
      if (shown.is_object() && shown.value("value", "") == language.native_name()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(shown.is_object() && shown.value("value", "") == language.native_name())
        << language.code() << " was not chosen";
    check_screen(language, "Preferences");
    press(in(language, "OK"));
    state_when([](const json& s) { return s["dialog"].is_null(); }, "Preferences stayed open");
  }

  // The Menu, then each of its groups opened by pointing at it.
  void walk_menu(const ui::UiLanguage& language) {
    press(in(language, "Menu"));
    for (const char* group : {"File", "Edit", "Pages", "View", "Help"}) {
      json entry = nullptr;
      for (int i = 0; i < 100 && !entry.is_object(); ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        entry = widget(in(language, group), "main_menu");
      }
      ASSERT_TRUE(entry.is_object()) << language.code() << ": no menu group " << group;
      ok({"move", "x=" + centre(entry, 0), "y=" + centre(entry, 1)});
      check_screen(language, std::string("Menu ▸ ") + group);
    }
    ok({"key", "key=Escape"});
    ok({"key", "key=Escape"});
  }

  // A dialog opened by its command, checked, and closed with Escape.
  void walk_dialog(const ui::UiLanguage& language, const std::string& id) {
    command(id);
    state_when([](const json& s) { return !s["dialog"].is_null(); }, ("no dialog for " + id).c_str());
    check_screen(language, id);
    for (int i = 0; i < 5 && !ok({"state"})["dialog"].is_null(); ++i) {
      ok({"key", "key=Escape"});
      for (int j = 0; j < 20 && !ok({"state"})["dialog"].is_null(); ++j) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    EXPECT_TRUE(ok({"state"})["dialog"].is_null()) << id << " stayed open";
  }

  bool telugu_missing_ = false;
  std::optional<RealInput> pointer_;
};

TEST_F(EveryLanguage, MainScreensAndDialogsDrawEveryCharacterAndLeaveNoTranslatedTextInEnglish) {
  const std::filesystem::path file = scratch_.path() / "pages.pdf";
  std::ofstream(file, std::ios::binary) << testing_pages::blank_pages_pdf(2, 612, 792);
  start_window({{"LC_ALL", "C"}, {"LANG", "C"}, {"LANGUAGE", ""}});
  if (IsSkipped()) return;
  use_direct_calls();
  const ui::UiLanguage* from = &ui::english();
  for (const ui::UiLanguage& language : ui::ui_languages()) {
    if (&language == &ui::english()) continue;
    SCOPED_TRACE(std::string(language.code()));
    choose_language(*from, language);
    if (HasFatalFailure()) return;
    from = &language;
    check_screen(language, "home");
    ok({"open", "path=" + file.string()});
    state_with_page();
    check_screen(language, "document tab");
    walk_menu(language);
    for (const char* id :
         {"print.dialog", "edit.watermark", "export.image", "optimize.advanced", "sign.certify_invisible"}) {
      walk_dialog(language, id);
    }
    ok({"key", "key=W", R"(modifiers=["command"])"});
    documents_when(0);
  }
  // Without a Telugu face the measure must have seen the Telugu letters it could not draw.
  if (!std::filesystem::exists("/usr/bin/fc-list")) return;
  const auto listed = ui::testing::run_program("/usr/bin/fc-list", {":lang=te"}, {}, {}, std::chrono::seconds(30));
  if (listed && listed->exit_code == 0 && listed->standard_output.empty()) {
    EXPECT_TRUE(telugu_missing_) << "the Telugu letters were never seen missing";
  }
}

}  // namespace
}  // namespace quirelet::gui
