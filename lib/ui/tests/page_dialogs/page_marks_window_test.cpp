// The header and footer, watermark and background dialogs in the real window: each opens from its
// command, its fields are set by name, OK applies the stamp, and the saved file reads (pdftotext)
// and draws (pdftoppm) as the file the automation tool writes with the same settings; update and
// remove follow the same way.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "field_drag.hpp"
#include "quirelet/testing/testing.hpp"
#include "real_input.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// `count` letter pages, each with one line of text naming it.
std::string text_pdf(int count) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < count; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < count; ++i) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(5 + 2 * i) +
            " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    pdf.add_stream("", "BT /F1 24 Tf 72 600 Td (Body of page " + std::to_string(i + 1) + ") Tj ET");
  }
  return pdf.build("/Root 1 0 R");
}

class PageMarksWindow : public WindowSession {
 protected:
  void SetUp() override {
    start_window({{"QUIRELET_DIALOG_ANSWERS", path("answers.txt").string()}});
    std::ofstream(path("doc.pdf"), std::ios::binary) << text_pdf(3);
  }

  fs::path path(const std::string& name) const { return scratch_.path() / name; }
  void click(const std::string& label) { ok({"click", "label=" + label}); }
  void answer(const fs::path& file) { std::ofstream(path("answers.txt"), std::ios::app) << file.string() << "\n"; }
  json marks() { return ok({"state"})["marks"]; }

  // Replaces the text of the field named `name` with `text`, confirmed with Enter.
  void retype(const std::string& name, const std::string& text) {
    click(name);
    ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
    ok({"type", "text=" + text});
    ok({"key", "key=Enter"});
  }

  void open_document() {
    ok({"open", "path=" + path("doc.pdf").string()});
    state_with_page();
  }

  void open_dialog(const std::string& command_id, const std::string& shown) {
    command(command_id);
    state_when([&](const json& s) { return s["dialog"] == shown; }, "the dialog never showed");
  }

  // OK, then the document saved in place.
  void confirm_and_save() {
    click("OK");
    EXPECT_EQ(ok({"state"})["dialog"], nullptr);
    command("file.save");
    state_when([](const json& s) { return s["documents"][0]["dirty"] == false; }, "the document was never saved");
  }

  // The tools run by the command-line program on a copy of the original document, saved as `out`.
  void run_tools(const json& steps, const fs::path& out) {
    fs::copy_file(path("original.pdf"), path("tool-input.pdf"), fs::copy_options::overwrite_existing);
    json script = json::array({{{"tool", "doc_open"}, {"args", {{"path", path("tool-input.pdf").string()}}}}});
    for (json step : steps) {
      step["args"]["doc"] = 1;
      script.push_back(step);
    }
    script.push_back({{"tool", "doc_save"}, {"args", {{"doc", 1}, {"path", out.string()}}}});
    std::ofstream(path("script.json")) << script.dump();
    const auto run = ui::testing::run_program(
        QUIRELET_CLI_PATH, {"run", "--script", path("script.json").string(), "--root", scratch_.path().string()},
        kChildSanitizers, {}, std::chrono::seconds(60));
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->exit_code, 0) << run->standard_error << run->standard_output;
  }

  static std::string text_of(const fs::path& file) {
    return testing::run_program({"/usr/bin/pdftotext", "-layout", file.string(), "-"}).output;
  }

  // One page drawn at 36 dpi.
  std::vector<std::uint8_t> drawn_page(const fs::path& file, int page) const {
    const std::string number = std::to_string(page);
    const auto run = testing::run_program({"/usr/bin/pdftoppm", "-r", "36", "-f", number, "-l", number, "-singlefile",
                                           file.string(), path("drawn").string()});
    EXPECT_EQ(run.exit_code, 0) << file;
    std::vector<std::uint8_t> picture = testing::read_file(path("drawn.ppm"));
    EXPECT_GT(picture.size(), 1000u);
    fs::remove(path("drawn.ppm"));
    return picture;
  }

  // Every page drawn, one picture after the other.
  std::vector<std::uint8_t> drawn(const fs::path& file, int pages) const {
    std::vector<std::uint8_t> pictures;
    for (int page = 1; page <= pages; ++page) {
      const std::vector<std::uint8_t> picture = drawn_page(file, page);
      pictures.insert(pictures.end(), picture.begin(), picture.end());
    }
    return pictures;
  }

  // The window's saved document reads and draws as the tool's.
  void expect_same_as_tool(const json& steps, const std::string& step_name) {
    const fs::path theirs = path(step_name + "-tool.pdf");
    run_tools(steps, theirs);
    EXPECT_EQ(text_of(path("doc.pdf")), text_of(theirs)) << step_name;
    EXPECT_TRUE(drawn(path("doc.pdf"), 3) == drawn(theirs, 3)) << step_name << ": the pages draw differently";
  }

  void keep_original() { fs::copy_file(path("doc.pdf"), path("original.pdf")); }
};

