// Hover texts as a person reads them, in the light and the dark theme chosen from the title
// bar's theme menu: on the support card's links (each shows its address) and a document's quick
// actions, the letters drawn inside the hover text's frame stand out from the
// frame's fill by at least the contrast a body text needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <optional>

#include "blank_pages.hpp"
#include "colour_contrast.hpp"
#include "real_input.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;

class HoverTextColours : public WindowSession {
 protected:
  void choose_theme(const std::string& choice) {
    std::string theme_button;
    const json shown = ok({"inspect"});
    for (const json& w : shown["widgets"]) {
      if (w.value("label", "").starts_with("Display theme: ")) theme_button = w["label"].get<std::string>();
    }
    ASSERT_FALSE(theme_button.empty()) << "no theme button";
    press(theme_button);
    press(choice);
  }

  // The hover text's frame on screen, as the accessibility tree places it.
  std::optional<json> hover_text_frame() {
    const json shown = ok({"inspect"});
    for (const json& w : shown["widgets"]) {
      if (w.value("role", "") == "Tooltip") return w["rect"];
    }
    return std::nullopt;
  }

  // The contrast of the letters inside the frame against its fill: the fill is the colour most
  // of the frame's inside shows, the letters the pixel that stands out from it most.
  double letters_against_fill(const ui::testing::Picture& shot, const json& frame) {
    // The outline and the rounded corners are left out.
    const int x0 = static_cast<int>(frame[0].get<double>()) + 4;
    const int y0 = static_cast<int>(frame[1].get<double>()) + 4;
    const int x1 = static_cast<int>(frame[2].get<double>()) - 4;
    const int y1 = static_cast<int>(frame[3].get<double>()) - 4;
    std::map<std::array<std::uint8_t, 4>, int> seen;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) ++seen[shot.at(x, y)];
    }
    if (seen.empty()) return 0;
    const auto fill = std::ranges::max_element(seen, {}, [](const auto& entry) { return entry.second; })->first;
    double best = 1;
    for (const auto& [colour, count] : seen) best = std::max(best, ui::testing::contrast_ratio(colour, fill));
    return best;
  }
};

TEST_F(HoverTextColours, EveryHoverTextStandsOutFromItsFrameInBothThemes) {
  start_window();
  if (IsSkipped()) return;
  const std::filesystem::path file = scratch_.path() / "Pages.pdf";
  std::ofstream(file, std::ios::binary) << testing_pages::blank_pages_pdf(2, 300, 400);
  struct Place {
    const char* label;
    bool on_home;
  };
  const Place places[] = {{"Get support", true}, {"Developer", true}, {"Print (\u2318P)", false}, {"Save (M4)", false}};
  for (const char* theme : {"Light gray", "Dark gray"}) {
    SCOPED_TRACE(theme);
    choose_theme(theme);
    for (const bool on_home : {true, false}) {
      if (!on_home) ok({"open", "path=" + file.string()});
      for (const Place& place : places) {
        if (place.on_home != on_home) continue;
        SCOPED_TRACE(place.label);
        const std::string text = hover_text_of(place.label);
        ASSERT_FALSE(text.empty()) << "no hover text came";
        const auto frame = hover_text_frame();
        ASSERT_TRUE(frame.has_value());
        const double contrast = letters_against_fill(take_screenshot("hover.png"), *frame);
        EXPECT_GE(contrast, ui::testing::kTextContrastFloor) << "the hover text \"" << text << "\" can hardly be read";
      }
      if (!on_home) {
        command("file.close");
        documents_when(0);
      }
    }
  }
}

// A dialog in front of the home screen keeps the hover texts of what lies under its backdrop to
// themselves: a person's pointer resting on a support link there shows none, though it shows the
// link's address once the dialog is gone.
TEST_F(HoverTextColours, NothingUnderADialogShowsItsHoverText) {
  start_window();
  if (IsSkipped()) return;
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const auto centre = [&](const std::string& label) {
    const auto rect = widget_rect(label);
    EXPECT_TRUE(rect.has_value()) << "no widget " << label;
    if (!rect) return std::pair{0.0, 0.0};
    return std::pair{((*rect)[0].get<double>() + (*rect)[2].get<double>()) / 2,
                     ((*rect)[1].get<double>() + (*rect)[3].get<double>()) / 2};
  };
  const auto tip = [&]() -> std::optional<std::string> {
    const json shown = ok({"inspect"});
    for (const json& w : shown["widgets"]) {
      if (w.value("role", "") == "Tooltip") return w.value("label", "");
    }
    return std::nullopt;
  };
  const auto [link_x, link_y] = centre("Get support");
  // The link's own hover text comes while nothing is in front of it.
  ASSERT_TRUE(person->hover(link_x, link_y).has_value());
  std::optional<std::string> shown;
  for (int i = 0; i < 100 && !shown; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The resting hand moves a little now and then.
    if (i % 10 == 9) {
      ASSERT_TRUE(person->hover(link_x + 1, link_y).has_value());
    }
    shown = tip();
  }
  ASSERT_TRUE(shown.has_value()) << "the link showed no hover text";

  const auto [keys_x, keys_y] = centre("Keyboard shortcuts");
  ASSERT_TRUE(person->click(keys_x, keys_y).has_value());
  (void)state_when([](const json& s) { return s["dialog"] == "Shortcuts"; }, "the shortcuts dialog never opened");
  const json dialog = ok({"inspect", "role=Dialog"})["widgets"];
  ASSERT_EQ(dialog.size(), 1u);
  ASSERT_LT(link_x, dialog[0]["rect"][0].get<double>()) << "the link lies under the dialog itself";
  ASSERT_TRUE(person->hover(link_x, link_y).has_value());
  // Well past the hover delay, with the pointer nudged as a hand does, no hover text comes.
  for (int i = 0; i < 30; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (i % 10 == 9) {
      ASSERT_TRUE(person->hover(link_x + (i % 20 == 9 ? 1 : 0), link_y).has_value());
    }
    const auto over = tip();
    ASSERT_FALSE(over.has_value()) << "\"" << *over << "\" shows over the dialog";
  }
}

}  // namespace
}  // namespace quirelet::gui
