// A dialog that sizes itself to its contents settles on screen before the window stops drawing:
// after a click changes what the dialog holds, with the pointer held still, a person's click at
// the place the accessibility tree gives lands on the control there.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "quirelet/testing/testing.hpp"
#include "real_input.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Three tagged figures: the first has a box on page 2 (the dialog shows its preview), the second
// is on no page (no preview: the dialog is of another height), the third is on page 3.
std::string three_figures_pdf() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 9 0 R /MarkInfo << /Marked true >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>");
  pdf.add_stream("", "0 0 1 rg 100 300 150 100 re f");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R /StructParents 0 >>");
  pdf.add_stream("", "/Figure << /MCID 0 >> BDC 1 0 0 rg 100 300 200 150 re f EMC");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 8 0 R /StructParents 1 >>");
  pdf.add_stream("", "/Figure << /MCID 0 >> BDC 0 1 0 rg 300 400 10 10 re f EMC");
  pdf.add("<< /Type /StructTreeRoot /K 10 0 R /ParentTree 14 0 R >>");
  pdf.add("<< /Type /StructElem /S /Document /P 9 0 R /K [11 0 R 12 0 R 13 0 R] >>");
  pdf.add(
      "<< /Type /StructElem /S /Figure /P 10 0 R /Pg 5 0 R /K 0 /Alt (A red box) "
      "/A << /O /Layout /BBox [100 300 300 450] >> >>");
  pdf.add("<< /Type /StructElem /S /Figure /P 10 0 R /K [] >>");
  pdf.add(
      "<< /Type /StructElem /S /Figure /P 10 0 R /Pg 7 0 R /K 0 "
      "/A << /O /Layout /BBox [300 400 310 410] >> >>");
  pdf.add("<< /Nums [0 [11 0 R] 1 [13 0 R]] >>");
  return pdf.build("/Root 1 0 R");
}

class DialogSettlingWindow : public WindowSession {
 protected:
  void SetUp() override {
    start_window({}, {}, Screen{.width = 1600, .height = 1000, .dpi = std::nullopt, .window_manager = false});
  }

  // The widget once five readings a quarter of a second apart agree on its place: the window has
  // stopped drawing, so the place is the one the last frame left on screen. A whole second of
  // agreement, not two readings, so that a loaded machine's slow frames are not taken for rest.
  json resting(const std::string& role, const std::string& label) {
    json before = once_drawn(role, label);
    int agreeing = 0;
    for (int i = 0; i < 80 && before.is_object(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      json now = last_drawn(role, label);
      agreeing = now.is_object() && now["rect"] == before["rect"] ? agreeing + 1 : 0;
      if (agreeing == 4) return now;
      before = std::move(now);
    }
    return nullptr;
  }
};

TEST_F(DialogSettlingWindow, AClickWhereTheTreeShowsAControlLandsAfterTheDialogChangesSize) {
  const fs::path path = scratch_.path() / "Figures.pdf";
  std::ofstream(path, std::ios::binary) << three_figures_pdf();
  EXPECT_EQ(ok({"open", "path=" + path.string()})["opened"], path.string());
  auto pointer = RealInput::open(server_->display());
  ASSERT_TRUE(pointer.has_value()) << pointer.error();
  const auto press = [&](const json& w) {
    ASSERT_TRUE(w.is_object());
    const double x = (w["rect"][0].get<double>() + w["rect"][2].get<double>()) / 2;
    const double y = (w["rect"][1].get<double>() + w["rect"][3].get<double>()) / 2;
    ASSERT_TRUE(pointer->click(x, y).has_value());
  };
  command("a11y.alt_text");
  ASSERT_TRUE(once_drawn("Label", "Figure 1 of 3 on page 2").is_object());
  press(resting("Button", "Next figure"));
  ASSERT_TRUE(once_drawn("Label", "Figure 2 of 3").is_object());
  // The pointer stays where the first click left it; nothing else asks the window to draw.
  press(resting("Button", "Previous figure"));
  EXPECT_TRUE(once_drawn("Label", "Figure 1 of 3 on page 2").is_object())
      << "the click at the place the tree gave missed the button";
}

}  // namespace
}  // namespace quirelet::gui
