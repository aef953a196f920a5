// Every dialog the commands open, walked in the real window at 1 and 1.5 pixels per point, in
// English, German and Japanese: nothing of a dialog lies outside it or outside the window, no
// label breaks inside a word for want of room, the dialog has no title bar and heads its body
// with its title, once; each drop-down list opens inside the window and Escape closes the list
// in front before the dialog behind it. Escape also closes the menu in front of the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "export_fixtures.hpp"
#include "quirelet/engine/command_table.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Commands that end the walk's document or window, or change the whole screen it stands on.
const std::set<std::string> kLeftOut = {"file.close",       "file.close_all", "view.full_screen", "view.read_mode",
                                        "page.combine",     "create.file",    "create.multiple",  "create.blank",
                                        "create.clipboard", "page.organize",  "form.prepare",     "help.check_updates"};

// The link dialog has no command of its own: the link tool's drag opens it.
constexpr const char* kLinkDialog = "link";
// Dialogs that need something chosen first, opened on a form with a comment: a field's
// properties, a comment's properties from its card's menu, and the signature pad of Fill & Sign.
constexpr const char* kFieldDialog = "field-properties";
constexpr const char* kCommentDialog = "comment-properties";
constexpr const char* kSignaturePad = "signature-pad";
bool needs_form(const std::string& id) {
  return id == kFieldDialog || id == kCommentDialog || id == kSignaturePad;
}
// The action wizard's editor page, reached from its list page's "New Action…".
constexpr const char* kActionEditor = "action-editor";

// One page with the text field "Name" and a square comment by Bob.
std::string form_with_comment_pdf() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R] >>");
  pdf.add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (Name) /Rect [72 700 272 722] /P 3 0 R >>");
  pdf.add(
      "<< /Type /Annot /Subtype /Square /NM (s1) /T (Bob) /Contents (Box here) /C [1 0 0] "
      "/Rect [100 400 300 600] >>");
  return pdf.build("/Root 1 0 R");
}

double left(const json& w) {
  return w["rect"][0].get<double>();
}
double top(const json& w) {
  return w["rect"][1].get<double>();
}
double right(const json& w) {
  return w["rect"][2].get<double>();
}
double bottom(const json& w) {
  return w["rect"][3].get<double>();
}
double height(const json& w) {
  return bottom(w) - top(w);
}

bool within(const json& w, double x0, double y0, double x1, double y1) {
  constexpr double kSlack = 0.5;
  return left(w) >= x0 - kSlack && top(w) >= y0 - kSlack && right(w) <= x1 + kSlack && bottom(w) <= y1 + kSlack;
}

// A label that may not break: it holds no space, so a second line could only split a word
// (a long run of Japanese may break between its characters).
bool one_word(const std::string& text) {
  const auto characters =
      std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  return !text.empty() && text.find(' ') == std::string::npos && characters <= 16;
}

struct Dialog {
  json frame;
  std::vector<json> inside;
};

class EveryDialogWindow : public WindowSession {
 protected:
  void start_at(std::optional<int> dpi) {
    std::ofstream(scratch_.path() / "answers.txt");
    start_window({{"QUIRELET_DIALOG_ANSWERS", (scratch_.path() / "answers.txt").string()}}, {}, Screen{.dpi = dpi});
    if (IsSkipped() || HasFatalFailure()) return;
    use_direct_calls();
    const fs::path shot = scratch_.path() / "window.png";
    const json taken = ok({"screenshot", "--out", shot.string()});
    const auto picture = ui::testing::read_png(shot);
    ASSERT_TRUE(picture.has_value()) << picture.error();
    const double ppp = taken.value("pixels_per_point", 1.0);
    window_width_ = picture->width / ppp;
    window_height_ = picture->height / ppp;
    const fs::path path = scratch_.path() / "Words.pdf";
    std::ofstream(path, std::ios::binary) << fixtures::words_pdf(3);
    ok({"open", "path=" + path.string()});
    (void)state_with_page();
  }

  json widgets() { return ok({"inspect", "limit=20000"})["widgets"]; }

  // An accessibility click on the first widget labelled `label` (or whose label starts with it,
  // with `prefix`), once it shows.
  void click_labelled(const std::string& label, bool prefix = false) {
    for (int i = 0; i < 60; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      for (const json& w : widgets()) {
        const std::string text = w.value("label", "");
        if ((prefix ? text.starts_with(label) : text == label) && w.contains("id")) {
          ok({"click", "id=" + w["id"].get<std::string>()});
          return;
        }
      }
    }
    ADD_FAILURE() << "nothing labelled " << label;
  }

