// Links whose target is an action, clicked in the real window: going to a page and layer actions
// are followed, and every other type (scripts, named actions, launching, other files) runs
// nothing and only names its type in a notice.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <span>
#include <sstream>
#include <thread>

#include "page_view_window.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::gui {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using view_testing::rect_of;

constexpr double kScale = 4.0 / 3.0;  // screen points per PDF point at 100 %
constexpr double kPageHeight = 200;

struct LinkCase {
  const char* name;
  const char* rect;  // on page 1
  std::string action;
};

// Four pages; page 1 holds one link per case and a red square in the layer "Red square"; the
// outline holds one bookmark per case, titled by its name, with the link's action.
std::string link_pages(std::span<const LinkCase> cases) {
  std::string annots;
  for (const LinkCase& c : cases) {
    annots +=
        "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect [" + std::string(c.rect) + "] /A " + c.action + " >> ";
  }
  testing::PdfBuilder pdf;
  pdf.add(
      "<< /Type /Catalog /Pages 2 0 R /Outlines 9 0 R "
      "/OCProperties << /OCGs [5 0 R] /D << /ON [5 0 R] /Order [5 0 R] >> >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 6 0 R 7 0 R 8 0 R] /Count 4 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R "
      "/Resources << /Properties << /L1 5 0 R >> >> /Annots [" +
      annots + "] >>");
  pdf.add_stream("", "/OC /L1 BDC 1 0 0 rg 200 110 80 70 re f EMC\n");
  pdf.add("<< /Type /OCG /Name (Red square) >>");
  // The second page is upright: shown from near its top at the width the bookmarks panel
  // leaves, it covers most of the view and stays the current page.
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>");
  for (int i = 0; i < 2; ++i) pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>");
  const auto item = [](std::size_t k) { return std::to_string(10 + k) + " 0 R"; };
  const std::size_t n = cases.size();
  pdf.add("<< /Type /Outlines /First " + item(0) + " /Last " + item(n - 1) + " /Count " + std::to_string(n) + " >>");
  for (std::size_t k = 0; k < n; ++k) {
    pdf.add("<< /Title (" + std::string(cases[k].name) + ") /Parent 9 0 R " + (k > 0 ? "/Prev " + item(k - 1) : "") +
            (k + 1 < n ? " /Next " + item(k + 1) : "") + " /A " + cases[k].action + " >>");
  }
  return pdf.build("/Root 1 0 R");
}

class PageLinkActions : public view_testing::PageViewWindow {
 protected:
  std::vector<std::string> at(double x, double y) {
    const json page = rect_of(view(), 1);
    EXPECT_TRUE(page.is_array());
    if (!page.is_array()) return {"x=0", "y=0"};
    return {"x=" + std::to_string(page[0].get<double>() + x * kScale),
            "y=" + std::to_string(page[1].get<double>() + (kPageHeight - y) * kScale)};
  }
  // The screen point in the middle of a link's "x0 y0 x1 y1" rectangle on page 1.
  std::vector<std::string> link_point(const char* rect) {
    std::istringstream in(rect);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    in >> x0 >> y0 >> x1 >> y1;
    return at((x0 + x1) / 2, (y0 + y1) / 2);
  }
  // The screen point of `link`, with the view brought back to page 1 at 100 % first: a
  // destination may change the zoom.
  std::vector<std::string> point_from_first_page(const LinkCase& link) {
    ok({"set", "key=zoom", "value=100"});
    ok({"set", "key=page", "value=1"});
    (void)settled([](const json& s) { return s["page"] == 1 && s["zoom_percent"] == 100; });
    return link_point(link.rect);
  }
  // The window on the pages holding the links of `cases`.
  template <typename Case>
  void start_with_links(std::span<const Case> cases) {
    std::vector<LinkCase> links;
    for (const Case& c : cases) links.push_back(c.link);
    start(link_pages(links));
  }
};

