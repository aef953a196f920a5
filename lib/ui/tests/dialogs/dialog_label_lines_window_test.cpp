// A dialog's row label stands on the text line of the field, box or button beside it, at 1.5
// pixels per point: the same word typed into a field and written in its label inks the same
// rows of pixels, and a label sits as far from its box's top as from its bottom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "blank_pages.hpp"
#include "glyph_ink.hpp"
#include "quirelet/testing/testing.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;

constexpr double kScale = 1.5;

class DialogLabelLines : public WindowSession {
 protected:
  void SetUp() override {
    start_window({}, {}, Screen{.dpi = 144});
    if (IsSkipped()) return;
    const std::filesystem::path file = scratch_.path() / "two.pdf";
    std::ofstream(file, std::ios::binary) << testing_pages::blank_pages_pdf(2, 300, 200);
    ok({"open", "path=" + file.string()});
    (void)state_with_page();
  }

  // The rectangle of the widget of that role and label, waited for up to five seconds.
  json wait_rect(const std::string& label, const std::string& role) {
    json r = nullptr;
    for (int i = 0; i < 100 && r.is_null(); ++i) {
      r = rect_of_role(label, role);
      if (r.is_null()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(r.is_null()) << "no " << role << " " << label;
    return r.is_null() ? json::array({0, 0, 0, 0}) : r;
  }

  void open_dialog(const std::string& id, const std::string& dialog, const std::string& tab) {
    command(id);
    // The properties dialog's state names its tab too.
    state_when(
        [&](const json& s) { return s["dialog"].is_string() && s["dialog"].get<std::string>().starts_with(dialog); },
        "the dialog never opened");
    if (!tab.empty()) press(tab);
  }

  void close_dialog() {
    ok({"key", "key=Escape"});
    state_when([](const json& s) { return s["dialog"].is_null(); }, "the dialog never closed");
  }

  // The rows the whole word inks within [x0, x1) across the rows of the field `r` less its edges,
  // in pixels. Letters that touch in one place and not in the other (the "y" of "Keywords" under
  // its "e") would make a single letter's rows differ, a word's rows do not.
  static ui::testing::GlyphInk word_ink(const ui::testing::Picture& shot, const json& r, double x0, double x1) {
    const auto px = [](double points) { return static_cast<int>(std::lround(points * kScale)); };
    const auto glyphs =
        ui::testing::glyph_inks(shot, px(x0), px(r[1].get<double>() + 3), px(x1), px(r[3].get<double>() - 3));
    ui::testing::GlyphInk word;
    for (const auto& g : glyphs) {
      if (word.ink == 0) word = g;
      word.y0 = std::min(word.y0, g.y0);
      word.y1 = std::max(word.y1, g.y1);
      word.ink += g.ink;
    }
    return word;
  }
};

TEST_F(DialogLabelLines, AWordTypedInAFieldInksTheRowsOfTheSameWordInItsLabel) {
  if (IsSkipped()) return;
  struct Case {
    const char* command;
    const char* dialog;
    const char* label;
  };
  const Case cases[] = {
      {"file.properties", "Properties", "Title"},
      {"file.properties", "Properties", "Keywords"},
      {"page.number", "NumberPages", "Prefix"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    open_dialog(c.command, c.dialog, "");
    const json field = wait_rect(c.label, "TextInput");
    ok({"click", "x=" + std::to_string((field[0].get<double>() + field[2].get<double>()) / 2),
        "y=" + std::to_string((field[1].get<double>() + field[3].get<double>()) / 2)});
    ok({"type", std::string("text=") + c.label});
    const json label = wait_rect(c.label, "Label");
    // A click on the label ends the typing, so no caret stands beside the typed word.
    ok({"click", "x=" + std::to_string((label[0].get<double>() + label[2].get<double>()) / 2),
        "y=" + std::to_string((label[1].get<double>() + label[3].get<double>()) / 2)});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const ui::testing::Picture shot = take_screenshot("lines.png");
    // The field's frame edge is left out: only the words inside it.
    const auto typed = word_ink(shot, field, field[0].get<double>() + 3, field[2].get<double>() - 3);
    const auto written = word_ink(shot, field, label[0].get<double>(), label[2].get<double>());
    ASSERT_GT(typed.ink, 0) << "nothing typed shows in the field";
    ASSERT_GT(written.ink, 0) << "the label is not on the field's rows";
    EXPECT_NEAR(written.y0, typed.y0, 1);
    EXPECT_NEAR(written.y1, typed.y1, 1);
    close_dialog();
  }
}

TEST_F(DialogLabelLines, ALabelIsCentredOnTheFramedBoxBesideIt) {
  if (IsSkipped()) return;
  struct Case {
    const char* command;
    const char* dialog;
    const char* tab;
    const char* label;
    const char* control;
    const char* role;
  };
  const Case cases[] = {
      {"file.properties", "Properties", "Initial View", "Navigation tab", "Navigation tab", "ComboBox"},
      {"file.properties", "Properties", "Initial View", "Open to page", "Open to page", "TextInput"},
      {"page.number", "NumberPages", "", "Style", "Style", "ComboBox"},
      {"page.number", "NumberPages", "", "Pages", "From page", "TextInput"},
      {"page.rotate_dialog", "RotatePages", "", "Direction:", "Direction:", "ComboBox"},
      {"page.boxes", "PageBoxes", "", "Units", "Units", "ComboBox"},
      {"page.boxes", "PageBoxes", "", "Top", "Top", "TextInput"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    open_dialog(c.command, c.dialog, c.tab);
    const json control = wait_rect(c.control, c.role);
    const json label = wait_rect(c.label, "Label");
    const double control_middle = (control[1].get<double>() + control[3].get<double>()) / 2;
    const double label_middle = (label[1].get<double>() + label[3].get<double>()) / 2;
    EXPECT_NEAR(label_middle, control_middle, 1);
    // Beside it, not above or below.
    EXPECT_LT(label[2].get<double>(), control[0].get<double>());
    close_dialog();
  }
}

// A round choice is taller than a field; its words still share the label's baseline: the flat
// feet of "P" and "A" end on one row of pixels.
TEST_F(DialogLabelLines, ALabelSharesTheBaselineOfTheRoundChoiceBesideIt) {
  if (IsSkipped()) return;
  open_dialog("page.rotate_dialog", "RotatePages", "");
  const json choice = wait_rect("All", "Button");
  const json label = wait_rect("Pages:", "Label");
  const ui::testing::Picture shot = take_screenshot("round.png");
  const auto px = [](double points) { return static_cast<int>(std::lround(points * kScale)); };
  const int top = px(choice[1].get<double>());
  const int bottom = px(choice[3].get<double>());
  const auto written =
      ui::testing::glyph_inks(shot, px(label[0].get<double>()), top, px(label[2].get<double>()), bottom);
  // The circle comes first, then the word.
  const auto beside =
      ui::testing::glyph_inks(shot, px(choice[0].get<double>()), top, px(choice[2].get<double>()), bottom);
  ASSERT_FALSE(written.empty());
  ASSERT_GE(beside.size(), 2U);
  EXPECT_NEAR(written.front().y1, beside[1].y1, 1);
  close_dialog();
}

// A Document Properties label wider than the label column's least width widens the column: a
// long font name stands on one line, as high as a short one, instead of breaking inside the word.
TEST_F(DialogLabelLines, ALongFontNameStandsOnOneLineInDocumentProperties) {
  if (IsSkipped()) return;
  const std::string long_name = "LongFontNameForTheLabelColumn-SemiboldItalic";
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> >>");
  pdf.add_stream("", "BT /F1 12 Tf 20 150 Td (long) Tj /F2 12 Tf 0 -30 Td (short) Tj ET");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /" + long_name + " >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const std::filesystem::path file = scratch_.path() / "fonts.pdf";
  std::ofstream(file, std::ios::binary) << pdf.build("/Root 1 0 R");
  ok({"open", "path=" + file.string()});
  state_when(
      [](const json& s) {
        for (const json& d : s["documents"]) {
          if (d.value("active", false) && d.value("name", "") == "fonts.pdf") return true;
        }
        return false;
      },
      "the document with the fonts never became the active one");
  open_dialog("file.properties", "Properties", "Fonts");
  const auto height = [](const json& r) { return r[3].get<double>() - r[1].get<double>(); };
  json long_label = wait_rect(long_name, "Label");
  const json short_label = wait_rect("Helvetica", "Label");
  // The column takes the label's width from the frame that drew it first.
  for (int i = 0; i < 100 && height(long_label) > height(short_label) + 1; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    long_label = wait_rect(long_name, "Label");
  }
  EXPECT_NEAR(height(long_label), height(short_label), 1);
  EXPECT_GT(long_label[2].get<double>() - long_label[0].get<double>(), 140);
  // The value beside it starts after the whole name.
  const json value = wait_rect("Type1 \u00b7 Not embedded (substituted)", "Label");
  EXPECT_GT(value[0].get<double>(), long_label[2].get<double>());
  close_dialog();
}

}  // namespace
}  // namespace quirelet::gui
