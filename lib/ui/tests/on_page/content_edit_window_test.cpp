// The edit tool in the real window: a page image dragged, resized from a corner and deleted
// gives the content the engine's image edits give, and a paragraph typed over in place reads
// as the engine's text edit makes it read.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include "helvetica_page.hpp"
#include "page_view_window.hpp"
#include "quirelet/fonts/arabic_face.hpp"
#include "quirelet/render/render_document.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"
#include "quirelet/ui/shell/screenshot.hpp"
#include "real_input.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
using view_testing::PageViewWindow;
using view_testing::rect_of;
namespace fs = std::filesystem;

constexpr double kPageWidth = 400;
constexpr double kPageHeight = 300;

// One 400 x 300 page: two paragraphs of Helvetica and a 2 x 2 picture drawn 100 x 80 at (240, 150).
std::string content_pdf() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 5 0 R "
      "/Resources << /Font << /F1 3 0 R >> /XObject << /Im1 6 0 R >> >> >>");
  pdf.add_stream("",
                 "BT /F1 14 Tf 30 260 Td (First paragraph words) Tj ET\n"
                 "BT /F1 12 Tf 30 60 Td (Second block of text) Tj ET\n"
                 "q 100 0 0 80 240 150 cm /Im1 Do Q\n");
  pdf.add_stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                 std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\x00", 12));
  return pdf.build("/Root 1 0 R");
}

class ContentEditWindow : public PageViewWindow {
 protected:
  // The paragraph editor's text field once the window shows it, or null.
  json editor_rect() {
    json editor;
    for (int tries = 0; tries < 40 && editor.is_null(); ++tries) {
      if (tries > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const json listed = ok({"inspect", "query=Paragraph text"});
      for (const json& w : listed["widgets"]) {
        if (w.value("label", "") == "Paragraph text") editor = w["rect"];
      }
    }
    return editor;
  }

  static std::string point(double x, double y) { return "[" + std::to_string(x) + "," + std::to_string(y) + "]"; }

  void drag(double x0, double y0, double x1, double y1) {
    ok({"drag", "from=" + point(x0, y0), "to=" + point(x1, y1), "steps=12"});
  }

  // The file made from the original by the engine's own edit, saved at `out`.
  void engine_edit(const fs::path& original, const fs::path& out, const std::string& tool, json args) {
    args["doc"] = 1;
    const auto answers =
        run_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", original.string()}}}},
                                {{"tool", tool}, {"args", args}},
                                {{"tool", "doc_save"}, {"args", {{"doc", 1}, {"path", out.string()}}}}}));
    ASSERT_EQ(answers.size(), 3u);
  }

  // With the edit tool, the entry `label` of the menu of the page's first picture.
  void choose_from_image_menu(const std::string& label) {
    ok({"command", "id=edit.edit_text"});
    pick_from_image_menu(label);
  }
  // The same with the edit tool already in hand.
  void pick_from_image_menu(const std::string& label) {
    const json state = until([](const json& s) { return !s["content_edit"]["images"].empty(); });
    const json big = state["content_edit"]["images"][0]["rect"];
    ok({"click", "x=" + std::to_string((big[0].get<double>() + big[2].get<double>()) / 2),
        "y=" + std::to_string((big[1].get<double>() + big[3].get<double>()) / 2), "button=right"});
    until([&](const json&) { return ok({"inspect"}).dump().find(label) != std::string::npos; });
    ok({"click", "label=" + label});
  }

  // A click on the page point (x, y) of page 1 with Add Text chosen, once the box it opens shows.
  void open_text_box_at(const json& state, double x, double y) {
    const json page = rect_of(state["active"], 1);
    const double scale = (page[2].get<double>() - page[0].get<double>()) / kPageWidth;
    ok({"click", "x=" + std::to_string(page[0].get<double>() + x * scale),
        "y=" + std::to_string(page[1].get<double>() + y * scale)});
    until([](const json& s) { return !s["content_edit"]["text_box"].is_null(); });
  }

  // The window on the content page with the Add Text tool chosen; its state once it is.
  json start_with_add_text() {
    start(content_pdf());
    (void)settled();
    ok({"command", "id=edit.text"});
    return until([](const json& s) { return s["active"]["tool"] == "edit.text"; });
  }

  void save_copy_of_original() { std::ofstream(scratch_.path() / "original.pdf", std::ios::binary) << content_pdf(); }

  // The file the file dialogs take their answers from.
  fs::path answers_file() const { return scratch_.path() / "answers.txt"; }

  // Writes `image` to `picture` as a PNG and starts the window with it as the file dialogs'
  // answer, a copy of the document as it was kept beside.
  void start_with_picture_answer(const ui::shell::Image& image, const fs::path& picture) {
    const auto png = ui::shell::encode_png(image);
    ASSERT_TRUE(png.has_value()) << png.error();
    std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), png->size());
    std::ofstream(answers_file()) << picture.string() << "\n";
    start(content_pdf(), {{"QUIRELET_DIALOG_ANSWERS", answers_file().string()}});
    save_copy_of_original();
    settled();
  }

  // As above, then adds the picture to the page with the Add image command.
  void start_and_add_picture(const ui::shell::Image& image, const fs::path& picture) {
    start_with_picture_answer(image, picture);
    ok({"command", "id=edit.image"});
  }

  json images_of(const fs::path& path) { return tool_on(path, "page_images", {{"page", 1}})["images"]; }

  void save_window() {
    const auto before = fs::last_write_time(file());
    ok({"command", "id=file.save"});
    until([&](const json& s) { return !s["documents"][0]["dirty"].get<bool>(); });
    EXPECT_NE(fs::last_write_time(file()), before);
  }
  // The original document with `picture` added to page 1 by the engine and that picture then
  // updated with `update` (its index and box added here), saved as `name`: what the window's
  // edits of an added picture must match.
  fs::path engine_updates_added_picture(const fs::path& picture, const json& item, json update, std::string_view name) {
    const fs::path engine_file = scratch_.path() / name;
    update["doc"] = 1;
    update["page"] = 1;
    update["index"] = item["index"];
    if (!update.contains("rect")) update["rect"] = item["rect"];
    const auto out = run_script(
        json::array({{{"tool", "doc_open"}, {"args", {{"path", (scratch_.path() / "original.pdf").string()}}}},
                     {{"tool", "page_add_image"}, {"args", {{"doc", 1}, {"page", 1}, {"path", picture.string()}}}},
                     {{"tool", "content_update"}, {"args", update}},
                     {{"tool", "doc_save"}, {"args", {{"doc", 1}, {"path", engine_file.string()}}}}}));
    EXPECT_EQ(out.size(), 4u) << json(out).dump();
    return engine_file;
  }
};

void expect_rects_near(const json& a, const json& b) {
  ASSERT_EQ(a.size(), 4u);
  ASSERT_EQ(b.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i].get<double>(), b[i].get<double>(), 0.05) << a.dump() << b.dump();
}

// The editing tools, found in the command palette, bring the editing tools' page; editing
// existing content says how it is done.
TEST_F(ContentEditWindow, TheEditingToolsShowTheirPageAndSayHowTheyAreUsed) {
  start(content_pdf());
  settled();
  struct Case {
    const char* command;
    const char* notice;  // or null: the notice is left as it was
  };
  const Case cases[] = {{"edit.edit_text", "Click text or an image to edit it"}, {"edit.text", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // From the list of all tools.
    if (!ok({"state"})["chrome"]["tools_panel_tool"].is_null()) ok({"click", "label=Back to all tools"});
    ASSERT_TRUE(ok({"state"})["chrome"]["tools_panel_tool"].is_null());
    ok({"key", "key=K", "modifiers=[\"ctrl\"]"});
    ok({"type", "text=" + std::string(c.command)});
    ok({"key", "key=Enter"});
    const json state = until([&](const json& s) { return s["active"]["tool"] == c.command; });
    EXPECT_EQ(state["chrome"]["tools_panel_tool"], "edit");
    if (c.notice != nullptr) {
      EXPECT_EQ(state["notice"], c.notice);
    }
  }
}

TEST_F(ContentEditWindow, PageImagesMovedResizedAndDeletedMatchTheEngineImageEdits) {
  start(content_pdf());
  save_copy_of_original();
  json state = settled();
  ok({"command", "id=edit.edit_text"});
  state = until([](const json& s) { return !s["content_edit"]["images"].empty(); });
  EXPECT_EQ(state["active"]["tool"], "edit.edit_text");
  ASSERT_EQ(state["content_edit"]["images"].size(), 1u);
  EXPECT_EQ(state["content_edit"]["paragraphs"].size(), 2u);
  const json page = rect_of(state["active"], 1);
  const double scale = (page[2].get<double>() - page[0].get<double>()) / kPageWidth;
  const json image = state["content_edit"]["images"][0]["rect"];
  // The picture's screen rectangle is where the page draws it.
  EXPECT_NEAR(image[0].get<double>(), page[0].get<double>() + 240 * scale, 1.0);
  EXPECT_NEAR(image[1].get<double>(), page[1].get<double>() + (kPageHeight - 230) * scale, 1.0);
  screenshot("edit-tool.png");

  // A drag on a picture not yet chosen neither chooses nor moves it, and a press alone chooses
  // nothing: the click (press and release) does. A click on the empty page beside it then keeps
  // the choice, and a drag from inside the chosen picture moves it by the pointer's way.
  const double cx = (image[0].get<double>() + image[2].get<double>()) / 2;
  const double cy = (image[1].get<double>() + image[3].get<double>()) / 2;
  drag(cx, cy, cx + 40, cy + 30);
  state = ok({"state"});
  EXPECT_TRUE(state["content_edit"]["selected_image"].is_null());
  EXPECT_FALSE(state["documents"][0]["dirty"].get<bool>());
  EXPECT_EQ(state["content_edit"]["images"][0]["rect"], image);
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  ASSERT_TRUE(person->press(cx, cy).has_value());
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(ok({"state"})["content_edit"]["selected_image"].is_null());
  ASSERT_TRUE(person->let_go().has_value());
  until([](const json& s) { return !s["content_edit"]["selected_image"].is_null(); });
  ASSERT_TRUE(person->click(page[0].get<double>() + 100 * scale, page[1].get<double>() + (kPageHeight - 150) * scale)
                  .has_value());
  // The click's frames go by before the choice is read.
  for (int i = 0; i < 4; ++i) state = ok({"state"});
  EXPECT_EQ(state["content_edit"]["selected_image"], json({{"page", 1}, {"index", 0}}));
  EXPECT_FALSE(state["documents"][0]["dirty"].get<bool>());
  drag(cx, cy, cx + 40, cy + 30);
  state = until([](const json& s) { return s["documents"][0]["dirty"].get<bool>(); });
  EXPECT_EQ(state["content_edit"]["selected_image"], json({{"page", 1}, {"index", 0}}));
  save_window();
  const json moved = images_of(file());
  ASSERT_EQ(moved.size(), 1u);
  const json original = images_of(scratch_.path() / "original.pdf");
  const json& was = original[0]["rect"];
  const double dx = 40 / scale;
  const double dy = 30 / scale;
  // Display space: y grows down the page.
  const json expected_move = json::array(
      {was[0].get<double>() + dx, was[1].get<double>() + dy, was[2].get<double>() + dx, was[3].get<double>() + dy});
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(moved[0]["rect"][i].get<double>(), expected_move[i].get<double>(), 0.8);
  engine_edit(scratch_.path() / "original.pdf", scratch_.path() / "engine-moved.pdf", "image_edit",
              {{"page", 1}, {"image", 1}, {"action", "move"}, {"rect", moved[0]["rect"]}});
  expect_rects_near(images_of(scratch_.path() / "engine-moved.pdf")[0]["rect"], moved[0]["rect"]);

  // The bottom-right corner dragged half the width outward: 1.5 times the size, the top-left
  // corner staying where it is.
  state = until([](const json& s) { return !s["content_edit"]["images"].empty(); });
  const json now = state["content_edit"]["images"][0]["rect"];
  const double w = now[2].get<double>() - now[0].get<double>();
  drag(now[2].get<double>() - 1, now[3].get<double>() - 1, now[2].get<double>() - 1 + w / 2, now[3].get<double>() - 1);
  state = until([](const json& s) { return s["documents"][0]["dirty"].get<bool>(); });
  screenshot("image-resized.png");
  save_window();
  const json resized = images_of(file());
  ASSERT_EQ(resized.size(), 1u);
  const json& m = moved[0]["rect"];
  const json& r = resized[0]["rect"];
  EXPECT_NEAR(r[0].get<double>(), m[0].get<double>(), 0.8);
  EXPECT_NEAR(r[1].get<double>(), m[1].get<double>(), 0.8);
  EXPECT_NEAR(r[2].get<double>() - r[0].get<double>(), 1.5 * (m[2].get<double>() - m[0].get<double>()), 1.5);
  EXPECT_NEAR(r[3].get<double>() - r[1].get<double>(), 1.5 * (m[3].get<double>() - m[1].get<double>()), 1.5);

  // The image menu turns the picture as the engine's rotation does.
  fs::copy_file(file(), scratch_.path() / "before-turn.pdf");
  state = until([](const json& s) { return !s["content_edit"]["images"].empty(); });
  const json big = state["content_edit"]["images"][0]["rect"];
  ok({"click", "x=" + std::to_string((big[0].get<double>() + big[2].get<double>()) / 2),
      "y=" + std::to_string((big[1].get<double>() + big[3].get<double>()) / 2), "button=right"});
  until([&](const json&) { return ok({"inspect"}).dump().find("Rotate Clockwise") != std::string::npos; });
  screenshot("image-menu.png");
  ok({"click", "label=Rotate Clockwise"});
  until([](const json& s) { return s["documents"][0]["dirty"].get<bool>(); });
  save_window();
  engine_edit(scratch_.path() / "before-turn.pdf", scratch_.path() / "engine-turned.pdf", "image_edit",
              {{"page", 1}, {"image", 1}, {"action", "rotate"}, {"quarters", 1}});
  const json turned = images_of(file());
  ASSERT_EQ(turned.size(), 1u);
  expect_rects_near(turned[0]["rect"], images_of(scratch_.path() / "engine-turned.pdf")[0]["rect"]);
  // A quarter turn swaps the picture's width and height.
  EXPECT_NEAR(turned[0]["rect"][2].get<double>() - turned[0]["rect"][0].get<double>(),
              r[3].get<double>() - r[1].get<double>(), 0.05);

  // A double click on the picture keeps it selected and opens no editor over it.
  {
    const json shown = until([](const json& s) { return !s["content_edit"]["images"].empty(); });
    const json at = shown["content_edit"]["images"][0]["rect"];
    ok({"click", "x=" + std::to_string((at[0].get<double>() + at[2].get<double>()) / 2),
        "y=" + std::to_string((at[1].get<double>() + at[3].get<double>()) / 2), "count=2"});
    const json after = ok({"state"});
    EXPECT_EQ(after["content_edit"]["selected_image"], json({{"page", 1}, {"index", 0}}));
    EXPECT_TRUE(after["content_edit"]["paragraph_editor"].is_null()) << after["content_edit"].dump();
    EXPECT_TRUE(after["content_edit"]["text_box"].is_null()) << after["content_edit"].dump();
    EXPECT_TRUE(after["dialog"].is_null());
    EXPECT_FALSE(after["documents"][0]["dirty"].get<bool>());
  }
  // Delete removes the selected picture, as the engine's delete does.
  ok({"key", "key=Delete"});
  state = until([](const json& s) { return s["documents"][0]["dirty"].get<bool>(); });
  EXPECT_TRUE(state["content_edit"]["selected_image"].is_null());
  save_window();
  EXPECT_TRUE(images_of(file()).empty());
  engine_edit(scratch_.path() / "original.pdf", scratch_.path() / "engine-deleted.pdf", "image_edit",
              {{"page", 1}, {"image", 1}, {"action", "delete"}});
  EXPECT_TRUE(images_of(scratch_.path() / "engine-deleted.pdf").empty());
  // The text stays.
  EXPECT_EQ(tool_on(file(), "text_paragraphs", {{"page", 1}})["count"], 2);

  // Undo brings the picture back and the outlines follow.
  ok({"command", "id=edit.undo"});
  until([](const json& s) { return s["content_edit"]["images"].size() == 1; });
}

// How much blue lies in the four pixel columns that end in the one holding `rect`'s left edge,
// over its rows from a tenth to a quarter of its height (the red corner of the picture, white
// paper in a paragraph's margin; red and white have no blue ink in the red channel): the
// stroke's coverage summed across the columns, averaged over the rows.
double blue_left_of(const ui::testing::Picture& shot, const json& rect) {
  const int x0 = static_cast<int>(std::floor(rect[0].get<double>()));
  const double top = rect[1].get<double>();
  const double height = rect[3].get<double>() - top;
  const int y0 = static_cast<int>(top + height / 10);
  const int y1 = static_cast<int>(top + height / 4);
  double sum = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0 - 3; x <= x0; ++x) sum += (255.0 - shot.at(x, y)[0]) / (255.0 - 20.0);
  }
  return sum / (y1 - y0 + 1);
}