TEST_F(PageLinkActions, OnlyPageAddressAndLayerActionsAreFollowedAndEveryOtherTypeRunsNothing) {
  const fs::path marker = scratch_.path() / "launched";
  const fs::path program = scratch_.path() / "launch.sh";
  std::ofstream(program) << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
  fs::permissions(program, fs::perms::owner_all);
  struct Expected {
    LinkCase link;
    const char* type;  // null: a followed link, whose notice is not looked at
    int page = 1;      // the page shown after the click
  };
  const std::vector<Expected> cases = {
      {{"a page link goes there", "10 90 60 100", "<< /S /GoTo /D [7 0 R /Fit] >>"}, nullptr, 3},
      // Scripts of a link never run, not even the one-line idioms a button's would be read as.
      {{"a script that sets the page", "10 10 60 40", "<< /S /JavaScript /JS (var n = 1 + 1; this.pageNum = n;) >>"},
       "JavaScript"},
      {{"a named action", "130 10 180 40", "<< /S /Named /N /NextPage >>"}, "Named"},
      {{"an alert", "70 10 120 40", "<< /S /JavaScript /JS (app.alert\\(\"Hello from a link\"\\);) >>"}, "JavaScript"},
      {{"a form reset", "190 10 240 40", "<< /S /ResetForm >>"}, "ResetForm"},
      {{"launching", "10 50 60 80", "<< /S /Launch /F (" + program.string() + ") >>"}, "Launch"},
      {{"another file", "70 50 120 80", "<< /S /GoToR /F (other.pdf) /D [0 /Fit] >>"}, "GoToR"},
      {{"a thread", "130 50 180 80", "<< /S /Thread /D 0 >>"}, "Thread"},
  };
  start_with_links(std::span<const Expected>(cases));
  if (IsSkipped() || HasFatalFailure()) return;
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.link.name);
    const auto where = point_from_first_page(c.link);
    ok({"move", where[0], where[1]});
    if (c.type != nullptr) {
      EXPECT_EQ(view()["hover_tip"], std::string(c.type) + " action");
    }
    ok({"click", where[0], where[1]});
    if (c.type != nullptr) {
      // Read at once: the notice is gone again after a few seconds.
      const std::string notice = std::string(c.type) + " actions run in the JavaScript engine (M6)";
      json seen;
      for (int i = 0; i < 40 && seen != notice; ++i) {
        seen = ok({"state"})["notice"];
        if (seen != notice) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      EXPECT_EQ(seen, notice);
    }
    EXPECT_EQ(settled([&](const json& s) { return s["page"] == c.page; })["page"], c.page);
  }
  EXPECT_FALSE(fs::exists(marker)) << "the launch action started its program";
}

TEST_F(PageLinkActions, APageLinkShowsItsDestinationAsTheDestinationsViewAsks) {
  struct Expected {
    LinkCase link;
    int page;
    const char* fit;
    double zoom_percent = 0;  // 0: not looked at
    double top = -1;          // the page's height above this is brought to the view's top; < 0: not looked at
  };
  const Expected cases[] = {
      {{"fit the page", "10 10 60 40", "<< /S /GoTo /D [7 0 R /Fit] >>"}, 3, "Page"},
      {{"fit the width", "70 10 120 40", "<< /S /GoTo /D [6 0 R /FitH 390] >>"}, 2, "Width"},
      {{"a place at a zoom", "130 10 180 40", "<< /S /GoTo /D [7 0 R /XYZ 0 190 2] >>"}, 3, "None", 200, 190},
      {{"an area to fill the view", "190 10 240 40", "<< /S /GoTo /D [6 0 R /FitR 0 0 150 100] >>"}, 2, "None"},
  };
  start_with_links(std::span<const Expected>(cases));
  if (IsSkipped() || HasFatalFailure()) return;
  // The same destinations as bookmarks: a click on the row shows the page as the link does.
  for (const bool bookmark : {false, true}) {
    for (const Expected& c : cases) {
      SCOPED_TRACE(std::string(bookmark ? "bookmark: " : "link: ") + c.link.name);
      const auto where = point_from_first_page(c.link);
      if (bookmark) {
        ok({"click", "label=" + std::string(c.link.name)});
      } else {
        ok({"click", where[0], where[1]});
      }
      const json state = settled([&](const json& s) { return s["page"] == c.page && s["fit"] == c.fit; });
      EXPECT_EQ(state["page"], c.page);
      EXPECT_EQ(state["fit"], c.fit);
      if (c.zoom_percent > 0) {
        EXPECT_EQ(state["zoom_percent"], c.zoom_percent);
      }
      if (c.top >= 0) {
        const json page = rect_of(state, c.page);
        ASSERT_TRUE(page.is_array());
        const double zoom = c.zoom_percent / 100;
        EXPECT_NEAR(page[1].get<double>() + (kPageHeight - c.top) * kScale * zoom, state["viewport"][1].get<double>(),
                    2.0);
      }
    }
  }
}

