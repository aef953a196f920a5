// The fields banner of the real window: it counts a form's fields, its toggle highlights every
// shown widget (required ones in red, the others in blue, radio buttons as circles), the choice
// carries over to the next document opened, and dismissing the banner leaves the highlights.
#include <gtest/gtest.h>

#include <fstream>

#include "page_view_window.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
using view_testing::PageViewWindow;
using view_testing::rect_of;
namespace fs = std::filesystem;

constexpr double kPageWidth = 400;
constexpr double kPageHeight = 300;

// A required text field "Need" (60, 200)-(180, 222), an optional one "Maybe" (60, 150)-(180, 172),
// a hidden one "Secret" (220, 150)-(340, 172), a radio button "Pick" (220, 200)-(240, 220) and a
// push button "Go": five fields on a light grey page.
std::string form() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R 7 0 R 8 0 R 10 0 R] >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R /Annots [5 0 R 6 0 R 7 0 R 9 0 R 10 0 R] "
      ">>");
  pdf.add_stream("", "0.9 g 0 0 400 300 re f\n");
  pdf.add("<< /FT /Tx /Ff 2 /T (Need) /Type /Annot /Subtype /Widget /Rect [60 200 180 222] /P 3 0 R >>");
  pdf.add("<< /FT /Tx /T (Maybe) /Type /Annot /Subtype /Widget /Rect [60 150 180 172] /P 3 0 R >>");
  pdf.add("<< /FT /Tx /T (Secret) /F 2 /Type /Annot /Subtype /Widget /Rect [220 150 340 172] /P 3 0 R >>");
  pdf.add("<< /FT /Btn /Ff 49152 /T (Pick) /Kids [9 0 R] >>");
  pdf.add("<< /Parent 8 0 R /Type /Annot /Subtype /Widget /Rect [220 200 240 220] /P 3 0 R /AS /Off >>");
  pdf.add("<< /FT /Btn /Ff 65536 /T (Go) /Type /Annot /Subtype /Widget /Rect [60 100 140 122] /P 3 0 R >>");
  return pdf.build("/Root 1 0 R");
}

class FormHighlightWindow : public PageViewWindow {
 protected:
  std::pair<int, int> screen(const json& page, double x, double y) const {
    const double scale = (page[2].get<double>() - page[0].get<double>()) / kPageWidth;
    return {static_cast<int>(page[0].get<double>() + x * scale),
            static_cast<int>(page[1].get<double>() + (kPageHeight - y) * scale)};
  }

  // How strongly red (r - b) and blue (b - r) the pixels next to a point get, at most, within
  // two pixels each way: the outlines are drawn inside the widget's edge.
  struct Ink {
    int red = 0;
    int blue = 0;
  };
  static Ink ink_near(const ui::testing::Picture& shot, std::pair<int, int> at) {
    Ink ink;
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        const auto p = shot.at(at.first + dx, at.second + dy);
        ink.red = std::max(ink.red, p[0] - p[2]);
        ink.blue = std::max(ink.blue, p[2] - p[0]);
      }
    }
    return ink;
  }
};

