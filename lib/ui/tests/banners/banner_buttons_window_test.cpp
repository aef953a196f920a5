// The notice banner's buttons in the real window: each opens the document properties on the tab
// that explains the notice, and the banner stands over the page organizer as over the pages.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <thread>

#include "glyph_ink.hpp"
#include "page_view_window.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"
#include "real_input.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
using view_testing::PageViewWindow;

std::string two_pages() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>");
  return pdf.build("/Root 1 0 R");
}

// The same file with its cross-reference offset pointing nowhere: it opens repaired.
std::string damaged() {
  std::string bytes = two_pages();
  const std::size_t at = bytes.rfind("startxref");
  return bytes.substr(0, at) + "startxref\n99999\n%%EOF\n";
}

std::string secured() {
  const testing::QpdfRun run =
      testing::run_qpdf("--encrypt '' owner 256 --modify=none --", testing::byte_vector(two_pages()));
  EXPECT_EQ(run.exit_code, 0) << run.messages;
  return testing::text_of(run.output);
}

// One page with one text field: the banner counts it and offers the highlight toggle.
std::string one_field_form() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [4 0 R] >>");
  pdf.add("<< /FT /Tx /T (Name) /Type /Annot /Subtype /Widget /Rect [60 100 180 122] /P 3 0 R >>");
  return pdf.build("/Root 1 0 R");
}

class BannerButtonsWindow : public PageViewWindow {
 protected:
  // The widget labelled `label`, asked again until it is drawn; null when it never is.
  json widget(const std::string& label) {
    for (int i = 0; i < 60; ++i) {
      const json shown = ok({"inspect", "query=" + label});
      for (const json& w : shown["widgets"]) {
        if (w.value("label", "") == label) return w;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return json();
  }

  // The window on the corpus's signed form; skipped when the corpus or the form is missing.
  void start_on_signed_form() {
    const auto corpus = testing::corpus_dir();
    if (!corpus) GTEST_SKIP() << "no corpus";
    std::ifstream in(*corpus / "forms" / "deb-tl-fonts-extra_dingbat.pdf", std::ios::binary);
    if (!in) GTEST_SKIP() << "the signed form is not in the corpus";
    start(std::string(std::istreambuf_iterator<char>(in), {}));
  }

  // A person's click on the middle of `button`, then the state once `done` holds.
  template <typename Done>
  void click_and_wait(const json& button, Done done, const char* what) {
    auto person = RealInput::open(server_->display());
    ASSERT_TRUE(person.has_value()) << person.error();
    const json& r = button["rect"];
    const auto clicked =
        person->click((r[0].get<double>() + r[2].get<double>()) / 2, (r[1].get<double>() + r[3].get<double>()) / 2);
    ASSERT_TRUE(clicked.has_value()) << clicked.error();
    state_when(done, what);
  }
};

TEST_F(BannerButtonsWindow, EachButtonOpensThePropertiesOnTheTabThatExplainsTheNotice) {
  if (!testing::qpdf_available()) GTEST_SKIP() << "qpdf is not installed";
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
    const char* button;
    const char* absent;
    const char* dialog;
  };
  const Case cases[] = {
      {"repaired", damaged(), "This file was damaged and has been repaired. Saving keeps the repaired version.",
       "Details", "Security settings", "Properties(Advanced)"},
      {"secured", secured(), "This document is secured. Some changes are restricted by its security settings.",
       "Security settings", "Highlight fields", "Properties(Security)"},
  };
  start(cases[0].bytes);
  if (HasFatalFailure() || IsSkipped()) return;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != &cases[0]) {
      ok({"key", "key=Escape"});
      const auto path = scratch_.path() / (std::string(c.name) + ".pdf");
      std::ofstream(path, std::ios::binary) << c.bytes;
      ok({"open", "path=" + path.string()});
    }
    ASSERT_TRUE(widget(c.message).is_object());
    EXPECT_TRUE(ok({"inspect", std::string("query=") + c.absent})["widgets"].empty());
    // The organizer takes the pages' place under the same banner, with its buttons working.
    ok({"command", "id=page.organize"});
    state_when([](const json& s) { return s["active"]["organize"] == true; }, "organizer open");
    const json button = widget(c.button);
    ASSERT_TRUE(button.is_object());
    click_and_wait(button, [&](const json& s) { return s["dialog"] == c.dialog; }, c.dialog);
  }
}

