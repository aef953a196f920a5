// The comment tools in the real window under its own X server, driven by Vellumor-cli ui: each
// tool's drag, clicks or text selection makes its comment, which the saved file lists with the
// dragged rectangle, the author and the tool's colour; a selected comment moves and resizes by
// its handles and undo puts it back; marks from selected text and areas cover what text_find
// reports, also when the text was selected before the tool was chosen; a chosen tool opens the
// comments panel unless the user closed it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "page_view_window.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"
#include "real_input.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
using view_testing::kChildSanitizers;
using view_testing::rect_of;
namespace fs = std::filesystem;

constexpr double kPageHeight = 200;
constexpr double kScale = 4.0 / 3.0;  // screen points per PDF point at 100 %

std::string text_page() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 5 0 R "
      "/Resources << /Font << /F1 3 0 R >> >> >>");
  pdf.add_stream("", "BT /F1 18 Tf 20 160 Td (Hello page view) Tj 0 -26 Td (second line here) Tj ET\n");
  return pdf.build("/Root 1 0 R");
}

// Five lines of words, none repeated, for marks that must not overlap.
std::string five_lines() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 5 0 R "
      "/Resources << /Font << /F1 3 0 R >> >> >>");
  pdf.add_stream("",
                 "BT /F1 14 Tf 20 175 Td (Alpha beta gamma) Tj 0 -22 Td (delta epsilon zeta) Tj "
                 "0 -22 Td (eta theta iota) Tj 0 -22 Td (kappa lambda mu) Tj 0 -22 Td (omicron pi) Tj ET\n");
  return pdf.build("/Root 1 0 R");
}

// The two lines of text_page() with a link over the second, locked by qpdf against changes of
// the contents (comments still allowed).
std::string locked_linked_page() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 5 0 R /Resources << /Font << /F1 3 0 R >> >> "
      "/Annots [<< /Type /Annot /Subtype /Link /Rect [15 128 200 152] /Border [0 0 0] "
      "/A << /S /URI /URI (https://example.com/) >> >>] >>");
  pdf.add_stream("", "BT /F1 18 Tf 20 160 Td (Hello page view) Tj 0 -26 Td (second line here) Tj ET\n");
  const testing::QpdfRun locked =
      testing::run_qpdf("--encrypt '' owner 256 --modify=none --", testing::byte_vector(pdf.build("/Root 1 0 R")));
  EXPECT_EQ(locked.exit_code, 0) << locked.messages;
  return testing::text_of(locked.output);
}

class CommentToolsWindow : public view_testing::PageViewWindow {
 protected:
  void start_page(const std::string& bytes = text_page()) {
    start(bytes, {{"USER", "Reviewer"}, {"QUIRELET_DIALOG_ANSWERS", (scratch_.path() / "answers.txt").string()}});
    if (HasFatalFailure() || IsSkipped()) return;
    ok({"set", "key=zoom", "value=100"});
    page_ = rect_of(settled([](const json& s) { return s["zoom_percent"] == 100; }), 1);
    ASSERT_TRUE(page_.is_array());
  }

  // A point of the page's user space on screen, as "[x,y]".
  std::array<double, 2> at(double x, double y) const {
    return {page_[0].get<double>() + x * kScale, page_[1].get<double>() + (kPageHeight - y) * kScale};
  }
  static std::string point(const std::string& name, std::array<double, 2> p) {
    return name + "=[" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "]";
  }
  void drag(std::array<double, 2> from, std::array<double, 2> to, int steps = 8) {
    ok({"drag", point("from", at(from[0], from[1])), point("to", at(to[0], to[1])), "steps=" + std::to_string(steps)});
  }
  void click(std::array<double, 2> p, int count = 1) {
    const auto s = at(p[0], p[1]);
    ok({"click", "x=" + std::to_string(s[0]), "y=" + std::to_string(s[1]), "count=" + std::to_string(count)});
  }
  // Two presses at one place come far enough apart not to make a double click.
  static void not_a_double_click() { std::this_thread::sleep_for(std::chrono::milliseconds(400)); }
  // Chooses the tool; the first comment tool opens the comments panel beside the page, which
  // may move the page.
  void tool(const std::string& id) {
    ok({"command", "id=" + id});
    EXPECT_EQ(view()["tool"], id);
    follow_page();
  }
  // Types into the composer the click or drag opened, then posts it.
  void compose(const std::string& text) {
    const json state = ok({"state"});
    ASSERT_FALSE(state["comment_tools"]["composer"].is_null()) << state.dump();
    ok({"type", "text=" + text});
    // Typed keys reach the composer on later frames.
    for (int i = 0; i < 40 && ok({"state"})["comment_tools"]["composer"].value("text", "") != text; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    (void)screenshot("composer-" + std::to_string(composed_++) + ".png");
    ok({"click", "label=Post"});
  }
  // One square drawn with the square tool, and the tool put down after it.
  void draw_square() {
    tool("comment.square");
    drag({150, 20}, {230, 80});
    escape_twice();
    ASSERT_EQ(view()["tool"], "select");
  }
  // A click on draw_square()'s square, which selects it.
  void select_square() {
    not_a_double_click();
    click({190, 50});
    ASSERT_FALSE(ok({"state"})["comment_tools"]["selected_comment"].is_null()) << "the click selected no comment";
  }
  // Two squares drawn with the square tool, the second below the first, and Escape after them.
  void draw_two_squares() {
    tool("comment.square");
    drag({150, 20}, {230, 80});
    not_a_double_click();
    drag({150, 100}, {230, 150});
    escape_twice();
  }
  // After a comment is made: the first Escape lets go of the new comment, which comes selected,
  // the second puts the tool down.
  void escape_twice() {
    until([](const json& s) { return !s["comment_tools"]["selected_comment"].is_null(); });
    ok({"key", "key=Escape"});
    until([](const json& s) { return s["comment_tools"]["selected_comment"].is_null(); });
    ok({"key", "key=Escape"});
  }
  // The comments of the file as saved now (display space rectangles, top-left origin).
  json saved_comments() {
    ok({"command", "id=file.save"});
    const auto out = run_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", file().string()}}}},
                                             {{"tool", "comment_list"}, {"args", {{"doc", 1}}}}}));
    for (const json& o : out) {
      if (o.contains("result") && o["result"].contains("comments")) return o["result"]["comments"];
      if (o.contains("comments")) return o["comments"];
    }
    ADD_FAILURE() << "no comment list in the script's output";
    return json::array();
  }
  json text_rects(const std::string& query) {
    const auto out = run_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", file().string()}}}},
                                             {{"tool", "text_find"}, {"args", {{"doc", 1}, {"query", query}}}}}));
    for (const json& o : out) {
      const json& r = o.contains("result") ? o["result"] : o;
      if (r.contains("matches") && !r["matches"].empty()) return r["matches"][0]["rects"];
    }
    ADD_FAILURE() << "text_find found no " << query;
    return json::array();
  }

  // Where the page is now, after a panel beside it opened or closed.
  void follow_page() {
    // The page moves on the frame after the panel opens; it is where two looks agree.
    json last;
    for (int i = 0; i < 40; ++i) {
      page_ = rect_of(settled([](const json& s) { return rect_of(s, 1).is_array(); }), 1);
      if (page_ == last) break;
      last = page_;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(page_.is_array());
  }
  // A click on the clickable widget of that label nearest the window's left edge: the tools
  // panel's entry rather than the tool rail's button of the same name.
  void click_leftmost(const std::string& label) {
    std::string id;
    json widgets;
    // A page of the tools panel just chosen shows on the next frame.
    for (int i = 0; i < 40 && id.empty(); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      double left = 1e9;
      widgets = ok({"inspect", "query=" + label})["widgets"];
      for (const json& w : widgets) {
        if (w.value("label", "") != label || !w.value("clickable", false) || !w["rect"].is_array()) continue;
        if (w["rect"][0].get<double>() < left) {
          left = w["rect"][0].get<double>();
          id = w["id"].get<std::string>();
        }
      }
    }
    ASSERT_FALSE(id.empty()) << "nothing to click labelled " << label << " in " << widgets.dump();
    ok({"click", "id=" + id});
  }
  // Selects text with the Select tool, dragging from one point of user space to another.
  void select_text(std::array<double, 2> from, std::array<double, 2> to) {
    ok({"click", "label=Select (V)"});
    drag(from, to, 12);
    EXPECT_FALSE(view()["selection"].is_null()) << "the drag selected no text";
  }

  json page_;
  int composed_ = 0;
};

// The number of quadrilaterals of each text mark in the file, as qpdf reads it, by subtype.
std::multimap<std::string, std::size_t> quad_counts(const fs::path& path) {
  const auto run = testing::run_program({"/usr/bin/qpdf", "--json=2", "--json-key=qpdf", path.string()});
  std::multimap<std::string, std::size_t> counts;
  const json doc = json::parse(run.output, nullptr, false);
  if (!doc.is_object() || !doc.contains("qpdf")) {
    ADD_FAILURE() << "qpdf gave no objects: " << run.output;
    return counts;
  }
  for (const auto& [key, object] : doc["qpdf"][1].items()) {
    if (!object.is_object() || !object.contains("value")) continue;
    const json& value = object["value"];
    if (!value.is_object() || !value.contains("/QuadPoints")) continue;
    counts.emplace(value.value("/Subtype", "").substr(1), value["/QuadPoints"].size() / 8);
  }
  return counts;
}