TEST_F(PageMarksWindow, HeaderAndFooterWithBatesMatchTheTool) {
  keep_original();
  open_document();
  open_dialog("edit.header_footer", "Marks(HeaderFooter)");
  json shown = marks();
  EXPECT_EQ(shown["title"], "Add Header and Footer");
  EXPECT_EQ(shown["ok_enabled"], false);
  EXPECT_NE(ui({"click", "label=OK"}).exit_code, 0);  // disabled while every box is blank
  click("Cancel");

  // Bates numbering opens the same dialog with its macro in the right footer, focused.
  open_dialog("edit.bates", "Marks(HeaderFooter)");
  EXPECT_EQ(marks()["texts"][5], "<<Bates Number#6#1##>>");
  EXPECT_EQ(marks()["focused_box"], 5);
  click("Center Header Text");
  ok({"type", "text=Quarterly report"});
  click("Left Footer Text");
  click("Insert Page Number");
  retype("Start page number", "\"5\"");
  shown = marks();
  EXPECT_EQ(shown["texts"], json({"", "Quarterly report", "", "<<1>>", "", "<<Bates Number#6#1##>>"}));
  EXPECT_EQ(shown["start_page"], 5);
  EXPECT_EQ(shown["ok_enabled"], true);
  ok({"screenshot", "--out", "/tmp/page_marks_header_footer.png"});
  confirm_and_save();
  const std::string text = text_of(path("doc.pdf"));
  EXPECT_NE(text.find("Quarterly report"), std::string::npos) << text;
  EXPECT_NE(text.find("000003"), std::string::npos) << text;  // the third page's Bates number
  expect_same_as_tool(json::array({{{"tool", "doc_header_footer"},
                                    {"args",
                                     {{"header_center", "Quarterly report"},
                                      {"footer_left", "<<1>>"},
                                      {"footer_right", "<<Bates Number#6#1##>>"},
                                      {"start_number", 5}}}}}),
                      "added");

  // Reopened, it shows the last use's texts; Update replaces what is there.
  open_dialog("edit.header_footer.update", "Marks(HeaderFooter)");
  EXPECT_EQ(marks()["title"], "Update Header and Footer");
  EXPECT_EQ(ok({"inspect", "query=Replaces the existing one on those pages."})["count"], 1);
  retype("Center Header Text", "Annual report");
  confirm_and_save();
  EXPECT_EQ(text_of(path("doc.pdf")).find("Quarterly"), std::string::npos);
  const json added = {{"header_center", "Quarterly report"},
                      {"footer_left", "<<1>>"},
                      {"footer_right", "<<Bates Number#6#1##>>"},
                      {"start_number", 5}};
  json updated = added;
  updated["header_center"] = "Annual report";
  updated["replace"] = true;
  expect_same_as_tool(json::array({{{"tool", "doc_header_footer"}, {"args", added}},
                                   {{"tool", "doc_header_footer"}, {"args", updated}}}),
                      "updated");

  command("edit.header_footer.remove");
  command("file.save");
  state_when([](const json& s) { return s["documents"][0]["dirty"] == false; }, "never saved");
  EXPECT_EQ(text_of(path("doc.pdf")), text_of(path("original.pdf")));
  // With nothing left to change, Update and Remove are refused.
  EXPECT_NE(ui({"command", "id=edit.header_footer.update"}).exit_code, 0);
  EXPECT_NE(ui({"command", "id=edit.header_footer.remove"}).exit_code, 0);
}