// An idle picture is outlined twice in the faint blue, a paragraph once: with the pointer on
// empty paper the picture's outline holds clearly more blue than the paragraph's.
TEST_F(ContentEditWindow, AnIdlePictureIsOutlinedTwiceInTheFaintBlueAndAParagraphOnce) {
  start(content_pdf());
  json state = settled();
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  ok({"command", "id=edit.edit_text"});
  state = until([](const json& s) {
    return s["content_edit"]["images"].size() == 1 && s["content_edit"]["paragraphs"].size() == 2;
  });
  double on_picture = 0;
  double on_paragraph = 0;
  for (int i = 0; i < 40 && (on_paragraph < 0.1 || on_picture < 1.35 * on_paragraph); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Where things are now: the tools panel coming in moves the page.
    state = ok({"state"});
    const json page = rect_of(state["active"], 1);
    if (!page.is_array() || state["content_edit"]["images"].size() != 1) continue;
    const double scale = (page[2].get<double>() - page[0].get<double>()) / kPageWidth;
    // Paper with nothing on it, between the two paragraphs and left of the picture.
    ASSERT_TRUE(person->hover(page[0].get<double>() + 120 * scale, page[1].get<double>() + 200 * scale).has_value());
    const ui::testing::Picture shot = screenshot("idle-outlines.png");
    on_picture = blue_left_of(shot, state["content_edit"]["images"][0]["rect"]);
    on_paragraph = blue_left_of(shot, state["content_edit"]["paragraphs"][0]["rect"]);
  }
  EXPECT_GT(on_paragraph, 0.1) << "no outline beside the paragraph";
  EXPECT_GT(on_picture, 1.35 * on_paragraph) << on_picture << " against " << on_paragraph << " "
                                             << state["content_edit"].dump() << rect_of(state["active"], 1).dump();
}

TEST_F(ContentEditWindow, AParagraphTypedOverInPlaceReadsAsTheEngineTextEditMakesIt) {
  start(content_pdf());
  save_copy_of_original();
  settled();
  ok({"command", "id=edit.edit_text"});
  json state = until([](const json& s) { return s["content_edit"]["paragraphs"].size() == 2; });
  const json box = state["content_edit"]["paragraphs"][0]["rect"];
  const double cx = (box[0].get<double>() + box[2].get<double>()) / 2;
  const double cy = (box[1].get<double>() + box[3].get<double>()) / 2;
  // A click in a box opens the editor on its paragraph; leaving it untouched changes nothing.
  ok({"click", "x=" + std::to_string(cx), "y=" + std::to_string(cy)});
  state = until([](const json& s) { return !s["content_edit"]["paragraph_editor"].is_null(); });
  EXPECT_EQ(state["content_edit"]["paragraph_editor"]["text"], "First paragraph words");
  EXPECT_EQ(state["content_edit"]["paragraph_editor"]["paragraph"], 0);
  // The 14-point text is shown at the page's own zoom (the 400-point page's width on screen),
  // not at that of its box, which is 2 points wider on each side.
  const json page_rect = state["active"]["pages_on_screen"][0]["rect"];
  const double zoom = (page_rect[2].get<double>() - page_rect[0].get<double>()) / 400;
  EXPECT_NEAR(state["content_edit"]["paragraph_editor"]["font_pixels"].get<double>(), 14 * zoom, 0.05);
  ok({"key", "key=Escape"});
  state = until([](const json& s) { return s["content_edit"]["paragraph_editor"].is_null(); });
  EXPECT_FALSE(state["documents"][0]["dirty"].get<bool>());

  ok({"click", "x=" + std::to_string(cx), "y=" + std::to_string(cy)});
  until([](const json& s) { return !s["content_edit"]["paragraph_editor"].is_null(); });
  ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
  ok({"type", "text=Typed in the window"});
  state = until([](const json& s) {
    const json& e = s["content_edit"]["paragraph_editor"];
    return !e.is_null() && e["text"] == "Typed in the window";
  });
  screenshot("paragraph-editor.png");
  ok({"key", "key=Enter", "modifiers=[\"ctrl\"]"});
  until([](const json& s) {
    return s["content_edit"]["paragraph_editor"].is_null() && s["documents"][0]["dirty"].get<bool>();
  });
  save_window();
  engine_edit(scratch_.path() / "original.pdf", scratch_.path() / "engine-text.pdf", "text_edit",
              {{"page", 1}, {"paragraph", 1}, {"text", "Typed in the window"}});
  const auto window_text = testing::run_program({"/usr/bin/pdftotext", "-layout", file().string(), "-"});
  const auto engine_text =
      testing::run_program({"/usr/bin/pdftotext", "-layout", (scratch_.path() / "engine-text.pdf").string(), "-"});
  EXPECT_NE(window_text.output.find("Typed in the window"), std::string::npos) << window_text.output;
  EXPECT_EQ(window_text.output.find("First paragraph"), std::string::npos) << window_text.output;
  EXPECT_EQ(window_text.output, engine_text.output);

  // The second paragraph dragged by its body moves by the pointer's way.
  state = until([](const json& s) { return s["content_edit"]["paragraphs"].size() == 2; });
  const json page = rect_of(state["active"], 1);
  const double scale = (page[2].get<double>() - page[0].get<double>()) / kPageWidth;
  const json before = tool_on(file(), "text_paragraphs", {{"page", 1}})["paragraphs"];
  const json second = state["content_edit"]["paragraphs"][1]["rect"];
  const double sx = (second[0].get<double>() + second[2].get<double>()) / 2;
  const double sy = (second[1].get<double>() + second[3].get<double>()) / 2;
  drag(sx, sy, sx + 60, sy - 45);
  until([](const json& s) { return s["documents"][0]["dirty"].get<bool>(); });
  save_window();
  const json after = tool_on(file(), "text_paragraphs", {{"page", 1}})["paragraphs"];
  ASSERT_EQ(after.size(), 2u);
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(after[1]["text"], "Second block of text");
  EXPECT_NEAR(after[1]["rect"][0].get<double>() - before[1]["rect"][0].get<double>(), 60 / scale, 1.0);
  EXPECT_NEAR(after[1]["rect"][1].get<double>() - before[1]["rect"][1].get<double>(), -45 / scale, 1.0);
}

