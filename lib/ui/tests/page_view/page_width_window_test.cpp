// The page view's width in the real window with the tools panel and a side panel open beside
// it: the fit buttons of the view toolbar, now at the foot of the side-panel rail, fit the page
// to the whole view less the fit margins, the page's right edge is drawn in full and the
// floating tool rail stands clear of the page's left edge. Every button is clicked with the
// pointer where the accessibility tree places it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <thread>

#include "page_view_window.hpp"
#include "quirelet/testing/testing.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
using view_testing::PageViewWindow;
using view_testing::rect_of;

constexpr double kLetterWidth = 612;
constexpr double kLetterHeight = 792;
constexpr double kScreenPerPdfPoint = 4.0 / 3.0;
// The fit keeps 70 points clear on each side of the page.
constexpr double kFitSide = 70;

// Letter pages with a black bar 8 points wide down each side edge, so that a screenshot shows
// where the page's left and right edges are drawn.
std::string barred_letter_pages(int count) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < count; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
  for (int i = 0; i < count; ++i) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(4 + 2 * i) + " 0 R >>");
    pdf.add_stream("", "0 0 0 rg 0 0 8 792 re f 604 0 8 792 re f\n");
  }
  return pdf.build("/Root 1 0 R");
}

bool dark(const ui::testing::Picture& shot, double x, double y) {
  const auto p = shot.at(static_cast<int>(x), static_cast<int>(y));
  return p[0] < 60 && p[1] < 60 && p[2] < 60;
}

class PageWidthWindow : public PageViewWindow {
 protected:
  // The clickable widget labelled `label`, or null.
  json widget(const std::string& label) {
    const json found = ok({"inspect", "query=" + label, "limit=500"})["widgets"];
    for (const json& w : found) {
      if (w.value("label", "") == label && w.value("clickable", false) && w.contains("rect")) return w;
    }
    return nullptr;
  }
  // The screen rectangle of the area labelled `label` in the accessibility tree, or null.
  json area(const std::string& label) {
    const json found = ok({"inspect", "query=" + label, "limit=500"})["widgets"];
    for (const json& w : found) {
      if (w.value("label", "") == label && w.value("role", "") == "GenericContainer" && w.contains("rect")) {
        return w["rect"];
      }
    }
    return nullptr;
  }
  // A pointer click at the middle of the widget; a pause after it keeps the next from making a
  // double click.
  void press(const std::string& label) {
    const json w = widget(label);
    ASSERT_TRUE(w.is_object()) << label << " is not on screen";
    const json& r = w["rect"];
    const double x = (r[0].get<double>() + r[2].get<double>()) / 2;
    const double y = (r[1].get<double>() + r[3].get<double>()) / 2;
    ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y)});
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  // The entry of the zoom menu that the view toolbar's Page display button opens.
  void choose_in_zoom_menu(const std::string& entry) {
    press(display_button());
    press(entry);
  }
  // The button is named by its hover text, which names the layout shown.
  std::string display_button() {
    const std::string layout = view()["layout"].get<std::string>();
    const std::map<std::string, std::string> names = {
        {"Continuous", "Continuous scrolling"}, {"TwoUp", "Two-page view"}, {"Single", "Single page"}};
    const auto name = names.find(layout);
    return "Page display: " + (name == names.end() ? layout : name->second);
  }
  static double width(const json& r) { return r[2].get<double>() - r[0].get<double>(); }
};