// The header and footer boxes are 40 points high; the size drags half a point and a margin a
// twentieth of an inch per point of pointer movement.
TEST_F(PageMarksWindow, HeaderFooterBoxesAndDragSpeeds) {
  open_document();
  open_dialog("edit.header_footer", "Marks(HeaderFooter)");
  const json box =
      number_field_named([this](std::vector<std::string> w) { return ok(std::move(w)); }, "Left Footer Text");
  ASSERT_TRUE(box.is_object());
  EXPECT_NEAR(box["rect"][3].get<double>() - box["rect"][1].get<double>(), 40, 0.5);
  EXPECT_NEAR(box["rect"][2].get<double>() - box["rect"][0].get<double>(), 220, 0.5);
  {
    // The font settings and the four margins share the first row, inside the dialog.
    json dialog = nullptr;
    const json shown = ok({"inspect", "limit=5000"});
    for (const json& w : shown["widgets"]) {
      if (w.value("role", "") == "Dialog") dialog = w["rect"];
    }
    ASSERT_TRUE(dialog.is_array());
    const json font = rect_of_role("Font: Helvetica", "Label");
    const json margins = rect_of_role("Margins (in)", "Label");
    const json right = rect_of_role("Right", "TextInput");
    ASSERT_TRUE(font.is_array() && margins.is_array() && right.is_array());
    const auto middle = [](const json& r) { return (r[1].get<double>() + r[3].get<double>()) / 2; };
    EXPECT_NEAR(middle(margins), middle(font), 1);
    EXPECT_NEAR(middle(right), middle(font), 2);
    EXPECT_LE(right[2].get<double>(), dialog[2].get<double>());
  }
  const auto call = [this](std::vector<std::string> words) { return ok(std::move(words)); };
  // From 8 points and half an inch; the toolkit may keep the first few points of a drag to tell
  // it from a click.
  const double size = std::stod(dragged_field_value(call, "Size", 20));
  EXPECT_GE(size, 15.0);
  EXPECT_LE(size, 18.0);
  const double top = std::stod(dragged_field_value(call, "Top", 20));
  EXPECT_GE(top, 1.25);
  EXPECT_LE(top, 1.5);
  click("Cancel");
}

// The watermark's rows that do not apply fade with their labels: the text row while the picture
// comes from a file, the size while the text is fitted to the page.
TEST_F(PageMarksWindow, WatermarkRowsThatDoNotApplyFadeWithTheirLabels) {
  open_document();
  open_dialog("edit.watermark", "Marks(Watermark)");
  const int text_on = darkest_ink("Text", "Label");
  const int size_off = darkest_ink("Size", "Label");
  click("Fit to page");
  EXPECT_LT(darkest_ink("Size", "Label") + 150, size_off) << "the size label stayed faded";
  click("File");
  EXPECT_GT(darkest_ink("Text", "Label"), text_on + 150) << "the text label did not fade";
  click("Cancel");
}

// The preview fades the watermark by its opacity in every channel as well as the alpha: the
// default 0.6 grey at 50 % over the white page comes to 0.6 x 0.5 x 0.5 + 0.5 of white, about 166,
// where fading the alpha alone would leave it at about 204.
TEST_F(PageMarksWindow, WatermarkPreviewTakesTheOpacityInEveryChannel) {
  open_document();
  open_dialog("edit.watermark", "Marks(Watermark)");
  ASSERT_DOUBLE_EQ(marks()["opacity"].get<double>(), 0.5);
  // The preview square stands right above its caption, as wide as it is high.
  const json caption = rect_of_role("Preview: page 1 of 3", "Label");
  ASSERT_TRUE(caption.is_array());
  const int left = static_cast<int>(caption[0].get<double>());
  const int bottom = static_cast<int>(caption[1].get<double>());
  int darkest = 255;
  for (int attempt = 0; attempt < 50 && darkest > 230; ++attempt) {
    const ui::testing::Picture picture = take_screenshot("preview.png");
    darkest = 255;
    // Inside the page's outline: a letter page 190 points high, centred in the 210-point square.
    for (int y = bottom - 195; y < bottom - 15; ++y) {
      for (int x = left + 40; x < left + 170; ++x) {
        const auto p = picture.at(x, y);
        darkest = std::min(darkest, (int(p[0]) + int(p[1]) + int(p[2])) / 3);
      }
    }
  }
  EXPECT_NEAR(darkest, 166, 6);
  click("Cancel");
}