// A one-line paragraph's editor is as wide as its line and grows to the right as it is typed,
// up to 6 points short of the page's (or the view's) right edge. A click beside the pages (the
// side rail) leaves the edit open; a click on the page then commits it.
TEST_F(ContentEditWindow, AClickBesideThePagesKeepsTheParagraphEditorOpenAndAClickOnThePageCommitsIt) {
  start(content_pdf());
  settled();
  ok({"command", "id=edit.edit_text"});
  json state = until([](const json& s) { return s["content_edit"]["paragraphs"].size() == 2; });
  const json box = state["content_edit"]["paragraphs"][0]["rect"];
  ok({"click", "x=" + std::to_string((box[0].get<double>() + box[2].get<double>()) / 2),
      "y=" + std::to_string((box[1].get<double>() + box[3].get<double>()) / 2)});
  until([](const json& s) { return !s["content_edit"]["paragraph_editor"].is_null(); });
  const json shown = ok({"state"})["active"];
  const double right_edge =
      std::min(shown["pages_on_screen"][0]["rect"][2].get<double>(), shown["viewport"][2].get<double>()) - 6;
  const json opened = editor_rect();
  ASSERT_FALSE(opened.is_null());
  const double box_width = box[2].get<double>() - box[0].get<double>();
  EXPECT_GE(opened[2].get<double>() - opened[0].get<double>(), box_width - 1);
  EXPECT_LT(opened[2].get<double>() - opened[0].get<double>(), box_width + 40) << "the editor ran to the edge";
  EXPECT_LT(opened[2].get<double>(), right_edge - 40);

  ok({"key", "key=End"});
  ok({"type", "text= and a good many more words that run on past the page"});
  until([](const json& s) {
    const json& e = s["content_edit"]["paragraph_editor"];
    return !e.is_null() && e["text"].get<std::string>().ends_with("past the page");
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const json grown = editor_rect();
  ASSERT_FALSE(grown.is_null());
  EXPECT_NEAR(grown[2].get<double>(), right_edge, 4);

  // The pointer goes to the rail's button and presses there.
  json rail;
  const json listed = ok({"inspect", "query=Bookmarks"});
  for (const json& w : listed["widgets"]) {
    if (w.value("label", "") == "Bookmarks" && w.value("clickable", false)) rail = w["rect"];
  }
  ASSERT_FALSE(rail.is_null());
  ASSERT_GT(rail[0].get<double>(), shown["viewport"][2].get<double>()) << "the rail is not beside the pages";
  ok({"click", "x=" + std::to_string((rail[0].get<double>() + rail[2].get<double>()) / 2),
      "y=" + std::to_string((rail[1].get<double>() + rail[3].get<double>()) / 2)});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  state = ok({"state"});
  ASSERT_FALSE(state["content_edit"]["paragraph_editor"].is_null()) << "a click on the side rail ended the edit";
  EXPECT_TRUE(state["content_edit"]["paragraph_editor"]["text"].get<std::string>().ends_with("past the page"));
  EXPECT_FALSE(state["documents"][0]["dirty"].get<bool>());

  // A blank spot of the page, between the two paragraphs and left of the picture.
  const json page = rect_of(state["active"], 1);
  const double scale = (page[2].get<double>() - page[0].get<double>()) / kPageWidth;
  ok({"click", "x=" + std::to_string(page[0].get<double>() + 100 * scale),
      "y=" + std::to_string(page[1].get<double>() + (kPageHeight - 150) * scale)});
  until([](const json& s) {
    return s["content_edit"]["paragraph_editor"].is_null() && s["documents"][0]["dirty"].get<bool>();
  });
  save_window();
  const auto text = testing::run_program({"/usr/bin/pdftotext", file().string(), "-"});
  EXPECT_NE(text.output.find("past the page"), std::string::npos) << text.output;
}

// With a person's pointer: a paragraph dragged by its body moves by the pointer's way, and one
// whose right grip is dragged leftwards takes the narrower width, as the engine's own paragraph
// edits move and narrow them; a click on a grip opens the editor on that paragraph.
TEST_F(ContentEditWindow, AParagraphDraggedByItsBodyOrItsRightGripChangesAsTheEngineEditsIt) {
  start(content_pdf());
  save_copy_of_original();
  settled();
  ok({"command", "id=edit.edit_text"});
  json state = until([](const json& s) { return s["content_edit"]["paragraphs"].size() == 2; });
  const json page = rect_of(state["active"], 1);
  const double scale = (page[2].get<double>() - page[0].get<double>()) / kPageWidth;
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  // Frames go by with the button down, as in a person's drag: each answer comes from a frame of its own.
  const auto frames_go_by = [&] {
    for (int i = 0; i < 4; ++i) ok({"state"});
  };
  const auto revision = [&] { return ok({"state"})["documents"][0]["revision"].get<int>(); };
  // Presses at (x, y), moves by (dx, dy) in four steps and lets go; the state once the edit is in.
  const auto drag_by = [&](double x, double y, double dx, double dy) {
    const int before = revision();
    EXPECT_TRUE(person->press(x, y).has_value());
    frames_go_by();
    for (int step = 1; step <= 4; ++step) {
      EXPECT_TRUE(person->hover(x + dx * step / 4, y + dy * step / 4).has_value());
      frames_go_by();
    }
    EXPECT_TRUE(person->let_go().has_value());
    return until([&](const json& s) {
      return s["documents"][0]["revision"].get<int>() > before && s["content_edit"]["paragraphs"].size() == 2;
    });
  };
  const json second = state["content_edit"]["paragraphs"][1]["rect"];
  state = drag_by((second[0].get<double>() + second[2].get<double>()) / 2,
                  (second[1].get<double>() + second[3].get<double>()) / 2, 30, -45);
  // The right grip: on the box's right edge, at its middle.
  const json first = state["content_edit"]["paragraphs"][0]["rect"];
  drag_by(first[2].get<double>(), (first[1].get<double>() + first[3].get<double>()) / 2, -40, 0);
  save_window();

  const fs::path original = scratch_.path() / "original.pdf";
  const json own = tool_on(original, "text_paragraphs", {{"page", 1}})["paragraphs"];
  ASSERT_EQ(own.size(), 2u);
  const double own_width = own[0]["rect"][2].get<double>() - own[0]["rect"][0].get<double>();
  const fs::path engine_file = scratch_.path() / "engine.pdf";
  const auto answers = run_script(
      json::array({{{"tool", "doc_open"}, {"args", {{"path", original.string()}}}},
                   {{"tool", "text_edit"},
                    {"args", {{"doc", 1}, {"page", 1}, {"paragraph", 2}, {"dx", 30 / scale}, {"dy", 45 / scale}}}},
                   {{"tool", "text_edit"},
                    {"args", {{"doc", 1}, {"page", 1}, {"paragraph", 1}, {"width", own_width - 40 / scale}}}},
                   {{"tool", "doc_save"}, {"args", {{"doc", 1}, {"path", engine_file.string()}}}}}));
  ASSERT_EQ(answers.size(), 4u) << json(answers).dump();
  const json mine = tool_on(file(), "text_paragraphs", {{"page", 1}})["paragraphs"];
  const json engine = tool_on(engine_file, "text_paragraphs", {{"page", 1}})["paragraphs"];
  ASSERT_EQ(mine.size(), engine.size()) << mine.dump() << engine.dump();
  const auto lines = [](const json& paragraphs) {
    std::size_t n = 0;
    for (const json& p : paragraphs) n += p["lines"].size();
    return n;
  };
  EXPECT_GT(lines(mine), lines(own)) << "the narrowed paragraph did not wrap: " << mine.dump();
  for (std::size_t i = 0; i < mine.size(); ++i) {
    EXPECT_EQ(mine[i]["text"], engine[i]["text"]);
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(mine[i]["rect"][k].get<double>(), engine[i]["rect"][k].get<double>(), 0.1) << mine.dump();
    }
  }

  // A click on the right grip of a paragraph opens the editor on it.
  const json shown = until([](const json& s) { return !s["content_edit"]["paragraphs"].empty(); });
  const json box = shown["content_edit"]["paragraphs"].back()["rect"];
  const std::uint64_t index = shown["content_edit"]["paragraphs"].back()["index"];
  ASSERT_TRUE(person->click(box[2].get<double>(), (box[1].get<double>() + box[3].get<double>()) / 2).has_value());
  const json opened = until([](const json& s) { return !s["content_edit"]["paragraph_editor"].is_null(); });
  EXPECT_EQ(opened["content_edit"]["paragraph_editor"]["paragraph"], index);
}

// With one paragraph open in the editor, the pointer over another outlines it in full blue,
// and a click on it keeps what was typed in the first and opens the editor on the second.
TEST_F(ContentEditWindow, AClickOnAnotherParagraphWhileOneIsOpenKeepsTheEditAndOpensTheOther) {
  start(content_pdf());
  settled();
  ok({"command", "id=edit.edit_text"});
  json state = until([](const json& s) { return s["content_edit"]["paragraphs"].size() == 2; });
  const json first = state["content_edit"]["paragraphs"][0]["rect"];
  ok({"click", "x=" + std::to_string((first[0].get<double>() + first[2].get<double>()) / 2),
      "y=" + std::to_string((first[1].get<double>() + first[3].get<double>()) / 2)});
  until([](const json& s) { return !s["content_edit"]["paragraph_editor"].is_null(); });
  ok({"key", "key=End"});
  ok({"type", "text= kept"});
  until([](const json& s) {
    const json& e = s["content_edit"]["paragraph_editor"];
    return !e.is_null() && e["text"] == "First paragraph words kept";
  });

  const json second = ok({"state"})["content_edit"]["paragraphs"][1]["rect"];
  const double sx = (second[0].get<double>() + second[2].get<double>()) / 2;
  const double sy = (second[1].get<double>() + second[3].get<double>()) / 2;
  ok({"move", "x=" + std::to_string(sx), "y=" + std::to_string(sy)});
  // The outline lies outside the box: the row just above its top edge turns full blue.
  const int x = static_cast<int>(sx);
  const int y = static_cast<int>(std::floor(second[1].get<double>())) - 1;
  bool outlined = false;
  for (int i = 0; i < 40 && !outlined; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto shot = screenshot("hover-while-editing.png");
    for (int dy = -1; dy <= 1 && !outlined; ++dy) {
      const auto p = shot.at(x, y + dy);
      outlined = p[0] < 60 && p[2] > 200;
    }
  }
  EXPECT_TRUE(outlined) << "no full outline on the paragraph under the pointer";

  ok({"click", "x=" + std::to_string(sx), "y=" + std::to_string(sy)});
  state = until([](const json& s) {
    const json& e = s["content_edit"]["paragraph_editor"];
    return !e.is_null() && e["text"] == "Second block of text" && s["documents"][0]["dirty"].get<bool>();
  });
  save_window();
  const auto text = testing::run_program({"/usr/bin/pdftotext", file().string(), "-"});
  EXPECT_NE(text.output.find("First paragraph words kept"), std::string::npos) << text.output;
}

// One 400 x 300 page with the same words in Helvetica, Courier and Helvetica-Bold.
std::string three_faces_pdf() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [6 0 R] /Count 1 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 7 0 R "
      "/Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R >> >> >>");
  pdf.add_stream("",
                 "BT /F1 14 Tf 30 250 Td (illi illi) Tj ET\n"
                 "BT /F2 14 Tf 30 150 Td (illi illi) Tj ET\n"
                 "BT /F3 14 Tf 30 50 Td (illi illi) Tj ET\n");
  return pdf.build("/Root 1 0 R");
}

struct Ink {
  int left = 0;
  int right = -1;
  double mass = 0;  // the ink's darkness summed over its pixels: heavier for a bolder face
};

// The dark pixels inside `rect` of the shot: their horizontal extent and the ink's weight. The
// editor's face is scaled to the zoom, so its stems are soft and their width in whole pixels is
// no measure of weight; the summed darkness is.
Ink ink_in(const ui::testing::Picture& shot, const json& rect) {
  const int x0 = static_cast<int>(rect[0].get<double>()) + 3;
  const int x1 = static_cast<int>(rect[2].get<double>()) - 3;
  const int y0 = static_cast<int>(rect[1].get<double>()) + 3;
  const int y1 = static_cast<int>(rect[3].get<double>()) - 3;
  const auto dark = [&](int x, int y) {
    const auto p = shot.at(x, y);
    return std::max({p[0], p[1], p[2]}) < 110;
  };
  Ink ink{x1, x0 - 1, 0};
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const auto p = shot.at(x, y);
      ink.mass += (255.0 - std::min({p[0], p[1], p[2]})) / 255.0;
      if (!dark(x, y)) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
    }
  }
  return ink;
}

// The paragraph editor shows the paragraph in a face like its own: a fixed-pitch one for
// Courier, whose narrow letters take as much room as wide ones, and a heavier one for bold.
TEST_F(ContentEditWindow, TheParagraphEditorShowsCourierFixedPitchAndBoldHeavier) {
  start(three_faces_pdf());
  settled();
  ok({"command", "id=edit.edit_text"});
  const json state = until([](const json& s) { return s["content_edit"]["paragraphs"].size() == 3; });
  std::vector<Ink> inks;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const json box = state["content_edit"]["paragraphs"][i]["rect"];
    ok({"click", "x=" + std::to_string((box[0].get<double>() + box[2].get<double>()) / 2),
        "y=" + std::to_string((box[1].get<double>() + box[3].get<double>()) / 2)});
    until([&](const json& s) {
      const json& e = s["content_edit"]["paragraph_editor"];
      return !e.is_null() && e["paragraph"] == i;
    });
    const json editor = editor_rect();
    ASSERT_FALSE(editor.is_null());
    // A frame for a font the editor asked for the first time.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    inks.push_back(ink_in(screenshot("paragraph-face-" + std::to_string(i) + ".png"), editor));
    ok({"key", "key=Escape"});
    until([](const json& s) { return s["content_edit"]["paragraph_editor"].is_null(); });
  }
  const auto extent = [](const Ink& ink) { return ink.right - ink.left; };
  ASSERT_GT(extent(inks[0]), 10);
  EXPECT_GT(extent(inks[1]), extent(inks[0]) * 1.6) << "Courier is not drawn fixed-pitch";
  EXPECT_GT(inks[2].mass, inks[0].mass * 1.2) << "bold is not drawn heavier";
  EXPECT_FALSE(ok({"state"})["documents"][0]["dirty"].get<bool>());
}