TEST_F(PageWidthWindow, FitToWidthFillsTheViewBesideBothSidePanelsAndTheToolRailLeavesThePageEdge) {
  start(barred_letter_pages(3));
  if (IsSkipped()) return;
  (void)settled();
  const json chrome = ok({"state"})["chrome"];
  ASSERT_TRUE(chrome["tools_panel_open"].get<bool>()) << chrome.dump();
  press("Page thumbnails");
  ASSERT_EQ(ok({"state"})["panels"]["side_panel"], "Pages");

  // The view toolbar stands in the side-panel rail at the window's right edge.
  const ui::testing::Picture first = screenshot("panels-open.png");
  ASSERT_GT(first.width, 0);
  const json rail = area("side_rail");
  ASSERT_TRUE(rail.is_array());
  EXPECT_EQ(rail[2].get<double>(), first.width);
  for (const std::string& label :
       {std::string("Toggle fit page / fit width"), display_button(), std::string("Zoom in (\u2318+)"),
        std::string("Zoom out (\u2318\u2212)"), std::string("Next page")}) {
    const json w = widget(label);
    ASSERT_TRUE(w.is_object()) << label;
    EXPECT_GE(w["rect"][0].get<double>(), rail[0].get<double>()) << label;
    EXPECT_LE(w["rect"][2].get<double>(), rail[2].get<double>()) << label;
  }

  choose_in_zoom_menu("Fit one full page");
  const json page_fit = settled([](const json& s) { return s["fit"] == "Page" && s["layout"] == "Single"; });
  choose_in_zoom_menu("Fit to width scrolling");
  const json width_fit = settled([](const json& s) { return s["fit"] == "Width" && s["layout"] == "Continuous"; });
  const double page_zoom = page_fit["zoom_percent"].get<double>();
  const double width_zoom = width_fit["zoom_percent"].get<double>();
  EXPECT_GE(width_zoom, page_zoom + 3) << "fit width " << width_zoom << " %, fit page " << page_zoom << " %";

  // The page view reaches from the tools panel to the side panel, and the page spans it less
  // the fit's margins.
  const json tools = area("tools_panel");
  const json host = area("right_panel");
  const json pages = area("Pages");
  ASSERT_TRUE(tools.is_array() && host.is_array() && pages.is_array());
  EXPECT_LE(pages[0].get<double>() - tools[2].get<double>(), 10) << pages.dump();
  EXPECT_LE(host[0].get<double>() - pages[2].get<double>(), 10) << pages.dump() << host.dump();
  const json view = width_fit["viewport"];
  const double view_width = width(view);
  EXPECT_GE(view_width, width(pages) - 16) << "the view loses more than its scroll bar";
  const double expected = (view_width - 2 * kFitSide) / (kLetterWidth * kScreenPerPdfPoint) * 100;
  EXPECT_NEAR(width_zoom, expected, 1.0);
  const json page = rect_of(width_fit, 1);
  ASSERT_TRUE(page.is_array()) << width_fit.dump();
  EXPECT_NEAR(page[0].get<double>(), view[0].get<double>() + kFitSide, 1.5) << page.dump() << view.dump();
  EXPECT_NEAR(page[2].get<double>(), view[2].get<double>() - kFitSide, 1.5) << page.dump() << view.dump();

  // On screen: both edge bars are drawn, the right one whole and inside the view, and the tool
  // rail's column ends left of the page.
  const ui::testing::Picture shot = screenshot("fit-width.png");
  const json tool_rail = area("tool_rail");
  ASSERT_TRUE(tool_rail.is_array());
  EXPECT_LT(tool_rail[2].get<double>(), page[0].get<double>()) << tool_rail.dump() << page.dump();
  // The rail stands on a translucent black pane: in its margin, inside the border, the canvas
  // shows through darkened by the theme's alpha.
  {
    const int alpha = ok({"state"})["chrome"]["dark"].get<bool>() ? 0x50 : 0x16;
    const int middle = static_cast<int>((tool_rail[1].get<double>() + tool_rail[3].get<double>()) / 2);
    const auto pane = shot.at(static_cast<int>(tool_rail[0].get<double>() + 2.5), middle);
    const auto canvas = shot.at(static_cast<int>(tool_rail[0].get<double>() - 3), middle);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(pane[k], canvas[k] * (255.0 - alpha) / 255.0, 3) << k;
  }
  const double bar = 8 * width_zoom / 100 * kScreenPerPdfPoint;
  const double left_bar = page[0].get<double>() + bar / 2;
  const double right_bar = page[2].get<double>() - bar / 2;
  ASSERT_LT(page[2].get<double>() + 6, static_cast<double>(shot.width));
  // From just below the page's top edge, where the page itself is drawn, not its outline.
  for (double y = std::max(tool_rail[1].get<double>(), page[1].get<double>() + 2); y < tool_rail[3].get<double>();
       y += 7) {
    SCOPED_TRACE(y);
    EXPECT_TRUE(dark(shot, left_bar, y)) << "the tool rail covers the page's left edge";
    EXPECT_TRUE(dark(shot, right_bar, y)) << "the page's right edge is not drawn";
    EXPECT_FALSE(dark(shot, page[2].get<double>() + 4, y)) << "the page runs on past its right edge";
  }

  // The toolbar's fit toggle goes from fitting the width to fitting the page and back.
  press("Toggle fit page / fit width");
  const json toggled = settled([](const json& s) { return s["fit"] == "Page"; });
  // Fitting the page also keeps 28 points above and below it.
  const double by_height = toggled["viewport"][3].get<double>() - toggled["viewport"][1].get<double>() - 56;
  EXPECT_NEAR(toggled["zoom_percent"].get<double>(),
              std::min(expected, by_height / (kLetterHeight * kScreenPerPdfPoint) * 100), 1.0);
  press("Toggle fit page / fit width");
  EXPECT_EQ(settled([](const json& s) { return s["fit"] == "Width"; })["zoom_percent"], width_zoom);
}