TEST_F(PageMarksWindow, WatermarkAddUpdateRemoveMatchTheTool) {
  keep_original();
  open_document();
  open_dialog("edit.watermark", "Marks(Watermark)");
  EXPECT_EQ(marks()["title"], "Add Watermark");
  EXPECT_EQ(marks()["ok_enabled"], false);
  click("Watermark text");
  ok({"type", "text=DRAFT"});
  click("None");
  click("Appear behind page");
  retype("Opacity", "\"80\"");
  const json shown = marks();
  EXPECT_EQ(shown["rotation"], 0);
  EXPECT_EQ(shown["behind_page"], true);
  EXPECT_DOUBLE_EQ(shown["opacity"].get<double>(), 0.8);
  ok({"screenshot", "--out", "/tmp/page_marks_watermark.png"});
  click("OK");
  // One undo step under the edit's history label.
  command("edit.undo");
  EXPECT_EQ(ok({"state"})["notice"], "Undid Add watermark");
  command("edit.redo");
  EXPECT_EQ(ok({"state"})["notice"], "Redid Add watermark");
  command("file.save");
  state_when([](const json& s) { return s["documents"][0]["dirty"] == false; }, "never saved");
  EXPECT_NE(text_of(path("doc.pdf")).find("DRAFT"), std::string::npos);
  const json added = {{"text", "DRAFT"}, {"rotation", 0}, {"behind", true}, {"opacity", 0.8}};
  expect_same_as_tool(json::array({{{"tool", "doc_watermark"}, {"args", added}}}), "added");

  open_dialog("edit.watermark.update", "Marks(Watermark)");
  EXPECT_EQ(marks()["title"], "Update Watermark");
  EXPECT_EQ(marks()["watermark_text"], "DRAFT");  // kept from the last use
  retype("Watermark text", "FINAL");
  click("45°");
  EXPECT_EQ(marks()["rotation"], 45);
  confirm_and_save();
  EXPECT_EQ(text_of(path("doc.pdf")).find("DRAFT"), std::string::npos);
  json updated = added;
  updated["text"] = "FINAL";
  updated["rotation"] = 45;
  updated["replace"] = true;
  expect_same_as_tool(
      json::array({{{"tool", "doc_watermark"}, {"args", added}}, {{"tool", "doc_watermark"}, {"args", updated}}}),
      "updated");

  command("edit.watermark.remove");
  command("file.save");
  state_when([](const json& s) { return s["documents"][0]["dirty"] == false; }, "never saved");
  expect_same_as_tool(json::array({{{"tool", "doc_watermark"}, {"args", added}},
                                   {{"tool", "doc_watermark"}, {"args", updated}},
                                   {{"tool", "doc_remove_marks"}, {"args", {{"kind", "watermark"}}}}}),
                      "removed");
  EXPECT_TRUE(drawn(path("doc.pdf"), 3) == drawn(path("original.pdf"), 3));
  EXPECT_NE(ui({"command", "id=edit.watermark.update"}).exit_code, 0);
}

