// A form that asks viewers to make its fields' appearances, opened in the real window: the text,
// list and check box values show on the page although the widgets carry no appearance or a
// stale one, and opening it neither marks the document changed nor touches the file.
#include <gtest/gtest.h>

#include "page_view_window.hpp"
#include "quirelet/testing/unmade_appearances.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
using view_testing::PageViewWindow;
using view_testing::rect_of;

constexpr double kPageWidth = 612;
constexpr double kPageHeight = 792;

using FormValuesWindow = PageViewWindow;

// Pixels darker than mid-grey in every channel inside a box in page units, on the screen.
std::size_t dark_on_screen(const ui::testing::Picture& shot, const json& page, const std::array<double, 4>& box) {
  const double scale = (page[2].get<double>() - page[0].get<double>()) / kPageWidth;
  const int left = static_cast<int>(page[0].get<double>() + box[0] * scale);
  const int right = static_cast<int>(page[0].get<double>() + box[2] * scale);
  const int top = static_cast<int>(page[1].get<double>() + (kPageHeight - box[3]) * scale);
  const int bottom = static_cast<int>(page[1].get<double>() + (kPageHeight - box[1]) * scale);
  std::size_t dark = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const auto p = shot.at(x, y);
      if (p[0] < 128 && p[1] < 128 && p[2] < 128) ++dark;
    }
  return dark;
}

TEST_F(FormValuesWindow, ValuesShowWithoutChangingTheDocument) {
  const std::string pdf = testing::unmade_appearance_form(true);
  start(pdf);
  if (HasFatalFailure() || IsSkipped()) return;
  ok({"set", "key=zoom", "value=100"});
  const json state = settled([](const json& s) { return s["zoom_percent"] == 100 && rect_of(s, 1).is_array(); });
  const json page = rect_of(state, 1);
  ASSERT_TRUE(page.is_array()) << state.dump();
  const auto shot = screenshot("form-values.png");
  for (const testing::ValueBox& value : testing::kValueBoxes) {
    SCOPED_TRACE(value.field);
    EXPECT_GT(dark_on_screen(shot, page, value.box), 20u);
  }
  EXPECT_EQ(ok({"state"})["documents"][0]["dirty"], false);
  const std::vector<std::uint8_t> on_disk = testing::read_file(file());
  EXPECT_EQ(std::string(on_disk.begin(), on_disk.end()), pdf);
}

}  // namespace
}  // namespace quirelet::gui