TEST_F(PageWidthWindow, AtActualSizeTheLetterPageIsWholeBesideTheToolsPanel) {
  start(barred_letter_pages(2));
  if (IsSkipped()) return;
  (void)settled();
  ASSERT_TRUE(ok({"state"})["chrome"]["tools_panel_open"].get<bool>());
  choose_in_zoom_menu("Actual size");
  const json state = settled([](const json& s) { return s["zoom_percent"] == 100; });
  const json page = rect_of(state, 1);
  const json view = state["viewport"];
  ASSERT_TRUE(page.is_array()) << state.dump();
  // 816 points of page and 70 on each side fit the view beside the 272-point tools panel.
  EXPECT_NEAR(width(page), kLetterWidth * kScreenPerPdfPoint, 1.0);
  EXPECT_LE(page[2].get<double>(), view[2].get<double>()) << page.dump() << view.dump();
  EXPECT_GE(page[0].get<double>() - view[0].get<double>(), kFitSide - 0.5);
  const ui::testing::Picture shot = screenshot("actual-size.png");
  const double y = (std::max(page[1].get<double>(), view[1].get<double>()) + view[3].get<double>()) / 2;
  EXPECT_TRUE(dark(shot, page[2].get<double>() - 4, y)) << "the page's right edge is cut off";
  EXPECT_TRUE(dark(shot, page[0].get<double>() + 4, y));
}

// The zoom menu keeps its 220-point width in a language whose entries are short, and Escape
// closes it.
TEST_F(PageWidthWindow, TheZoomMenuIsAtLeast220PointsWideAndEscapeClosesIt) {
  start(barred_letter_pages(1));
  if (IsSkipped()) return;
  (void)settled();
  const json button = widget(display_button());
  ASSERT_TRUE(button.is_object());
  const json& r = button["rect"];
  const std::string x = std::to_string((r[0].get<double>() + r[2].get<double>()) / 2);
  const std::string y = std::to_string((r[1].get<double>() + r[3].get<double>()) / 2);
  for (const std::string language : {"en", "zh-hans"}) {
    SCOPED_TRACE(language);
    ok({"set", "key=language", "value=" + language});
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ok({"click", "x=" + x, "y=" + y});
    json menu = area("zoom_menu");
    for (int i = 0; i < 20 && !menu.is_array(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      menu = area("zoom_menu");
    }
    ASSERT_TRUE(menu.is_array()) << "the zoom menu did not open";
    EXPECT_GE(width(menu), 220 - 0.5) << menu.dump();
    ok({"key", "key=Escape"});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(area("zoom_menu").is_null()) << "Escape left the zoom menu open";
  }
}

// The zoom menu spaces its entries as the main menu does, not as tightly as the toolbar that
// opens it.
TEST_F(PageWidthWindow, TheZoomMenuSpacesItsEntriesAsTheMainMenuDoes) {
  start(barred_letter_pages(1));
  if (IsSkipped()) return;
  (void)settled();
  const auto top = [](const json& w) { return w["rect"][1].get<double>(); };
  const auto shown = [this](const std::string& label) {
    json w = widget(label);
    for (int i = 0; i < 20 && !w.is_object(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      w = widget(label);
    }
    return w;
  };
  press("Menu");
  const json file = shown("File");
  const json pages = shown("Pages");
  ASSERT_TRUE(file.is_object() && pages.is_object()) << "the main menu did not open";
  const double menu_pitch = (top(pages) - top(file)) / 2;
  ok({"key", "key=Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  press(display_button());
  const json actual = shown("Actual size");
  const json page_level = shown("Zoom to page level");
  ASSERT_TRUE(actual.is_object() && page_level.is_object()) << "the zoom menu did not open";
  EXPECT_NEAR(top(page_level) - top(actual), menu_pitch, 0.5);
}

}  // namespace
}  // namespace quirelet::gui
