// Fill & Sign in the real window under its own X server: every item placed by a click through
// the control channel lands where it was clicked in the saved file (as comment_list reads it),
// typed text becomes a comment when its field is left, the signature pad saves typed, drawn and
// picture signatures, and a saved picture follows the pointer before it is placed.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "first_clickable.hpp"
#include "page_view_window.hpp"
#include "quirelet/engine/page_image_encoding.hpp"
#include "quirelet/testing/testing.hpp"
#include "real_input.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
using view_testing::PageViewWindow;
using view_testing::rect_of;
namespace fs = std::filesystem;

constexpr double kWidth = 400;
constexpr double kHeight = 300;

std::string one_page_pdf(int rotation) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Rotate " + std::to_string(rotation) +
          " /Contents 4 0 R >>");
  pdf.add_stream("", "0 0 1 RG 2 w 20 20 m 380 20 l S\n");
  return pdf.build("/Root 1 0 R");
}

class FillSignWindow : public PageViewWindow {
 protected:
  void start_fill_sign(int rotation) {
    std::ofstream(answers()) << picture_path().string() << "\n";
    start(one_page_pdf(rotation), {{"QUIRELET_DIALOG_ANSWERS", answers().string()}, {"USER", "Ann  Example"}});
    ok({"set", "key=zoom", "value=100"});
    page_rect_ = rect_of(settled(), 1);
    ASSERT_TRUE(page_rect_.is_array());
  }

  // A point of the unturned page in PDF units on screen.
  std::array<double, 2> screen(double x, double y) const {
    const double left = page_rect_[0].get<double>(), top = page_rect_[1].get<double>();
    const double w = page_rect_[2].get<double>() - left, h = page_rect_[3].get<double>() - top;
    return {left + x / kWidth * w, top + (kHeight - y) / kHeight * h};
  }
  void click_page(double x, double y) {
    const auto at = screen(x, y);
    ok({"click", "x=" + std::to_string(at[0]), "y=" + std::to_string(at[1])});
  }
  json fill_sign() { return ok({"state"})["fill_sign"]; }