  // Opens the dialogs that need a field, a comment or Fill & Sign, on the form document.
  void open_chosen(const std::string& id, const std::string& language) {
    if (id == kFieldDialog) {
      ok({"set", "key=field-properties", "value=Name"});
    } else if (id == kCommentDialog) {
      const json shown = widgets();
      const bool listed = std::ranges::any_of(
          shown, [](const json& w) { return w.value("label", "").starts_with("Rectangle by Bob"); });
      if (!listed) command("comment.list");
      // The card's menu is found by its English names; the dialog it opens is then shown in
      // the language under test.
      ok({"set", "key=language", "value=en"});
      click_labelled("Rectangle by Bob", true);
      click_labelled("More");
      click_labelled("Properties\u2026");
      ok({"set", "key=language", "value=" + language});
    } else {
      ok({"set", "key=dialog", "value=signature"});
    }
  }

  // The dialogs on show, each with what the tree holds inside it.
  std::vector<Dialog> dialogs() {
    std::vector<Dialog> found;
    std::optional<int> depth;
    for (const json& w : widgets()) {
      const int d = w.value("depth", 0);
      if (depth && d <= *depth) depth.reset();
      if (depth) {
        if (w.contains("rect")) found.back().inside.push_back(w);
        continue;
      }
      if (w.value("role", "") == "Dialog" && w.contains("rect")) {
        found.push_back({w, {}});
        depth = d;
      }
    }
    return found;
  }