// True when a pixel within `r` pixels of (x, y) has about the colour `rgb`.
bool colour_near(const ui::testing::Picture& shot, double x, double y, int r, std::array<int, 3> rgb) {
  for (int dy = -r; dy <= r; ++dy) {
    for (int dx = -r; dx <= r; ++dx) {
      const int px = static_cast<int>(std::lround(x)) + dx;
      const int py = static_cast<int>(std::lround(y)) + dy;
      if (px < 0 || py < 0 || px >= shot.width || py >= shot.height) continue;
      const auto c = shot.at(px, py);
      bool same = true;
      for (int k = 0; k < 3; ++k) same = same && std::abs(int(c[k]) - rgb[k]) <= 70;
      if (same) return true;
    }
  }
  return false;
}

// A rectangle of user space as comment_list shows it: display space, y from the top.
std::array<double, 4> shown(double x0, double y0, double x1, double y1) {
  return {std::min(x0, x1), kPageHeight - std::max(y0, y1), std::max(x0, x1), kPageHeight - std::min(y0, y1)};
}

void expect_rect_near(const json& rect, std::array<double, 4> want, double slack, const std::string& what) {
  ASSERT_TRUE(rect.is_array() && rect.size() == 4) << what << ": " << rect.dump();
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(rect[i].get<double>(), want[i], slack) << what << " edge " << i;
}

const json* find_type(const json& comments, const std::string& type, std::size_t nth = 0) {
  for (const json& c : comments) {
    if (c["type"] == type && nth-- == 0) return &c;
  }
  return nullptr;
}

TEST_F(CommentToolsWindow, EachToolsGestureMakesItsCommentWithTheDraggedBoxAuthorAndColour) {
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  struct DragCase {
    const char* tool;
    const char* type;
    std::array<double, 2> from, to;
    const char* colour;
    bool box_is_drag;  // the saved /Rect is the dragged box itself
  };
  const DragCase drags[] = {
      {"comment.square", "Square", {150, 20}, {240, 80}, "#E32121", true},
      {"comment.circle", "Circle", {30, 20}, {90, 70}, "#E32121", true},
      {"comment.line", "Line", {100, 90}, {200, 100}, "#E32121", false},
      {"comment.arrow", "Line", {120, 30}, {140, 90}, "#E32121", false},
      {"comment.ink", "Ink", {250, 30}, {290, 100}, "#0066DE", false},
  };
  for (const DragCase& c : drags) {
    SCOPED_TRACE(c.tool);
    tool(c.tool);
    drag(c.from, c.to, 12);
  }
  // Three vertices and a click back on the first close a polygon; connected lines end with a
  // double click, a cloud with Enter.
  tool("comment.polygon");
  for (const auto& p : {std::array{200.0, 110.0}, std::array{260.0, 110.0}, std::array{230.0, 150.0}}) click(p);
  EXPECT_EQ(ok({"state"})["comment_tools"]["drawing"]["points"].size(), 3u);
  {
    // The polygon being drawn: its edges in the tool's red and a ring round the first vertex.
    const auto shot = screenshot("polygon.png");
    const auto a = at(230, 110);
    EXPECT_TRUE(colour_near(shot, a[0], a[1], 2, {227, 33, 33})) << "an edge";
    const auto first = at(200, 110);
    EXPECT_TRUE(colour_near(shot, first[0] - 5, first[1], 2, {20, 115, 230})) << "the closing ring";
  }
  click({201, 110});
  EXPECT_TRUE(ok({"state"})["comment_tools"]["drawing"].is_null());
  tool("comment.polyline");
  click({10, 110});
  click({40, 118});
  click({70, 110}, 2);
  tool("comment.cloud");
  for (const auto& p : {std::array{100.0, 10.0}, std::array{140.0, 10.0}, std::array{120.0, 18.0}}) click(p);
  ok({"key", "key=Enter"});

  // The typed comments: note, text box, callout and inserted text.
  tool("comment.note");
  click({270, 180});
  compose("A note");
  EXPECT_EQ(view()["tool"], "select") << "a typed comment puts the tool down";
  tool("comment.freetext");
  click({180, 190});
  compose("Boxed words");
  tool("comment.callout");
  drag({10, 100}, {60, 106});
  compose("Look");
  tool("comment.caret");
  click({155, 140});
  compose("more");

  // An attachment carries the chosen file.
  const auto attached = scratch_.path() / "notes.txt";
  std::ofstream(attached) << "attached words";
  std::ofstream(scratch_.path() / "answers.txt") << attached.string() << "\n";
  tool("comment.attach");
  click({290, 190});
  for (int i = 0;
       i < 100 && (!fs::exists(scratch_.path() / "answers.txt.asked") || ok({"state"})["file_dialog_open"] == true);
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ok({"move", "x=" + std::to_string(at(150, 100)[0]), "y=" + std::to_string(at(150, 100)[1])});

  const json comments = saved_comments();
  for (const json& c : comments) EXPECT_EQ(c["author"], "Reviewer") << c.dump();
  for (const DragCase& c : drags) {
    SCOPED_TRACE(c.tool);
    const auto want = shown(c.from[0], c.from[1], c.to[0], c.to[1]);
    // Lines and drawings keep room for their stroke around the points: the comment of the type
    // whose box holds the dragged one, no more than 15 points larger on any side.
    const json* found = nullptr;
    for (const json& candidate : comments) {
      if (candidate["type"] != c.type) continue;
      const json& r = candidate["rect"];
      const double slack = c.box_is_drag ? 1 : 15;
      bool fits = true;
      for (std::size_t i = 0; i < 4; ++i) {
        const double d = (r[i].get<double>() - want[i]) * (i < 2 ? -1 : 1);
        fits = fits && d >= -1 && d <= slack;
      }
      if (fits) found = &candidate;
    }
    ASSERT_NE(found, nullptr) << comments.dump();
    EXPECT_EQ((*found)["color"], c.colour);
  }
  struct Made {
    const char* type;
    const char* colour;
    std::optional<std::string> contents;
  };
  const Made made[] = {{"Polygon", "#E32121", std::nullopt}, {"PolyLine", "#E32121", std::nullopt},
                       {"Text", "#FFD100", "A note"},        {"FreeText", nullptr, "Boxed words"},
                       {"Caret", "#0078D6", "more"},         {"FileAttachment", "#0078D6", std::nullopt}};
  for (const Made& m : made) {
    SCOPED_TRACE(m.type);
    const json* found = find_type(comments, m.type);
    ASSERT_NE(found, nullptr);
    if (m.colour != nullptr) {
      EXPECT_EQ((*found)["color"], m.colour);
    }
    if (m.contents) {
      EXPECT_EQ((*found)["contents"], *m.contents);
    }
  }
  EXPECT_NE(find_type(comments, "Polygon", 1), nullptr) << "the cloud";
  EXPECT_NE(find_type(comments, "FreeText", 1), nullptr) << "the callout";
  expect_rect_near((*find_type(comments, "Caret"))["rect"], shown(151, 132, 159, 140), 1, "caret");
  const json polygon = (*find_type(comments, "Polygon"))["rect"];
  EXPECT_NEAR(polygon[0].get<double>(), 200, 3);
  EXPECT_NEAR(polygon[2].get<double>(), 260, 3);

  // The eraser cuts away the drawing it passes over and leaves the other comments alone.
  tool("comment.eraser");
  drag({250, 30}, {270, 65}, 12);
  const json after = saved_comments();
  const json* ink = find_type(after, "Ink");
  if (ink != nullptr) {
    EXPECT_NE((*ink)["rect"], (*find_type(comments, "Ink"))["rect"]) << after.dump();
  }
  EXPECT_EQ((*find_type(after, "Square"))["rect"], (*find_type(comments, "Square"))["rect"]);
}

TEST_F(CommentToolsWindow, SelectedCommentsMoveAndResizeByTheirHandlesAndUndoPutsThemBack) {
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  // The bar beside the pages picks the square tool's colour before it draws.
  tool("comment.square");
  ok({"click", "label=Colour"});
  ok({"click", "label=Blue"});
  drag({150, 20}, {230, 80});
  EXPECT_EQ((*find_type(saved_comments(), "Square"))["color"], "#0078D6");
  escape_twice();
  EXPECT_EQ(view()["tool"], "select");
  const std::array<double, 4> original = shown(150, 20, 230, 80);
  expect_rect_near((*find_type(saved_comments(), "Square"))["rect"], original, 1, "drawn");

  // A click selects; dragging the body moves the comment by the drag.
  click({190, 50});
  EXPECT_EQ(ok({"state"})["comment_tools"]["selected_comment"]["page"], 1);
  // The selected square shows its outline and eight handles on the box grown by 2 points.
  {
    const auto shot = screenshot("selected.png");
    const auto right = at(230, 50);
    const auto top = at(190, 80);
    EXPECT_TRUE(colour_near(shot, right[0] + 2 + 4.5, right[1], 2, {20, 115, 230})) << "right handle's ring";
    EXPECT_TRUE(colour_near(shot, top[0], top[1] - 2 - 4.5, 2, {20, 115, 230})) << "top handle's ring";
    EXPECT_FALSE(colour_near(shot, right[0] + 2 + 12, right[1], 2, {20, 115, 230})) << "nothing beyond the handle";
  }
  not_a_double_click();
  // Held half-way through the move, the outline and handles already stand where it goes.
  ok({"drag", point("from", at(190, 50)), point("to", at(210, 40)), "steps=10", "release=false"});
  {
    const auto shot = screenshot("moving.png");
    const auto right = at(250, 40);
    EXPECT_TRUE(colour_near(shot, right[0] + 2 + 4.5, right[1], 2, {20, 115, 230})) << "moved right handle's ring";
  }
  click({210, 40});
  expect_rect_near((*find_type(saved_comments(), "Square"))["rect"], shown(170, 10, 250, 70), 1, "moved");
  // The right-middle handle (2 points outside the box) changes only the width.
  const double handle_x = 250 + 2 / kScale;
  drag({handle_x, 40}, {handle_x + 30, 60}, 10);
  expect_rect_near((*find_type(saved_comments(), "Square"))["rect"], shown(170, 10, 280, 70), 1, "resized");
  // Dragging the top-left handle past the opposite corner gives a normalised box.
  drag({170 - 2 / kScale, 70 + 2 / kScale}, {290, 5}, 12);
  const json flipped = (*find_type(saved_comments(), "Square"))["rect"];
  EXPECT_LT(flipped[0].get<double>(), flipped[2].get<double>());
  EXPECT_LT(flipped[1].get<double>(), flipped[3].get<double>());
  expect_rect_near(flipped, shown(280, 3.5, 291.5, 10), 1, "flipped");
  for (int i = 0; i < 3; ++i) ok({"command", "id=edit.undo"});
  expect_rect_near((*find_type(saved_comments(), "Square"))["rect"], original, 1, "undone");

  // Hidden comments can't be picked or dragged from the page.
  click({60, 150});
  ASSERT_EQ(ok({"state"})["comment_tools"]["selected_comment"], json());
  ok({"command", "id=comment.hide_all"});
  click({190, 50});
  EXPECT_EQ(ok({"state"})["comment_tools"]["selected_comment"], json());
  not_a_double_click();
  drag({190, 50}, {210, 40}, 10);
  ok({"command", "id=comment.hide_all"});
  expect_rect_near((*find_type(saved_comments(), "Square"))["rect"], original, 1, "not dragged while hidden");

  // A short drag moves nothing; Delete removes the selected comment.
  click({190, 50});
  not_a_double_click();
  drag({190, 50}, {190.5, 50.5}, 2);
  expect_rect_near((*find_type(saved_comments(), "Square"))["rect"], original, 1, "barely moved");
  ok({"key", "key=Delete"});
  EXPECT_EQ(find_type(saved_comments(), "Square"), nullptr);

  // With "Keep tool selected" on, the note tool stays after a note is posted.
  tool("comment.note");
  ok({"click", "label=Keep tool selected"});
  EXPECT_EQ(ok({"state"})["comment_tools"]["keep_tool_selected"], true);
  click({100, 60});
  compose("Stays");
  EXPECT_EQ(view()["tool"], "comment.note");
}

// A second click with the note tool, while the first one's composer stands open and empty, moves
// the composer to the new place, and what is typed then goes into it.
TEST_F(CommentToolsWindow, AnotherClickWithTheNoteToolMovesTheOpenComposerAndTheTypingGoesIntoIt) {
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  tool("comment.note");
  click({100, 60});
  ASSERT_FALSE(ok({"state"})["comment_tools"]["composer"].is_null());
  not_a_double_click();
  click({200, 150});
  const json point = ok({"state"})["comment_tools"]["composer"]["point"];
  ASSERT_TRUE(point.is_array());
  EXPECT_NEAR(point[0].get<double>(), 200, 1);
  EXPECT_NEAR(point[1].get<double>(), 150, 1);
  // The empty field is three lines high and shows its hint where the text will begin.
  {
    json field;
    json post;
    // The header row: the author's name in the 13-point face, then the kind's title at 11.5.
    json author;
    json title;
    json last_label;
    const json shown = ok({"inspect", "limit=5000"});
    for (const json& w : shown["widgets"]) {
      if (w.value("role", "") == "MultilineTextInput" && w.value("label", "") == "Sticky note") field = w["rect"];
      if (w.value("role", "") == "Button" && w.value("label", "") == "Post") post = w["rect"];
      if (w.value("role", "") != "Label" || !w.contains("rect")) continue;
      if (w.value("label", "") == "Sticky note" && title.is_null()) {
        title = w["rect"];
        author = last_label;
      }
      last_label = w["rect"];
    }
    ASSERT_TRUE(field.is_array()) << "no composer field";
    ASSERT_TRUE(title.is_array() && author.is_array()) << "no composer header";
    EXPECT_NEAR(title[3].get<double>() - title[1].get<double>(), 11.5, 0.3) << title.dump();
    EXPECT_NEAR(author[3].get<double>() - author[1].get<double>(), 13, 0.3) << author.dump();
    EXPECT_LT(author[2].get<double>(), title[0].get<double>() + 0.5) << "the title is not beside the author";
    // The buttons' row ends where the field ends.
    ASSERT_TRUE(post.is_array()) << "no Post button";
    EXPECT_NEAR(post[2].get<double>(), field[2].get<double>(), 1.5);
    const double x0 = field[0].get<double>(), y0 = field[1].get<double>();
    const double height = field[3].get<double>() - y0;
    EXPECT_GT(height, 3 * 13);
    EXPECT_LT(height, 4 * 13 + 10);
    const ui::testing::Picture shot = screenshot("composer-hint.png");
    const auto back =
        shot.at(static_cast<int>(field[2].get<double>()) - 6, static_cast<int>(field[3].get<double>()) - 4);
    int inked = 0;
    // Right of where the caret stands, along the first line.
    for (int y = static_cast<int>(y0) + 3; y < static_cast<int>(y0) + 18; ++y) {
      for (int x = static_cast<int>(x0) + 14; x < static_cast<int>(x0) + 100; ++x) {
        const auto p = shot.at(x, y);
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(p[c]) - int(back[c])));
        inked += d > 40 ? 1 : 0;
      }
    }
    EXPECT_GT(inked, 30) << "no hint in the empty field";
  }
  compose("Moved");
  const json comments = saved_comments();
  const json* note = find_type(comments, "Text");
  ASSERT_NE(note, nullptr) << comments.dump();
  EXPECT_EQ((*note)["contents"], "Moved");
  EXPECT_EQ(find_type(comments, "Text", 1), nullptr) << "one note";
}

