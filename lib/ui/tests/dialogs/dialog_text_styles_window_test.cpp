// The faces and sizes of dialog texts as they are drawn: the keyboard-shortcuts dialog opened
// from the title bar's button with the pointer shows each row's keys first, in the monospace face
// at 12.5 points, and what they do beside them in the body text; the sanitize dialog's note is in the small text style,
// and so are the apply-redactions note and the password dialog's strength, message and explanation lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include "glyph_ink.hpp"
#include "quirelet/testing/testing.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;

class DialogTextStyles : public WindowSession {
 protected:
  // A label's lines are each as high as its face's size: its height is a whole number of them.
  static bool lines_of(double height, double size) {
    const double lines = height / size;
    return lines >= 0.9 && std::abs(lines - std::round(lines)) < 0.05;
  }

  // The height of a label's rectangle; a face drawn for the first time is there from the next
  // frame on, so the label is looked for over a few frames.
  double label_height(const std::string& label) {
    std::optional<json> r;
    for (int i = 0; i < 40 && !r; ++i) r = widget_rect(label);
    EXPECT_TRUE(r.has_value()) << label;
    return r ? (*r)[3].get<double>() - (*r)[1].get<double>() : 0.0;
  }

  void open_one_page_document() {
    testing::PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>");
    const std::filesystem::path file = scratch_.path() / "page.pdf";
    std::ofstream(file, std::ios::binary) << pdf.build("/Root 1 0 R");
    ok({"open", "path=" + file.string()});
  }
};

TEST_F(DialogTextStyles, EachShortcutsKeysComeFirstInTheMonospaceFaceAndWhatTheyDoBeside) {
  start_window();
  if (IsSkipped()) return;
  press("Keyboard shortcuts");
  state_when([](const json& s) { return s["dialog"] == "Shortcuts"; }, "the dialog never opened");
  const auto rect = [this](const std::string& label) {
    const auto found = widget_rect(label, "Keyboard shortcuts");
    EXPECT_TRUE(found.has_value()) << "no " << label << " in the dialog";
    return found.value_or(json::array({0, 0, 0, 0}));
  };
  const auto width = [](const json& r) { return r[2].get<double>() - r[0].get<double>(); };
  const auto height = [](const json& r) { return r[3].get<double>() - r[1].get<double>(); };
  struct Row {
    std::string keys;
    std::string description;
  };
  // Every description starts 24 points after the right end of the widest keys.
  const Row rows[] = {{"Ctrl+Z", "Undo"},
                      {"Ctrl+,", "Preferences"},
                      {"Ctrl+B", "New bookmark"},
                      {"V", "Select (V)"},
                      {"\u2190 / \u2192, \u2318\u2190 / \u2318\u2192", "Previous / next page"}};
  const json first_keys = rect(rows[0].keys);
  // Ctrl+O, the first row's keys.
  const double grid_top = rect("Ctrl+O")[1].get<double>();
  double widest_end = 0;
  {
    const json shown = ok({"inspect", "limit=5000"});
    for (const json& w : shown["widgets"]) {
      // The grid's first column, from the first row down (the title above starts there too).
      if (w.value("role", "") == "Label" && w.contains("rect") &&
          std::abs(w["rect"][0].get<double>() - first_keys[0].get<double>()) < 0.5 &&
          w["rect"][1].get<double>() >= grid_top - 0.5) {
        widest_end = std::max(widest_end, w["rect"][2].get<double>());
      }
    }
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys);
    const json keys = rect(row.keys);
    const json description = rect(row.description);
    EXPECT_NEAR(keys[0].get<double>(), first_keys[0].get<double>(), 0.5) << "the keys lead every row";
    EXPECT_LE(keys[2].get<double>(), widest_end);
    EXPECT_NEAR(description[0].get<double>(), widest_end + 24, 1.5);
    EXPECT_NEAR((keys[1].get<double>() + keys[3].get<double>()) / 2,
                (description[1].get<double>() + description[3].get<double>()) / 2, 3);
    EXPECT_NEAR(height(description), 13, 0.3);
  }
  // Monospace: "Ctrl+Z" and "Ctrl+," take the same width although "Z" and "," differ much in the
  // body face; both are six letters of the same advance.
  EXPECT_NEAR(width(rect("Ctrl+Z")), width(rect("Ctrl+,")), 0.5);
  EXPECT_NEAR(width(rect("Ctrl+Z")) / 6, width(rect("V")), 0.5);
}