// A one-line paragraph of small print: its editor's frame closes just under the typed row, so
// the line below it stays in sight (the toolkit's smallest window is 32 points tall).
TEST_F(ContentEditWindow, AOneLineParagraphsEditorIsNoTallerThanItsRow) {
  start(testing_pages::helvetica_page_pdf("BT /F1 5 Tf 30 200 Td (small print words) Tj ET\n"));
  settled();
  ok({"command", "id=edit.edit_text"});
  const json state = until([](const json& s) { return s["content_edit"]["paragraphs"].size() == 1; });
  const json box = state["content_edit"]["paragraphs"][0]["rect"];
  ok({"click", "x=" + std::to_string((box[0].get<double>() + box[2].get<double>()) / 2),
      "y=" + std::to_string((box[1].get<double>() + box[3].get<double>()) / 2)});
  until([](const json& s) { return !s["content_edit"]["paragraph_editor"].is_null(); });
  const json field = editor_rect();
  ASSERT_FALSE(field.is_null());
  const double field_bottom = field[3].get<double>();
  ASSERT_LT(field_bottom - field[1].get<double>(), 26) << "the row is too tall to tell a 32-point frame apart";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const ui::testing::Picture shot = screenshot("small-paragraph-editor.png");
  // The frame's blue, down the middle of the field: its lowest row is the frame's bottom edge.
  const int x = static_cast<int>((field[0].get<double>() + field[2].get<double>()) / 2);
  int frame_bottom = -1;
  for (int y = static_cast<int>(field[1].get<double>()); y < static_cast<int>(field_bottom) + 40; ++y) {
    const auto p = shot.at(x, y);
    if (std::abs(p[0] - 20) < 30 && std::abs(p[1] - 115) < 30 && std::abs(p[2] - 230) < 30) frame_bottom = y;
  }
  ASSERT_GE(frame_bottom, static_cast<int>(field_bottom) - 1) << "no frame under the field";
  EXPECT_LE(frame_bottom, field_bottom + 3)
      << "the frame reaches " << frame_bottom - field_bottom << " points below the row";
}

TEST_F(ContentEditWindow, TextBoxesTypedAndMovedOnThePageMatchTheEngineAddedItems) {
  start(content_pdf());
  save_copy_of_original();
  json state = settled();
  ok({"command", "id=edit.text"});
  state = until([](const json& s) { return s["active"]["tool"] == "edit.text"; });
  const json page = rect_of(state["active"], 1);
  const double scale = (page[2].get<double>() - page[0].get<double>()) / kPageWidth;
  // A click on an empty spot at (100, 200) of the page opens a box there: 200 wide, one line high.
  const auto screen_x = [&](double x) { return page[0].get<double>() + x * scale; };
  const auto screen_y = [&](double y) { return page[1].get<double>() + y * scale; };
  ok({"click", "x=" + std::to_string(screen_x(100)), "y=" + std::to_string(screen_y(200))});
  state = until([](const json& s) { return !s["content_edit"]["text_box"].is_null(); });
  const json box = state["content_edit"]["text_box"]["rect"];
  EXPECT_NEAR(box[0].get<double>(), 100, 0.5);
  EXPECT_NEAR(box[3].get<double>(), kPageHeight - 200, 0.5);
  EXPECT_NEAR(box[2].get<double>() - box[0].get<double>(), 200, 1e-6);
  EXPECT_NEAR(box[3].get<double>() - box[1].get<double>(), 1.2 * 12, 1e-6);
  ok({"type", "text=Hello box"});
  until([](const json& s) {
    const json& b = s["content_edit"]["text_box"];
    return !b.is_null() && b["text"] == "Hello box";
  });
  screenshot("text-box.png");
  // A click on another empty spot closes the box into the page and opens a new, empty one,
  // which Escape throws away.
  ok({"click", "x=" + std::to_string(screen_x(60)), "y=" + std::to_string(screen_y(150))});
  state = until([](const json& s) { return s["documents"][0]["dirty"].get<bool>(); });
  ok({"key", "key=Escape"});
  until([](const json& s) { return s["content_edit"]["text_box"].is_null(); });
  save_window();
  const json window_items = tool_on(file(), "content_list", json::object())["items"];
  ASSERT_EQ(window_items.size(), 1u);
  const json display_rect =
      json::array({box[0], kPageHeight - box[3].get<double>(), box[2], kPageHeight - box[1].get<double>()});
  engine_edit(scratch_.path() / "original.pdf", scratch_.path() / "engine-box.pdf", "page_add_text",
              {{"page", 1}, {"text", "Hello box"}, {"rect", display_rect}});
  const json engine_items = tool_on(scratch_.path() / "engine-box.pdf", "content_list", json::object())["items"];
  EXPECT_EQ(window_items, engine_items);

  // The item dragged 30 right and 20 down (page points) moves and keeps its size.
  ok({"command", "id=edit.text"});
  ok({"command", "id=edit.text"});
  state = until([](const json& s) { return s["content_edit"]["added_items"].size() == 1; });
  const json item = state["content_edit"]["added_items"][0]["rect"];
  const double ix = (item[0].get<double>() + item[2].get<double>()) / 2;
  const double iy = (item[1].get<double>() + item[3].get<double>()) / 2;
  {
    // Under the pointer the item is outlined just outside its edge in the accent at 70 %: on
    // white paper each pixel of the line lies between white and the accent itself.
    ok({"move", "x=" + std::to_string(ix), "y=" + std::to_string(iy)});
    ok({"move", "x=" + std::to_string(ix + 1), "y=" + std::to_string(iy)});
    const ui::testing::Picture shot = screenshot("hovered-item.png");
    const int y = static_cast<int>(iy);
    std::array<std::uint8_t, 4> inked{255, 255, 255, 255};
    for (int x = static_cast<int>(item[0].get<double>()) - 4; x <= static_cast<int>(item[0].get<double>()); ++x) {
      const std::array<std::uint8_t, 4> p = shot.at(x, y);
      if (p[0] < inked[0]) inked = p;
    }
    ASSERT_LT(inked[0], 200) << "no outline left of the item";
    // The accent (20, 115, 230) moves blue a ninth as far from white as red; the darker
    // (14, 81, 161) would move it four tenths as far.
    EXPECT_LT((255.0 - inked[2]) / (255.0 - inked[0]), 0.2);
  }
  drag(ix, iy, ix + 30 * scale, iy + 20 * scale);
  state = until([](const json& s) { return s["documents"][0]["dirty"].get<bool>(); });
  EXPECT_EQ(state["content_edit"]["selected_item"], json({{"page", 1}, {"index", 0}}));
  {
    // Over the selected item's corners the pointer shows the diagonal it resizes along, over its
    // body the move arrows, and on paper beside it the text cursor.
    const json r = until([](const json& s) {
      return s["content_edit"]["added_items"].size() == 1;
    })["content_edit"]["added_items"][0]["rect"];
    const double x0 = r[0].get<double>(), y0 = r[1].get<double>(), x1 = r[2].get<double>(), y1 = r[3].get<double>();
    const struct {
      double x, y;
      const char* cursor;
    } places[] = {{x0, y0, "resize_nw_se"},
                  {x1, y0, "resize_ne_sw"},
                  {x0, y1, "resize_ne_sw"},
                  {x1, y1, "resize_nw_se"},
                  {(x0 + x1) / 2, (y0 + y1) / 2, "move"},
                  {x1 + 40, y1 + 40, "text"}};
    for (const auto& place : places) {
      ok({"move", "x=" + std::to_string(place.x), "y=" + std::to_string(place.y)});
      ok({"move", "x=" + std::to_string(place.x + 0.5), "y=" + std::to_string(place.y)});
      const json seen = until([&](const json& s) { return s["active"]["cursor"] == place.cursor; });
      EXPECT_EQ(seen["active"]["cursor"], place.cursor) << place.x << "," << place.y;
    }
  }
  save_window();
  const json moved = tool_on(file(), "content_list", json::object())["items"];
  ASSERT_EQ(moved.size(), 1u);
  const json& was = window_items[0]["rect"];
  const json& now = moved[0]["rect"];
  // The pointer moves in whole pixels.
  const double pixel = 1 / scale + 0.02;
  EXPECT_NEAR(now[0].get<double>() - was[0].get<double>(), 30, pixel);
  EXPECT_NEAR(now[1].get<double>() - was[1].get<double>(), 20, pixel);
  EXPECT_NEAR(now[3].get<double>() - now[1].get<double>(), was[3].get<double>() - was[1].get<double>(), 0.02);
  engine_edit(scratch_.path() / "engine-box.pdf", scratch_.path() / "engine-moved-box.pdf", "content_update",
              {{"page", 1}, {"index", 1}, {"rect", now}});
  EXPECT_EQ(tool_on(scratch_.path() / "engine-moved-box.pdf", "content_list", json::object())["items"], moved);

  // A double click opens the item again; its new text replaces the old as the engine's update
  // does, and emptied it is removed.
  const auto retype = [&](const std::string& text) {
    const json shown = until([](const json& s) { return s["content_edit"]["added_items"].size() == 1; });
    const json at = shown["content_edit"]["added_items"][0]["rect"];
    ok({"click", "x=" + std::to_string((at[0].get<double>() + at[2].get<double>()) / 2),
        "y=" + std::to_string((at[1].get<double>() + at[3].get<double>()) / 2), "count=2"});
    const json opened = until([](const json& s) { return !s["content_edit"]["text_box"].is_null(); });
    EXPECT_TRUE(opened["content_edit"]["text_box"]["existing"].get<bool>());
    ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
    if (text.empty()) {
      ok({"key", "key=Delete"});
    } else {
      ok({"type", "text=" + text});
    }
    ok({"key", "key=Enter", "modifiers=[\"ctrl\"]"});
    until([](const json& s) {
      return s["content_edit"]["text_box"].is_null() && s["documents"][0]["dirty"].get<bool>();
    });
    save_window();
  };
  retype("Changed words");
  const json changed = tool_on(file(), "content_list", json::object())["items"];
  engine_edit(scratch_.path() / "engine-moved-box.pdf", scratch_.path() / "engine-changed-box.pdf", "content_update",
              {{"page", 1}, {"index", 1}, {"text", "Changed words"}});
  EXPECT_EQ(changed, tool_on(scratch_.path() / "engine-changed-box.pdf", "content_list", json::object())["items"]);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0]["text"], "Changed words");
  retype("");
  EXPECT_TRUE(tool_on(file(), "content_list", json::object())["items"].empty());

  // A box holding a character the standard fonts cannot draw stays open and says which.
  ok({"click", "x=" + std::to_string(screen_x(100)), "y=" + std::to_string(screen_y(100))});
  until([](const json& s) { return !s["content_edit"]["text_box"].is_null(); });
  ok({"type", "text=\u0141\u00f3d\u017a"});
  until([](const json& s) {
    const json& b = s["content_edit"]["text_box"];
    return !b.is_null() && b["text"] == "\u0141\u00f3d\u017a";
  });
  ok({"click", "x=" + std::to_string(screen_x(100)), "y=" + std::to_string(screen_y(250))});
  state = until([](const json& s) { return !s["notice"].is_null(); });
  EXPECT_EQ(state["notice"],
            "The standard fonts can't draw \u201c\u0141\u201d (U+0141). Only Western European characters can be "
            "added as text for now.");
  EXPECT_EQ(state["content_edit"]["text_box"]["text"], "\u0141\u00f3d\u017a");
  EXPECT_NEAR(state["content_edit"]["text_box"]["rect"][3].get<double>(), kPageHeight - 100, 0.5);
  EXPECT_FALSE(state["documents"][0]["dirty"].get<bool>());
}