// The range chosen stays as it was when the dialog opens on another document: a fresh range
// reads 1 to the first document's page count there, still 1 to 3 on the longer one, where "All
// pages" applies the marks to all its five pages.
TEST_F(PageMarksWindow, TheRangeStaysAsChosenOnAnotherDocument) {
  std::ofstream(path("longer.pdf"), std::ios::binary) << text_pdf(5);
  const auto shown_range = [this] {
    std::string from;
    std::string to;
    bool applies = false;
    const json listed = ok({"inspect", "limit=5000"});
    for (const json& w : listed["widgets"]) {
      const std::string label = w.value("label", "");
      if (w.value("role", "") == "TextInput" && label == "Pages from") from = w.value("value", "");
      if (w.value("role", "") == "TextInput" && label == "to") to = w.value("value", "");
      applies = applies || label == "Applies to 5 pages";
    }
    return std::make_tuple(from, to, applies);
  };
  auto pointer = RealInput::open(server_->display());
  ASSERT_TRUE(pointer.has_value()) << pointer.error();
  const auto click_cancel = [&] {
    const auto rect = widget_rect("Cancel");
    ASSERT_TRUE(rect.has_value());
    ASSERT_TRUE(pointer
                    ->click(((*rect)[0].get<double>() + (*rect)[2].get<double>()) / 2,
                            ((*rect)[1].get<double>() + (*rect)[3].get<double>()) / 2)
                    .has_value());
    state_when([](const json& s) { return s["dialog"].is_null(); }, "the dialog never closed");
  };
  open_document();
  open_dialog("edit.watermark", "Marks(Watermark)");
  EXPECT_EQ(shown_range(), std::make_tuple(std::string("1"), std::string("3"), false));
  click_cancel();

  ok({"open", "path=" + path("longer.pdf").string()});
  state_when([](const json& s) { return s["documents"].size() == 2 && !s["active"]["pages_on_screen"].empty(); },
             "the second document never showed");
  open_dialog("edit.watermark", "Marks(Watermark)");
  EXPECT_EQ(shown_range(), std::make_tuple(std::string("1"), std::string("3"), true));
  EXPECT_EQ(marks()["pages"], 5);

  // Pages 4 to 5 of the longer document, typed into the fields with the pointer and keys: back
  // on the three-page one they still read 4 to 5 and choose no page there.
  const auto retype_field = [&](const std::string& label, const std::string& text) {
    json rect = nullptr;
    const json listed = ok({"inspect", "limit=5000"});
    for (const json& w : listed["widgets"]) {
      if (w.value("role", "") == "TextInput" && w.value("label", "") == label) rect = w["rect"];
    }
    ASSERT_TRUE(rect.is_array()) << label;
    ASSERT_TRUE(pointer
                    ->click((rect[0].get<double>() + rect[2].get<double>()) / 2,
                            (rect[1].get<double>() + rect[3].get<double>()) / 2)
                    .has_value());
    ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
    ok({"type", "text=\"" + text + "\""});
    ok({"key", "key=Enter"});
  };
  click("Pages from");
  retype_field("to", "5");
  retype_field("Pages from", "4");
  state_when([](const json& s) { return s["marks"]["pages"] == 2; }, "the range never became 4 to 5");
  click_cancel();
  ok({"click", "label=doc.pdf"});
  state_when([](const json& s) { return s["documents"][0]["active"] == true; }, "the first document never showed");
  open_dialog("edit.watermark", "Marks(Watermark)");
  EXPECT_EQ(shown_range(), std::make_tuple(std::string("4"), std::string("5"), false));
  EXPECT_EQ(marks()["pages"], 0);
}

TEST_F(PageMarksWindow, BackgroundFromAPdfPageOnOddPagesMatchesTheTool) {
  keep_original();
  std::ofstream(path("picture.pdf"), std::ios::binary) << text_pdf(2);
  std::ofstream(path("logo.png"), std::ios::binary) << "\x89PNG\r\n\x1a\n not really a picture";
  open_document();
  open_dialog("edit.background", "Marks(Background)");
  EXPECT_EQ(marks()["ok_enabled"], true);  // a colour always counts
  click("File");
  EXPECT_EQ(marks()["ok_enabled"], false);  // until a file is chosen
  EXPECT_EQ(ok({"inspect", "query=No file chosen"})["count"], 1);

  answer(path("logo.png"));
  click("Browse…");
  state_when([](const json& s) { return s["marks"]["file"] == "logo.png"; }, "the picture was never taken");
  EXPECT_EQ(ok({"inspect", "query=Page number"})["count"], 0);  // only a PDF has pages to choose
  std::ifstream asked(path("answers.txt.asked"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(asked), std::istreambuf_iterator<char>()),
            "open_file\t\tPDF or image: pdf png jpg jpeg tif tiff gif bmp jp2 j2k jpx\t\n");

  answer(path("picture.pdf"));
  click("Browse…");
  state_when([](const json& s) { return s["marks"]["file"] == "picture.pdf"; }, "the picture was never taken");
  retype("Page number", "\"2\"");
  EXPECT_EQ(marks()["source_page"], 2);
  click("Subset");
  click("Odd pages only");
  EXPECT_EQ(marks()["pages"], 2);
  EXPECT_EQ(ok({"inspect", "query=Applies to 2 pages"})["count"], 1);
  ok({"screenshot", "--out", "/tmp/page_marks_background.png"});
  confirm_and_save();
  expect_same_as_tool(
      json::array({{{"tool", "doc_background"},
                    {"args", {{"file", path("picture.pdf").string()}, {"file_page", 2}, {"pages", {1, 3}}}}}}),
      "added");
  // The picture lands on the chosen pages only.
  EXPECT_TRUE(drawn_page(path("doc.pdf"), 1) != drawn_page(path("original.pdf"), 1));
  EXPECT_TRUE(drawn_page(path("doc.pdf"), 2) == drawn_page(path("original.pdf"), 2));
  EXPECT_TRUE(drawn_page(path("doc.pdf"), 3) != drawn_page(path("original.pdf"), 3));
}