  // The comments of the saved file.
  json saved_comments() {
    const auto out = run_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", file().string()}}}},
                                             {{"tool", "comment_list"}, {"args", {{"doc", 1}}}}}));
    if (out.size() < 2) return json::array();
    const json& listed = out[1].contains("result") ? out[1]["result"] : out[1];
    return listed.contains("comments") ? listed["comments"] : listed;
  }

  // A 300 x 100 picture, red on the left half, clear on the right.
  void write_picture() {
    std::vector<std::uint8_t> rgba(300 * 100 * 4, 0);
    for (std::size_t y = 0; y < 100; ++y) {
      for (std::size_t x = 0; x < 150; ++x) {
        std::uint8_t* p = &rgba[(y * 300 + x) * 4];
        p[0] = 220, p[3] = 255;
      }
    }
    auto png = engine::encode_page_png(300, 100, rgba);
    ASSERT_TRUE(png.has_value());
    std::ofstream(picture_path(), std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  }

  // The picture chosen in the pad's Image mode becomes the saved signature.
  void save_picture_signature() {
    // The tools panel's tile, drawn before the tool rail's button of the same name.
    const std::string tile = first_clickable_id(ok({"inspect", "query=Fill & Sign"})["widgets"], "Fill & Sign");
    ASSERT_FALSE(tile.empty());
    ok({"click", "id=" + tile});
    EXPECT_TRUE(ok({"inspect", "query=Use signature"})["widgets"].empty());
    ok({"click", "label=Add signature"});
    EXPECT_EQ(ok({"state"})["dialog"], "Signature");
    ok({"click", "label=Image"});
    EXPECT_EQ(fill_sign()["pad"]["mode"], "image");
    ok({"click", "label=Browse\u2026"});
    json pad;
    for (int i = 0; i < 100; ++i) {
      pad = fill_sign()["pad"];
      if (!pad["image"].is_null()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(pad["image"], json({300, 100})) << pad.dump();
    ok({"screenshot", "--out", "/tmp/fill_sign_pad_image.png"});
    ok({"click", "label=Apply"});
    EXPECT_EQ(fill_sign()["signature"], "image");
  }

  // The last widget of that role and label: the dialog is drawn over the window's own.
  json find(const std::string& role, const std::string& label) {
    const json answer = ok({"inspect", "query=" + label});
    json found = json::object({{"rect", {0, 0, 0, 0}}});
    bool seen = false;
    for (const json& w : answer["widgets"]) {
      if (w.value("label", "") == label && w.value("role", "") == role) {
        found = w;
        seen = true;
      }
    }
    EXPECT_TRUE(seen) << "no " << role << " " << label;
    return found;
  }
  static std::string centre(const json& w, int axis) {
    return std::to_string((w["rect"][axis].get<double>() + w["rect"][axis + 2].get<double>()) / 2);
  }
  void press(const json& w) { ok({"click", "x=" + centre(w, 0), "y=" + centre(w, 1)}); }
  // Polls the pad until `done` holds for it.
  json pad_when(const std::function<bool(const json&)>& done) {
    json pad;
    for (int i = 0; i < 100; ++i) {
      pad = fill_sign()["pad"];
      if (done(pad)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pad;
  }

  fs::path answers() const { return scratch_.path() / "answers.txt"; }
  fs::path picture_path() const { return scratch_.path() / "signature.png"; }
  json page_rect_;
};

// The comment's display rectangle (from the page's top-left) in PDF units, y up.
std::array<double, 4> user_rect(const json& comment) {
  const json& r = comment["rect"];
  return {r[0].get<double>(), kHeight - r[3].get<double>(), r[2].get<double>(), kHeight - r[1].get<double>()};
}

// The comment whose rectangle starts at x (or is centred on it) and is centred on y.
const json* comment_at(const json& comments, double x, double y, bool left_edge) {
  for (const json& c : comments) {
    const auto r = user_rect(c);
    const double cx = left_edge ? r[0] : (r[0] + r[2]) / 2;
    if (std::abs(cx - x) <= 1.5 && std::abs((r[1] + r[3]) / 2 - y) <= 2.5) return &c;
  }
  return nullptr;
}

const json* find_comment(const json& comments, std::string_view type, std::size_t nth = 0) {
  for (const json& c : comments) {
    if (c["type"] == type && nth-- == 0) return &c;
  }
  return nullptr;
}

TEST_F(FillSignWindow, EveryItemLandsWhereItWasClickedAndTheSignaturePadSavesTypedAndDrawn) {
  start_fill_sign(0);
  // Marks and the line, each centred on its click.
  struct Mark {
    std::string_view id;
    double x, y, half_width, half_height;
  };
  const Mark marks[] = {{"sign.fill.check", 60, 250, 6, 6},
                        {"sign.fill.cross", 100, 250, 6, 6},
                        {"sign.fill.dot", 140, 250, 6, 6},
                        {"sign.fill.line", 200, 250, 18, 2}};
  for (const Mark& m : marks) {
    ok({"command", "id=" + std::string(m.id)});
    EXPECT_EQ(view()["tool"], m.id);
    click_page(m.x, m.y);
  }
  // The date, anchored 6 points above the click.
  ok({"command", "id=sign.fill.date"});
  click_page(60, 200);
  // Typed text: the field opens 6 above the click; a click elsewhere places what was typed and
  // moves the field, empty, to the click.
  ok({"command", "id=sign.fill.text"});
  click_page(250, 100);
  const json point = fill_sign()["text_entry"]["point"];
  EXPECT_NEAR(point[0].get<double>(), 250, 1);
  EXPECT_NEAR(point[1].get<double>(), 106, 1);
  ok({"type", "text=lost"});
  click_page(60, 150);
  EXPECT_EQ(fill_sign()["text_entry"]["text"], "");
  ok({"type", "text=  Hello there  "});
  EXPECT_EQ(fill_sign()["text_entry"]["text"], "  Hello there  ");
  ok({"screenshot", "--out", "/tmp/fill_sign_text.png"});
  ok({"key", "key=Enter"});
  EXPECT_EQ(fill_sign()["text_entry"], nullptr);
  // Only spaces place nothing; Escape throws the text away.
  click_page(300, 60);
  ok({"type", "text=   "});
  ok({"key", "key=Enter"});
  click_page(300, 60);
  ok({"type", "text=gone"});
  ok({"key", "key=Escape"});
  EXPECT_EQ(fill_sign()["text_entry"], nullptr);

  // No saved signature: the tool opens the pad, typed from the author name.
  ASSERT_EQ(fill_sign()["signature"], "none");
  ok({"command", "id=sign.fill.signature"});
  EXPECT_EQ(ok({"state"})["dialog"], "Signature");
  EXPECT_EQ(fill_sign()["pad"]["text"], "Ann  Example");
  ok({"screenshot", "--out", "/tmp/fill_sign_pad_typed.png"});
  ok({"click", "label=Apply"});
  EXPECT_EQ(ok({"state"})["dialog"], nullptr);
  EXPECT_EQ(fill_sign()["signature"], "typed");
  EXPECT_EQ(view()["tool"], "sign.fill.signature");
  click_page(200, 150);
  EXPECT_EQ(fill_sign()["last_signed_page"], 1);

  // Initials drawn on the pad: one stroke dragged across it.
  ok({"command", "id=sign.fill.initials.change"});
  EXPECT_EQ(fill_sign()["pad"]["text"], "AE");
  ok({"click", "label=Draw"});
  const json pad = ok({"inspect", "query=Signature pad"})["widgets"];
  ASSERT_FALSE(pad.empty());
  const json& bounds = pad[0]["rect"];
  const double px0 = bounds[0].get<double>() + 40, py0 = bounds[3].get<double>() - 40;
  ok({"drag", "from=" + json({px0, py0}).dump(), "to=" + json({px0 + 120, py0 - 60}).dump()});
  EXPECT_EQ(fill_sign()["pad"]["strokes"], 1);
  EXPECT_GT(fill_sign()["pad"]["points"].get<int>(), 2);
  ok({"screenshot", "--out", "/tmp/fill_sign_pad_drawn.png"});
  ok({"click", "label=Apply"});
  EXPECT_EQ(fill_sign()["initials"], "drawn");
  EXPECT_EQ(view()["tool"], "sign.fill.initials");
  click_page(300, 150);
  ok({"screenshot", "--out", "/tmp/fill_sign_placed.png"});

  ok({"command", "id=file.save"});
  const json comments = saved_comments();
  ASSERT_FALSE(comments.empty()) << "nothing saved";
  // Marks are 12 x 12 (the line 36 x 4) around their clicks, by the author of the settings.
  for (std::size_t i = 0; i < std::size(marks); ++i) {
    SCOPED_TRACE(marks[i].id);
    const json* c = comment_at(comments, marks[i].x, marks[i].y, false);
    ASSERT_NE(c, nullptr) << comments.dump();
    EXPECT_EQ((*c)["author"], "Ann  Example");
    const auto r = user_rect(*c);
    EXPECT_NEAR(r[2] - r[0], 2 * marks[i].half_width, 2);
    EXPECT_NEAR(r[3] - r[1], 2 * marks[i].half_height, 2);
  }
  // The date and the texts hang from their anchors; blank and discarded texts left nothing.
  const json* date = find_comment(comments, "FreeText", 0);
  const json* text = find_comment(comments, "FreeText", 1);
  const json* lost = find_comment(comments, "FreeText", 2);
  ASSERT_TRUE(date && lost && text);
  EXPECT_EQ(find_comment(comments, "FreeText", 3), nullptr);
  EXPECT_EQ((*lost)["contents"], "lost");
  EXPECT_NEAR(user_rect(*lost)[0], 250, 1);
  EXPECT_NEAR(user_rect(*lost)[3], 106, 1);
  EXPECT_FALSE((*date)["contents"].get<std::string>().empty());
  EXPECT_NEAR(user_rect(*date)[0], 60, 1);
  EXPECT_NEAR(user_rect(*date)[3], 206, 1);
  EXPECT_EQ((*text)["contents"], "Hello there");
  EXPECT_NEAR(user_rect(*text)[0], 60, 1);
  EXPECT_NEAR(user_rect(*text)[3], 156, 1);
  EXPECT_NEAR(user_rect(*text)[3] - user_rect(*text)[1], 18, 1);
  // The typed signature starts at its click, centred on it, at most 32 high; the drawn initials
  // start at the pad's left edge (40 points in) and are centred too.
  ASSERT_EQ(comments.size(), std::size(marks) + 5);
  const json* typed = comment_at(comments, 200, 150, true);
  ASSERT_NE(typed, nullptr) << comments.dump();
  EXPECT_LE(user_rect(*typed)[3] - user_rect(*typed)[1], 33);
  // Poppler draws the typed signature's ink inside its rectangle.
  const fs::path drawn_page = scratch_.path() / "poppler";
  ASSERT_EQ(testing::run_program(
                {"/usr/bin/pdftoppm", "-r", "72", "-png", "-singlefile", file().string(), drawn_page.string()})
                .exit_code,
            0);
  const auto picture = ui::testing::read_png(drawn_page.string() + ".png");
  ASSERT_TRUE(picture.has_value());
  const json& shown = (*typed)["rect"];
  int ink = 0;
  for (int y = shown[1].get<int>(); y < shown[3].get<int>(); ++y) {
    for (int x = shown[0].get<int>(); x < shown[2].get<int>(); ++x) ink += picture->at(x, y)[0] < 100 ? 1 : 0;
  }
  EXPECT_GT(ink, 50) << "the typed signature draws nothing";
  const json* drawn = find_comment(comments, "Ink", 0);
  ASSERT_NE(drawn, nullptr) << comments.dump();
  EXPECT_NE(drawn, typed);
  EXPECT_NEAR((user_rect(*drawn)[1] + user_rect(*drawn)[3]) / 2, 150, 2.5);
  EXPECT_GT(user_rect(*drawn)[0], 300);
  EXPECT_EQ(testing::run_program({"/usr/bin/qpdf", "--check", file().string()}).exit_code, 0);

  // Drawn initials are ink, carried as their box: selected, they get no picture preview.
  {
    auto person = RealInput::open(server_->display());
    ASSERT_TRUE(person.has_value()) << person.error();
    // The initials just placed come selected: the first Escape lets go of them, the next puts
    // the tool down, so that the click below selects rather than places.
    ASSERT_TRUE(person->tap("Escape").has_value());
    for (int i = 0; i < 100 && !ok({"state"})["comment_tools"]["selected_comment"].is_null(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (view()["tool"] != "select") {
      ASSERT_TRUE(person->tap("Escape").has_value());
    }
    for (int i = 0; i < 100 && view()["tool"] != "select"; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto r = user_rect(*drawn);
    const auto middle = screen((r[0] + r[2]) / 2, (r[1] + r[3]) / 2);
    ASSERT_TRUE(person->click(middle[0], middle[1]).has_value());
    json tools;
    for (int i = 0; i < 100; ++i) {
      tools = ok({"state"})["comment_tools"];
      if (!tools["selected_comment"].is_null()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(tools["selected_comment"].is_null()) << "the drawn initials were not selected";
    EXPECT_TRUE(tools["backdrop"].is_null()) << tools["backdrop"].dump();
  }

  // Closing the window keeps the typed signature and the drawn initials in the settings record.
  ASSERT_TRUE(server_->close_windows().has_value());
  const auto ended = window_->wait(std::chrono::seconds(60));
  ASSERT_TRUE(ended.has_value()) << ended.error();
  window_.reset();
  const auto storage = ui::testing::read_json(scratch_.path() / "xdg" / "Vellumor" / "data" / "storage.json");
  ASSERT_TRUE(storage.has_value());
  const json settings = json::parse((*storage)["Quirelet"].get<std::string>(), nullptr, false);
  EXPECT_EQ(settings["signature_text"], "Ann  Example");
  EXPECT_EQ(settings["signature"], nullptr);
  EXPECT_EQ(settings["signature_image"], nullptr);
  ASSERT_TRUE(settings["initials"].is_object()) << settings["initials"].dump();
  ASSERT_TRUE(settings["initials"].contains("Drawn"));
  EXPECT_EQ(settings["initials"]["Drawn"].size(), 1u);
}

// The two buttons beside the typed text's field: the check places what was typed, the cross
// throws it away, also though pressing either takes the keyboard focus from the field.
// A mark is placed by a click: a press dragged across the page with a mark tool places nothing.
TEST_F(FillSignWindow, ADragWithAMarkToolPlacesNothingAndAClickPlacesTheMark) {
  start_fill_sign(0);
  ok({"command", "id=sign.fill.check"});
  const auto from = screen(60, 250);
  const auto to = screen(160, 200);
  ok({"drag", "from=" + json({from[0], from[1]}).dump(), "to=" + json({to[0], to[1]}).dump(), "steps=8"});
  EXPECT_EQ(ok({"state"})["documents"][0]["dirty"], false) << "the drag placed a mark";
  click_page(60, 250);
  EXPECT_EQ(ok({"state"})["documents"][0]["dirty"], true) << "the click placed no mark";
}

// Activated without the pointer (an accessibility click on the pages), the tool places its mark
// where the pointer rests, as a click there does.
TEST_F(FillSignWindow, ActivatingThePagesPlacesTheMarkUnderThePointer) {
  start_fill_sign(0);
  ok({"command", "id=sign.fill.check"});
  const auto at = screen(60, 250);
  ok({"move", "x=" + std::to_string(at[0]), "y=" + std::to_string(at[1])});
  std::string pages;
  const json shown = ok({"inspect", "query=Pages", "role=GenericContainer"});
  for (const json& w : shown["widgets"]) {
    if (w.value("label", "") == "Pages") pages = w["id"].get<std::string>();
  }
  ASSERT_FALSE(pages.empty()) << shown.dump();
  EXPECT_EQ(ok({"state"})["documents"][0]["dirty"], false);
  ok({"click", "id=" + pages});
  EXPECT_EQ(ok({"state"})["documents"][0]["dirty"], true) << "the activation placed no mark";
}

TEST_F(FillSignWindow, WithFlatteningOnSavingDrawsTheMarksIntoThePageAsAStepUndoTakesBack) {
  start_fill_sign(0);
  ok({"command", "id=sign.fill.check"});
  click_page(60, 250);
  // Off: the mark is saved as the comment it is.
  ok({"key", "key=S", R"(modifiers=["command"])"});
  ASSERT_EQ(saved_comments().size(), 1u);
  ok({"set", "key=flatten-fill-sign", "value=true"});
  ok({"command", "id=sign.fill.cross"});
  click_page(100, 250);
  ok({"key", "key=S", R"(modifiers=["command"])"});
  EXPECT_EQ(ok({"state"})["notice"], "Saved doc.pdf");
  EXPECT_TRUE(saved_comments().empty()) << "both marks are part of the page now";
  // The flattening was a step of its own: undo gives the marks back as comments.
  ok({"key", "key=Z", R"(modifiers=["command"])"});
  ok({"set", "key=flatten-fill-sign", "value=false"});
  ok({"key", "key=S", R"(modifiers=["command"])"});
  EXPECT_EQ(saved_comments().size(), 2u);
}

TEST_F(FillSignWindow, TheTextFieldsButtonsPlaceOrDiscardWhatWasTyped) {
  start_fill_sign(0);
  // A pointer click in the middle of the button the accessibility tree names so.
  const auto press = [this](const std::string& label) {
    const json widgets = ok({"inspect", "query=" + label})["widgets"];
    const auto button = std::ranges::find_if(widgets, [&](const json& w) { return w.value("label", "") == label; });
    ASSERT_NE(button, widgets.end()) << widgets.dump();
    const json& r = (*button)["rect"];
    ok({"click", "x=" + std::to_string((r[0].get<double>() + r[2].get<double>()) / 2),
        "y=" + std::to_string((r[1].get<double>() + r[3].get<double>()) / 2)});
  };
  ok({"command", "id=sign.fill.text"});
  click_page(60, 150);
  ok({"type", "text=kept"});
  EXPECT_EQ(fill_sign()["text_entry"]["text"], "kept");
  // The field's letters are as large as the placed 10-point text: at the page's zoom (its width
  // on screen over its width in points), room for 8 characters of 6 points each.
  {
    const json widgets = ok({"inspect", "query=fill-text-edit"})["widgets"];
    const auto field =
        std::ranges::find_if(widgets, [](const json& w) { return w.value("label", "") == "fill-text-edit"; });
    ASSERT_NE(field, widgets.end()) << widgets.dump();
    const double page_zoom = (page_rect_[2].get<double>() - page_rect_[0].get<double>()) / kWidth;
    const json& r = (*field)["rect"];
    EXPECT_NEAR(r[2].get<double>() - r[0].get<double>(), 8 * 6 * page_zoom, 1);
  }
  press("Done adding text");
  EXPECT_EQ(fill_sign()["text_entry"], nullptr);
  click_page(200, 100);
  ok({"type", "text=dropped"});
  EXPECT_EQ(fill_sign()["text_entry"]["text"], "dropped");
  press("Discard this text (Esc)");
  EXPECT_EQ(fill_sign()["text_entry"], nullptr);
  // The two buttons tell what they do in English whatever the interface language.
  ok({"set", "key=language", "value=de"});
  click_page(200, 100);
  ok({"type", "text=again"});
  // The hover text under the pointer resting on each.
  for (const std::string label : {"Done adding text", "Discard this text (Esc)"}) {
    const json widgets = ok({"inspect", "query=" + label})["widgets"];
    const auto button = std::ranges::find_if(widgets, [&](const json& w) { return w.value("label", "") == label; });
    ASSERT_NE(button, widgets.end()) << label;
    const json& r = (*button)["rect"];
    ok({"move", "x=" + std::to_string((r[0].get<double>() + r[2].get<double>()) / 2),
        "y=" + std::to_string((r[1].get<double>() + r[3].get<double>()) / 2)});
    std::string shown;
    for (int i = 0; i < 40 && shown.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const json tree = ok({"inspect"});
      for (const json& w : tree["widgets"]) {
        if (w.value("role", "") == "Tooltip") shown = w.value("label", "");
      }
    }
    EXPECT_EQ(shown, label);
  }
  press("Discard this text (Esc)");
  EXPECT_EQ(fill_sign()["text_entry"], nullptr);
  ok({"set", "key=language", "value=en"});

  ok({"command", "id=file.save"});
  const json comments = saved_comments();
  const json* kept = find_comment(comments, "FreeText", 0);
  ASSERT_NE(kept, nullptr) << comments.dump();
  EXPECT_EQ((*kept)["contents"], "kept");
  EXPECT_EQ(find_comment(comments, "FreeText", 1), nullptr) << comments.dump();
}

// Some pixel within 3 points of (x, y) is the picture's red.
bool red_near(const ui::testing::Picture& shot, std::array<double, 2> at) {
  for (int dy = -3; dy <= 3; ++dy) {
    for (int dx = -3; dx <= 3; ++dx) {
      const int x = static_cast<int>(std::lround(at[0])) + dx, y = static_cast<int>(std::lround(at[1])) + dy;
      if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) continue;
      const auto c = shot.at(x, y);
      if (c[0] > 170 && c[1] < 70 && c[2] < 70) return true;
    }
  }
  return false;
}

TEST_F(FillSignWindow, APictureSignatureFollowsThePointerAndTurnsWithThePage) {
  write_picture();
  start_fill_sign(90);
  // The Fill & Sign tool panel offers to add a signature while none is saved.
  save_picture_signature();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(ok({"inspect", "query=Add signature"})["widgets"].empty());
  EXPECT_FALSE(ok({"inspect", "query=Use signature"})["widgets"].empty());
  EXPECT_FALSE(ok({"inspect", "query=Add initials"})["widgets"].empty());

  // On a page turned by 90 the picture runs along the page's +y, which is to the right on
  // screen: 96 x 32 points (128 x 42.7 screen points at 100 %), its left edge at the pointer.
  const json rect = page_rect_;
  const double x = rect[0].get<double>() + 60, y = rect[1].get<double>() + 80;
  for (const double dx : {0.0, 90.0}) {
    SCOPED_TRACE(dx);
    ok({"move", "x=" + std::to_string(x + dx), "y=" + std::to_string(y + dx / 2)});
    const json preview = fill_sign()["preview"];
    ASSERT_TRUE(preview.is_array()) << "no preview under the pointer";
    EXPECT_NEAR(preview[0].get<double>(), x + dx, 1);
    EXPECT_NEAR((preview[1].get<double>() + preview[3].get<double>()) / 2, y + dx / 2, 1);
    EXPECT_NEAR(preview[2].get<double>() - preview[0].get<double>(), 96 * 4.0 / 3, 1.5);
    EXPECT_NEAR(preview[3].get<double>() - preview[1].get<double>(), 32 * 4.0 / 3, 1.5);
  }
  // The picture itself is drawn in that box, turned with the page: its red left half on the
  // left, its clear right half showing the page.
  bool red_left = false, red_right = true;
  for (int i = 0; i < 40 && (!red_left || red_right); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto shot = screenshot("fill_sign_image_preview.png");
    red_left = red_near(shot, {x + 90 + 32, y + 45});
    red_right = red_near(shot, {x + 90 + 96, y + 45});
  }
  EXPECT_TRUE(red_left) << "the picture's red half under the pointer";
  EXPECT_FALSE(red_right) << "its clear half shows the page";
  ok({"click", "x=" + std::to_string(x + 90), "y=" + std::to_string(y + 45)});
  ok({"command", "id=file.save"});
  const json comments = saved_comments();
  ASSERT_EQ(comments.size(), 1u);
  EXPECT_EQ(comments[0]["type"], "Stamp");
  // Display rectangle: the stamp's left edge where the pointer was, 96 wide and 32 high as seen.
  const json& r = comments[0]["rect"];
  const double left = rect[0].get<double>(), top = rect[1].get<double>();
  EXPECT_NEAR(r[0].get<double>(), (x + 90 - left) * 0.75, 1);
  EXPECT_NEAR((r[1].get<double>() + r[3].get<double>()) / 2, (y + 45 - top) * 0.75, 1);
  EXPECT_NEAR(r[2].get<double>() - r[0].get<double>(), 96, 1);
  EXPECT_NEAR(r[3].get<double>() - r[1].get<double>(), 32, 1);
  // The pencil beside the preview, a 26-point icon button, opens the pad on the saved picture.
  json change;
  for (int i = 0; i < 100 && !change.is_object(); ++i) {
    const json found = ok({"inspect", "query=signature"})["widgets"];
    for (const json& w : found) {
      if (w.value("label", "") == "Change signature" && w.value("clickable", false)) change = w;
    }
    if (!change.is_object()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(change.is_object()) << "no button to change the signature";
  const json& c = change["rect"];
  EXPECT_NEAR(c[2].get<double>() - c[0].get<double>(), 26, 1);
  EXPECT_NEAR(c[3].get<double>() - c[1].get<double>(), 26, 1);
  ok({"click", "x=" + std::to_string((c[0].get<double>() + c[2].get<double>()) / 2),
      "y=" + std::to_string((c[1].get<double>() + c[3].get<double>()) / 2)});
  EXPECT_EQ(ok({"state"})["dialog"], "Signature");
  EXPECT_EQ(fill_sign()["pad"]["mode"], "image");
  ok({"key", "key=Escape"});
  EXPECT_EQ(ok({"state"})["dialog"], nullptr);
  EXPECT_EQ(fill_sign()["signature"], "image");
  // Removing it brings "Add signature" back in the Fill & Sign tools.
  ok({"screenshot", "--out", "/tmp/fill_sign_panel.png"});
  ok({"click", "label=Remove saved signature"});
  EXPECT_EQ(fill_sign()["signature"], "none");
  EXPECT_FALSE(ok({"inspect", "query=Add signature"})["widgets"].empty());
}

// Whether the selection's blue (its outline or a handle's ring) shows within 4 pixels of `at`.
bool selection_blue_near(const ui::testing::Picture& shot, std::array<double, 2> at) {
  for (int dy = -4; dy <= 4; ++dy) {
    for (int dx = -4; dx <= 4; ++dx) {
      const int x = static_cast<int>(std::lround(at[0])) + dx, y = static_cast<int>(std::lround(at[1])) + dy;
      if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) continue;
      const auto c = shot.at(x, y);
      if (c[0] < 90 && c[2] > 180 && c[2] > c[0] + 90) return true;
    }
  }
  return false;
}

TEST_F(FillSignWindow, APlacedSignatureIsDraggedWithItsPictureAndKeepsItsShapeWhenACornerResizesIt) {
  write_picture();
  start_fill_sign(0);
  save_picture_signature();
  if (HasFatalFailure()) return;
  // Placed with its left edge at the click, centred on it: 96 x 32 points from (60, 184).
  click_page(60, 200);
  ok({"key", "key=Escape"});
  const auto stamp = [&] {
    ok({"command", "id=file.save"});
    const json comments = saved_comments();
    EXPECT_EQ(comments.size(), 1u);
    return comments.empty() ? std::array<double, 4>{} : user_rect(comments[0]);
  };
  const auto placed = stamp();
  ASSERT_NEAR(placed[0], 60, 1);
  ASSERT_NEAR(placed[1], 184, 1);
  ASSERT_NEAR(placed[2] - placed[0], 96, 1);

  const auto at = [&](double x, double y) { return screen(x, y); };
  const auto point = [](std::array<double, 2> p) { return json({p[0], p[1]}).dump(); };
  ok({"click", "x=" + std::to_string(at(108, 200)[0]), "y=" + std::to_string(at(108, 200)[1])});
  // Selecting it draws the page once more without it.
  const auto backdrop_ready = [&] {
    json backdrop;
    for (int i = 0; i < 200; ++i) {
      backdrop = ok({"state"})["comment_tools"]["backdrop"];
      if (backdrop.is_object() && backdrop["ready"] == true) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return backdrop;
  };
  EXPECT_EQ(backdrop_ready(), json({{"page", 1}, {"index", 0}, {"ready", true}, {"carried", false}}));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // not a double click
  // Half-way through the move the picture is already where the pointer put it, and its old place
  // shows the page without it.
  ok({"drag", "from=" + point(at(108, 200)), "to=" + point(at(208, 120)), "steps=10", "release=false"});
  {
    const auto shot = screenshot("signature_dragged.png");
    std::error_code ignored;
    fs::copy_file(scratch_.path() / "signature_dragged.png", "/tmp/fill_sign_signature_dragged.png",
                  fs::copy_options::overwrite_existing, ignored);
    EXPECT_TRUE(red_near(shot, at(184, 120))) << "the picture's red half at its new place";
    EXPECT_FALSE(red_near(shot, at(232, 120))) << "its clear half shows the page";
    EXPECT_FALSE(red_near(shot, at(184, 150))) << "nothing above the moved box";
    EXPECT_FALSE(red_near(shot, at(84, 200))) << "the old place still shows the picture's red";
    // The carried picture stands for the selection: no frame or handle round it while it moves.
    EXPECT_FALSE(selection_blue_near(shot, {at(256, 120)[0] + 2, at(256, 120)[1]})) << "a handle on the moved box";
    EXPECT_FALSE(selection_blue_near(shot, {at(208, 136)[0], at(208, 136)[1] - 2})) << "an outline on the moved box";
  }
  ok({"click", "x=" + std::to_string(at(208, 120)[0]), "y=" + std::to_string(at(208, 120)[1])});
  // The carried picture stays over the page only until the page's fresh image shows the stamp at
  // its new place; the signature stays selected.
  json after_move;
  for (int i = 0; i < 200; ++i) {
    after_move = ok({"state"})["comment_tools"]["backdrop"];
    if (after_move.is_object() && after_move["carried"] == false) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(after_move, json({{"page", 1}, {"index", 0}, {"ready", true}, {"carried", false}}));
  const auto moved = stamp();
  EXPECT_NEAR(moved[0], 160, 1.5);
  EXPECT_NEAR(moved[1], 104, 1.5);
  EXPECT_NEAR(moved[2] - moved[0], 96, 1);

  // A corner keeps the picture's 3:1 shape and follows the larger change; an edge handle moves
  // its own edge only. Handles lie 2 screen points outside the box.
  struct Resize {
    const char* name;
    bool corner;                 // the bottom-right corner, else the right middle
    std::array<double, 2> by;    // screen points
    std::array<double, 2> grab;  // the handle's offset from the box on screen
  };
  const Resize resizes[] = {
      {"bottom-right corner", true, {60, 5}, {2, 2}},
      {"right middle", false, {30, 0}, {2, 0}},
  };
  std::array<double, 4> box = moved;
  for (const Resize& r : resizes) {
    SCOPED_TRACE(r.name);
    // A click on it keeps it selected whatever the save did; the handles belong to a selection.
    const auto middle = at((box[0] + box[2]) / 2, (box[1] + box[3]) / 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ok({"click", "x=" + std::to_string(middle[0]), "y=" + std::to_string(middle[1])});
    const auto on_box = at(box[2], r.corner ? box[1] : (box[1] + box[3]) / 2);
    const std::array<double, 2> grab{on_box[0] + r.grab[0], on_box[1] + r.grab[1]};
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ok({"drag", "from=" + point(grab), "to=" + point({grab[0] + r.by[0], grab[1] + r.by[1]}), "steps=10"});
    const auto after = stamp();
    EXPECT_NEAR(after[2] - after[0], box[2] - box[0] + r.by[0] * 0.75, 1.5);
    EXPECT_NEAR(after[0], box[0], 1) << "the left edge stays";
    EXPECT_NEAR(after[3], box[3], 1) << "the top stays";
    if (r.corner) {
      EXPECT_NEAR((after[2] - after[0]) / (after[3] - after[1]), 3, 0.05);
    } else {
      EXPECT_NEAR(after[1], box[1], 1) << "the bottom moved with the right edge";
    }
    box = after;
  }
}

// A locked signature is no picture the Select tool carries: selecting it builds no backdrop, and
// its corner handle drags the outline freely instead of holding the picture's 3:1 shape.
TEST_F(FillSignWindow, ALockedSignatureKeepsNoShapeWhileItsCornerIsDragged) {
  write_picture();
  start_fill_sign(0);
  save_picture_signature();
  if (HasFatalFailure()) return;
  click_page(60, 200);
  ok({"key", "key=Escape"});
  const auto middle = screen(108, 200);
  const std::string mx = "x=" + std::to_string(middle[0]), my = "y=" + std::to_string(middle[1]);
  ok({"click", mx, my, "button=right"});
  ok({"click", "label=Properties\u2026"});
  ok({"click", "label=Locked"});
  ok({"click", "label=OK"});
  ok({"command", "id=file.save"});
  const json comments = saved_comments();
  ASSERT_EQ(comments.size(), 1u);
  ASSERT_EQ(comments[0]["locked"], true);
  const auto box = user_rect(comments[0]);

  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // not a double click
  ok({"click", mx, my});
  ASSERT_EQ(ok({"state"})["active"]["selected_comment"], json({{"page", 1}, {"index", 1}}));
  EXPECT_TRUE(ok({"state"})["comment_tools"]["backdrop"].is_null());
  // The bottom-right handle lies 2 screen points outside the box; 60 across and 5 down moves the
  // bottom edge 5 down when free, 20 down when the 3:1 shape is held.
  const auto corner = screen(box[2], box[1]);
  const std::array<double, 2> grab{corner[0] + 2, corner[1] + 2};
  const auto point = [](std::array<double, 2> p) { return json({p[0], p[1]}).dump(); };
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ok({"drag", "from=" + point(grab), "to=" + point({grab[0] + 60, grab[1] + 5}), "steps=10", "release=false"});
  const auto shot = screenshot("locked_resize.png");
  const double across = (screen(box[0], 0)[0] + corner[0] + 60) / 2;
  EXPECT_TRUE(selection_blue_near(shot, {across, corner[1] + 5})) << "the bottom edge where the pointer put it";
  EXPECT_FALSE(selection_blue_near(shot, {across, corner[1] + 20})) << "a bottom edge held to the picture's shape";
}

// The picture carried by the pointer is the signature's own, not the page's pixels under its old
// box: a second signature lying over the right half of the first stays where it is while the
// first is dragged away, and the carried picture's clear half shows the page, not that one.
TEST_F(FillSignWindow, ADraggedSignatureCarriesItsOwnPictureNotWhatLiesOverIt) {
  write_picture();
  start_fill_sign(0);
  save_picture_signature();
  if (HasFatalFailure()) return;
  // 96 x 32 points each: the first from x 60, the second from x 108, over the first's right half.
  click_page(60, 200);
  click_page(108, 200);
  ok({"key", "key=Escape"});
  ok({"command", "id=file.save"});
  ASSERT_EQ(saved_comments().size(), 2u);

  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const auto at = [&](double x, double y) { return screen(x, y); };
  // The first one's left quarter lies under no other comment.
  ASSERT_TRUE(person->click(at(72, 200)[0], at(72, 200)[1]).has_value());
  json backdrop;
  for (int i = 0; i < 200; ++i) {
    backdrop = ok({"state"})["comment_tools"]["backdrop"];
    if (backdrop.is_object() && backdrop["ready"] == true) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(backdrop, json({{"page", 1}, {"index", 0}, {"ready", true}, {"carried", false}}));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // not a double click
  // Frames go by with the button down, as in a person's drag: each answer comes from a frame of its own.
  const auto frames_go_by = [&] {
    for (int i = 0; i < 4; ++i) ok({"state"});
  };
  ASSERT_TRUE(person->press(at(72, 200)[0], at(72, 200)[1]).has_value());
  frames_go_by();
  ASSERT_TRUE(person->hover(at(122, 160)[0], at(122, 160)[1]).has_value());
  frames_go_by();
  ASSERT_TRUE(person->hover(at(172, 120)[0], at(172, 120)[1]).has_value());
  frames_go_by();
  ASSERT_EQ(ok({"state"})["comment_tools"]["dragging"], "move");
  // Moved by (+100, -80): the first one's box is now x 160..256, y 104..136.
  bool carried = false;
  for (int i = 0; i < 100 && !carried; ++i) {
    carried = red_near(screenshot("signature_own_picture.png"), at(184, 120));
    if (!carried) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const auto shot = screenshot("signature_own_picture.png");
  EXPECT_TRUE(red_near(shot, at(184, 120))) << "the carried picture's red half";
  EXPECT_FALSE(red_near(shot, at(232, 120))) << "the second signature's red travels with the first";
  EXPECT_TRUE(red_near(shot, at(132, 200))) << "the second signature keeps its place";
  EXPECT_FALSE(red_near(shot, at(84, 200))) << "the first one's old place shows the page";
  ASSERT_TRUE(person->let_go().has_value());
}

// "Apply" waits for a mark worth keeping: typed text that is not white space alone and holds at
// most 256 characters in all (white space counts) however many bytes they take, or a drawn
// stroke of more than one point.
TEST_F(FillSignWindow, ApplyWaitsForASignatureWorthKeeping) {
  start_fill_sign(0);
  ok({"command", "id=sign.fill.signature.change"});
  ASSERT_EQ(ok({"state"})["dialog"], "Signature");
  std::string accented;
  for (int i = 0; i < 256; ++i) accented += "\u00e9";
  struct Case {
    std::string text;
    bool enabled;
  };
  const Case cases[] = {{"   ", false},
                        {"  ab  ", true},
                        {std::string(256, 'a'), true},
                        {std::string(257, 'a'), false},
                        {"  " + std::string(252, 'a') + "  ", true},
                        {std::string(256, 'a') + " ", false},
                        {accented, true},
                        {accented + "\u00e9", false}};
  for (const Case& c : cases) {
    press(find("TextInput", "Name"));
    ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
    ok({"key", "key=Backspace"});
    ok({"type", "text=" + c.text});
    ASSERT_EQ(fill_sign()["pad"]["text"], c.text);
    EXPECT_EQ(find("Button", "Apply").value("enabled", !c.enabled), c.enabled) << c.text.size() << " bytes";
  }
  // A disabled "Apply" keeps the dialog open.
  press(find("Button", "Apply"));
  EXPECT_EQ(ok({"state"})["dialog"], "Signature");

  // Drawn: a click leaves a stroke of one point, which is not yet a signature; a drag is.
  press(find("Button", "Draw"));
  const json pad = find("Button", "Signature pad");
  press(pad);
  EXPECT_EQ(fill_sign()["pad"]["strokes"], 1);
  EXPECT_FALSE(find("Button", "Apply").value("enabled", true));
  {
    // A stroke is a line through its points: a stroke of one point leaves the white pad as it was.
    const int cx = static_cast<int>(std::stod(centre(pad, 0))), cy = static_cast<int>(std::stod(centre(pad, 1)));
    const auto shot = screenshot("fill_sign_pad_click.png");
    int inked = 0;
    for (int dy = -4; dy <= 4; ++dy) {
      for (int dx = -4; dx <= 4; ++dx) inked += shot.at(cx + dx, cy + dy)[0] < 200 ? 1 : 0;
    }
    EXPECT_EQ(inked, 0) << "the click left a mark on the pad";
  }
  const double x = pad["rect"][0].get<double>() + 40, y = pad["rect"][3].get<double>() - 40;
  ok({"drag", "from=" + json({x, y}).dump(), "to=" + json({x + 120, y - 60}).dump()});
  EXPECT_TRUE(find("Button", "Apply").value("enabled", false));
  press(find("Button", "Apply"));
  EXPECT_EQ(ok({"state"})["dialog"], nullptr);
  EXPECT_EQ(fill_sign()["signature"], "drawn");
}

// The pad names what it makes or changes; each mode keeps its own work while another is shown;
// the pen runs along the pad's edge when dragged past it; a file that is not a picture is refused
// with the import notice and the picture shown before stays; Clear empties every mode.
TEST_F(FillSignWindow, ThePadKeepsEachModesWorkAndRefusesAFileThatIsNotAPicture) {
  write_picture();
  start_fill_sign(0);
  const fs::path text_file = scratch_.path() / "notes.png";
  std::ofstream(text_file) << "not a picture\n";
  std::ofstream(answers(), std::ios::trunc) << text_file.string() << "\n"
                                            << picture_path().string() << "\n"
                                            << text_file.string() << "\n";
  ok({"command", "id=sign.fill.signature"});
  ASSERT_EQ(ok({"state"})["dialog"], "Signature");
  EXPECT_FALSE(ok({"inspect", "query=Create signature"})["widgets"].empty());
  press(find("TextInput", "Name"));
  ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
  ok({"key", "key=Backspace"});
  ok({"type", "text=Ann"});

  // A mode button takes the press itself: a press on "Draw" that is let go elsewhere, as when the
  // dialog moves under the pointer, still chooses drawing.
  {
    const json draw = find("Button", "Draw");
    const double dx = std::stod(centre(draw, 0)), dy = std::stod(centre(draw, 1));
    ok({"drag", "from=" + json({dx, dy}).dump(), "to=" + json({dx, dy + 200}).dump()});
    EXPECT_EQ(fill_sign()["pad"]["mode"], "draw");
    press(find("Button", "Type"));
    EXPECT_EQ(fill_sign()["pad"]["mode"], "type");
  }
  press(find("Button", "Draw"));
  const json pad = find("Button", "Signature pad");
  const double x = pad["rect"][2].get<double>() - 60, y = pad["rect"][3].get<double>() - 30;
  ok({"drag", "from=" + json({x, y}).dump(), "to=" + json({x + 150, y + 100}).dump()});
  const json drawn = fill_sign()["pad"];
  EXPECT_EQ(drawn["strokes"], 1);
  ASSERT_TRUE(drawn["last_point"].is_array()) << drawn.dump();
  EXPECT_NEAR(drawn["last_point"][0].get<double>(), 1.0, 1e-4);
  EXPECT_NEAR(drawn["last_point"][1].get<double>(), 0.0, 1e-4);

  press(find("Button", "Image"));
  const std::string refused = "Couldn't import the signature image: Choose a PNG or JPEG image.";
  const auto notice = [&] { return ok({"state"})["notice"]; };
  press(find("Button", "Browse\u2026"));
  for (int i = 0; i < 100 && notice() != refused; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(notice(), refused);
  EXPECT_TRUE(fill_sign()["pad"]["image"].is_null());
  press(find("Button", "Browse\u2026"));
  EXPECT_EQ(pad_when([](const json& p) { return !p["image"].is_null(); })["image"], json({300, 100}));
  EXPECT_EQ(notice(), nullptr);
  // In another language only the notice's frame is translated, not the decoder's reason.
  ok({"set", "key=language", "value=de"});
  const std::string refused_de = "Das Signaturbild konnte nicht importiert werden: Choose a PNG or JPEG image.";
  for (int i = 0; i < 100 && ok({"inspect", "query=Durchsuchen"})["widgets"].empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  press(find("Button", "Durchsuchen\u2026"));
  for (int i = 0; i < 100 && notice() != refused_de; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(notice(), refused_de);
  ok({"set", "key=language", "value=en"});
  EXPECT_EQ(fill_sign()["pad"]["image"], json({300, 100}));
  // The picker offers images only, under the system's own title.
  std::ifstream asked(answers().string() + ".asked");
  const std::string asked_text((std::istreambuf_iterator<char>(asked)), std::istreambuf_iterator<char>());
  EXPECT_NE(asked_text.find("open_file\t\tImage: png jpg jpeg\t"), std::string::npos) << asked_text;

  press(find("Button", "Type"));
  const json typed = fill_sign()["pad"];
  EXPECT_EQ(typed["mode"], "type");
  EXPECT_EQ(typed["text"], "Ann");
  EXPECT_EQ(typed["strokes"], 1);
  press(find("Button", "Clear"));
  const json cleared = fill_sign()["pad"];
  EXPECT_EQ(cleared["text"], "");
  EXPECT_EQ(cleared["strokes"], 0);
  EXPECT_TRUE(cleared["image"].is_null());
  EXPECT_FALSE(find("Button", "Apply").value("enabled", true));

  press(find("TextInput", "Name"));
  ok({"type", "text=Bo"});
  press(find("Button", "Apply"));
  EXPECT_EQ(ok({"state"})["dialog"], nullptr);
  EXPECT_EQ(fill_sign()["signature"], "typed");
  // Changing it opens the saved text under the heading that says so; Cancel keeps it.
  ok({"command", "id=sign.fill.signature.change"});
  EXPECT_FALSE(ok({"inspect", "query=Change signature"})["widgets"].empty());
  EXPECT_EQ(fill_sign()["pad"]["text"], "Bo");
  EXPECT_EQ(fill_sign()["pad"]["changing"], true);
  press(find("Button", "Cancel"));
  EXPECT_EQ(ok({"state"})["dialog"], nullptr);
  EXPECT_EQ(fill_sign()["signature"], "typed");
}

// Started in German, the import notice's frame is German while the refused picture's reason is
// the decoder's own sentence.
TEST_F(FillSignWindow, InAnotherLanguageOnlyTheImportNoticesFrameIsTranslated) {
  const fs::path text_file = scratch_.path() / "notes.png";
  std::ofstream(text_file) << "not a picture\n";
  std::ofstream(answers()) << text_file.string() << "\n";
  start(one_page_pdf(0),
        {{"QUIRELET_DIALOG_ANSWERS", answers().string()}, {"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "de"}});
  ok({"command", "id=sign.fill.signature"});
  ASSERT_EQ(ok({"state"})["dialog"], "Signature");
  // The dialog settles into its size over the first frames: the mode is chosen once it stands.
  const auto browse_shown = [&] { return !ok({"inspect", "query=Durchsuchen\u2026"})["widgets"].empty(); };
  for (int i = 0; i < 50 && !browse_shown(); ++i) {
    press(find("Button", "Bild"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  press(find("Button", "Durchsuchen\u2026"));
  const std::string refused = "Das Signaturbild konnte nicht importiert werden: Choose a PNG or JPEG image.";
  const auto notice = [&] { return ok({"state"})["notice"]; };
  for (int i = 0; i < 100 && notice() != refused; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(notice(), refused);
}

}  // namespace
}  // namespace quirelet::gui