  // The dialog once its frame stands still over two looks: it fits itself to its body over its
  // first frames and a label grid settles on its widest label.
  std::optional<Dialog> settled_dialog() {
    std::optional<Dialog> last;
    for (int i = 0; i < 100; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(60));
      std::vector<Dialog> now = dialogs();
      if (now.empty()) {
        // A dialog shows on the frame after its command: a command that opens none is done.
        if (i >= 6) return std::nullopt;
        last.reset();
        continue;
      }
      if (last && last->frame["rect"] == now.back().frame["rect"] && last->inside.size() == now.back().inside.size())
        return now.back();
      last = std::move(now.back());
    }
    return last;
  }

  // Escape until no dialog is left, as many times as dialogs stand over each other.
  void close_all() {
    for (int i = 0; i < 6 && !dialogs().empty(); ++i) {
      ok({"key", "key=Escape"});
      for (int j = 0; j < 20 && !dialogs().empty(); ++j) std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    EXPECT_TRUE(dialogs().empty()) << "a dialog stayed open";
    if (ok({"state"})["palette_open"] == true) ok({"key", "key=Escape"});
  }

  void check_layout(const Dialog& dialog, const std::string& where) {
    SCOPED_TRACE(where);
    const json& f = dialog.frame;
    EXPECT_TRUE(within(f, 0, 0, window_width_, window_height_)) << "the dialog runs out of the window " << f.dump();
    // The usual height of a line of the dialog's text: the median of its labels' heights.
    std::vector<double> heights;
    for (const json& w : dialog.inside) {
      if (w.value("role", "") == "Label") heights.push_back(height(w));
    }
    std::ranges::sort(heights);
    const double line = heights.empty() ? 0 : heights[heights.size() / 2];
    for (const json& w : dialog.inside) {
      // A tall body scrolls inside the frame, so what it holds may lie above or below the frame;
      // across, nothing may stand out of it.
      EXPECT_TRUE(left(w) >= left(f) - 0.5 && right(w) <= right(f) + 0.5) << "outside the dialog: " << w.dump();
      const std::string text = w.value("label", "");
      if (w.value("role", "") == "Label" && one_word(text)) {
        EXPECT_LE(height(w), 2 * line) << "the label breaks for want of room: " << w.dump();
      }
    }
  }

  // No title bar above the body, and the title once, as the first text of the body.
  void check_heading(const Dialog& dialog, const std::string& where, bool own_heading) {
    SCOPED_TRACE(where);
    const std::string title = dialog.frame.value("label", "");
    std::vector<json> labels;
    for (const json& w : dialog.inside) {
      if (w.value("role", "") == "Label") labels.push_back(w);
    }
    ASSERT_FALSE(labels.empty()) << "the dialog shows no text";
    const json& heading = labels.front();
    // Without a title bar the body's first widget (the heading, or the logo above it) stands
    // at the frame's top, inside its margin.
    ASSERT_FALSE(dialog.inside.empty());
    EXPECT_LE(top(dialog.inside.front()) - top(dialog.frame), 16)
        << "something stands above the body " << dialog.inside.front().dump();
    if (!own_heading) {
      EXPECT_EQ(heading.value("label", ""), title);
      // The title is drawn in the 18-point heading face: its lines are each 18 points high.
      const double lines = height(heading) / 18;
      EXPECT_TRUE(lines >= 0.95 && std::abs(lines - std::round(lines)) < 0.05) << heading.dump();
    }
    const auto twice = std::ranges::count_if(labels, [&](const json& w) { return w.value("label", "") == title; });
    EXPECT_LE(twice, 1) << "the title shows twice";
  }

  // Each drop-down of the dialog opened by a pointer click: its list lies inside the window, and
  // Escape closes the list and leaves the dialog open.
  void check_lists(const Dialog& dialog, const std::string& where) {
    std::vector<json> boxes;
    for (const json& w : dialog.inside) {
      if (w.value("role", "") == "ComboBox" && w.value("enabled", true)) boxes.push_back(w);
    }
    for (const json& seen : boxes) {
      const std::string name = seen.value("label", "");
      SCOPED_TRACE(where + " ▸ " + name);
      json box = seen;
      for (const Dialog& now : dialogs()) {
        for (const json& w : now.inside) {
          if (w.value("role", "") == "ComboBox" && w.value("label", "") == name) box = w;
        }
      }
      ok({"click", "x=" + std::to_string((left(box) + right(box)) / 2),
          "y=" + std::to_string((top(box) + bottom(box)) / 2)});
      json options;
      for (int i = 0; i < 60; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(40));
        options = ok({"inspect", "role=ListBoxOption", "limit=2000"})["widgets"];
        if (!options.empty() || ok({"state"})["dialog"].is_null()) break;
      }
      // A box whose list holds no entries opens nothing: only a list that opened is checked.
      if (options.empty()) {
        ASSERT_FALSE(dialogs().empty()) << "the click on the box closed the dialog";
        continue;
      }
      for (const json& o : options) {
        if (!o.contains("rect")) continue;
        // A long list scrolls: the entries it shows are those inside the window.
        if (top(o) >= window_height_ || bottom(o) <= 0) continue;
        EXPECT_TRUE(within(o, 0, 0, window_width_, window_height_)) << "the list runs out of the window " << o.dump();
      }
      ok({"key", "key=Escape"});
      bool closed = false;
      for (int i = 0; i < 40 && !closed; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(40));
        closed = ok({"inspect", "role=ListBoxOption"})["widgets"].empty();
      }
      EXPECT_TRUE(closed) << "Escape left the list open";
      EXPECT_FALSE(dialogs().empty()) << "Escape closed the dialog behind the list";
      if (dialogs().empty()) return;
    }
  }

  // Runs each command of the table (or of `only`) and checks the dialog it opens; the ids of the
  // commands that opened one.
  std::vector<std::string> walk(const std::string& language, const std::optional<std::vector<std::string>>& only,
                                bool lists) {
    ok({"set", "key=language", "value=" + language});
    std::vector<std::string> opened;
    std::vector<std::string> ids;
    if (only) {
      ids = *only;
    } else {
      for (const engine::CommandSpec& spec : engine::command_table()) ids.emplace_back(spec.id);
      ids.emplace_back(kLinkDialog);
      for (const char* id : {kActionEditor, kFieldDialog, kCommentDialog, kSignaturePad}) ids.emplace_back(id);
    }
    bool on_form = false;
    for (const std::string& id : ids) {
      if (kLeftOut.contains(id)) continue;
      if (needs_form(id) && !on_form) {
        const fs::path form = scratch_.path() / "Form.pdf";
        std::ofstream(form, std::ios::binary) << form_with_comment_pdf();
        ok({"open", "path=" + form.string()});
        (void)state_with_page();
        on_form = true;
      }
      if (id == kActionEditor) {
        command("actions.wizard");
        ok({"set", "key=language", "value=en"});
        click_labelled("New Action\u2026");
        ok({"set", "key=language", "value=" + language});
      } else if (needs_form(id)) {
        open_chosen(id, language);
      } else if (id == kLinkDialog) {
        ok({"set", "key=link-properties", "value=new:1:72,600,272,640"});
      } else if (ui({"command", "id=" + id}).exit_code != 0) {
        // Refused: the command does not apply to the walk's document.
        continue;
      }
      const std::optional<Dialog> dialog = settled_dialog();
      if (!dialog) continue;
      opened.push_back(id);
      const std::string where = language + ", " + id + " (" + dialog->frame.value("label", "") + ")";
      check_layout(*dialog, where);
      check_heading(*dialog, where, own_heading(ok({"state"})["dialog"]));
      if (lists) check_lists(*dialog, where);
      close_all();
    }
    // The next language's walk starts on the words again.
    if (on_form) command("file.close");
    return opened;
  }

  // The kinds whose bodies head themselves with a text of their own, not the frame's name.
  static bool own_heading(const json& kind) {
    static const std::set<std::string> kOwn = {"About",        "Recovery",          "NumberPages", "Signature",
                                               "CommentProps", "SummarizeComments", "FieldProps",  "LinkProps",
                                               "JsConsole",    "DocumentJs",        "CreateStamp", "ActionWizard",
                                               "Sign",         "CertificateViewer"};
    if (!kind.is_string()) return true;
    const std::string name = kind.get<std::string>();
    return kOwn.contains(name.substr(0, name.find('('))) || name.starts_with("Marks");
  }

  void walk_languages() {
    const std::vector<std::string> opened = walk("en", std::nullopt, true);
    EXPECT_GE(opened.size(), 20u) << "the commands opened few dialogs: the walk went wrong";
    for (const char* language : {"de", "ja"}) walk(language, opened, false);
  }

  double window_width_ = 0;
  double window_height_ = 0;
};