TEST_F(FormHighlightWindow, TheBannerToggleHighlightsShownFieldsAndOutlastsTheBanner) {
  start(form());
  if (HasFatalFailure() || IsSkipped()) return;
  ok({"set", "key=zoom", "value=100"});
  json state = settled([](const json& s) { return s["zoom_percent"] == 100 && rect_of(s, 1).is_array(); });
  EXPECT_EQ(state["banner"], "This document contains 5 interactive form fields.");
  EXPECT_EQ(state["form"]["highlight"], false);
  const json before = rect_of(state, 1);
  ASSERT_TRUE(before.is_array()) << state.dump();

  // The left edge of each text field half-way down, the radio button's left edge and corner.
  const auto probes = [&](const json& page) {
    return std::array{screen(page, 60.5, 211), screen(page, 60.5, 161), screen(page, 220.5, 161),
                      screen(page, 220.5, 210), screen(page, 220.5, 219.5)};
  };
  auto shot = screenshot("fields-plain.png");
  for (const auto& at : probes(before)) {
    const Ink ink = ink_near(shot, at);
    EXPECT_LT(ink.red, 40) << at.first << "," << at.second;
    EXPECT_LT(ink.blue, 40) << at.first << "," << at.second;
  }

  // The toggle is a text pill, drawn selected while the fields are highlighted.
  const auto pill = [&](const std::string& label) {
    const json shown = ok({"inspect", "query=" + label});
    for (const json& w : shown["widgets"]) {
      if (w.value("label", "") == label) return w;
    }
    return json();
  };
  json toggle = pill("Highlight fields");
  ASSERT_TRUE(toggle.is_object());
  EXPECT_EQ(toggle.value("selected", true), false);
  EXPECT_NEAR(toggle["rect"][3].get<double>() - toggle["rect"][1].get<double>(), 28, 0.01);
  ok({"click", "label=Highlight fields"});
  EXPECT_EQ(view()["form"]["highlight"], true);
  toggle = pill("Hide field highlights");
  ASSERT_TRUE(toggle.is_object());
  EXPECT_EQ(toggle.value("selected", false), true);
  shot = screenshot("fields-highlighted.png");
  auto at = probes(before);
  EXPECT_GT(ink_near(shot, at[0]).red, 120) << "the required field's outline is red";
  EXPECT_GT(ink_near(shot, at[1]).blue, 70) << "the optional field's outline is blue";
  EXPECT_LT(ink_near(shot, at[1]).red, 40);
  EXPECT_LT(ink_near(shot, at[2]).blue, 40) << "the hidden field stays plain";
  EXPECT_GT(ink_near(shot, at[3]).blue, 70) << "the radio button's circle touches its left edge";
  EXPECT_LT(ink_near(shot, at[4]).blue, 40) << "but not its corner";

  // The choice is the setting: the next document opened starts highlighted.
  const auto second = file().parent_path() / "second.pdf";
  std::ofstream(second, std::ios::binary) << form();
  ok({"open", "path=" + second.string()});
  ok({"set", "key=zoom", "value=100"});
  state = settled([](const json& s) { return s["zoom_percent"] == 100 && rect_of(s, 1).is_array(); });
  EXPECT_EQ(state["form"]["highlight"], true);
  const json banner_shown = rect_of(state, 1);
  ASSERT_TRUE(banner_shown.is_array());
  ok({"click", "label=Hide field highlights"});
  EXPECT_EQ(view()["form"]["highlight"], false);
  ok({"click", "label=Highlight fields"});

  // Dismissed, the banner gives its room back to the pages; the fields stay highlighted.
  ok({"click", "label=Dismiss"});
  state = settled([](const json& s) { return s["banner"].is_null() && rect_of(s, 1).is_array(); });
  const json after = rect_of(state, 1);
  ASSERT_TRUE(after.is_array());
  EXPECT_LT(after[1].get<double>(), banner_shown[1].get<double>() - 10);
  EXPECT_EQ(state["form"]["highlight"], true);
  shot = screenshot("fields-dismissed.png");
  EXPECT_GT(ink_near(shot, probes(after)[0]).red, 120);
}