// The signature banner's row stands on one line: the "Signature panel" button's letters sit as
// high as the message's, both having capitals and letters that reach below the line.
TEST_F(BannerButtonsWindow, TheSignaturePanelEntryStandsOnTheMessagesLine) {
  start_on_signed_form();
  if (HasFatalFailure() || IsSkipped()) return;
  const json message = widget("At least one signature has problems.");
  const json entry = widget("Signature panel");
  ASSERT_TRUE(message.is_object());
  ASSERT_TRUE(entry.is_object());
  const ui::testing::Picture shot = screenshot("signature-banner-row.png");
  const auto px = [](const json& rect, int i) { return static_cast<int>(std::lround(rect[i].get<double>())); };
  const json& m = message["rect"];
  const json& e = entry["rect"];
  // The banner's own fill, just right of the message.
  const ui::testing::Fill fill = shot.at(px(m, 2) + 12, (px(m, 1) + px(m, 3)) / 2);
  const int top = std::min(px(m, 1), px(e, 1)) - 10;
  const int bottom = std::max(px(m, 3), px(e, 3)) + 6;
  const ui::testing::GlyphInk said = ui::testing::measure_ink(shot, fill, 60, px(m, 0), top, px(m, 2), bottom);
  // Inside the button's border: its outline is ink too, and the label keeps 13 points each side.
  const ui::testing::GlyphInk offered =
      ui::testing::measure_ink(shot, fill, 60, px(e, 0) + 8, px(e, 1) + 3, px(e, 2) - 8, px(e, 3) - 3);
  ASSERT_GT(said.ink, 0);
  ASSERT_GT(offered.ink, 0);
  EXPECT_LE(std::abs(said.y0 - offered.y0), 1) << "tops " << said.y0 << " and " << offered.y0;
  // The button's label is set 12.5 points medium, half a point smaller than the message: its
  // letters end up to 2 pixels higher when both stand on the row's middle.
  EXPECT_LE(std::abs(said.y1 - offered.y1), 2) << "feet " << said.y1 << " and " << offered.y1;
}

// The signature banner offers "Signature panel" as a 28-point text button, and a person's click
// on it shows the Signatures side panel.
TEST_F(BannerButtonsWindow, TheSignaturePanelButtonShowsTheSignaturesPanel) {
  start_on_signed_form();
  if (HasFatalFailure() || IsSkipped()) return;
  const json button = widget("Signature panel");
  ASSERT_TRUE(button.is_object());
  EXPECT_EQ(button["role"], "Button");
  const json& r = button["rect"];
  EXPECT_NEAR(r[3].get<double>() - r[1].get<double>(), 28, 0.5);
  ASSERT_NE(ok({"state"})["panels"]["side_panel"], "Signatures");
  click_and_wait(
      button, [](const json& s) { return s["panels"]["side_panel"] == "Signatures"; },
      "the Signatures panel never showed");
}

// The banner's fill reaches 7 points above and below its tallest button, and the smaller Dismiss
// button stands on the same middle as the highlight toggle beside it.
TEST_F(BannerButtonsWindow, TheBannerKeepsItsMarginsAroundTheButtonsOnOneMiddle) {
  start(one_field_form());
  if (HasFatalFailure() || IsSkipped()) return;
  const json toggle = widget("Highlight fields");
  const json dismiss = widget("Dismiss");
  ASSERT_TRUE(toggle.is_object());
  ASSERT_TRUE(dismiss.is_object());
  const json& t = toggle["rect"];
  const json& d = dismiss["rect"];
  const auto middle = [](const json& r) { return (r[1].get<double>() + r[3].get<double>()) / 2; };
  EXPECT_NEAR(middle(d), middle(t), 0.5);
  EXPECT_NEAR(t[3].get<double>() - t[1].get<double>(), 28, 0.5);

  const ui::testing::Picture shot = screenshot("fields-banner.png");
  // The banner's fill between Dismiss and the right margin, followed up and down to its edges.
  const int x = static_cast<int>(std::lround(d[2].get<double>())) + 5;
  const int y = static_cast<int>(std::lround(middle(t)));
  const ui::testing::Fill fill = shot.at(x, y);
  int top = y;
  while (top > 0 && shot.at(x, top - 1) == fill) --top;
  int bottom = y;
  while (bottom + 1 < shot.height && shot.at(x, bottom + 1) == fill) ++bottom;
  EXPECT_NEAR(t[1].get<double>() - top, 7, 1) << "fill from " << top << " to " << bottom;
  EXPECT_NEAR(bottom + 1 - t[3].get<double>(), 7, 1) << "fill from " << top << " to " << bottom;
}

}  // namespace
}  // namespace quirelet::gui
