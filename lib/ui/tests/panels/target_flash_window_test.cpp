// The fading outline around what a side panel brings into view, in the real window: a field
// chosen in the Form fields panel is outlined in blue on its page, and the outline is gone once
// it has faded; a comment chosen in the Comments panel and a hit the find bar goes to are
// outlined in the same way.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "page_view_window.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
using view_testing::rect_of;

constexpr double kScale = 4.0 / 3.0;  // screen points per PDF point at 100 %
constexpr double kPageHeight = 200;

// Three pages: a text field on the third, a square comment and the word "needle" on the second.
std::string flash_document() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R] >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [7 0 R] /Contents 8 0 R "
      "/Resources << /Font << /F1 9 0 R >> >> >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [6 0 R] >>");
  pdf.add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (far_field) /Rect [100 60 200 90] /P 5 0 R >>");
  pdf.add(
      "<< /Type /Annot /Subtype /Square /NM (sq) /T (Alice) /Contents (Look) /C [0 0.6 0] /Rect [150 20 280 60] "
      ">>");
  pdf.add_stream("", "BT /F1 18 Tf 40 140 Td (needle) Tj ET\n");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  return pdf.build("/Root 1 0 R");
}

class TargetFlashWindow : public view_testing::PageViewWindow {
 protected:
  // The flash's report once it satisfies `wanted`, or the last one seen.
  template <typename Wanted>
  json flash_when(Wanted wanted) {
    json flash;
    for (int i = 0; i < 100; ++i) {
      flash = view()["target_flash"];
      if (wanted(flash)) return flash;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return flash;
  }
};

TEST_F(TargetFlashWindow, AFieldChosenInThePanelIsOutlinedUntilTheOutlineFades) {
  start(flash_document());
  if (IsSkipped() || HasFatalFailure()) return;
  ok({"set", "key=zoom", "value=100"});
  (void)settled([](const json& s) { return s["zoom_percent"] == 100; });
  ok({"click", "label=Form fields"});
  ok({"click", "label=far_field"});
  const json flash = flash_when([](const json& f) { return f.is_object() && f["started"] == true; });
  ASSERT_TRUE(flash.is_object()) << "no flash after choosing the field";
  EXPECT_EQ(flash["page"], 3);
  EXPECT_EQ(flash["rect"], json({100.0, 60.0, 200.0, 90.0}));

  // The ring lies 4 to 6.5 points outside the field's rectangle; its middle is sampled on the
  // left side, half-way up, and a point inside the field stays the page's white.
  const json page = rect_of(view(), 3);
  ASSERT_TRUE(page.is_array());
  const int ring_x = static_cast<int>(std::lround(page[0].get<double>() + 100 * kScale - 5.25));
  const int inside_x = static_cast<int>(std::lround(page[0].get<double>() + 150 * kScale));
  const int mid_y = static_cast<int>(std::lround(page[1].get<double>() + (kPageHeight - 75) * kScale));
  // The ring fades as the screenshot is taken: one that comes late on a loaded machine sees it
  // faint, so the field is chosen again (which starts the flash anew) until a picture comes early
  // enough to show it plainly.
  int blue = 0;
  int inside_red = 0;
  for (int attempt = 0; attempt < 6 && blue <= 30; ++attempt) {
    if (attempt > 0) {
      ok({"click", "label=far_field"});
      (void)flash_when([](const json& f) { return f.is_object() && f["started"] == true; });
    }
    const ui::testing::Picture during = screenshot("flash-during.png");
    const auto ring = during.at(ring_x, mid_y);
    blue = int(ring[2]) - int(ring[0]);
    inside_red = int(during.at(inside_x, mid_y)[0]);
  }
  EXPECT_GT(blue, 30) << "the outline is blue while it fades";
  EXPECT_GT(inside_red, 230) << "only an outline, no fill";

  // After 1.6 seconds it is gone, from the state and from the screen.
  EXPECT_TRUE(flash_when([](const json& f) { return f.is_null(); }).is_null());
  const auto after = screenshot("flash-after.png").at(ring_x, mid_y);
  EXPECT_LT(std::abs(int(after[2]) - int(after[0])), 10) << "the page is white again where the outline was";
}

TEST_F(TargetFlashWindow, ACommentChosenInThePanelIsOutlinedOnItsPage) {
  start(flash_document());
  if (IsSkipped() || HasFatalFailure()) return;
  ok({"set", "key=zoom", "value=100"});
  (void)settled([](const json& s) { return s["zoom_percent"] == 100; });
  ok({"command", "id=comment.list"});
  ok({"click", "label=Rectangle by Alice: Look"});
  const json flash = flash_when([](const json& f) { return f.is_object(); });
  ASSERT_TRUE(flash.is_object()) << "no flash after choosing the comment";
  EXPECT_EQ(flash["page"], 2);
  EXPECT_EQ(flash["rect"], json({150.0, 20.0, 280.0, 60.0}));
}

// The hit's box is the word's, in PDF page space: above the middle of the page, where the text
// stands, not mirrored below it.
TEST_F(TargetFlashWindow, TheHitTheFindBarGoesToIsOutlined) {
  start(flash_document());
  if (IsSkipped() || HasFatalFailure()) return;
  ok({"set", "key=zoom", "value=100"});
  (void)settled([](const json& s) { return s["zoom_percent"] == 100; });
  ok({"command", "id=edit.find"});
  ok({"type", "text=needle"});
  const json flash = flash_when([](const json& f) { return f.is_object(); });
  ASSERT_TRUE(flash.is_object()) << "no flash after the find bar found the word";
  EXPECT_EQ(flash["page"], 2);
  const json& r = flash["rect"];
  EXPECT_NEAR(r[0].get<double>(), 40, 3);
  EXPECT_GT(r[2].get<double>(), 80);
  EXPECT_LT(r[2].get<double>(), 110);
  EXPECT_GT(r[1].get<double>(), 125);
  EXPECT_LT(r[3].get<double>(), 165);
}

}  // namespace
}  // namespace quirelet::gui