// While the tools panel shows the editing tools, an added text box is the program's own item
// whatever the tool: with the Select tool it is picked and dragged to a new place.
TEST_F(ContentEditWindow, WithTheEditingToolsShownTheSelectToolMovesAnAddedTextBox) {
  json state = start_with_add_text();
  const json page = rect_of(state["active"], 1);
  const double scale = (page[2].get<double>() - page[0].get<double>()) / kPageWidth;
  const auto screen_x = [&](double x) { return std::to_string(page[0].get<double>() + x * scale); };
  const auto screen_y = [&](double y) { return std::to_string(page[1].get<double>() + y * scale); };
  ok({"click", "x=" + screen_x(100), "y=" + screen_y(200)});
  until([](const json& s) { return !s["content_edit"]["text_box"].is_null(); });
  ok({"type", "text=Hello box"});
  until([](const json& s) {
    const json& b = s["content_edit"]["text_box"];
    return !b.is_null() && b["text"] == "Hello box";
  });
  ok({"click", "x=" + screen_x(60), "y=" + screen_y(150)});
  until([](const json& s) { return s["documents"][0]["dirty"].get<bool>(); });
  ok({"key", "key=Escape"});
  until([](const json& s) { return s["content_edit"]["text_box"].is_null(); });
  ok({"click", "label=Select (V)"});
  state = until(
      [](const json& s) { return s["active"]["tool"] == "select" && s["content_edit"]["added_items"].size() == 1; });
  ASSERT_EQ(state["active"]["tool"], "select");
  ASSERT_EQ(state["content_edit"]["added_items"].size(), 1u) << "the editing tools left the panel";
  const json item = state["content_edit"]["added_items"][0]["rect"];
  const double ix = (item[0].get<double>() + item[2].get<double>()) / 2;
  const double iy = (item[1].get<double>() + item[3].get<double>()) / 2;
  drag(ix, iy, ix + 30 * scale, iy + 20 * scale);
  state = until([&](const json& s) {
    const json& items = s["content_edit"]["added_items"];
    return items.size() == 1 && items[0]["rect"][0].get<double>() > item[0].get<double>() + 20;
  });
  EXPECT_EQ(state["content_edit"]["selected_item"], json({{"page", 1}, {"index", 0}}));
  const json moved = state["content_edit"]["added_items"][0]["rect"];
  EXPECT_NEAR(moved[0].get<double>() - item[0].get<double>(), 30 * scale, 1.5);
  EXPECT_NEAR(moved[1].get<double>() - item[1].get<double>(), 20 * scale, 1.5);
  EXPECT_EQ(state["active"]["tool"], "select");
}

// The box's Done button writes the box and hands the pointer back to the Select tool; while the
// text holds a character the standard fonts cannot draw, the red warning under the box says
// which, and Done leaves the box open.
TEST_F(ContentEditWindow, DoneWritesTheBoxAndEndsTheToolUnlessTheWarningUnderTheBoxHoldsItOpen) {
  json state = start_with_add_text();
  open_text_box_at(state, 100, 200);
  const std::string warning =
      "The standard fonts can't draw \u201c\u0141\u201d (U+0141). Only Western European characters can be added "
      "as text for now.";
  // The widget `label` of the role `role` in the box's own area, or null.
  const auto box_widget = [&](const std::string& label, const std::string& role) {
    json found = nullptr;
    std::optional<int> inside;
    const json tree = ok({"inspect", "limit=5000"});
    for (const json& w : tree["widgets"]) {
      const int depth = w.value("depth", 0);
      if (inside && depth <= *inside) inside.reset();
      if (!inside && w.value("label", "").starts_with("added-text")) inside = depth;
      if (inside && depth > *inside && w.value("label", "") == label && w.value("role", "") == role) found = w;
    }
    return found;
  };
  // The same once it is drawn.
  const auto in_box = [&](const std::string& label, const std::string& role) {
    json found = nullptr;
    until([&](const json&) { return !(found = box_widget(label, role)).is_null(); });
    return found;
  };
  const auto press_done = [&] {
    const json done = in_box("Done adding text", "Button");
    ASSERT_FALSE(done.is_null());
    const json& r = done["rect"];
    ok({"click", "x=" + std::to_string((r[0].get<double>() + r[2].get<double>()) / 2),
        "y=" + std::to_string((r[1].get<double>() + r[3].get<double>()) / 2)});
  };
  ok({"type", "text=\u0141\u00f3d\u017a"});
  const json shown = in_box(warning, "Label");
  ASSERT_FALSE(shown.is_null()) << "no warning under the box";
  const json area_box = in_box("Text box", "MultilineTextInput");
  EXPECT_GT(shown["rect"][1].get<double>(), area_box["rect"][3].get<double>() - 0.5) << "the warning is under the box";
  {
    // Drawn in red: the darkest pixel of the warning's first line is red, not black.
    const ui::testing::Picture shot = screenshot("box-warning.png");
    const json& r = shown["rect"];
    std::array<std::uint8_t, 4> ink{255, 255, 255, 255};
    for (int x = static_cast<int>(r[0].get<double>()); x < static_cast<int>(r[0].get<double>()) + 120; ++x) {
      for (int y = static_cast<int>(r[1].get<double>()); y < static_cast<int>(r[1].get<double>()) + 12; ++y) {
        const auto p = shot.at(x, y);
        if (p[1] < ink[1]) ink = p;
      }
    }
    EXPECT_GT(int(ink[0]), 150);
    EXPECT_LT(int(ink[1]), 120);
  }
  press_done();
  state = until([](const json& s) { return !s["notice"].is_null(); });
  EXPECT_EQ(state["notice"], warning);
  EXPECT_EQ(state["content_edit"]["text_box"]["text"], "\u0141\u00f3d\u017a");
  EXPECT_EQ(state["active"]["tool"], "edit.text");
  EXPECT_FALSE(state["documents"][0]["dirty"].get<bool>());

  ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
  ok({"type", "text=Lodz"});
  until([](const json& s) {
    const json& b = s["content_edit"]["text_box"];
    return !b.is_null() && b["text"] == "Lodz";
  });
  EXPECT_TRUE(box_widget(warning, "Label").is_null()) << "the warning stays after the fix";
  press_done();
  state = until(
      [](const json& s) { return s["content_edit"]["text_box"].is_null() && s["documents"][0]["dirty"].get<bool>(); });
  EXPECT_NE(state["active"]["tool"], "edit.text");
  save_window();
  const json items = tool_on(file(), "content_list", json::object())["items"];
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["text"], "Lodz");
}

// Arabic letters are drawn by the Arabic face: a box holding them shows no warning and Done
// writes it like any other box.
TEST_F(ContentEditWindow, ABoxOfArabicTextIsWrittenWithoutAWarning) {
  if (!fonts::has_arabic_face()) GTEST_SKIP() << "this build has no Arabic face";
  open_text_box_at(start_with_add_text(), 100, 200);
  const std::string arabic = "\u0645\u0631\u062d\u0628\u0627";
  ok({"type", "text=" + arabic});
  until([&](const json& s) {
    const json& b = s["content_edit"]["text_box"];
    return !b.is_null() && b["text"] == arabic;
  });
  json done = nullptr;
  const json tree = ok({"inspect", "limit=5000"});
  for (const json& w : tree["widgets"]) {
    EXPECT_FALSE(w.value("label", "").starts_with("The standard fonts can't draw")) << w.value("label", "");
    if (w.value("label", "") == "Done adding text" && w.value("role", "") == "Button") done = w;
  }
  ASSERT_FALSE(done.is_null());
  const json& r = done["rect"];
  ok({"click", "x=" + std::to_string((r[0].get<double>() + r[2].get<double>()) / 2),
      "y=" + std::to_string((r[1].get<double>() + r[3].get<double>()) / 2)});
  until(
      [](const json& s) { return s["content_edit"]["text_box"].is_null() && s["documents"][0]["dirty"].get<bool>(); });
  save_window();
  const json items = tool_on(file(), "content_list", json::object())["items"];
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["text"], arabic);
}

// A save that waits for a box the standard fonts cannot draw goes back to the box's page, so
// the box and its warning are in view while its notice says what to change.
TEST_F(ContentEditWindow, ARefusedSaveBringsTheBoxPageBackIntoView) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
  for (int i = 0; i < 3; ++i) pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] >>");
  start(pdf.build("/Root 1 0 R"));
  (void)settled();
  ok({"command", "id=edit.text"});
  json state = until([](const json& s) { return s["active"]["tool"] == "edit.text"; });
  const json page = rect_of(state["active"], 1);
  ok({"click", "x=" + std::to_string(page[0].get<double>() + 60), "y=" + std::to_string(page[1].get<double>() + 60)});
  until([](const json& s) { return !s["content_edit"]["text_box"].is_null(); });
  ok({"type", "text=\u0141\u00f3d\u017a"});
  until([](const json& s) {
    const json& b = s["content_edit"]["text_box"];
    return !b.is_null() && b["text"] == "\u0141\u00f3d\u017a";
  });
  ok({"click", "label=Next page"});
  ok({"click", "label=Next page"});
  until([](const json& s) { return s["active"]["page"] == 3; });
  const auto before = fs::last_write_time(file());
  ok({"key", "key=S", "modifiers=[\"ctrl\"]"});
  state = until([](const json& s) { return s["active"]["page"] == 1; });
  EXPECT_EQ(state["notice"],
            "The standard fonts can't draw \u201c\u0141\u201d (U+0141). Only Western European characters can be "
            "added as text for now.");
  EXPECT_EQ(state["content_edit"]["text_box"]["text"], "\u0141\u00f3d\u017a");
  EXPECT_EQ(fs::last_write_time(file()), before) << "the refused save wrote the file";
}

// A box opened at the foot of the window, on a page taller than the view, has no room under it
// for the warning: the warning stands right above the box, inside the window.
TEST_F(ContentEditWindow, WarningOfABoxAtTheWindowFootStaysInsideTheWindow) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 1600] >>");
  start(pdf.build("/Root 1 0 R"));
  (void)settled();
  ok({"command", "id=edit.text"});
  const json state = until([](const json& s) { return s["active"]["tool"] == "edit.text"; });
  const json page = rect_of(state["active"], 1);
  const json view = state["active"]["viewport"];
  const double window_height = screenshot("foot-before.png").height;
  const double foot = std::min({view[3].get<double>(), page[3].get<double>(), window_height});
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  ASSERT_TRUE(person->click(page[0].get<double>() + 60, foot - 10).has_value());
  until([](const json& s) { return !s["content_edit"]["text_box"].is_null(); });
  ok({"type", "text=\u0141\u00f3d\u017a"});
  const std::string warning =
      "The standard fonts can't draw \u201c\u0141\u201d (U+0141). Only Western European characters can be added "
      "as text for now.";
  json shown;
  json box;
  until([&](const json&) {
    shown = box = nullptr;
    const json tree = ok({"inspect", "limit=5000"});
    for (const json& w : tree["widgets"]) {
      if (w.value("label", "") == warning && w.value("role", "") == "Label") shown = w["rect"];
      if (w.value("label", "") == "Text box" && w.value("role", "") == "MultilineTextInput") box = w["rect"];
    }
    return !shown.is_null() && !box.is_null();
  });
  EXPECT_GE(shown[1].get<double>(), 0.0);
  EXPECT_LE(shown[3].get<double>(), window_height) << "the warning is drawn below the window's bottom edge";
  EXPECT_LE(shown[3].get<double>(), box[1].get<double>() + 0.5) << "the warning stands above the box";
  EXPECT_LT(shown[1].get<double>(), box[1].get<double>());
  // Drawn in red where the tree says it is.
  const ui::testing::Picture shot = screenshot("foot-warning.png");
  bool red = false;
  for (int x = static_cast<int>(shown[0].get<double>()); x < static_cast<int>(shown[0].get<double>()) + 120; ++x) {
    for (int y = static_cast<int>(shown[1].get<double>()); y < static_cast<int>(shown[3].get<double>()); ++y) {
      const auto p = shot.at(x, y);
      red = red || (p[0] > 150 && p[1] < 120 && p[2] < 120);
    }
  }
  EXPECT_TRUE(red) << "no red ink where the warning is";
}

// A box opened by a click close to the page's right edge stays within the page and the pages'
// view, its Done button too, so a person's pointer reaches the button there.
TEST_F(ContentEditWindow, ABoxOpenedNearThePageRightEdgeStaysWithinThePage) {
  json state = start_with_add_text();
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const json page = rect_of(state["active"], 1);
  const double scale = (page[2].get<double>() - page[0].get<double>()) / kPageWidth;
  ASSERT_TRUE(person->click(page[2].get<double>() - 60 * scale, page[1].get<double>() + 200 * scale).has_value());
  until([](const json& s) { return !s["content_edit"]["text_box"].is_null(); });
  ASSERT_TRUE(person->type("Edge").has_value());
  until([](const json& s) {
    const json& b = s["content_edit"]["text_box"];
    return !b.is_null() && b["text"] == "Edge";
  });
  const json shown = ok({"state"})["active"];
  const double right_edge =
      std::min(shown["pages_on_screen"][0]["rect"][2].get<double>(), shown["viewport"][2].get<double>());
  // The widgets of the box's own area, by label.
  std::map<std::string, json> in_box;
  std::optional<int> inside;
  const json tree = ok({"inspect", "limit=5000"});
  for (const json& w : tree["widgets"]) {
    const int depth = w.value("depth", 0);
    if (inside && depth <= *inside) inside.reset();
    if (!inside && w.value("label", "").starts_with("added-text")) inside = depth;
    if (inside && depth > *inside) in_box[w.value("label", "")] = w;
  }
  for (const char* label : {"Text box", "Done adding text"}) {
    SCOPED_TRACE(label);
    ASSERT_TRUE(in_box.contains(label));
    EXPECT_LE(in_box[label]["rect"][2].get<double>(), right_edge);
  }
  const json& done = in_box["Done adding text"]["rect"];
  ASSERT_TRUE(person
                  ->click((done[0].get<double>() + done[2].get<double>()) / 2,
                          (done[1].get<double>() + done[3].get<double>()) / 2)
                  .has_value());
  state = until([](const json& s) { return s["content_edit"]["added_items"].size() == 1; });
  EXPECT_TRUE(state["content_edit"]["text_box"].is_null());
}