// The colour button belongs to "From colour": it stands right after that label, not a wide
// empty stretch further on.
TEST_F(PageMarksWindow, TheBackgroundColourStandsBesideItsChoice) {
  open_document();
  open_dialog("edit.background", "Marks(Background)");
  const auto choice = widget_rect("From colour");
  const auto colour = widget_rect("Background colour");
  ASSERT_TRUE(choice && colour);
  const ui::testing::Picture shot = take_screenshot("background-row.png");
  const int top = static_cast<int>((*choice)[1].get<double>());
  const int bottom = static_cast<int>((*choice)[3].get<double>());
  const int button = static_cast<int>((*colour)[0].get<double>());
  // The label's last ink: the mark takes the option's first 26 points.
  int last_ink = -1;
  for (int x = static_cast<int>((*choice)[0].get<double>()) + 26; x < button; ++x) {
    for (int y = top; y < bottom; ++y) {
      const auto p = shot.at(x, y);
      if (int(p[0]) + int(p[1]) + int(p[2]) < 3 * 128) last_ink = x;
    }
  }
  ASSERT_GE(last_ink, 0) << "no label drawn";
  EXPECT_LE(button - last_ink, 16) << "the colour button stands apart from its label";
  click("Cancel");
}

TEST_F(PageMarksWindow, PictureTheEngineRefusesLeavesTheDocumentAlone) {
  std::ofstream(path("logo.png"), std::ios::binary) << "\x89PNG\r\n\x1a\n not really a picture";
  open_document();
  open_dialog("edit.watermark", "Marks(Watermark)");
  click("File");
  answer(path("logo.png"));
  click("Browse…");
  state_when([](const json& s) { return s["marks"]["file"] == "logo.png"; }, "the picture was never taken");
  // A file that cannot be read takes the earlier choice away.
  answer(path("missing.png"));
  click("Browse…");
  state_when([](const json& s) { return s["marks"]["file"].is_null(); }, "the unreadable file was kept");
  EXPECT_EQ(marks()["ok_enabled"], false);
  EXPECT_EQ(ok({"inspect", "query=No file chosen"})["count"], 1);

  answer(path("logo.png"));
  click("Browse…");
  state_when([](const json& s) { return s["marks"]["file"] == "logo.png"; }, "the picture was never taken");
  click("OK");
  const json state = ok({"state"});
  EXPECT_TRUE(state["notice"].get<std::string>().starts_with("Add watermark failed: ")) << state["notice"];
  EXPECT_EQ(state["documents"][0]["dirty"], false);
  EXPECT_NE(ui({"command", "id=edit.watermark.remove"}).exit_code, 0);
}

// The file question names its filter in the interface language.
TEST_F(PageMarksWindow, TheFilePickersFilterSpeaksTheInterfaceLanguage) {
  std::ofstream(path("logo.png"), std::ios::binary) << "\x89PNG\r\n\x1a\n not really a picture";
  open_document();
  ok({"set", "key=language", "value=de"});
  open_dialog("edit.watermark", "Marks(Watermark)");
  click("Datei");
  answer(path("logo.png"));
  click("Durchsuchen\u2026");
  state_when([](const json& s) { return s["marks"]["file"] == "logo.png"; }, "the picture was never taken");
  std::ifstream asked(path("answers.txt.asked"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(asked), std::istreambuf_iterator<char>()),
            "open_file\t\tPDF oder Bild: pdf png jpg jpeg tif tiff gif bmp jp2 j2k jpx\t\n");
}

}  // namespace
}  // namespace quirelet::gui