// The composer's own keys, wherever the keyboard is: Ctrl+Enter posts what was typed, Escape drops
// it and places nothing.
TEST_F(CommentToolsWindow, CtrlEnterPostsTheComposerAndEscapeDropsIt) {
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  struct Case {
    std::array<double, 2> at;
    const char* typed;
    const char* modifiers;
    const char* key;
  };
  const Case cases[] = {{{100, 60}, "Posted", R"(["ctrl"])", "Enter"}, {{200, 150}, "Dropped", "[]", "Escape"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // A placed note gives the page back to the Select tool.
    tool("comment.note");
    not_a_double_click();
    click(c.at);
    ASSERT_FALSE(ok({"state"})["comment_tools"]["composer"].is_null());
    ok({"type", std::string("text=") + c.typed});
    for (int i = 0; i < 40 && ok({"state"})["comment_tools"]["composer"].value("text", "") != c.typed; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ok({"key", std::string("key=") + c.key, std::string("modifiers=") + c.modifiers});
    EXPECT_TRUE(ok({"state"})["comment_tools"]["composer"].is_null());
  }
  const json comments = saved_comments();
  const json* note = find_type(comments, "Text");
  ASSERT_NE(note, nullptr) << comments.dump();
  EXPECT_EQ((*note)["contents"], "Posted");
  EXPECT_EQ(find_type(comments, "Text", 1), nullptr) << "Escape placed a note: " << comments.dump();
}

// Post takes the text as typed less its trailing white space; a new note of blanks only cannot
// be posted, neither by a click on Post nor by Ctrl+Enter, until Escape drops it.
TEST_F(CommentToolsWindow, PostKeepsLeadingSpacesDropsTrailingOnesAndABlankNoteCannotBePosted) {
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  tool("comment.note");
  not_a_double_click();
  click({100, 60});
  compose("  Lead  ");
  EXPECT_TRUE(ok({"state"})["comment_tools"]["composer"].is_null());

  tool("comment.note");
  not_a_double_click();
  click({200, 150});
  ASSERT_FALSE(ok({"state"})["comment_tools"]["composer"].is_null());
  const std::string blank = "  \n ";
  ok({"type", "text=" + blank});
  for (int i = 0; i < 40 && ok({"state"})["comment_tools"]["composer"].value("text", "") != blank; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(ok({"state"})["comment_tools"]["composer"].value("text", ""), blank);
  json post;
  const json shown = ok({"inspect", "limit=5000"});
  for (const json& w : shown["widgets"]) {
    if (w.value("role", "") == "Button" && w.value("label", "") == "Post") post = w;
  }
  ASSERT_TRUE(post.is_object()) << "no Post button";
  EXPECT_EQ(post.value("enabled", true), false) << post.dump();
  ok({"key", "key=Enter", R"(modifiers=["ctrl"])"});
  EXPECT_TRUE(ok({"state"})["comment_tools"]["composer"].is_object()) << "Ctrl+Enter posted a blank note";
  // The press on Post comes before Escape on the same device, so once Escape has closed the box
  // the click has been seen; had it posted, the file below would hold two notes.
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const json& r = post["rect"];
  ASSERT_TRUE(
      person->click((r[0].get<double>() + r[2].get<double>()) / 2, (r[1].get<double>() + r[3].get<double>()) / 2)
          .has_value());
  ASSERT_TRUE(person->tap("Escape").has_value());
  (void)state_when([](const json& s) { return s["comment_tools"]["composer"].is_null(); }, "Escape kept the composer");
  ok({"command", "id=file.save"});
  // The file as qpdf writes it out: the comment lists trim what they show, the file keeps it.
  const auto qdf = testing::run_program({"/usr/bin/qpdf", "--qdf", "--object-streams=disable", file().string(), "-"});
  std::vector<std::string> contents;
  std::size_t notes = 0;
  for (std::size_t at = qdf.output.find("/Subtype /Text"); at != std::string::npos;
       at = qdf.output.find("/Subtype /Text", at + 1)) {
    ++notes;
  }
  for (std::size_t at = qdf.output.find("/Contents ("); at != std::string::npos;
       at = qdf.output.find("/Contents (", at + 1)) {
    const std::size_t start = at + 11;
    contents.push_back(qdf.output.substr(start, qdf.output.find(')', start) - start));
  }
  EXPECT_EQ(notes, 1u) << qdf.output;
  EXPECT_NE(std::ranges::find(contents, "  Lead"), contents.end()) << qdf.output;
  EXPECT_EQ(std::ranges::find(contents, "  Lead  "), contents.end()) << qdf.output;
}

// The note tool places on the release of a click: a drag across the page opens no composer,
// and the click after it opens one where it was let go.
TEST_F(CommentToolsWindow, ADragWithTheNoteToolPlacesNothingAndAClickPlacesOnRelease) {
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  tool("comment.note");
  drag({100, 60}, {200, 150});
  EXPECT_TRUE(ok({"state"})["comment_tools"]["composer"].is_null());
  not_a_double_click();
  click({120, 80});
  const json point = ok({"state"})["comment_tools"]["composer"]["point"];
  ASSERT_TRUE(point.is_array());
  EXPECT_NEAR(point[0].get<double>(), 120, 1);
  EXPECT_NEAR(point[1].get<double>(), 80, 1);
}

// A polygon's vertices come from clicks: a press dragged before it is let go starts no drawing
// and adds no vertex to one under way.
TEST_F(CommentToolsWindow, APressDraggedWithThePolygonToolAddsNoVertex) {
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  tool("comment.polygon");
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const auto frames_go_by = [&] {
    for (int i = 0; i < 4; ++i) ok({"state"});
  };
  const auto points = [](const json& s) -> std::size_t {
    const json& drawing = s["comment_tools"]["drawing"];
    return drawing.is_object() ? drawing["points"].size() : 0;
  };
  const auto dragged_press = [&](std::array<double, 2> from, std::array<double, 2> to) {
    ASSERT_TRUE(person->press(at(from[0], from[1])[0], at(from[0], from[1])[1]).has_value());
    frames_go_by();
    ASSERT_TRUE(person->hover(at(to[0], to[1])[0], at(to[0], to[1])[1]).has_value());
    frames_go_by();
    ASSERT_TRUE(person->let_go().has_value());
    frames_go_by();
  };
  dragged_press({120, 60}, {160, 90});
  EXPECT_TRUE(ok({"state"})["comment_tools"]["drawing"].is_null()) << "a drag started a polygon";
  for (const auto& p : {std::array{200.0, 110.0}, std::array{260.0, 110.0}}) {
    not_a_double_click();
    ASSERT_TRUE(person->click(at(p[0], p[1])[0], at(p[0], p[1])[1]).has_value());
  }
  until([&](const json& s) { return points(s) == 2; });
  not_a_double_click();
  dragged_press({260, 150}, {240, 165});
  EXPECT_EQ(points(ok({"state"})), 2u) << "the dragged press added a vertex";
  not_a_double_click();
  ASSERT_TRUE(person->click(at(230, 150)[0], at(230, 150)[1]).has_value());
  const json drawn = until([&](const json& s) { return points(s) == 3; });
  EXPECT_NEAR(drawn["comment_tools"]["drawing"]["points"][2][0].get<double>(), 230, 1);
  EXPECT_NEAR(drawn["comment_tools"]["drawing"]["points"][2][1].get<double>(), 150, 1);
  // A double click ends the drawing with its first click's vertex: a polygon of four.
  not_a_double_click();
  ASSERT_TRUE(person->click(at(190, 140)[0], at(190, 140)[1], 1, 2).has_value());
  until([](const json& s) { return s["comment_tools"]["drawing"].is_null() && s["documents"][0]["dirty"] == true; });
  const json comments = saved_comments();
  const json* polygon = find_type(comments, "Polygon");
  ASSERT_NE(polygon, nullptr);
  expect_rect_near((*polygon)["rect"], shown(190, 110, 260, 150), 3, "the polygon");
}

TEST_F(CommentToolsWindow, EscapeLetsGoOfTheSelectedCommentAndBackspaceDeletesIt) {
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  // The vertices of a polygon under way go first and the tool stays in hand; the next Escape
  // puts it down.
  tool("comment.polygon");
  for (const auto& p : {std::array{200.0, 110.0}, std::array{260.0, 110.0}}) {
    not_a_double_click();
    click(p);
  }
  until([](const json& s) { return s["comment_tools"]["drawing"].is_object(); });
  ok({"key", "key=Escape"});
  EXPECT_TRUE(ok({"state"})["comment_tools"]["drawing"].is_null());
  EXPECT_EQ(view()["tool"], "comment.polygon");
  ok({"key", "key=Escape"});
  EXPECT_EQ(view()["tool"], "select");
  tool("comment.square");
  drag({150, 20}, {230, 80});
  // The square just drawn comes selected: the first Escape lets go of it and keeps the tool in
  // hand, the next one puts the tool down.
  until([](const json& s) { return !s["comment_tools"]["selected_comment"].is_null(); });
  ok({"key", "key=Escape"});
  until([](const json& s) { return s["comment_tools"]["selected_comment"].is_null(); });
  EXPECT_EQ(view()["tool"], "comment.square");
  ok({"key", "key=Escape"});
  ASSERT_EQ(view()["tool"], "select");
  ASSERT_NO_FATAL_FAILURE(select_square());
  // Escape with nothing being dragged lets go of the comment; the comment stays.
  ok({"key", "key=Escape"});
  EXPECT_TRUE(ok({"state"})["comment_tools"]["selected_comment"].is_null());
  ok({"key", "key=Backspace"});
  ASSERT_NE(find_type(saved_comments(), "Square"), nullptr) << "nothing selected, nothing deleted";
  ASSERT_NO_FATAL_FAILURE(select_square());
  // The key deletes the selected comment whatever tool has been taken up since.
  ok({"click", "label=Hand (H)"});
  ASSERT_EQ(view()["tool"], "hand");
  ASSERT_FALSE(ok({"state"})["comment_tools"]["selected_comment"].is_null());
  ok({"key", "key=Backspace"});
  EXPECT_TRUE(ok({"state"})["comment_tools"]["selected_comment"].is_null());
  EXPECT_EQ(find_type(saved_comments(), "Square"), nullptr);
}

// A press beside every comment that becomes a drag selects text and keeps the selected comment;
// only a click there lets go of it.
TEST_F(CommentToolsWindow, ATextDragKeepsTheSelectedCommentAndAClickBesideItLetsGo) {
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  ASSERT_NO_FATAL_FAILURE(draw_square());
  ASSERT_NO_FATAL_FAILURE(select_square());
  const json selected = ok({"state"})["comment_tools"]["selected_comment"];
  const json second = text_rects("second line");
  ASSERT_EQ(second.size(), 1u);
  const double second_y = kPageHeight - (second[0][1].get<double>() + second[0][3].get<double>()) / 2;
  not_a_double_click();
  drag({second[0][0].get<double>() + 1, second_y}, {second[0][2].get<double>() - 1, second_y}, 12);
  EXPECT_FALSE(view()["selection"].is_null()) << "the drag selected no text";
  EXPECT_EQ(ok({"state"})["comment_tools"]["selected_comment"], selected);
  not_a_double_click();
  click({60, 40});
  EXPECT_TRUE(ok({"state"})["comment_tools"]["selected_comment"].is_null());
}

// A highlight lies over its words: a drag that starts on it selects them and chooses no comment;
// a click on it chooses the highlight.
TEST_F(CommentToolsWindow, ADragFromAHighlightSelectsItsWordsAndAClickChoosesIt) {
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  const json line = text_rects("Hello page view");
  ASSERT_EQ(line.size(), 1u);
  const double x0 = line[0][0].get<double>();
  const double x1 = line[0][2].get<double>();
  const double y = kPageHeight - (line[0][1].get<double>() + line[0][3].get<double>()) / 2;
  tool("comment.highlight");
  drag({x0 + 1, y}, {x1 - 1, y}, 12);
  ASSERT_NE(find_type(saved_comments(), "Highlight"), nullptr);
  // The new highlight comes selected; a click beside it, with the Select tool, lets go of it.
  ok({"click", "label=Select (V)"});
  click({150, 60});
  ASSERT_TRUE(ok({"state"})["comment_tools"]["selected_comment"].is_null());
  not_a_double_click();
  drag({(x0 + x1) / 2, y}, {x1 - 1, y}, 12);
  EXPECT_FALSE(view()["selection"].is_null()) << "the drag from the highlight selected no text";
  EXPECT_TRUE(ok({"state"})["comment_tools"]["selected_comment"].is_null());
  not_a_double_click();
  click({(x0 + x1) / 2, y});
  EXPECT_EQ(ok({"state"})["comment_tools"]["selected_comment"]["page"], 1);
  EXPECT_TRUE(view()["selection"].is_null());
}

// The band of an area being highlighted is outlined inside its edge: with the edge on the pixel
// grid, its first column inside is the stroke's full red and the next one only partly.
TEST_F(CommentToolsWindow, TheAreaHighlightsBandIsOutlinedInsideItsEdge) {
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  tool("comment.highlight");
  ok({"drag", point("from", at(150, 29)), point("to", at(210, 77)), "steps=6", "release=false"});
  const ui::testing::Picture held = screenshot("area-band.png");
  const auto redder = [&](double x, double y) {
    const auto c = held.at(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    return int(c[0]) - int(c[2]);
  };
  const auto corner = at(150, 77);
  const double middle = at(0, 53)[1];
  EXPECT_LT(redder(corner[0] - 1, middle), 20) << "paper beside the band";
  EXPECT_GT(redder(corner[0], middle), 150) << "the stroke's first column";
  EXPECT_GT(redder(corner[0], middle), redder(corner[0] + 1, middle) + 30) << "the stroke's second column";
  const auto end = at(210, 77);
  ok({"click", "x=" + std::to_string(end[0]), "y=" + std::to_string(end[1])});
}

// A highlight just made comes selected with the highlight tool still in hand: Escape from the
// keyboard lets go of the highlight and keeps the tool, the next one puts the tool down. The
// Comments panel shows the new highlight's card with its reply field holding the keys, and an
// Escape there is the field's own: it lets go of the field and of nothing else.
TEST_F(CommentToolsWindow, EscapeLetsGoOfTheNewHighlightBeforeTheHighlightTool) {
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  tool("comment.highlight");
  drag({15, 150}, {170, 168});
  until([](const json& s) { return !s["comment_tools"]["selected_comment"].is_null(); });
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const auto over_page = at(260, 60);
  ASSERT_TRUE(person->hover(over_page[0], over_page[1]).has_value());
  // The state a few frames after an Escape, once the window has had the key.
  const auto after_escape = [&] {
    const int before = ok({"state"})["active"]["frames"]["count"].get<int>();
    EXPECT_TRUE(person->tap("Escape").has_value());
    return until([&](const json& s) { return s["active"]["frames"]["count"].get<int>() >= before + 3; });
  };
  json state;
  for (int escapes = 0; escapes < 2; ++escapes) {
    state = after_escape();
    EXPECT_EQ(state["active"]["tool"], "comment.highlight") << "Escape " << escapes + 1;
    if (state["comment_tools"]["selected_comment"].is_null()) break;
  }
  ASSERT_TRUE(state["comment_tools"]["selected_comment"].is_null());
  state = after_escape();
  EXPECT_EQ(state["active"]["tool"], "select");
}

TEST_F(CommentToolsWindow, UndoAndRedoLetGoOfTheSelectedComment) {
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  draw_two_squares();
  ASSERT_EQ(view()["tool"], "select");
  // The first square stays through both steps, and still neither leaves it selected.
  struct Step {
    std::string modifiers;
    bool second_square;  // after the step
  };
  for (const Step& step : {Step{R"(["command"])", false}, Step{R"(["command","shift"])", true}}) {
    SCOPED_TRACE(step.modifiers);
    ASSERT_NO_FATAL_FAILURE(select_square());
    ok({"key", "key=Z", "modifiers=" + step.modifiers});
    EXPECT_TRUE(ok({"state"})["comment_tools"]["selected_comment"].is_null());
    const json comments = saved_comments();
    EXPECT_NE(find_type(comments, "Square"), nullptr) << comments.dump();
    EXPECT_EQ(find_type(comments, "Square", 1) != nullptr, step.second_square) << comments.dump();
  }
}

// The tip of a comment under the pointer would lie over the composer opened next to it: while the
// composer is open the page shows no tip, and once it is closed the tip is back.
TEST_F(CommentToolsWindow, NoCommentTipCoversAnOpenComposer) {
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  ASSERT_NO_FATAL_FAILURE(draw_square());
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const auto inside = at(190, 50);
  ASSERT_TRUE(person->hover(inside[0], inside[1]).has_value());
  until([](const json& s) { return s["active"]["hover_tip"] == "Reviewer"; });
  tool("comment.note");
  not_a_double_click();
  ASSERT_TRUE(person->click(inside[0], inside[1]).has_value());
  until([](const json& s) { return s["comment_tools"]["composer"].is_object(); });
  // Frames go by with the pointer resting on the square.
  for (int i = 0; i < 6; ++i) {
    const json s = ok({"state"});
    ASSERT_TRUE(s["comment_tools"]["composer"].is_object());
    EXPECT_TRUE(s["active"]["hover_tip"].is_null()) << s["active"]["hover_tip"].dump();
  }
  ASSERT_TRUE(person->tap("Escape").has_value());
  until(
      [](const json& s) { return s["comment_tools"]["composer"].is_null() && s["active"]["hover_tip"] == "Reviewer"; });
}

TEST_F(CommentToolsWindow, AnEditComposerClosesWhenUndoTakesItsCommentAway) {
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  draw_two_squares();
  // A double click on the second square opens the box for its text.
  click({190, 125}, 2);
  ASSERT_EQ(ok({"state"})["comment_tools"]["composer"]["kind"], "edit_comment");
  // Undo takes that square away: the box must not stay to write into whatever comment comes to
  // hold its place.
  ok({"command", "id=edit.undo"});
  EXPECT_TRUE(ok({"state"})["comment_tools"]["composer"].is_null());
  const json comments = saved_comments();
  ASSERT_NE(find_type(comments, "Square"), nullptr) << comments.dump();
  EXPECT_EQ(find_type(comments, "Square", 1), nullptr) << comments.dump();
}

TEST_F(CommentToolsWindow, MarksFromSelectedTextAndAreasCoverWhatTextFindReports) {
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  const json hello = text_rects("Hello");
  ASSERT_EQ(hello.size(), 1u);
  const double mid_y = (hello[0][1].get<double>() + hello[0][3].get<double>()) / 2;
  const double word_x = (hello[0][0].get<double>() + hello[0][2].get<double>()) / 2;
  // A double click on a word with Highlight highlights the word.
  tool("comment.highlight");
  click({word_x, kPageHeight - mid_y}, 2);
  // The new highlight is selected and its note editor opens empty in the panel.
  const auto note_opened_on_selected = [&](const char* what) {
    const json panel = ok({"state"})["comments"]["panel"];
    EXPECT_TRUE(panel["editing"].is_object()) << what << panel.dump();
    EXPECT_EQ(panel["editing"], panel["selected"]) << what;
  };
  note_opened_on_selected("the double-clicked word");
  // Underline and strikethrough over a dragged run of the second line.
  const json second = text_rects("second line");
  ASSERT_EQ(second.size(), 1u);
  const double second_y = kPageHeight - (second[0][1].get<double>() + second[0][3].get<double>()) / 2;
  tool("comment.underline");
  drag({second[0][0].get<double>() + 1, second_y}, {second[0][2].get<double>() - 1, second_y}, 12);
  // Highlight of an area dragged off the text, and a redaction mark of another area.
  tool("comment.highlight");
  drag({150, 20}, {200, 60});
  note_opened_on_selected("the area");
  tool("redact.mark");
  drag({210, 20}, {280, 50});
  // Redact over the word "view" marks it.
  const json word = text_rects("view");
  click({(word[0][0].get<double>() + word[0][2].get<double>()) / 2, kPageHeight - mid_y}, 2);

  // Replace text: the selected word is struck out and the typed text goes in beside it.
  const json line_word = text_rects("line");
  tool("comment.replace");
  click({(line_word[0][0].get<double>() + line_word[0][2].get<double>()) / 2, second_y}, 2);
  compose("row");

  json comments = saved_comments();
  const auto box = [](const json& r) {
    return std::array<double, 4>{r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()};
  };
  // The comment of the type whose box is within a point of `want`, and its colour.
  const auto matching = [&](const std::string& type, std::array<double, 4> want) -> std::optional<std::string> {
    for (const json& c : comments) {
      if (c["type"] != type) continue;
      bool near = true;
      for (std::size_t i = 0; i < 4; ++i) near = near && std::abs(c["rect"][i].get<double>() - want[i]) <= 1;
      if (near) return c["color"].is_string() ? c["color"].get<std::string>() : std::string();
    }
    ADD_FAILURE() << "no " << type << " at " << want[0] << " " << want[1] << " " << want[2] << " " << want[3] << " in "
                  << comments.dump();
    return std::nullopt;
  };
  EXPECT_EQ(matching("Highlight", box(hello[0])), "#FFF000") << "the double-clicked word";
  EXPECT_EQ(matching("Highlight", shown(150, 20, 200, 60)), "#FFF000") << "the area";
  EXPECT_EQ(matching("Underline", box(second[0])), "#0078D6");
  EXPECT_TRUE(matching("Redact", shown(210, 20, 280, 50))) << "the area";
  EXPECT_TRUE(matching("Redact", box(word[0]))) << "the double-clicked word";
  EXPECT_TRUE(matching("StrikeOut", box(line_word[0]))) << "the replaced word";
  // The caret that carries the new text answers the strike-out, so the list shows it as a reply;
  // qpdf sees it in the file.
  const std::string qpdf = testing::run_program({"/usr/bin/qpdf", "--json", file().string()}).output;
  EXPECT_NE(qpdf.find("\"/Subtype\": \"/Caret\""), std::string::npos);
  EXPECT_NE(qpdf.find("\"u:row\""), std::string::npos);

  // With the Select tool a drag from the area's highlight neither moves nor chooses it; a click
  // chooses it.
  ok({"key", "key=Escape"});
  ASSERT_EQ(view()["tool"], "select");
  ASSERT_TRUE(ok({"state"})["comment_tools"]["selected_comment"].is_null());
  not_a_double_click();
  drag({175, 40}, {205, 70}, 10);
  EXPECT_TRUE(ok({"state"})["comment_tools"]["selected_comment"].is_null());
  comments = saved_comments();
  EXPECT_EQ(matching("Highlight", shown(150, 20, 200, 60)), "#FFF000") << "not moved by the drag";
  not_a_double_click();
  click({175, 40});
  EXPECT_FALSE(ok({"state"})["comment_tools"]["selected_comment"].is_null());
}

// While an area is dragged past the page's edge with Highlight, the red band follows the pointer
// beyond the edge; the highlight it leaves is cut at the edge.
TEST_F(CommentToolsWindow, TheHighlightBandFollowsThePointerPastThePageEdge) {
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  tool("comment.highlight");
  // Page 1 is 300 points wide: the pointer stops 60 points past its right edge, button held.
  ok({"drag", point("from", at(200, 100)), point("to", at(360, 60)), "steps=10", "release=false"});
  const ui::testing::Picture held = screenshot("highlight-band-past-edge.png");
  const auto redder = [&](std::array<double, 2> p) {
    const auto c = held.at(static_cast<int>(p[0]), static_cast<int>(p[1]));
    return int(c[0]) - int(c[2]);
  };
  // Beyond the edge, inside the band, against the same spot above the band.
  EXPECT_GT(redder(at(330, 80)), redder(at(330, 140)) + 8);
  // The next click, where the pointer stands, lets the button go.
  const auto end = at(360, 60);
  ok({"click", "x=" + std::to_string(end[0]), "y=" + std::to_string(end[1])});
  const json comments = saved_comments();
  const auto highlight = find_type(comments, "Highlight");
  ASSERT_NE(highlight, nullptr) << comments.dump();
  expect_rect_near((*highlight)["rect"], shown(200, 60, 300, 100), 1, "the highlight");
}

// With a mark tool a double click marks the word at once; a third quick click counts as a single
// one, so the word's line is neither selected nor marked.
TEST_F(CommentToolsWindow, AThirdQuickClickWithAMarkToolMarksTheWordAndNotItsLine) {
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  struct Case {
    const char* command;
    const char* type;
    json word;
  };
  const Case cases[] = {{"comment.underline", "Underline", text_rects("Hello")},
                        {"redact.mark", "Redact", text_rects("second")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_EQ(c.word.size(), 1u);
    tool(c.command);
    const json& r = c.word[0];
    click({(r[0].get<double>() + r[2].get<double>()) / 2, kPageHeight - (r[1].get<double>() + r[3].get<double>()) / 2},
          3);
    EXPECT_TRUE(view()["selection"].is_null()) << "the line is not selected";
    not_a_double_click();
  }
  const json comments = saved_comments();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const json* found = find_type(comments, c.type);
    ASSERT_NE(found, nullptr) << comments.dump();
    const json& r = c.word[0];
    expect_rect_near((*found)["rect"], {r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()},
                     1, "the word alone");
    EXPECT_EQ(find_type(comments, c.type, 1), nullptr) << "nothing else marked: " << comments.dump();
  }
}

// Where the contents may not change, the Redact tool, chosen on another document, still selects
// text but marks none; a press on a link selects nothing.
TEST_F(CommentToolsWindow, TheRedactToolSelectsButMarksNothingWhereTheContentsMayNotChange) {
  QUIRELET_REQUIRE_QPDF();
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  tool("redact.mark");
  // The locked copy opens in a tab of its own; the tool stays chosen.
  std::ofstream(scratch_.path() / "locked.pdf", std::ios::binary) << locked_linked_page();
  ok({"open", "path=" + (scratch_.path() / "locked.pdf").string()});
  (void)settled([](const json& s) { return s["doc"] != 1; });
  ok({"set", "key=zoom", "value=100"});
  page_ = rect_of(settled([](const json& s) { return s["doc"] != 1 && s["zoom_percent"] == 100; }), 1);
  follow_page();
  ASSERT_EQ(view()["tool"], "redact.mark");
  const view_testing::CliAnswer refused = cli({"ui", "--control", control().string(), "command", "id=redact.mark"});
  EXPECT_NE(refused.exit_code, 0) << "the tool cannot be chosen for this document";
  // The unlocked file has the same text in the same places.
  const json hello = text_rects("Hello");
  const json line = text_rects("second line");
  ASSERT_EQ(hello.size(), 1u);
  ASSERT_EQ(line.size(), 1u);
  const double hello_y = kPageHeight - (hello[0][1].get<double>() + hello[0][3].get<double>()) / 2;
  const double line_y = kPageHeight - (line[0][1].get<double>() + line[0][3].get<double>()) / 2;
  // A drag over the words selects them, and the selection stays.
  drag({hello[0][0].get<double>() + 1, hello_y}, {hello[0][2].get<double>() - 1, hello_y}, 12);
  const json hello_selected = {{"page", 1}, {"text", "Hello"}};
  json state = ok({"state"});
  EXPECT_EQ(state["active"]["selection"], hello_selected) << state["active"].dump();
  EXPECT_EQ(state["documents"][1]["dirty"], false);
  // A drag that starts on the link selects none of the text under it.
  not_a_double_click();
  drag({line[0][0].get<double>() + 1, line_y}, {line[0][2].get<double>() - 1, line_y}, 12);
  state = ok({"state"});
  EXPECT_EQ(state["active"]["selection"], hello_selected) << state["active"].dump();
  EXPECT_EQ(state["documents"][1]["dirty"], false);
}

// Text selected with the Select tool is marked as soon as a text mark or Redact is chosen: one
// quadrilateral per line, the same characters whichever way the drag went, each mark one step
// that undo takes back; the tool stays chosen and the selection is let go of.
TEST_F(CommentToolsWindow, TextSelectedBeforeAMarkToolIsChosenIsMarkedAtOnceInOneUndoableStep) {
  QUIRELET_REQUIRE_QPDF();
  start_page(five_lines());
  if (HasFatalFailure() || IsSkipped()) return;
  std::map<std::string, std::array<double, 4>> word;
  for (const char* w :
       {"Alpha", "beta", "gamma", "delta", "epsilon", "theta", "iota", "kappa", "lambda", "mu", "zeta", "omicron"}) {
    const json r = text_rects(w);
    ASSERT_EQ(r.size(), 1u) << w;
    word[w] = {r[0][0].get<double>(), r[0][1].get<double>(), r[0][2].get<double>(), r[0][3].get<double>()};
  }
  // Points inside a word's first and last letters, in user space.
  const auto first_letter = [&](const char* w) {
    return std::array<double, 2>{word[w][0] + 1, kPageHeight - (word[w][1] + word[w][3]) / 2};
  };
  const auto last_letter = [&](const char* w) {
    return std::array<double, 2>{word[w][2] - 1, kPageHeight - (word[w][1] + word[w][3]) / 2};
  };
  // The box of lines from the top of `top` to the bottom of `bottom`, across the widest of `ends`.
  const auto lines_box = [&](const char* top, const char* bottom, std::initializer_list<const char*> ends) {
    double x1 = 0;
    for (const char* e : ends) x1 = std::max(x1, word[e][2]);
    return std::array<double, 4>{word["delta"][0], word[top][1], x1, word[bottom][3]};
  };
  struct Case {
    const char* entry;  // on the tools panel's page of comments
    const char* command;
    const char* type;
    const char* from;  // the drag runs from this word to `to`, backwards when `to` comes first
    const char* to;
    bool backwards;
    std::array<double, 4> marked;
    std::size_t lines;
  };
  const Case cases[] = {
      {"Highlight text", "comment.highlight", "Highlight", "Alpha", "Alpha", false, word["Alpha"], 1},
      {"Underline", "comment.underline", "Underline", "gamma", "gamma", true, word["gamma"], 1},
      {"Strikethrough", "comment.strikeout", "StrikeOut", "beta", "epsilon", false,
       lines_box("beta", "epsilon", {"gamma", "epsilon"}), 2},
      {"Squiggly underline", "comment.squiggly", "Squiggly", "theta", "mu", true,
       lines_box("theta", "mu", {"iota", "mu"}), 2},
  };
  ok({"click", "label=Add comments"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    if (c.backwards) {
      select_text(last_letter(c.to), first_letter(c.from));
    } else {
      select_text(first_letter(c.from), last_letter(c.to));
    }
    click_leftmost(c.entry);
    const json state = view();
    EXPECT_EQ(state["tool"], c.command) << "the tool stays chosen";
    EXPECT_TRUE(state["selection"].is_null()) << "the marked text is no longer selected";
    // The first tool opened the comments panel beside the page.
    follow_page();
  }
  // Redact, found in the command palette, marks selected text the same way and shows its tools.
  select_text(first_letter("omicron"), last_letter("omicron"));
  ok({"key", "key=K", "modifiers=[\"ctrl\"]"});
  ok({"type", "text=redact.mark"});
  ok({"key", "key=Enter"});
  const json redacting = ok({"state"});
  EXPECT_EQ(redacting["active"]["tool"], "redact.mark");
  EXPECT_TRUE(redacting["active"]["selection"].is_null());
  EXPECT_EQ(redacting["chrome"]["tools_panel_tool"], "redact");

  const json comments = saved_comments();
  std::multimap<std::string, std::size_t> want = {{"Redact", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const json* found = find_type(comments, c.type);
    ASSERT_NE(found, nullptr) << comments.dump();
    expect_rect_near((*found)["rect"], c.marked, 1, c.type);
    want.emplace(c.type, c.lines);
  }
  const json* redaction = find_type(comments, "Redact");
  ASSERT_NE(redaction, nullptr) << comments.dump();
  expect_rect_near((*redaction)["rect"], word["omicron"], 1, "redaction");
  EXPECT_EQ(quad_counts(file()), want);

  // Undo takes the last mark back alone.
  ok({"key", "key=Z", "modifiers=[\"ctrl\"]"});
  (void)saved_comments();
  want.erase("Redact");
  EXPECT_EQ(quad_counts(file()), want);
  // Nothing selected, choosing a tool only chooses it.
  ok({"click", "label=Back to all tools"});
  ok({"click", "label=Add comments"});
  click_leftmost("Highlight text");
  EXPECT_EQ(view()["tool"], "comment.highlight");
  (void)saved_comments();
  EXPECT_EQ(quad_counts(file()), want);
}

// A chosen comment tool opens the comments panel beside the pages, unless the user closed that
// panel; the page menu's "Comments panel" lets the next tool open it again.
TEST_F(CommentToolsWindow, AChosenCommentToolOpensTheCommentsPanelUnlessTheUserClosedIt) {
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  const auto panels = [&] { return ok({"state"})["panels"]; };
  ASSERT_TRUE(panels()["side_panel"].is_null());
  struct Step {
    const char* click;
    const char* tool;   // chosen afterwards, or null
    const char* panel;  // open afterwards, or null
    bool closed_by_user;
  };
  const Step steps[] = {
      {"Add a sticky note", "comment.note", "Comments", false},
      {"Close", "comment.note", nullptr, true},
      {"Draw", "comment.ink", nullptr, true},
      {"Select (V)", nullptr, nullptr, true},
      // Right-clicked blank paper offers the comments panel.
      {"Comments panel", nullptr, "Comments", false},
      // Another panel, opened and closed, leaves the flag alone.
      {"Layers", nullptr, "Layers", false},
      {"Close", nullptr, nullptr, false},
      {"Add a sticky note", "comment.note", "Comments", false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.click);
    if (std::string_view(step.click) == "Comments panel") {
      follow_page();
      const auto paper = at(250, 30);
      ok({"click", "x=" + std::to_string(paper[0]), "y=" + std::to_string(paper[1]), "button=right"});
    }
    if (std::string_view(step.click) == "Close") {
      close_side_panel();
    } else {
      ok({"click", "label=" + std::string(step.click)});
    }
    const json state = panels();
    EXPECT_EQ(state["side_panel"], step.panel ? json(step.panel) : json());
    EXPECT_EQ(state["comments_panel_closed"], step.closed_by_user);
    EXPECT_EQ(view()["tool"], step.tool ? step.tool : "select");
  }
}

TEST_F(CommentToolsWindow, PlacingToolsShowTheCrosshairOverThePageAndOnlyThere) {
  start_page();
  if (IsSkipped() || HasFatalFailure()) return;
  const auto cursor_becomes = [&](const std::string& shape, std::array<double, 2> screen) {
    ok({"move", "x=" + std::to_string(screen[0]), "y=" + std::to_string(screen[1])});
    std::string seen;
    for (int i = 0; i < 100 && seen != shape; ++i) {
      seen = view()["cursor"].get<std::string>();
      if (seen != shape) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return seen;
  };
  struct Case {
    const char* command;
    const char* over_page;
  };
  const Case cases[] = {
      {"comment.note", "crosshair"},      {"comment.square", "crosshair"},    {"comment.ink", "crosshair"},
      {"comment.polygon", "crosshair"},   {"comment.callout", "crosshair"},   {"comment.caret", "text"},
      {"comment.highlight", "crosshair"}, {"view.marquee_zoom", "crosshair"}, {"edit.snapshot", "crosshair"},
      {"form.add.text", "crosshair"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ok({"command", "id=" + std::string(c.command)});
    // Blank paper away from the text, and the grey beside the page, where the page is now that
    // a comment tool may have opened the comments panel.
    follow_page();
    const auto paper = at(250, 30);
    const std::array<double, 2> beside{page_[0].get<double>() - 30, paper[1]};
    EXPECT_EQ(cursor_becomes(c.over_page, paper), c.over_page);
    EXPECT_EQ(cursor_becomes("default", beside), "default");
    ok({"move", "x=" + std::to_string(paper[0]), "y=" + std::to_string(paper[1])});
    ok({"key", "key=Escape"});
  }
  // The Select tool leaves the pointer alone over blank paper.
  EXPECT_EQ(view()["tool"], "select");
  EXPECT_EQ(cursor_becomes("default", at(250, 30)), "default");
}

// A selected comment that reaches past the bottom of its page is outlined up to the page's edge:
// nothing of the outline shows in the gap below it or on the next page.
TEST_F(CommentToolsWindow, ASelectedCommentsOutlineStaysOnItsPage) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [5 0 R] >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>");
  pdf.add("<< /Type /Annot /Subtype /Square /Rect [60 -30 160 40] /C [1 0 0] /Border [0 0 1] >>");
  start_page(pdf.build("/Root 1 0 R"));
  if (IsSkipped()) return;
  click({110, 20});
  const json selected = ok({"state"})["comment_tools"]["selected_comment"];
  ASSERT_TRUE(selected.is_object()) << "the click selected nothing";
  EXPECT_EQ(selected["page"], 1);
  const ui::testing::Picture shot = screenshot("outline.png");
  // The outline's blue, also where its stroke, centred on a pixel edge, covers two pixels by half.
  const auto accent = [&](int x, int y) {
    const auto p = shot.at(x, y);
    return int(p[2]) - int(p[0]) > 60 && int(p[1]) < 215;
  };
  const int left = static_cast<int>(at(55, 0)[0]);
  const int right = static_cast<int>(at(165, 0)[0]);
  const int page_bottom = static_cast<int>(page_[3].get<double>());
  int on_page = 0;
  int below = 0;
  for (int x = left; x <= right; ++x) {
    for (int y = static_cast<int>(at(0, 45)[1]); y < page_bottom; ++y) on_page += accent(x, y) ? 1 : 0;
    for (int y = page_bottom + 1; y < static_cast<int>(at(0, -40)[1]); ++y) below += accent(x, y) ? 1 : 0;
  }
  EXPECT_GT(on_page, 50) << "no outline on the page";
  EXPECT_EQ(below, 0) << "the outline runs past the page's edge";
}

// Both comment frames stand 2 points off the comment's edge: the chosen one's 1-point stroke is
// centred on that line, the hovered one's lies outside it. Where a stroke lies is read as the
// middle of its ink across the left edge, which holds whatever the zoom puts the edge on.
TEST_F(CommentToolsWindow, CommentFramesLieWhereTheyAreDrawnFor) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [4 0 R 5 0 R] >>");
  // White and borderless, so only the frames are blue.
  pdf.add("<< /Type /Annot /Subtype /Square /Rect [40 40 120 160] /C [1 1 1] /Border [0 0 0] >>");
  pdf.add("<< /Type /Annot /Subtype /Square /Rect [170 40 250 160] /C [1 1 1] /Border [0 0 0] >>");
  start_page(pdf.build("/Root 1 0 R"));
  if (HasFatalFailure() || IsSkipped()) return;
  click({80, 100});
  ASSERT_TRUE(ok({"state"})["comment_tools"]["selected_comment"].is_object()) << "the click selected nothing";
  const auto hover = at(210, 100);
  ok({"move", "x=" + std::to_string(hover[0]), "y=" + std::to_string(hover[1])});
  const ui::testing::Picture shot = screenshot("comment-frames.png");
  // The middle of the blue ink in columns `from` to `to` of the row through PDF height `y`.
  const auto ink_middle = [&](int from, int to, double y) {
    const int row = static_cast<int>(at(0, y)[1]);
    double sum = 0;
    double weighted = 0;
    for (int x = from; x <= to; ++x) {
      const auto c = shot.at(x, row);
      const double ink = std::max(0, int(c[2]) - int(c[0]));
      sum += ink;
      weighted += ink * (x + 0.5);
    }
    return sum > 0 ? weighted / sum : std::nan("");
  };
  struct Case {
    const char* what;
    double left;    // the comment's left edge, PDF points
    double y;       // the row read, PDF points
    int from, to;   // the columns read, from the edge's column
    double middle;  // where the stroke's middle belongs, screen points out from the edge
  };
  for (const Case c : {
           // Between the corner and the middle handle, clear of both.
           Case{"chosen frame", 40, 130, -8, 2, 2},
           Case{"hovered frame", 170, 130, -8, 2, 2.5},
           // The middle handle of the left side: a 4.5-point circle on the frame, whose white
           // fill hides the frame across it.
           Case{"handle", 40, 100, -9, -4, 2 + 4.5},
       }) {
    SCOPED_TRACE(c.what);
    const double edge = at(c.left, 0)[0];
    const int column = static_cast<int>(edge);
    EXPECT_NEAR(ink_middle(column + c.from, column + c.to, c.y), edge - c.middle, 0.2);
  }
}

// A click within 6 pixels of the first of three vertices closes a polygon without adding itself;
// with the connected-lines tool the same click is a fourth vertex, and Escape then drops the
// drawing and leaves the document unchanged.
TEST_F(CommentToolsWindow, AClickNearTheFirstVertexClosesAPolygonButExtendsConnectedLines) {
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const auto points = [](const json& s) -> std::size_t {
    const json& drawing = s["comment_tools"]["drawing"];
    return drawing.is_object() ? drawing["points"].size() : 0;
  };
  // The last click lies about 3 pixels from the first vertex at 100 %.
  const std::array<std::array<double, 2>, 4> clicks{{{60, 60}, {140, 60}, {100, 140}, {62, 61}}};
  const auto click_all = [&] {
    for (std::size_t i = 0; i < clicks.size(); ++i) {
      not_a_double_click();
      const auto p = at(clicks[i][0], clicks[i][1]);
      ASSERT_TRUE(person->click(p[0], p[1]).has_value());
      if (i + 1 < clicks.size()) until([&](const json& s) { return points(s) == i + 1; });
    }
  };
  tool("comment.polyline");
  click_all();
  if (HasFatalFailure()) return;
  until([&](const json& s) { return points(s) == 4; });
  ok({"key", "key=Escape"});
  const json dropped = until([](const json& s) { return s["comment_tools"]["drawing"].is_null(); });
  EXPECT_EQ(dropped["documents"][0]["dirty"], false) << "Escape left a comment behind";

  tool("comment.polygon");
  click_all();
  if (HasFatalFailure()) return;
  until([](const json& s) { return s["comment_tools"]["drawing"].is_null() && s["documents"][0]["dirty"] == true; });
  const json comments = saved_comments();
  EXPECT_EQ(find_type(comments, "PolyLine"), nullptr);
  const json* polygon = find_type(comments, "Polygon");
  ASSERT_NE(polygon, nullptr) << comments.dump();
  expect_rect_near((*polygon)["rect"], shown(60, 60, 140, 140), 3, "the closed polygon");
}

// A rectangle dragged on past the page's corner ends at the page's edges: the pointer off the
// page is held to the page.
TEST_F(CommentToolsWindow, ARectangleDraggedPastThePageEndsAtItsEdges) {
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  tool("comment.square");
  drag({250, 150}, {340, -30}, 12);
  until([](const json& s) { return s["documents"][0]["dirty"] == true; });
  const json comments = saved_comments();
  const json* square = find_type(comments, "Square");
  ASSERT_NE(square, nullptr);
  expect_rect_near((*square)["rect"], shown(250, 150, 300, 0), 1, "the square held to the page");
}

// Switching to another window in the middle of a drag lets go of the shape being drawn: the
// release that comes back later draws nothing.
TEST_F(CommentToolsWindow, ADragEndsWhenAnotherWindowTakesTheKeyboard) {
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  tool("comment.square");
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const auto drawing = [](const json& s) { return s["comment_tools"]["drawing"].is_object(); };
  ASSERT_TRUE(person->press(at(150, 20)[0], at(150, 20)[1]).has_value());
  ASSERT_TRUE(person->hover(at(200, 60)[0], at(200, 60)[1]).has_value());
  until(drawing);
  ASSERT_TRUE(person->focus_away().has_value());
  until([&](const json& s) { return !drawing(s); });
  ASSERT_TRUE(person->focus_back().has_value());
  ASSERT_TRUE(person->hover(at(240, 80)[0], at(240, 80)[1]).has_value());
  ASSERT_TRUE(person->let_go().has_value());
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(drawing(ok({"state"})));
  EXPECT_EQ(ok({"state"})["documents"][0]["dirty"], false) << "the released drag drew a shape";
}

// A quick flick of the pointer, its press, move and release sent at once, draws the shape from
// where the button went down: the window system reads the queue after the pointer has moved on,
// and one batch may hold the whole drag.
TEST_F(CommentToolsWindow, QuickDragsDrawTheirShapesFromWhereTheButtonWentDown) {
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const struct {
    const char* tool;
    const char* type;
    std::array<double, 2> from, to;
  } flicks[] = {
      {"comment.square", "Square", {150, 20}, {240, 80}},
      {"comment.circle", "Circle", {30, 20}, {90, 70}},
      {"comment.square", "Square", {110, 180}, {40, 120}},
  };
  for (const auto& f : flicks) {
    SCOPED_TRACE(f.tool);
    tool(f.tool);
    not_a_double_click();
    ASSERT_TRUE(person
                    ->flick(at(f.from[0], f.from[1])[0], at(f.from[0], f.from[1])[1], at(f.to[0], f.to[1])[0],
                            at(f.to[0], f.to[1])[1])
                    .has_value());
    escape_twice();
  }
  const json comments = saved_comments();
  for (const auto& f : flicks) {
    const auto want = shown(f.from[0], f.from[1], f.to[0], f.to[1]);
    const bool drawn = std::ranges::any_of(comments, [&](const json& c) {
      if (c["type"] != f.type) return false;
      for (std::size_t i = 0; i < 4; ++i) {
        if (std::abs(c["rect"][i].get<double>() - want[i]) > 1) return false;
      }
      return true;
    });
    EXPECT_TRUE(drawn) << f.tool << " from (" << f.from[0] << ", " << f.from[1] << ") to (" << f.to[0] << ", "
                       << f.to[1] << ") is not among " << comments.dump();
  }
}

// Each tab has its own composer: a note being typed on one document waits, text and all, while
// another tab is shown, and comes back with its tab to be posted there.
TEST_F(CommentToolsWindow, ANoteBeingTypedWaitsOnItsTabWhileAnotherTabIsShown) {
  start_page();
  if (HasFatalFailure() || IsSkipped()) return;
  const fs::path other = scratch_.path() / "other.pdf";
  std::ofstream(other, std::ios::binary) << five_lines();
  tool("comment.note");
  click({100, 60});
  ok({"type", "text=Half typed"});
  const auto composer = [&] { return ok({"state"})["comment_tools"]["composer"]; };
  for (int i = 0; i < 40 && composer().value("text", "") != "Half typed"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(composer().value("text", ""), "Half typed");
  EXPECT_EQ(ok({"open", "path=" + other.string()})["opened"], other.string());
  EXPECT_TRUE(composer().is_null()) << "the composer followed to the other document";
  ok({"click", "label=doc.pdf"});
  const json back = state_when([](const json& s) { return !s["comment_tools"]["composer"].is_null(); },
                               "the composer did not come back with its tab")["comment_tools"]["composer"];
  EXPECT_EQ(back["text"], "Half typed");
  EXPECT_EQ(back["page"], 1);
  ok({"type", "text=, now done"});
  for (int i = 0; i < 40 && composer().value("text", "") != "Half typed, now done"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ok({"click", "label=Post"});
  const json comments = saved_comments();
  const json* note = find_type(comments, "Text");
  ASSERT_NE(note, nullptr) << comments.dump();
  EXPECT_EQ((*note)["contents"], "Half typed, now done");
}

}  // namespace
}  // namespace quirelet::gui