// The box being typed shows the look chosen on the Format text panel meanwhile: a heavier face
// for Bold, and its line in the middle of the box for Centre; a press on the box's blank part
// beside a centred line goes on typing in it.
TEST_F(ContentEditWindow, TheBoxBeingTypedShowsTheChosenFaceAndAlignment) {
  json state = start_with_add_text();
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const json page = rect_of(state["active"], 1);
  const double scale = (page[2].get<double>() - page[0].get<double>()) / kPageWidth;
  ASSERT_TRUE(person->click(page[0].get<double>() + 30 * scale, page[1].get<double>() + 120 * scale).has_value());
  until([](const json& s) { return !s["content_edit"]["text_box"].is_null(); });
  ASSERT_TRUE(person->type("illi illi").has_value());
  until([](const json& s) {
    const json& b = s["content_edit"]["text_box"];
    return !b.is_null() && b["text"] == "illi illi";
  });
  const auto widget_rect = [&](const std::string& label, bool in_box) {
    std::optional<int> inside;
    const json tree = ok({"inspect", "limit=5000"});
    for (const json& w : tree["widgets"]) {
      const int depth = w.value("depth", 0);
      if (inside && depth <= *inside) inside.reset();
      if (in_box && !inside && w.value("label", "").starts_with("added-text")) {
        inside = depth;
        if (label.empty()) return w["rect"];
      }
      if (w.value("label", "") == label && (!in_box || inside)) return w["rect"];
    }
    return json();
  };
  const auto press = [&](const std::string& label) {
    const json r = widget_rect(label, false);
    ASSERT_TRUE(r.is_array()) << label;
    ASSERT_TRUE(
        person->click((r[0].get<double>() + r[2].get<double>()) / 2, (r[1].get<double>() + r[3].get<double>()) / 2)
            .has_value());
  };
  // The ink of the box left of its Done button, once the box shows `look`.
  const auto box_ink = [&](const std::string& look, const auto& shown) {
    until([&](const json& s) {
      const json& b = s["content_edit"]["text_box"];
      return !b.is_null() && b["text"] == "illi illi" && shown(s["content_edit"]["new_box_format"]);
    });
    // A frame for a face the box asks for the first time.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    json area = widget_rect("", true);
    const json done = widget_rect("Done adding text", true);
    EXPECT_TRUE(area.is_array() && done.is_array()) << look;
    if (!area.is_array() || !done.is_array()) return std::pair{Ink{}, json()};
    area[2] = done[0];
    return std::pair{ink_in(screenshot("box-" + look + ".png"), area), area};
  };
  const auto [regular, area] = box_ink("regular", [](const json& f) { return f["bold"] == false; });
  ASSERT_GT(regular.right - regular.left, 10);
  press("Bold");
  const Ink bold = box_ink("bold", [](const json& f) { return f["bold"] == true; }).first;
  EXPECT_GT(bold.mass, regular.mass * 1.2) << "the box keeps the regular face";
  press("Centre");
  const Ink centred = box_ink("centred", [](const json& f) { return f["align"] == 1; }).first;
  const double left_room = centred.left - area[0].get<double>();
  const double right_room = area[2].get<double>() - centred.right;
  EXPECT_GT(centred.left, bold.left + 40) << "the line stays at the box's left";
  EXPECT_NEAR(left_room, right_room, 16) << "the line is not in the middle of the box";

  // The blank part of the box left of the centred line.
  ASSERT_TRUE(
      person->click(area[0].get<double>() + 4, (area[1].get<double>() + area[3].get<double>()) / 2).has_value());
  // The box is still open to Done, which writes it with the look it showed and ends the tool.
  const json done = widget_rect("Done adding text", true);
  ASSERT_TRUE(done.is_array()) << "the press closed the box";
  ASSERT_TRUE(person
                  ->click((done[0].get<double>() + done[2].get<double>()) / 2,
                          (done[1].get<double>() + done[3].get<double>()) / 2)
                  .has_value());
  state = until([](const json& s) { return s["content_edit"]["added_items"].size() == 1; });
  EXPECT_TRUE(state["content_edit"]["text_box"].is_null());
  EXPECT_NE(state["active"]["tool"], "edit.text") << "a press beside the line wrote the box before Done";
  save_window();
  const json items = tool_on(file(), "content_list", json::object())["items"];
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["text"], "illi illi");
}

// The fields typed over the page are announced in the window's language, as every other field is.
class GermanContentEditWindow : public ContentEditWindow {};

TEST_F(GermanContentEditWindow, TheFieldsTypedOverThePageAreNamedInTheWindowsLanguage) {
  start(content_pdf(), {{"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "de"}});
  (void)settled();
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  struct Case {
    std::string command;
    double x, y;  // page points from the top left
    std::string name;
  };
  // An empty spot for a new box; the first paragraph's words for the paragraph editor.
  for (const Case& c : {Case{"id=edit.text", 100, 130, "Textfeld"}, Case{"id=edit.edit_text", 60, 36, "Absatztext"}}) {
    SCOPED_TRACE(c.name);
    ok({"command", c.command});
    const json state = until([&](const json& s) { return s["active"]["tool"] == c.command.substr(3); });
    const json page = rect_of(state["active"], 1);
    const double scale = (page[2].get<double>() - page[0].get<double>()) / kPageWidth;
    ASSERT_TRUE(person->click(page[0].get<double>() + c.x * scale, page[1].get<double>() + c.y * scale).has_value());
    json field;
    for (int i = 0; i < 200 && !field.is_object(); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const json shown = ok({"inspect", "limit=5000"});
      for (const json& w : shown["widgets"])
        if (w.value("role", "") == "MultilineTextInput") field = w;
    }
    ASSERT_TRUE(field.is_object()) << "no field opened";
    EXPECT_EQ(field.value("label", ""), c.name);
    ok({"key", "key=Escape"});
    until([](const json& s) {
      return s["content_edit"]["text_box"].is_null() && s["content_edit"]["paragraph_editor"].is_null();
    });
  }
}

// Typed with a person's keyboard and clicked with a person's pointer: each new box starts empty
// and takes what is typed next; each click away writes the box that was open, once.
TEST_F(ContentEditWindow, EachNewTextBoxStartsEmptyAndTakesTheKeysTypedIntoIt) {
  start(content_pdf());
  json state = settled();
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  ok({"command", "id=edit.text"});
  state = until([](const json& s) { return s["active"]["tool"] == "edit.text"; });
  const json page = rect_of(state["active"], 1);
  const double scale = (page[2].get<double>() - page[0].get<double>()) / kPageWidth;
  const auto click_at = [&](double x, double y) {
    ASSERT_TRUE(person->click(page[0].get<double>() + x * scale, page[1].get<double>() + y * scale).has_value());
  };
  const auto box_holding = [&](const std::string& text) {
    return until([&](const json& s) {
      const json& b = s["content_edit"]["text_box"];
      return !b.is_null() && b["text"] == text;
    });
  };
  const std::vector<std::pair<double, double>> spots = {{100, 200}, {60, 130}, {150, 240}};
  const std::vector<std::string> words = {"Alpha", "Beta"};
  click_at(spots[0].first, spots[0].second);
  for (std::size_t i = 0; i < words.size(); ++i) {
    SCOPED_TRACE(words[i]);
    box_holding("");
    ASSERT_TRUE(person->type(words[i]).has_value());
    box_holding(words[i]);
    click_at(spots[i + 1].first, spots[i + 1].second);
    state = until([&](const json& s) { return s["content_edit"]["added_items"].size() == i + 1; });
    const json& opened = state["content_edit"]["text_box"];
    ASSERT_FALSE(opened.is_null());
    EXPECT_EQ(opened["text"], "") << "the new box shows what the last one held";
    EXPECT_TRUE(state["content_edit"]["selected_item"].is_null()) << "a box opened elsewhere selects nothing";
  }
  // The last box, written with Ctrl+Enter, comes selected as the page's third item.
  box_holding("");
  ASSERT_TRUE(person->type("Gamma").has_value());
  box_holding("Gamma");
  ok({"key", "key=Enter", "modifiers=[\"ctrl\"]"});
  state = until([](const json& s) { return s["content_edit"]["added_items"].size() == 3; });
  EXPECT_TRUE(state["content_edit"]["text_box"].is_null());
  EXPECT_EQ(state["content_edit"]["selected_item"], json({{"page", 1}, {"index", 2}}));
  save_window();
  std::vector<std::string> written;
  const json items = tool_on(file(), "content_list", json::object())["items"];
  for (const json& item : items) written.push_back(item["text"]);
  EXPECT_EQ(written, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));

  // Beside the selected box's corner but off the box is empty page to Add Text, though the
  // corner's handle is within reach: the text cursor shows there and a click opens a new box.
  const json gamma = ok({"state"})["content_edit"]["added_items"][2]["rect"];
  const double bx = gamma[0].get<double>() - 3.5;
  const double by = gamma[3].get<double>() + 3.5;
  ASSERT_TRUE(person->hover(bx, by).has_value());
  until([](const json& s) { return s["active"]["cursor"] == "text"; });
  ASSERT_TRUE(person->click(bx, by).has_value());
  state = until([](const json& s) { return !s["content_edit"]["text_box"].is_null(); });
  EXPECT_EQ(state["content_edit"]["text_box"]["text"], "");
  EXPECT_TRUE(state["content_edit"]["selected_item"].is_null());
}

// Only a click on the empty page opens a box with Add Text: a drag started there opens none,
// neither at the press nor where it is let go. (The open box is written when its field loses the
// keyboard to the press, as with any press outside it.)
TEST_F(ContentEditWindow, ADragOnTheEmptyPageWithAddTextOpensNoTextBox) {
  json state = start_with_add_text();
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const json page = rect_of(state["active"], 1);
  const double scale = (page[2].get<double>() - page[0].get<double>()) / kPageWidth;
  const auto sx = [&](double x) { return page[0].get<double>() + x * scale; };
  const auto sy = [&](double y) { return page[1].get<double>() + y * scale; };
  ASSERT_TRUE(person->click(sx(100), sy(200)).has_value());
  until([](const json& s) { return !s["content_edit"]["text_box"].is_null(); });
  ASSERT_TRUE(person->type("Hello").has_value());
  until([](const json& s) {
    const json& b = s["content_edit"]["text_box"];
    return !b.is_null() && b["text"] == "Hello";
  });
  // Frames go by with the button down, as in a person's drag: each answer comes from a frame of its own.
  const auto frames_go_by = [&] {
    for (int i = 0; i < 4; ++i) ok({"state"});
  };
  ASSERT_TRUE(person->press(sx(60), sy(130)).has_value());
  frames_go_by();
  ASSERT_TRUE(person->hover(sx(140), sy(110)).has_value());
  frames_go_by();
  ASSERT_TRUE(person->hover(sx(180), sy(90)).has_value());
  frames_go_by();
  ASSERT_TRUE(person->let_go().has_value());
  state = until([](const json& s) { return s["content_edit"]["added_items"].size() == 1; });
  frames_go_by();
  state = ok({"state"});
  EXPECT_TRUE(state["content_edit"]["text_box"].is_null()) << state["content_edit"].dump();
  // A click afterwards opens its box where it was made.
  ASSERT_TRUE(person->click(sx(150), sy(240)).has_value());
  const json box =
      until([](const json& s) { return !s["content_edit"]["text_box"].is_null(); })["content_edit"]["text_box"]["rect"];
  EXPECT_NEAR(box[0].get<double>(), 150, 0.5);
  EXPECT_NEAR(box[3].get<double>(), kPageHeight - 240, 0.5);
}

TEST_F(ContentEditWindow, AddImagePlacesTheChosenPictureAsTheEngineDoes) {
  const fs::path picture = scratch_.path() / "picture.png";
  ui::shell::Image image{4, 2, std::vector<std::uint8_t>(4 * 2 * 4, 0)};
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    image.rgba[i] = static_cast<std::uint8_t>(i * 8);
    image.rgba[i + 3] = 255;
  }
  start_and_add_picture(image, picture);
  if (HasFatalFailure()) return;
  until([](const json& s) { return s["documents"][0]["dirty"].get<bool>(); });
  save_window();
  engine_edit(scratch_.path() / "original.pdf", scratch_.path() / "engine-picture.pdf", "page_add_image",
              {{"page", 1}, {"path", picture.string()}});
  const json items = tool_on(file(), "content_list", json::object())["items"];
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["type"], "image");
  EXPECT_EQ(items, tool_on(scratch_.path() / "engine-picture.pdf", "content_list", json::object())["items"]);
}