// The fields' highlights lie over the outlines of the added items: the outline of an added box
// selected on a highlighted field is tinted where it crosses the field, and pure blue beside it.
TEST_F(FormHighlightWindow, FieldHighlightsLieOverTheOutlineOfASelectedAddedBox) {
  // A box of 30 point text from 120 points from the top down past the field "Maybe" (128 to
  // 150 from the top): its left edge crosses the field and runs on above it.
  const fs::path base = scratch_.path() / "base.pdf";
  std::ofstream(base, std::ios::binary) << form();
  const std::vector<json> made = run_script(
      json::array({{{"tool", "doc_open"}, {"args", {{"path", base.string()}}}},
                   {{"tool", "page_add_text"},
                    {"args", {{"doc", 1}, {"page", 1}, {"text", "Box"}, {"size", 30}, {"at", json::array({69, 120})}}}},
                   {{"tool", "doc_save"}, {"args", {{"doc", 1}}}}}));
  ASSERT_EQ(made.size(), 3u);
  start(testing::text_of(testing::read_file(base)));
  if (HasFatalFailure() || IsSkipped()) return;
  ok({"set", "key=zoom", "value=100"});
  settled([](const json& s) { return s["zoom_percent"] == 100 && rect_of(s, 1).is_array(); });
  ok({"click", "label=Highlight fields"});
  ok({"command", "id=edit.text"});
  const json state = until([](const json& s) { return s["content_edit"]["added_items"].size() == 1; });
  const json item = state["content_edit"]["added_items"][0]["rect"];
  ok({"click", "x=" + std::to_string((item[0].get<double>() + item[2].get<double>()) / 2),
      "y=" + std::to_string((item[1].get<double>() + item[3].get<double>()) / 2)});
  until([](const json& s) { return !s["content_edit"]["selected_item"].is_null(); });
  // Away from the pointer, which outlines what it hovers.
  ok({"move", "x=5", "y=5"});
  const json page = rect_of(view(), 1);
  ASSERT_TRUE(page.is_array());
  const int field_top = screen(page, 0, 172).second;
  ASSERT_GT(item[3].get<double>(), field_top + 12) << "the box reaches into the field: " << item.dump();
  const auto shot = screenshot("outline-under-highlight.png");
  // The bluest pixel of the outline's row just left of the box's edge: its red is the pure
  // accent's (20) unless the field's tint lies over it.
  const auto least_red = [&](int y) {
    const int x = static_cast<int>(item[0].get<double>());
    int red = 255;
    for (int dx = -3; dx <= 0; ++dx) {
      const auto p = shot.at(x + dx, y);
      if (p[2] > 200) red = std::min(red, static_cast<int>(p[0]));
    }
    return red;
  };
  const int top = static_cast<int>(item[1].get<double>());
  EXPECT_LE(least_red((top + field_top) / 2), 24) << "beside the field the outline is the accent itself";
  EXPECT_GE(least_red(field_top + 6), 30) << "on the field the highlight tints the outline";
  EXPECT_LE(least_red(field_top + 6), 60) << "the outline is still there under the tint";
}

// The Form tool's page opens with the fields laid out and switches to trying the form and back;
// trying it puts the field tool down. The preview is one switch for the whole window.
TEST_F(FormHighlightWindow, TheFormToolsPreviewToggleSwitchesBetweenLayoutAndFilling) {
  start(form());
  if (HasFatalFailure() || IsSkipped()) return;
  ok({"set", "key=zoom", "value=100"});
  settled([](const json& s) { return s["zoom_percent"] == 100; });
  ok({"click", "label=Prepare a form"});
  ASSERT_EQ(ok({"state"})["chrome"]["tools_panel_tool"], "form");
  EXPECT_EQ(view()["form"]["preparing"], true);
  EXPECT_EQ(view()["form"]["form_preview"], false);
  // The switch only switches: the side panel stays what it was.
  const json panel = ok({"state"})["panels"]["side_panel"];
  ASSERT_NE(panel, "Fields");
  ok({"command", "id=form.add.text"});
  EXPECT_EQ(view()["tool"], "form.add.text");
  ok({"click", "label=Preview"});
  json state = view();
  EXPECT_EQ(state["form"]["preparing"], false);
  EXPECT_EQ(state["form"]["form_preview"], true);
  EXPECT_EQ(state["tool"], "select");
  EXPECT_EQ(ok({"state"})["panels"]["side_panel"], panel);

  // Another form opened meanwhile is tried out as well; Edit fields lays its fields out again.
  const auto second = file().parent_path() / "second.pdf";
  std::ofstream(second, std::ios::binary) << form();
  ok({"open", "path=" + second.string()});
  state_when([](const json& s) { return s["documents"].size() == 2; }, "the second form opens");
  EXPECT_EQ(view()["form"]["preparing"], false);
  EXPECT_EQ(view()["form"]["form_preview"], true);
  ok({"click", "label=Edit fields"});
  EXPECT_EQ(view()["form"]["preparing"], true);
  EXPECT_EQ(view()["form"]["form_preview"], false);
  // Leaving the form tool's page ends the laying out, without a switch.
  ok({"click", "label=Back to all tools"});
  EXPECT_EQ(view()["form"]["preparing"], false);
  EXPECT_EQ(view()["form"]["form_preview"], false);
}

}  // namespace
}  // namespace quirelet::gui
