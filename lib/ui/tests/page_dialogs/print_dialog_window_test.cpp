// The Print dialog in the real window: the print-ready PDF it saves is checked by qpdf and drawn
// page for page like the one the command-line print tool makes with the same layout, and
// settings that cannot be printed keep the primary button disabled and say why in the preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>
#include <tuple>

#include "blank_pages.hpp"
#include "export_fixtures.hpp"
#include "quirelet/testing/testing.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

class PrintDialogWindow : public WindowSession {
 protected:
  void SetUp() override { start_window({{"QUIRELET_DIALOG_ANSWERS", answers().string()}}); }

  fs::path answers() const { return scratch_.path() / "answers.txt"; }
  void answer(const fs::path& path) { std::ofstream(answers(), std::ios::app) << path.string() << "\n"; }
  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path path = scratch_.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  void open(const fs::path& path) { EXPECT_EQ(ok({"open", "path=" + path.string()})["opened"], path.string()); }
  void click(const std::string& label) { ok({"click", "label=" + label}); }
  void choose(const std::string& box, const std::string& entry) {
    click(box);
    click(entry);
  }
  json dialog_is(const json& name) {
    return state_when([&](const json& s) { return s["dialog"] == name; }, "the dialog never changed");
  }
  // The widget labelled exactly `text`, the last one drawn.
  json widget(const std::string& text) {
    json found = nullptr;
    const json shown = ok({"inspect", "query=" + text});
    for (const json& w : shown["widgets"]) {
      if (w.value("label", "") == text) found = w;
    }
    EXPECT_FALSE(found.is_null()) << text;
    return found;
  }

