// Links whose target is an action, clicked in the real window: scripts run in the document's
// script host, named actions move through the pages, layer actions switch layers on the page,
// and launching or going into another file is refused with a notice and runs nothing.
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

// Four pages; page 1 holds one link per case and a red square in the layer "Red square".
std::string link_pages(std::span<const LinkCase> cases) {
  std::string annots;
  for (const LinkCase& c : cases) {
    annots +=
        "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect [" + std::string(c.rect) + "] /A " + c.action + " >> ";
  }
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R] /D << /ON [5 0 R] /Order [5 0 R] >> >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 6 0 R 7 0 R 8 0 R] /Count 4 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R "
      "/Resources << /Properties << /L1 5 0 R >> >> /Annots [" +
      annots + "] >>");
  pdf.add_stream("", "/OC /L1 BDC 1 0 0 rg 200 110 80 70 re f EMC\n");
  pdf.add("<< /Type /OCG /Name (Red square) >>");
  for (int i = 0; i < 3; ++i) pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>");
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
  void click(double x, double y) {
    const auto where = at(x, y);
    ok({"click", where[0], where[1]});
  }
  // The middle of a "x0 y0 x1 y1" rectangle.
  std::array<double, 2> middle(const char* rect) {
    std::istringstream in(rect);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    in >> x0 >> y0 >> x1 >> y1;
    return {(x0 + x1) / 2, (y0 + y1) / 2};
  }
};

TEST_F(PageLinkActions, ScriptsAndNamedActionsRunWhileLaunchingAndOtherFilesAreRefused) {
  const fs::path marker = scratch_.path() / "launched";
  const fs::path program = scratch_.path() / "launch.sh";
  std::ofstream(program) << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
  fs::permissions(program, fs::perms::owner_all);
  struct Expected {
    LinkCase link;
    std::string notice;  // empty: the notice is not looked at
    int page = 1;        // the page shown after the click
  };
  const std::vector<Expected> cases = {
      // Not one of the one-line idioms: the script host runs it and the page follows.
      {{"a script sets the page", "10 10 60 40", "<< /S /JavaScript /JS (var n = 1 + 1; this.pageNum = n;) >>"}, "", 3},
      {{"an alert shows its message", "70 10 120 40",
        "<< /S /JavaScript /JS (app.alert\\(\"Hello from a link\"\\);) >>"},
       "Hello from a link",
       1},
      {{"NextPage goes one on", "130 10 180 40", "<< /S /Named /N /NextPage >>"}, "", 2},
      {{"LastPage goes to the end", "190 10 240 40", "<< /S /Named /N /LastPage >>"}, "", 4},
      {{"an unknown named action says so", "250 10 290 40", "<< /S /Named /N /GoBack >>"},
       "A link: the GoBack action isn't supported yet",
       1},
      {{"launching runs nothing", "10 50 60 80", "<< /S /Launch /F (" + program.string() + ") >>"},
       "A link in this document asks to open " + program.string() +
           ". Vellumor doesn't open files or start programs from documents.",
       1},
      {{"another file is not opened", "70 50 120 80", "<< /S /GoToR /F (other.pdf) /D [0 /Fit] >>"},
       "A link in this document goes to another file, other.pdf, which Vellumor doesn't open from links. Open it "
       "yourself if you trust it.",
       1},
      {{"a type without a step", "130 50 180 80", "<< /S /Thread /D 0 >>"},
       "Thread actions run in the JavaScript engine (M6)",
       1},
  };
  std::vector<LinkCase> links;
  for (const Expected& c : cases) links.push_back(c.link);
  start(link_pages(links));
  if (IsSkipped() || HasFatalFailure()) return;
  ok({"set", "key=zoom", "value=100"});
  (void)settled([](const json& s) { return s["zoom_percent"] == 100; });
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.link.name);
    ok({"set", "key=page", "value=1"});
    (void)settled([](const json& s) { return s["page"] == 1; });
    const auto [x, y] = middle(c.link.rect);
    click(x, y);
    const json state = ok({"state"});
    if (!c.notice.empty()) {
      EXPECT_EQ(state["notice"], c.notice);
    }
    EXPECT_EQ(settled([&](const json& s) { return s["page"] == c.page; })["page"], c.page);
  }
  EXPECT_FALSE(fs::exists(marker)) << "the launch action started its program";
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

}  // namespace
}  // namespace quirelet::gui