TEST_F(PageLinkActions, ALayerLinkHidesItsLayerOnThePage) {
  const LinkCase links[] = {{"layer", "10 10 60 40", "<< /S /SetOCGState /State [/OFF 5 0 R] >>"}};
  start(link_pages(links));
  if (IsSkipped() || HasFatalFailure()) return;
  ok({"set", "key=zoom", "value=100"});
  json state = settled([](const json& s) { return s["zoom_percent"] == 100; });
  const json page = rect_of(state, 1);
  ASSERT_TRUE(page.is_array());
  const int sx = static_cast<int>(page[0].get<double>() + 240 * kScale);
  const int sy = static_cast<int>(page[1].get<double>() + (kPageHeight - 145) * kScale);
  const auto before = screenshot("layer-shown.png").at(sx, sy);
  EXPECT_GT(int(before[0]), 200);
  EXPECT_LT(int(before[1]), 60) << "the layer's square is drawn red at first";

  const auto where = at(35, 25);
  ok({"move", where[0], where[1]});
  EXPECT_EQ(view()["hover_tip"], "Set layer visibility");
  ok({"click", where[0], where[1]});
  // The page is drawn again without the layer.
  std::array<std::uint8_t, 4> after{};
  for (int i = 0; i < 100; ++i) {
    (void)settled();
    after = screenshot("layer-hidden.png").at(sx, sy);
    if (after[1] > 200) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_GT(int(after[1]), 200) << "the square is gone: the page is white there";
  EXPECT_GT(int(after[2]), 200);
}

// A link is followed when the pages are activated without the pointer (an accessibility click,
// as a screen reader or the keyboard gives it) while the pointer rests on the link; resting
// beside it, or with another tool in hand, the same activation follows nothing.
TEST_F(PageLinkActions, ActivatingThePagesFollowsTheLinkUnderThePointer) {
  const LinkCase links[] = {{"to page 3", "10 90 60 100", "<< /S /GoTo /D [7 0 R /Fit] >>"}};
  start(link_pages(links));
  if (IsSkipped() || HasFatalFailure()) return;
  const auto activate = [&] {
    std::string id;
    const json shown = ok({"inspect", "query=Pages", "role=GenericContainer"});
    for (const json& w : shown["widgets"]) {
      if (w.value("label", "") == "Pages") id = w["id"].get<std::string>();
    }
    ASSERT_FALSE(id.empty()) << "the pages are no node of the tree";
    ok({"click", "id=" + id});
  };
  struct Step {
    const char* name;
    double x, y;     // the pointer's place on page 1
    bool highlight;  // the highlight tool in hand, else the select tool
    int page;        // the page shown after the activation
  };
  const Step steps[] = {
      {"beside the link", 150, 150, false, 1},
      {"on the link with the highlight tool", 35, 95, true, 1},
      {"on the link with the select tool", 35, 95, false, 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ok({"set", "key=zoom", "value=100"});
    ok({"set", "key=page", "value=1"});
    (void)settled([](const json& s) { return s["page"] == 1 && s["zoom_percent"] == 100; });
    if (step.highlight) {
      ok({"command", "id=comment.highlight"});
    } else {
      ok({"click", "label=Select (V)"});
    }
    const auto where = at(step.x, step.y);
    ok({"move", where[0], where[1]});
    activate();
    if (HasFatalFailure()) return;
    EXPECT_EQ(settled([&](const json& s) { return s["page"] == step.page; })["page"], step.page);
  }
}

}  // namespace
}  // namespace quirelet::gui