// The page as our renderer draws it, pixel for pixel.
std::vector<std::uint32_t> rendered_page(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  auto document =
      render::RenderDocument::open(base::SharedBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end())), {});
  render::RenderRequest request;
  request.scale = 1;
  render::RenderResult result = document.run_job(request);
  EXPECT_FALSE(result.error.has_value()) << *result.error;
  return std::move(result.pixels);
}

TEST_F(ContentEditWindow, AnAddedPictureComesSelectedAndItsEditImageSectionTurnsFlipsAndCropsIt) {
  const fs::path picture = scratch_.path() / "picture.png";
  // Wider than high, and different in each corner, so that turns and flips show.
  ui::shell::Image image{8, 4, std::vector<std::uint8_t>(8 * 4 * 4, 255)};
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    const std::size_t x = (i / 4) % 8;
    const std::size_t y = (i / 4) / 8;
    image.rgba[i] = static_cast<std::uint8_t>(x * 32);
    image.rgba[i + 1] = static_cast<std::uint8_t>(y * 64);
  }
  start_and_add_picture(image, picture);
  if (HasFatalFailure()) return;
  json state = until([](const json& s) { return !s["content_edit"]["selected_item"].is_null(); });
  EXPECT_EQ(state["content_edit"]["selected_item"], json({{"page", 1}, {"index", 0}}));
  EXPECT_EQ(state["chrome"]["tools_panel_tool"], "edit");
  EXPECT_EQ(state["active"]["tool"], "select") << "adding a picture leaves the tool in hand";
  // The crop row ends inside the tools panel, its last field whole.
  json panel;
  json crop_top;
  for (int tries = 0; tries < 40 && (panel.is_null() || crop_top.is_null()); ++tries) {
    if (tries > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const json listed = ok({"inspect"});
    for (const json& w : listed["widgets"]) {
      if (w.value("label", "") == "tools_panel") panel = w["rect"];
      if (w.value("label", "") == "Crop top") crop_top = w["rect"];
    }
  }
  ASSERT_FALSE(panel.is_null() || crop_top.is_null());
  EXPECT_LE(crop_top[2].get<double>(), panel[2].get<double>()) << crop_top.dump() << " in " << panel.dump();
  EXPECT_GE(crop_top[2].get<double>() - crop_top[0].get<double>(), 30.0) << "too narrow for \"45%\"";
  save_window();
  const json added = tool_on(file(), "content_list", json::object())["items"][0];
  ok({"click", "label=Rotate counterclockwise"});
  ok({"click", "label=Flip horizontal"});
  ok({"click", "label=Crop left"});
  ok({"type", "text=\"10\""});
  ok({"key", "key=Enter"});
  save_window();
  const json items = tool_on(file(), "content_list", json::object())["items"];
  ASSERT_EQ(items.size(), 1u);
  // A quarter turn keeps the box's centre and swaps its sides.
  const json a = added["rect"];
  const json b = items[0]["rect"];
  EXPECT_NEAR(b[0].get<double>() + b[2].get<double>(), a[0].get<double>() + a[2].get<double>(), 0.05);
  EXPECT_NEAR(b[1].get<double>() + b[3].get<double>(), a[1].get<double>() + a[3].get<double>(), 0.05);
  EXPECT_NEAR(b[2].get<double>() - b[0].get<double>(), a[3].get<double>() - a[1].get<double>(), 0.05);
  EXPECT_NEAR(b[3].get<double>() - b[1].get<double>(), a[2].get<double>() - a[0].get<double>(), 0.05);
  // The engine's own edit of the same picture, to the same box, draws the same page.
  const fs::path engine_file = engine_updates_added_picture(
      picture, items[0], {{"rect", b}, {"rotate", 90}, {"flip_h", true}, {"crop", {0.1, 0, 0, 0}}},
      "engine-edited.pdf");
  EXPECT_EQ(rendered_page(file()), rendered_page(engine_file));
  EXPECT_NE(rendered_page(file()), rendered_page(scratch_.path() / "original.pdf"));
}

// Escape lets go of the selected added picture; Delete, with it selected again, removes it.
TEST_F(ContentEditWindow, EscapeLetsGoOfAnAddedPictureAndDeleteRemovesIt) {
  start_and_add_picture(ui::shell::Image{4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 90)},
                        scratch_.path() / "picture.png");
  if (HasFatalFailure()) return;
  json state = until([](const json& s) { return !s["content_edit"]["selected_item"].is_null(); });
  ASSERT_EQ(state["content_edit"]["added_items"].size(), 1u);
  ok({"key", "key=Escape"});
  state = until([](const json& s) { return s["content_edit"]["selected_item"].is_null(); });
  EXPECT_EQ(state["content_edit"]["added_items"].size(), 1u) << "Escape deletes nothing";
  ok({"command", "id=edit.text"});
  const json r = state["content_edit"]["added_items"][0]["rect"];
  ok({"click", "x=" + std::to_string((r[0].get<double>() + r[2].get<double>()) / 2),
      "y=" + std::to_string((r[1].get<double>() + r[3].get<double>()) / 2)});
  until([](const json& s) { return !s["content_edit"]["selected_item"].is_null(); });
  ok({"key", "key=Delete"});
  state = until([](const json& s) { return s["content_edit"]["added_items"].empty(); });
  EXPECT_TRUE(state["content_edit"]["selected_item"].is_null());
  save_window();
  EXPECT_TRUE(tool_on(file(), "content_list", json::object())["items"].empty());
}

TEST_F(ContentEditWindow, ReplaceImageFromThePagesMenuPutsInThePickedPictureAsTheEngineDoes) {
  const fs::path picture = scratch_.path() / "replacement.png";
  start_with_picture_answer(ui::shell::Image{3, 2, std::vector<std::uint8_t>(3 * 2 * 4, 200)}, picture);
  choose_from_image_menu("Replace Image\u2026");
  until([](const json& s) { return s["documents"][0]["dirty"].get<bool>(); });
  save_window();
  std::ifstream asked(answers_file().string() + ".asked");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(asked), {}),
            "open_file\tReplace image\tImages: png jpg jpeg tif tiff gif bmp jp2 j2k jpx\t\n");
  engine_edit(scratch_.path() / "original.pdf", scratch_.path() / "engine-replaced.pdf", "image_edit",
              {{"page", 1}, {"image", 1}, {"action", "replace"}, {"path", picture.string()}});
  const json ours = images_of(file());
  ASSERT_FALSE(ours.empty());
  EXPECT_EQ(ours, images_of(scratch_.path() / "engine-replaced.pdf"));
  EXPECT_NE(ours, images_of(scratch_.path() / "original.pdf"));
}

// Preset paths that stand in for the picker without naming a .png or .jpg file (the ending is
// matched case-sensitively), the empty one too: each leaves the document as it was.
const char* const kIgnoredPresets[] = {"replacement.PNG", "replacement.jpeg", "replacement.JPG", ""};

TEST_F(ContentEditWindow, APresetPathReplacesAPageImageAtOnceOnlyWhenItEndsInPngOrJpg) {
  const fs::path picture = scratch_.path() / "replacement.png";
  start_with_picture_answer(ui::shell::Image{3, 2, std::vector<std::uint8_t>(3 * 2 * 4, 200)}, picture);
  ok({"command", "id=edit.edit_text"});
  for (const std::string name : kIgnoredPresets) {
    SCOPED_TRACE("preset \"" + name + "\"");
    if (!name.empty()) fs::copy_file(picture, scratch_.path() / name, fs::copy_options::overwrite_existing);
    ok({"set", "key=preset-path", "value=" + json(name.empty() ? name : (scratch_.path() / name).string()).dump()});
    pick_from_image_menu("Replace Image\u2026");
    settled();
    EXPECT_FALSE(ok({"state"})["documents"][0]["dirty"].get<bool>());
  }
  ok({"set", "key=preset-path", "value=" + json(picture.string()).dump()});
  pick_from_image_menu("Replace Image\u2026");
  until([](const json& s) { return s["documents"][0]["dirty"].get<bool>(); });
  save_window();
  engine_edit(scratch_.path() / "original.pdf", scratch_.path() / "engine-replaced.pdf", "image_edit",
              {{"page", 1}, {"image", 1}, {"action", "replace"}, {"path", picture.string()}});
  EXPECT_EQ(images_of(file()), images_of(scratch_.path() / "engine-replaced.pdf"));
  const fs::path asked = answers_file().string() + ".asked";
  EXPECT_FALSE(fs::exists(asked)) << "a preset path asks for no dialog";
  // Once the preset is taken away, the dialog is asked for again.
  ok({"set", "key=no-preset-path", "value=\"\""});
  pick_from_image_menu("Replace Image\u2026");
  EXPECT_TRUE(ui::testing::wait_for_file(asked));
}

TEST_F(ContentEditWindow, APresetPathReplacesAnAddedPictureAtOnceOnlyWhenItEndsInPngOrJpg) {
  start_and_add_picture(ui::shell::Image{4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 255)}, scratch_.path() / "a.png");
  if (HasFatalFailure()) return;
  until([](const json& s) { return !s["content_edit"]["selected_item"].is_null(); });
  save_window();
  const auto before = rendered_page(file());
  const fs::path picture = scratch_.path() / "replacement.png";
  const auto png = ui::shell::encode_png(ui::shell::Image{4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 40)});
  ASSERT_TRUE(png.has_value()) << png.error();
  std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), png->size());
  for (const std::string name : kIgnoredPresets) {
    SCOPED_TRACE("preset \"" + name + "\"");
    if (!name.empty()) fs::copy_file(picture, scratch_.path() / name, fs::copy_options::overwrite_existing);
    ok({"set", "key=preset-path", "value=" + json(name.empty() ? name : (scratch_.path() / name).string()).dump()});
    ok({"click", "label=Replace image"});
    settled();
    EXPECT_FALSE(ok({"state"})["documents"][0]["dirty"].get<bool>());
  }
  ok({"set", "key=preset-path", "value=" + json(picture.string()).dump()});
  ok({"click", "label=Replace image"});
  until([](const json& s) { return s["documents"][0]["dirty"].get<bool>(); });
  save_window();
  EXPECT_NE(rendered_page(file()), before);
  // Only the Add image command asked for a file.
  std::ifstream asked(answers_file().string() + ".asked");
  const std::string questions(std::istreambuf_iterator<char>(asked), {});
  EXPECT_EQ(std::count(questions.begin(), questions.end(), '\n'), 1) << questions;
}

TEST_F(ContentEditWindow, DraggingACropFieldMovesHalfAPercentPerPointAndAppliesWhenLetGo) {
  // Each column its own red, so that trimming the left side shows.
  ui::shell::Image image{4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 255)};
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) image.rgba[i] = static_cast<std::uint8_t>((i / 4) % 4 * 60);
  const fs::path picture = scratch_.path() / "a.png";
  start_and_add_picture(image, picture);
  if (HasFatalFailure()) return;
  until([](const json& s) { return !s["content_edit"]["selected_item"].is_null(); });
  save_window();
  const auto uncropped = rendered_page(file());
  const auto field = [&] {
    json found;
    until([&](const json&) {
      found = ok({"inspect", "query=Crop left"});
      for (const json& widget : found["widgets"]) {
        if (widget.value("label", "") == "Crop left") return true;
      }
      return false;
    });
    for (const json& widget : found["widgets"]) {
      if (widget.value("label", "") == "Crop left") return widget;
    }
    ADD_FAILURE() << found.dump();
    return json();
  };
  const json r = field()["rect"];
  ASSERT_TRUE(r.is_array());
  const double x = (r[0].get<double>() + r[2].get<double>()) / 2;
  const double y = (r[1].get<double>() + r[3].get<double>()) / 2;
  drag(x, y, x + 40, y);
  settled();
  const std::string shown = field().value("value", "");
  ASSERT_FALSE(shown.empty());
  // 40 points to the right: 20 %, give or take the pointer's first move before the drag counts.
  const double percent = std::stod(shown);
  EXPECT_NEAR(percent, 20, 2) << shown;
  until([](const json& s) { return s["documents"][0]["dirty"].get<bool>(); });
  save_window();
  // The engine's own crop of the same picture by the shown percent draws the same page.
  const json item = tool_on(file(), "content_list", json::object())["items"][0];
  const fs::path engine_file =
      engine_updates_added_picture(picture, item, {{"crop", {percent / 100, 0, 0, 0}}}, "engine-cropped.pdf");
  EXPECT_EQ(rendered_page(file()), rendered_page(engine_file));
  EXPECT_NE(rendered_page(file()), uncropped);
}