// Escape closes what is in front and only that: a submenu before its menu, the zoom menu, the
// command palette.
TEST_F(EveryDialogWindow, EscapeClosesTheMenuInFront) {
  start_at(std::nullopt);
  if (IsSkipped() || HasFatalFailure()) return;
  const auto find = [&](const std::string& label) {
    json found = nullptr;
    for (int i = 0; i < 40 && found.is_null(); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      for (const json& w : widgets()) {
        if (w.value("label", "") == label && w.contains("rect")) found = w;
      }
    }
    return found;
  };
  const auto point = [&](const json& w, const char* method) {
    ok({method, "x=" + std::to_string((left(w) + right(w)) / 2), "y=" + std::to_string((top(w) + bottom(w)) / 2)});
  };
  // Gone within two seconds.
  const auto gone = [&](const std::string& label) {
    for (int i = 0; i < 40; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      bool shown = false;
      for (const json& w : widgets()) shown = shown || (w.value("label", "") == label && w.contains("rect"));
      if (!shown) return true;
    }
    return false;
  };
  const json menu = find("Menu");
  ASSERT_TRUE(menu.is_object());
  point(menu, "click");
  const json view = find("View");
  ASSERT_TRUE(view.is_object()) << "the menu never opened";
  point(view, "move");
  ASSERT_TRUE(find("Actual size").is_object()) << "the View submenu never opened";
  ok({"key", "key=Escape"});
  EXPECT_TRUE(gone("Actual size")) << "Escape left the submenu open";
  // The pointer still rests on the submenu's entry, which does not open it again.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(gone("Actual size")) << "the submenu opened again under the resting pointer";
  EXPECT_TRUE(find("main_menu").is_object()) << "Escape closed the menu with its submenu";
  ok({"key", "key=Escape"});
  EXPECT_TRUE(gone("main_menu")) << "Escape left the menu open";

  const std::string layout = ok({"state"})["active"]["layout"].get<std::string>();
  const json display = find(layout == "Single" ? "Page display: Single page" : "Page display: Continuous scrolling");
  ASSERT_TRUE(display.is_object());
  point(display, "click");
  ASSERT_TRUE(find("Fit one full page").is_object()) << "the zoom menu never opened";
  ok({"key", "key=Escape"});
  EXPECT_TRUE(gone("Fit one full page")) << "Escape left the zoom menu open";

  ok({"key", "key=K", R"(modifiers=["command"])"});
  ASSERT_TRUE(ok({"state"})["palette_open"].get<bool>());
  ok({"key", "key=Escape"});
  EXPECT_FALSE(ok({"state"})["palette_open"].get<bool>()) << "Escape left the palette open";
}

TEST_F(EveryDialogWindow, AtOnePixelPerPoint) {
  start_at(std::nullopt);
  if (IsSkipped() || HasFatalFailure()) return;
  walk_languages();
}

TEST_F(EveryDialogWindow, AtOneAndAHalfPixelsPerPoint) {
  start_at(144);
  if (IsSkipped() || HasFatalFailure()) return;
  walk_languages();
}

}  // namespace
}  // namespace quirelet::gui