  static int page_count(const fs::path& file) {
    const auto run = testing::run_program({"/usr/bin/qpdf", "--show-npages", file.string()});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    return std::stoi(run.output);
  }
  // Poppler's drawing of every page of `file`, as PNG bytes.
  static std::vector<std::string> drawn_pages(const fs::path& file, const fs::path& stem) {
    const auto run = testing::run_program({"/usr/bin/pdftoppm", "-r", "40", "-png", file.string(), stem.string()});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    std::vector<std::string> pages;
    for (int n = 1;; ++n) {
      std::ifstream in(stem.string() + "-" + std::to_string(n) + ".png", std::ios::binary);
      if (!in) break;
      pages.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return pages;
  }
};

TEST_F(PrintDialogWindow, SavesThePrintReadyPdfThePrintToolMakes) {
  const fs::path input = write("Words.pdf", fixtures::words_pdf(5));
  open(input);
  struct Case {
    std::string name;
    std::function<void()> choices;
    json args;
    int sheets;
  };
  const Case cases[] = {
      {"two-up", [&] { click("Multiple"); }, {{"layout", "multiple"}, {"per_sheet", 2}}, 3},
      {"odd pages on A4 reversed",
       [&] {
         click("Size");
         choose("More options:", "Odd pages only");
         click("Reverse pages");
         choose("Paper:", "A4");
       },
       {{"layout", "fit"}, {"subset", "odd"}, {"reverse", true}, {"paper", "A4"}},
       3},
      // The page current at the opening counts, wherever the view goes meanwhile.
      {"current page",
       [&] {
         ok({"set", "key=page", "value=1"});
         click("Current page");
         choose("More options:", "All pages in range");
         click("Reverse pages");
       },
       {{"layout", "fit"}, {"pages", "4"}, {"paper", "A4"}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ok({"set", "key=page", "value=4"});
    command("print.dialog");
    dialog_is("Print");
    c.choices();
    const fs::path ours = scratch_.path() / (c.name + " ours.pdf");
    answer(ours);
    EXPECT_EQ(widget("Save as PDF")["enabled"], true);
    click("Save as PDF");
    dialog_is(nullptr);
    state_when([&](const json& s) { return s["notice"] == "Saved the print-ready PDF to " + ours.string(); },
               "the print-ready PDF was never saved");
    const auto check = testing::run_program({"/usr/bin/qpdf", "--check", ours.string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;

    const fs::path theirs = scratch_.path() / (c.name + " theirs.pdf");
    json args = c.args;
    args["doc"] = 1;
    args["path"] = theirs.string();
    const json script = json::array(
        {{{"tool", "doc_open"}, {"args", {{"path", input.string()}}}}, {{"tool", "doc_print"}, {"args", args}}});
    const fs::path file = write("script.json", script.dump());
    const auto run = ui::testing::run_program(QUIRELET_CLI_PATH, {"run", "--script", file.string()}, kChildSanitizers,
                                              {}, std::chrono::seconds(120));
    ASSERT_TRUE(run.has_value());
    ASSERT_EQ(run->exit_code, 0) << run->standard_output << run->standard_error;
    EXPECT_EQ(page_count(ours), c.sheets);
    EXPECT_EQ(page_count(theirs), c.sheets);
    const auto drawn = drawn_pages(ours, scratch_.path() / (c.name + "-ours"));
    EXPECT_EQ(drawn.size(), static_cast<std::size_t>(c.sheets));
    EXPECT_EQ(drawn, drawn_pages(theirs, scratch_.path() / (c.name + "-theirs")));
  }
  // The name proposed is the document's stem with " (print)".
  std::ifstream asked(answers().string() + ".asked");
  const std::string questions{std::istreambuf_iterator<char>(asked), std::istreambuf_iterator<char>()};
  EXPECT_NE(questions.find("PDF: pdf\tWords (print).pdf"), std::string::npos) << questions;
}

TEST_F(PrintDialogWindow, ThePaperStartsAsUsLetterAndStaysAsChosen) {
  // Neither document's own page size decides: the first opening shows US Letter, and a paper
  // picked once is kept for every later opening of the run, whatever document is printed.
  open(write("a4.pdf", testing_pages::blank_pages_pdf(2, 595, 842)));
  ok({"key", "key=P", "modifiers=[\"ctrl\"]"});
  dialog_is("Print");
  EXPECT_EQ(widget("Paper:")["value"], "US Letter");
  {
    // The printer grid: its controls start 10 points past the widest label, its rows 8 apart.
    double widest = 0;
    for (const char* label : {"Printer:", "Copies:", "Two-sided:", "Paper:"}) {
      const json r = rect_of_role(label, "Label");
      ASSERT_TRUE(r.is_array()) << label;
      widest = std::max(widest, r[2].get<double>());
    }
    const json printer = rect_of_role("Printer:", "ComboBox");
    const json copies = rect_of_role("Copies:", "TextInput");
    const json sided = rect_of_role("Two-sided:", "ComboBox");
    ASSERT_TRUE(printer.is_array() && copies.is_array() && sided.is_array());
    for (const json* control : {&printer, &copies, &sided}) {
      EXPECT_NEAR((*control)[0].get<double>() - widest, 10, 1.5) << *control;
    }
    EXPECT_NEAR(copies[1].get<double>() - printer[3].get<double>(), 8, 1);
    const json collate = rect_of_role("Collate", "CheckBox");
    const double copies_row = std::max(copies[3].get<double>(), collate.is_array() ? collate[3].get<double>() : 0.0);
    EXPECT_NEAR(sided[1].get<double>() - copies_row, 8, 1);
  }
  {
    // "Properties…" is off with "Save as PDF" chosen, and resting the pointer on it still says
    // what it would open.
    const json properties = widget("Properties\u2026");
    EXPECT_EQ(properties.value("enabled", true), false);
    const json& at = properties["rect"];
    ok({"move", "x=" + std::to_string((at[0].get<double>() + at[2].get<double>()) / 2),
        "y=" + std::to_string((at[1].get<double>() + at[3].get<double>()) / 2)});
    const std::string tip = "Opens the printer driver's preferences.";
    bool shown = false;
    for (int i = 0; i < 100 && !shown; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      shown = !ok({"inspect", "query=" + tip})["widgets"].empty();
    }
    EXPECT_TRUE(shown) << "no hover text over the disabled Properties button";
  }
  // The paper box is the last widget of that name, after its label.
  const json box = widget("Paper:");
  const json& r = box["rect"];
  ok({"click", "x=" + std::to_string((r[0].get<double>() + r[2].get<double>()) / 2),
      "y=" + std::to_string((r[1].get<double>() + r[3].get<double>()) / 2)});
  // The list opens the frame after the click.
  for (int i = 0; i < 100 && !widget_rect("A5"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  press("A5");
  EXPECT_EQ(widget("Paper:")["value"], "A5");
  press("Cancel");
  dialog_is(nullptr);
  for (const auto& [name, width, height] : {std::tuple{"letter.pdf", 612, 792}, std::tuple{"a4-again.pdf", 595, 842}}) {
    SCOPED_TRACE(name);
    open(write(name, testing_pages::blank_pages_pdf(2, width, height)));
    ok({"key", "key=P", "modifiers=[\"ctrl\"]"});
    dialog_is("Print");
    EXPECT_EQ(widget("Paper:")["value"], "A5");
    ok({"key", "key=Escape"});
    dialog_is(nullptr);
  }
}

TEST_F(PrintDialogWindow, UnprintableSettingsDisableSavingAndThePreviewSaysWhy) {
  open(write("Words.pdf", fixtures::words_pdf(3)));
  command("print.dialog");
  dialog_is("Print");
  EXPECT_EQ(widget("Sheet 1 of 3")["enabled"], true);
  EXPECT_EQ(widget("8.50 \u00d7 11.00 in")["enabled"], true);
  EXPECT_EQ(widget("\u2039")["enabled"], false);
  EXPECT_EQ(widget("\u2039")["role"], "Button");
  EXPECT_EQ(hover_text_of("\u203a"), "Next sheet");
  click("\u203a");
  click("\u203a");
  widget("Sheet 3 of 3");
  EXPECT_EQ(widget("\u203a")["enabled"], false);
  // The modes are the shared choice buttons, 48 points high; a click with the pointer on one
  // starts the preview again at the first sheet.
  const json multiple = widget("Multiple");
  EXPECT_NEAR(multiple["rect"][3].get<double>() - multiple["rect"][1].get<double>(), 48, 0.5);
  press("Multiple");
  widget("Sheet 1 of 2");

  // The cut-and-stack hint wraps in the settings column and leaves the dialog's width alone.
  const json save_before = widget("Save as PDF")["rect"];
  choose("Page order:", "Cut and stack");
  EXPECT_EQ(ok({"inspect", "query=cut at the marks"})["count"], 1);
  const json hint = widget(
      "Print single-sided. Keep the sheets in order, cut at the marks, then stack the piles left to right, top "
      "to bottom.");
  EXPECT_GT(hint["rect"][3].get<double>() - hint["rect"][1].get<double>(), 20) << "the hint is not wrapped";
  const json save_after = widget("Save as PDF")["rect"];
  EXPECT_NEAR(save_after[0].get<double>(), save_before[0].get<double>(), 0.5);
  EXPECT_NEAR(save_after[2].get<double>(), save_before[2].get<double>(), 0.5);
  choose("Two-sided:", "Flip on long edge");
  // The reason is wrapped inside the preview, not run out of it over the dialog's edge.
  const json reason = widget("Cut and stack needs Two-sided: Off. Print single-sided sheets.");
  const json preview = widget("Preview");
  ASSERT_TRUE(reason.is_object() && preview.is_object());
  EXPECT_GE(reason["rect"][0].get<double>(), preview["rect"][0].get<double>());
  EXPECT_LE(reason["rect"][2].get<double>(), preview["rect"][2].get<double>());
  EXPECT_LE(reason["rect"][3].get<double>(), preview["rect"][3].get<double>());
  EXPECT_GT(reason["rect"][3].get<double>() - reason["rect"][1].get<double>(), 20) << "the reason is not wrapped";
  widget("No sheets");
  EXPECT_EQ(widget("Save as PDF")["enabled"], false);

  // The same settings are kept for the next opening.
  click("Cancel");
  dialog_is(nullptr);
  command("print.dialog");
  dialog_is("Print");
  EXPECT_EQ(widget("Save as PDF")["enabled"], false);
  choose("Two-sided:", "Off");
  EXPECT_EQ(widget("Save as PDF")["enabled"], true);

  // The range field takes text only while "Pages" is chosen; a page past the end is refused.
  EXPECT_EQ(widget("Pages to print")["enabled"], false);
  {
    // The three choices and the range field they name last stand on one row.
    const auto middle = [](const json& w) { return (w["rect"][1].get<double>() + w["rect"][3].get<double>()) / 2; };
    double left = 0;
    for (const char* label : {"All", "Current page", "Pages", "Pages to print"}) {
      const json w = widget(label);
      ASSERT_TRUE(w.is_object()) << label;
      EXPECT_NEAR(middle(w), middle(widget("All")), 2) << label;
      EXPECT_GT(w["rect"][0].get<double>(), left) << label;
      left = w["rect"][0].get<double>();
    }
  }
  EXPECT_EQ(ok({"inspect", "query=1-3"})["count"], 1) << "the hint names the document's pages";
  click("Pages");
  click("Pages to print");
  ok({"type", "text=2-9"});
  widget("page 9 is out of range (1\u20133)");
  EXPECT_EQ(widget("Save as PDF")["enabled"], false);
  ok({"screenshot", "--out", "/tmp/print_dialog.png"});
}

// The one page selection of a document: pages picked in the thumbnails panel, or later in the
// organizer, are the selection the Print dialog starts on, and what it saves are those pages.
TEST_F(PrintDialogWindow, PagesSelectedInTheThumbnailsOrTheOrganizerAreThePagesPrinted) {
  const fs::path input = write("Words.pdf", fixtures::words_pdf(5));
  open(input);
  // Prints what the dialog starts on and checks it against the print tool given `pages`.
  const auto print_selection = [&](const std::string& name, const json& selected, const std::string& pages) {
    SCOPED_TRACE(name);
    command("print.dialog");
    dialog_is("Print");
    const json print = ok({"state"})["print"];
    EXPECT_EQ(print["page_choice"], 3) << "the dialog starts on the selection";
    EXPECT_EQ(print["selected_pages"], selected);
    EXPECT_EQ(widget("Selected pages (" + std::to_string(selected.size()) + ")")["selected"], true);
    const fs::path ours = scratch_.path() / (name + " ours.pdf");
    answer(ours);
    click("Save as PDF");
    state_when([&](const json& s) { return s["notice"] == "Saved the print-ready PDF to " + ours.string(); },
               "the print-ready PDF was never saved");
    const fs::path theirs = scratch_.path() / (name + " theirs.pdf");
    const json script =
        json::array({{{"tool", "doc_open"}, {"args", {{"path", input.string()}}}},
                     {{"tool", "doc_print"},
                      {"args", {{"doc", 1}, {"layout", "fit"}, {"pages", pages}, {"path", theirs.string()}}}}});
    (void)run_cli_script(script);
    EXPECT_EQ(page_count(ours), static_cast<int>(selected.size()));
    EXPECT_EQ(drawn_pages(ours, scratch_.path() / (name + "-ours")),
              drawn_pages(theirs, scratch_.path() / (name + "-theirs")));
  };

  click("Page thumbnails");
  click_cell("Page 2", "Button", "[]");
  click_cell("Page 4", "Button", R"(["ctrl"])");
  EXPECT_EQ(ok({"state"})["active"]["selected_pages"], json({2, 4}));
  print_selection("thumbnails", json({1, 3}), "2,4");

  // The organizer shows the same selection and changes it for the next print.
  click("Page thumbnails");
  command("page.organize");
  click_cell("Page 1", "ListBoxOption", "[]");
  click_cell("Page 5", "ListBoxOption", R"(["ctrl"])");
  click_cell("Page 3", "ListBoxOption", R"(["ctrl"])");
  EXPECT_EQ(ok({"state"})["active"]["selected_pages"], json({1, 3, 5}));
  command("page.organize");
  print_selection("organizer", json({0, 2, 4}), "1,3,5");
}

// The preview draws each page at the pixel size it shows it: a 0.5 point frame stays a line of a
// pixel or two, where a small thumbnail stretched to that size spreads it into a blurred bar.
// The pictures go with the dialog.
TEST_F(PrintDialogWindow, ThePreviewShowsTheTabsThumbnailsAndRendersNoPageOfItsOwn) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>");
  pdf.add_stream("", "2 w 72 72 468 648 re S");
  open(write("Frame.pdf", pdf.build("/Root 1 0 R")));
  command("print.dialog");
  dialog_is("Print");
  state_when([](const json& s) { return s["caches"]["view"]["thumbnails"].get<int>() >= 1; }, "no thumbnail was drawn");
  const json preview = widget("Preview");
  ASSERT_TRUE(preview.is_object());
  const json& r = preview["rect"];
  const int centre_x = static_cast<int>((r[0].get<double>() + r[2].get<double>()) / 2);
  const int centre_y = static_cast<int>((r[1].get<double>() + r[3].get<double>()) / 2);
  // The page's frame, met from the middle of the page outwards on the middle row: a page still
  // waiting for its thumbnail shows its number there and no frame.
  struct Frame {
    int left = -1;
    int right = -1;
  };
  const auto frame_of = [&](const ui::testing::Picture& shot) {
    const auto inked = [&](int x) {
      const auto p = shot.at(x, centre_y);
      return 255 - std::min({p[0], p[1], p[2]}) > 60;
    };
    Frame f;
    if (inked(centre_x)) return f;
    for (int x = centre_x; x > static_cast<int>(r[0].get<double>()) && f.left < 0; --x) {
      if (inked(x)) f.left = x;
    }
    for (int x = centre_x; x < static_cast<int>(r[2].get<double>()) && f.right < 0; ++x) {
      if (inked(x)) f.right = x;
    }
    return f;
  };
  Frame frame;
  for (int attempt = 0; attempt < 40 && (frame.left < 0 || frame.right < 0); ++attempt) {
    frame = frame_of(take_screenshot("preview.png"));
    if (frame.left < 0 || frame.right < 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_GE(frame.left, 0) << "the page's frame never showed";
  ASSERT_GE(frame.right, 0) << "the page's frame never showed";
  // The frame is the page's own drawing, at most as wide as the sheet's scale allows: 468 of the
  // page's 612 points across, a portrait US Letter sheet fitted by its height into the 320 x 380
  // area less 12 a side (the printer's margins may shrink the page a little more).
  const double scale = std::min((320.0 - 24) / 612, (380.0 - 24) / 792);
  EXPECT_LE(frame.right - frame.left, 468 * scale + 2);
  EXPECT_GE(frame.right - frame.left, 0.8 * 468 * scale);
  EXPECT_LE(std::abs((centre_x - frame.left) - (frame.right - centre_x)), 3);
  // The picture is the tab's thumbnail: nothing was rendered for the preview itself.
  EXPECT_EQ(ok({"state"})["caches"]["view"]["previews"], 0);
  click("Cancel");
  dialog_is(nullptr);
}

// A save path set beforehand takes the print-ready PDF without a dialog, and text still being
// typed on the page is printed with it.
TEST_F(PrintDialogWindow, ThePresetSavePathTakesThePrintReadyPdfWithTheTextBeingTyped) {
  open(write("Note.pdf", testing_pages::blank_pages_pdf(1, 300, 400)));
  command("edit.text");
  const json page = state_with_page()["active"]["pages_on_screen"][0]["rect"];
  ok({"click", "x=" + std::to_string(page[0].get<double>() + 60), "y=" + std::to_string(page[1].get<double>() + 60)});
  state_when([](const json& s) { return !s["content_edit"]["text_box"].is_null(); }, "no text box opened");
  ok({"type", "text=Alphabet"});
  state_when([](const json& s) { return s["content_edit"]["text_box"].value("text", "") == "Alphabet"; },
             "the typing never reached the box");
  const fs::path out = scratch_.path() / "printed.pdf";
  ok({"set", "key=preset-path", "value=" + json(out.string()).dump()});
  command("print.dialog");
  dialog_is("Print");
  press("Save as PDF");
  state_when([&](const json&) { return fs::exists(out); }, "the print-ready PDF was never written");
  const auto text = testing::run_program({"/usr/bin/pdftotext", out.string(), "-"});
  EXPECT_NE(text.output.find("Alphabet"), std::string::npos) << text.output;
  std::ifstream asked(answers().string() + ".asked");
  const std::string questions{std::istreambuf_iterator<char>(asked), std::istreambuf_iterator<char>()};
  EXPECT_EQ(questions.find("save_file"), std::string::npos) << questions;
}

// Picker answers set beforehand stand in for the save dialog: an empty answer cancels, a path
// takes the print-ready PDF on a later frame, and no dialog program is asked either time.
TEST_F(PrintDialogWindow, PresetPickerAnswersStandInForTheSaveDialog) {
  open(write("Note.pdf", testing_pages::blank_pages_pdf(1, 300, 400)));
  const fs::path out = scratch_.path() / "picked.pdf";
  ok({"set", "key=preset-picks", "value=" + json("").dump()});
  command("print.dialog");
  dialog_is("Print");
  press("Save as PDF");
  dialog_is(nullptr);
  // The cancelled answer gave the one-dialog slot back: the next save is not refused.
  ok({"set", "key=preset-picks", "value=" + json(out.string()).dump()});
  command("print.dialog");
  dialog_is("Print");
  press("Save as PDF");
  state_when([&](const json& s) { return s["notice"] == "Saved the print-ready PDF to " + out.string(); },
             "the print-ready PDF was never saved to the picked path");
  EXPECT_EQ(page_count(out), 1);
  std::ifstream asked(answers().string() + ".asked");
  const std::string questions{std::istreambuf_iterator<char>(asked), std::istreambuf_iterator<char>()};
  EXPECT_EQ(questions.find("save_file"), std::string::npos) << questions;
}

// A print-ready PDF that cannot be written says why in the system's words, and writes nothing.
TEST_F(PrintDialogWindow, AFailedPrintReadySaveGivesTheSystemsReason) {
  open(write("Note.pdf", testing_pages::blank_pages_pdf(1, 300, 400)));
  const fs::path out = scratch_.path() / "no such folder" / "printed.pdf";
  ok({"set", "key=preset-path", "value=" + json(out.string()).dump()});
  command("print.dialog");
  dialog_is("Print");
  press("Save as PDF");
  const json shown = state_when(
      [](const json& s) {
        return s["notice"].is_string() && s["notice"].get<std::string>().starts_with("Could not save: ");
      },
      "no failure was shown");
  const std::string notice = shown["notice"];
  EXPECT_GT(notice.size(), std::string("Could not save: ").size()) << "the reason is missing";
  EXPECT_EQ(notice.find("printed.pdf"), std::string::npos) << notice;
  EXPECT_FALSE(fs::exists(out));
}

// The sizing choices and the orientations each lie on one row, and the scale and overlap fields
// move one unit per point dragged.
TEST_F(PrintDialogWindow, SizingChoicesShareTheirRowsAndTheFieldsDragOneUnitPerPoint) {
  open(write("Words.pdf", fixtures::words_pdf(2)));
  command("print.dialog");
  dialog_is("Print");
  const auto middle_y = [](const json& w) { return (w["rect"][1].get<double>() + w["rect"][3].get<double>()) / 2; };
  for (const std::vector<std::string>& row :
       {std::vector<std::string>{"Fit", "Actual size", "Shrink oversized pages"},
        std::vector<std::string>{"Orientation:", "Auto portrait/landscape", "Portrait", "Landscape"}}) {
    const json first = widget(row[0]);
    for (std::size_t i = 1; i < row.size(); ++i) {
      const json next = widget(row[i]);
      EXPECT_NEAR(middle_y(next), middle_y(first), 4) << row[i] << " is not on the row of " << row[0];
      EXPECT_GT(next["rect"][0].get<double>(), widget(row[i - 1])["rect"][2].get<double>() - 1) << row[i];
    }
  }
  {
    // The custom scale's field stands right beside its choice.
    const json choice = rect_of_role("Custom scale:", "Button");
    const json field = rect_of_role("Custom scale:", "TextInput");
    ASSERT_TRUE(choice.is_array() && field.is_array());
    EXPECT_GT(field[0].get<double>(), choice[2].get<double>() - 1);
    EXPECT_LT(field[0].get<double>() - choice[2].get<double>(), 16);
  }
  // Side by side they stay inside the dialog's 820 points (and its padding).
  json dialog;
  const json shown = ok({"inspect"});
  for (const json& w : shown["widgets"]) {
    if (w.value("role", "") == "Dialog" && w.value("label", "") == "Print") dialog = w;
  }
  ASSERT_TRUE(dialog.contains("rect"));
  EXPECT_LT(dialog["rect"][2].get<double>() - dialog["rect"][0].get<double>(), 860) << dialog.dump();
  click("Poster");
  for (int i = 0; i < 100 && !widget_rect("Tile scale:"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (const auto& [name, before] : {std::pair{"Tile scale:", 200.0}, std::pair{"Overlap:", 18.0}}) {
    const json field = widget(name);
    const json& r = field["rect"];
    const double x = (r[0].get<double>() + r[2].get<double>()) / 2;
    const double y = middle_y(field);
    ok({"drag", "from=[" + std::to_string(x) + "," + std::to_string(y) + "]",
        "to=[" + std::to_string(x + 40) + "," + std::to_string(y) + "]", "steps=12"});
    const std::string shown = widget(name).value("value", "");
    ASSERT_FALSE(shown.empty()) << name;
    // 40 points to the right, give or take the pointer's first move before the drag counts.
    EXPECT_NEAR(std::stod(shown), before + 40, 4) << name << ": " << shown;
  }
}

}  // namespace
}  // namespace quirelet::gui