// In German the fixed rows' keys are German too, the hand tool's held space bar among them.
TEST_F(DialogTextStyles, TheShortcutsFixedKeysAreInTheWindowsLanguage) {
  start_window({{"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "de"}});
  if (IsSkipped()) return;
  press("Tastenkombinationen");
  state_when([](const json& s) { return s["dialog"] == "Shortcuts"; }, "the dialog never opened");
  std::optional<json> keys;
  for (int i = 0; i < 40 && !keys; ++i)
    keys = widget_rect("H / Leertaste (gedr\u00fcckt halten)", "Tastenkombinationen");
  ASSERT_TRUE(keys.has_value()) << "the hand tool's keys are not in German";
  EXPECT_FALSE(widget_rect("H / Space (hold)").has_value());
  const auto beside = widget_rect("Hand (H)", "Tastenkombinationen");
  ASSERT_TRUE(beside.has_value());
  EXPECT_NEAR(((*keys)[1].get<double>() + (*keys)[3].get<double>()) / 2,
              ((*beside)[1].get<double>() + (*beside)[3].get<double>()) / 2, 3);
}

// The notes that ask for a save after a removal are small text under a body-sized sentence.
TEST_F(DialogTextStyles, TheSaveAfterwardsNotesAreSmallText) {
  start_window();
  if (IsSkipped()) return;
  open_one_page_document();
  struct Case {
    std::vector<std::string> commands;
    std::string dialog;
    std::string body;
    std::string note;
  };
  const Case cases[] = {
      {{"redact.sanitize"},
       "Sanitize",
       "Sanitizing removes hidden information from the document: metadata, file attachments, comments, form fields "
       "(flattened), hidden text and layers, bookmarks, links, actions and scripts, and private application data.",
       "Save the document afterwards; saving rewrites the whole file so nothing removed stays in it."},
      {{"redact.pages", "", "redact.apply"},
       "RedactApply",
       "You are about to apply 1 redaction mark. Text, images and drawings under the marks, and comments and form "
       "fields that overlap them, are removed permanently.",
       "Save the document afterwards: saving rewrites the whole file so no trace of the removed content stays in "
       "it."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    // An empty command is the OK of the dialog the one before it opened.
    for (const std::string& id : c.commands) {
      if (id.empty()) {
        press("OK");
        state_when([](const json& s) { return s["dialog"].is_null(); }, "the dialog never closed");
      } else {
        command(id);
      }
    }
    state_when([&](const json& s) { return s["dialog"] == c.dialog; }, "the dialog never opened");
    const double body = label_height(c.body);
    const double note = label_height(c.note);
    EXPECT_TRUE(lines_of(body, 13)) << body;
    EXPECT_TRUE(lines_of(note, 11)) << note;
    EXPECT_FALSE(lines_of(note, 13)) << note;
    press("Cancel");
    state_when([](const json& s) { return s["dialog"].is_null(); }, "the dialog never closed");
  }
}

TEST_F(DialogTextStyles, ThePasswordDialogsStrengthMessageAndExplanationAreSmallerThanItsBody) {
  start_window();
  if (IsSkipped()) return;
  open_one_page_document();
  command("protect.password");
  state_when([](const json& s) { return s["dialog"] == "Protect"; }, "the dialog never opened");
  ok({"click", "label=protect-pw"});
  ok({"type", "text=abcdefgh1"});
  struct Line {
    const char* text;
    double size;
  };
  const Line lines[] = {
      {"Requires user to enter a password for:", 13},
      {"Strength: Medium", 11.5},
      {"The passwords don't match.", 12},
      {"Anyone opening the document will need this password. It's applied when you save.", 11.5},
  };
  for (const Line& line : lines) {
    SCOPED_TRACE(line.text);
    const double h = label_height(line.text);
    EXPECT_TRUE(lines_of(h, line.size)) << h;
    if (line.size != 13) {
      EXPECT_FALSE(lines_of(h, 13)) << h;
    }
  }
}

// A radio option's label is drawn at 14 points, a point above the 13-point body text over it:
// "Viewing" (a capital and a descender) stands taller on the screen than the line "Requires user
// to enter a password for:" (a capital and descenders too).
TEST_F(DialogTextStyles, ThePasswordDialogsRadioLabelsAreAPointLargerThanItsBody) {
  start_window();
  if (IsSkipped()) return;
  open_one_page_document();
  command("protect.password");
  state_when([](const json& s) { return s["dialog"] == "Protect"; }, "the dialog never opened");
  json body = nullptr;
  json radio = nullptr;
  for (int i = 0; i < 40 && (body.is_null() || radio.is_null()); ++i) {
    body = rect_of_role("Requires user to enter a password for:", "Label");
    radio = rect_of_role("Viewing", "Button");
  }
  ASSERT_FALSE(body.is_null() || radio.is_null());
  // The label's face is baked on its first frame and used from the next one.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const ui::testing::Picture shot = take_screenshot("radio-label.png");
  const auto at = [](const json& r, int i) { return static_cast<int>(r[i].get<double>()); };
  // The body line's rectangle is one line high; its descenders may reach a little below it.
  const ui::testing::GlyphInk line =
      ui::testing::text_ink(shot, at(body, 0), at(body, 1) - 3, at(body, 2), at(body, 3) + 3);
  // The option's label starts 26 points in, after its circle.
  const ui::testing::GlyphInk word =
      ui::testing::text_ink(shot, at(radio, 0) + 26, at(radio, 1), at(radio, 2), at(radio, 3));
  ASSERT_GT(line.height(), 0);
  ASSERT_GT(word.height(), 0);
  EXPECT_GT(word.height(), line.height()) << "radio label " << word.height() << ", body " << line.height();
}

}  // namespace
}  // namespace quirelet::gui