// A crop field held down and moved a point at a time, as a person's hand moves it, shows its
// new value while the button is down and changes the document only once, on the release.
TEST_F(ContentEditWindow, ACropFieldHeldAndMovedChangesNothingUntilLetGo) {
  // Each row its own green, so that trimming the bottom shows.
  ui::shell::Image image{4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 255)};
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) image.rgba[i + 1] = static_cast<std::uint8_t>(i / 16 * 60);
  const fs::path picture = scratch_.path() / "held.png";
  start_and_add_picture(image, picture);
  if (HasFatalFailure()) return;
  until([](const json& s) { return !s["content_edit"]["selected_item"].is_null(); });
  save_window();
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const auto crop_bottom = [&] {
    json found;
    until([&](const json&) {
      found = json();
      const json listed = ok({"inspect", "query=Crop bottom"});
      for (const json& widget : listed["widgets"]) {
        if (widget.value("label", "") == "Crop bottom") found = widget;
      }
      return !found.is_null();
    });
    return found;
  };
  const json r = crop_bottom()["rect"];
  ASSERT_TRUE(r.is_array());
  const int revision = ok({"state"})["documents"][0]["revision"].get<int>();
  const double x = (r[0].get<double>() + r[2].get<double>()) / 2;
  const double y = (r[1].get<double>() + r[3].get<double>()) / 2;
  ASSERT_TRUE(person->press(x, y).has_value());
  // Small steps with frames between them: the first points of a drag are where a commit slipped in.
  double shown = 0;
  for (int step = 1; step <= 16; ++step) {
    ASSERT_TRUE(person->hover(x + step, y).has_value());
    for (int frame = 0; frame < 3; ++frame) {
      const json state = ok({"state"});
      ASSERT_EQ(state["documents"][0]["revision"].get<int>(), revision)
          << "applied while held, " << step << " points into the drag";
    }
  }
  for (int i = 0; i < 40 && shown == 0; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string value = crop_bottom().value("value", "");
    shown = value.empty() ? 0 : std::stod(value);
  }
  EXPECT_GT(shown, 0) << "the held field shows no new value";
  EXPECT_EQ(ok({"state"})["documents"][0]["revision"].get<int>(), revision);
  ASSERT_TRUE(person->let_go().has_value());
  until([&](const json& s) { return s["documents"][0]["revision"].get<int>() != revision; });
  settled();
  EXPECT_EQ(ok({"state"})["documents"][0]["revision"].get<int>(), revision + 1) << "more than one step";
  const double percent = std::stod(crop_bottom().value("value", "0"));
  EXPECT_GT(percent, 0);
  save_window();
  // The engine's own crop of the bottom by the shown percent draws the same page.
  const json item = tool_on(file(), "content_list", json::object())["items"][0];
  const fs::path engine_file =
      engine_updates_added_picture(picture, item, {{"crop", {0, percent / 100, 0, 0}}}, "engine-held.pdf");
  EXPECT_EQ(rendered_page(file()), rendered_page(engine_file));
}

TEST_F(ContentEditWindow, SaveImageAsWritesThePictureTheEngineSaves) {
  const fs::path answers = scratch_.path() / "answers.txt";
  // The picture goes where the save dialog says; the dialog suggests a name made of its page,
  // number and kind (PNG for this uncompressed one).
  const fs::path saved = scratch_.path() / "chosen picture.png";
  std::ofstream(answers) << saved.string() << "\n";
  start(content_pdf(), {{"QUIRELET_DIALOG_ANSWERS", answers.string()}});
  settled();
  choose_from_image_menu("Save Image As\u2026");
  ASSERT_TRUE(ui::testing::wait_for_file(saved));
  until([&](const json& s) { return s["notice"] == "Saved " + saved.string(); });
  std::ifstream asked(answers.string() + ".asked");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(asked), {}), "save_file\tSave image\t\tImage page 1 #1.png\n");
  const fs::path engine_saved = scratch_.path() / "engine.png";
  tool_on(file(), "image_save", {{"page", 1}, {"image", 1}, {"path", engine_saved.string()}});
  const auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_FALSE(read(saved).empty());
  EXPECT_EQ(read(saved), read(engine_saved));
  // Saving is not an edit.
  EXPECT_FALSE(ok({"state"})["documents"][0]["dirty"].get<bool>());
}

// Automation's preset path is where "Save Image As…" writes, with no dialog asked for.
TEST_F(ContentEditWindow, APresetPathIsWhereSaveImageAsWrites) {
  const fs::path answers = scratch_.path() / "answers.txt";
  std::ofstream(answers) << "";
  start(content_pdf(), {{"QUIRELET_DIALOG_ANSWERS", answers.string()}});
  settled();
  const fs::path saved = scratch_.path() / "preset picture.png";
  ok({"set", "key=preset-path", "value=" + json(saved.string()).dump()});
  choose_from_image_menu("Save Image As\u2026");
  ASSERT_TRUE(ui::testing::wait_for_file(saved));
  until([&](const json& s) { return s["notice"] == "Saved " + saved.string(); });
  const fs::path engine_saved = scratch_.path() / "engine.png";
  tool_on(file(), "image_save", {{"page", 1}, {"image", 1}, {"path", engine_saved.string()}});
  std::ifstream ours(saved, std::ios::binary);
  std::ifstream theirs(engine_saved, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(ours), {}),
            std::string(std::istreambuf_iterator<char>(theirs), {}));
  EXPECT_FALSE(fs::exists(answers.string() + ".asked")) << "a dialog was asked for";
}

// The save dialog's title stays in English whatever the interface language, as the folder
// chooser's titles do; the menu entry that asks for it is translated.
TEST_F(ContentEditWindow, SaveImageAsKeepsItsDialogTitleInEnglish) {
  const fs::path answers = scratch_.path() / "answers.txt";
  std::ofstream(answers) << "\n";
  start(content_pdf(), {{"QUIRELET_DIALOG_ANSWERS", answers.string()}});
  settled();
  ok({"set", "key=language", "value=de"});
  choose_from_image_menu("Bild speichern unter\u2026");
  const fs::path asked = answers.string() + ".asked";
  ASSERT_TRUE(ui::testing::wait_for_file(asked));
  std::string text;
  for (int i = 0; i < 100 && text.find('\n') == std::string::npos; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(asked);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_EQ(text, "save_file\tSave image\t\tImage page 1 #1.png\n");
}

// The page image's menu speaks the interface language, and its Delete stands apart from the
// entries that keep the picture.
TEST_F(ContentEditWindow, TheImageMenuIsTranslatedAndSetsDeleteApart) {
  start(content_pdf());
  save_copy_of_original();
  settled();
  ok({"set", "key=language", "value=de"});
  choose_from_image_menu("Gegen den Uhrzeigersinn drehen");
  until([](const json& s) { return s["documents"][0]["dirty"].get<bool>(); });
  save_window();
  engine_edit(scratch_.path() / "original.pdf", scratch_.path() / "engine-turned.pdf", "image_edit",
              {{"page", 1}, {"image", 1}, {"action", "rotate"}, {"quarters", 3}});
  expect_rects_near(images_of(file())[0]["rect"], images_of(scratch_.path() / "engine-turned.pdf")[0]["rect"]);

  // Menu rows follow each other evenly, except where a separator line lies between two.
  const json state = until([](const json& s) { return !s["content_edit"]["images"].empty(); });
  const json big = state["content_edit"]["images"][0]["rect"];
  ok({"click", "x=" + std::to_string((big[0].get<double>() + big[2].get<double>()) / 2),
      "y=" + std::to_string((big[1].get<double>() + big[3].get<double>()) / 2), "button=right"});
  std::map<std::string, double> top;
  const std::vector<std::string> rows = {"Im Uhrzeigersinn drehen", "Gegen den Uhrzeigersinn drehen",
                                         "Bild speichern unter\u2026", "L\u00f6schen"};
  for (int i = 0; i < 100 && top.size() < rows.size(); ++i) {
    top.clear();
    const json shown = ok({"inspect"});
    for (const json& w : shown["widgets"]) {
      const std::string label = w.value("label", "");
      if (std::ranges::find(rows, label) != rows.end() && w["rect"].is_array()) top[label] = w["rect"][1].get<double>();
    }
    if (top.size() < rows.size()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(top.size(), rows.size()) << ok({"inspect"}).dump();
  const double row = top[rows[1]] - top[rows[0]];
  EXPECT_GT(top[rows[3]] - top[rows[2]], row + 2) << "no separator above Delete";
}

// The tool stays in hand when the user turns to a document that forbids changes to its
// content: there its pictures are neither outlined nor chosen, and Delete sends nothing.
TEST_F(ContentEditWindow, ALockedDocumentShowsTheEditToolNothingToEdit) {
  start(content_pdf());
  const json first = settled()["doc"];
  ok({"command", "id=edit.edit_text"});
  const json image =
      until([](const json& s) { return !s["content_edit"]["images"].empty(); })["content_edit"]["images"][0]["rect"];
  const testing::QpdfRun locked =
      testing::run_qpdf("--encrypt '' owner 256 --modify=none --annotate=n --", testing::byte_vector(content_pdf()));
  ASSERT_EQ(locked.exit_code, 0) << locked.messages;
  const fs::path locked_file = scratch_.path() / "locked.pdf";
  std::ofstream(locked_file, std::ios::binary) << testing::text_of(locked.output);
  ok({"open", "path=" + locked_file.string()});
  settled([&](const json& s) { return s["doc"] != first; });
  json state = ok({"state"});
  EXPECT_EQ(state["active"]["tool"], "edit.edit_text");
  EXPECT_TRUE(state["content_edit"]["images"].empty());
  EXPECT_TRUE(state["content_edit"]["paragraphs"].empty());
  ok({"click", "x=" + std::to_string((image[0].get<double>() + image[2].get<double>()) / 2),
      "y=" + std::to_string((image[1].get<double>() + image[3].get<double>()) / 2)});
  ok({"key", "key=Delete"});
  state = ok({"state"});
  EXPECT_TRUE(state["content_edit"]["selected_image"].is_null());
  EXPECT_TRUE(state["notice"].is_null() || state["notice"].get<std::string>().find("failed") == std::string::npos)
      << state["notice"];
  EXPECT_FALSE(state["documents"][1]["dirty"].get<bool>());

  // Add Text, chosen on the first document, neither opens a box nor takes the keys typed on
  // such a page.
  const auto show_tab = [&](const std::string& name) {
    const json shown = ok({"inspect", "query=" + name});
    for (const json& widget : shown["widgets"]) {
      if (widget.value("clickable", false) && widget.value("label", std::string()).starts_with(name)) {
        ok({"click", "id=" + widget["id"].get<std::string>()});
        return;
      }
    }
    ADD_FAILURE() << "no tab " << name;
  };
  show_tab(file().filename().string());
  until([&](const json& s) { return s["active"]["doc"] == first; });
  ok({"command", "id=edit.text"});
  show_tab("locked.pdf");
  until([&](const json& s) { return s["active"]["doc"] != first && s["active"]["tool"] == "edit.text"; });
  const json page = rect_of(ok({"state"})["active"], 1);
  const std::string x = "x=" + std::to_string((page[0].get<double>() + page[2].get<double>()) / 2);
  ok({"click", x, "y=" + std::to_string(page[1].get<double>() + 80)});
  ok({"type", "text=ok"});
  EXPECT_TRUE(ok({"state"})["content_edit"]["text_box"].is_null());
  ok({"click", x, "y=" + std::to_string(page[1].get<double>() + 200)});
  state = ok({"state"});
  EXPECT_TRUE(state["content_edit"]["text_box"].is_null()) << state["content_edit"]["text_box"];
  EXPECT_TRUE(state["notice"].is_null() || state["notice"].get<std::string>().find("failed") == std::string::npos)
      << state["notice"];
  EXPECT_FALSE(state["documents"][1]["dirty"].get<bool>());
}

}  // namespace
}  // namespace quirelet::gui
