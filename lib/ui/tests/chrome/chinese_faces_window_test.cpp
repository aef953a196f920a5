// Switching the interface to Simplified Chinese and back while the window runs: Han characters
// typed into the command palette's field are drawn in the Chinese face while the language is
// Simplified Chinese, and in the Japanese face again once it is not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "quirelet/ui/theme/interface_fonts.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;

// Characters both the Japanese and the Chinese faces hold, each in its own form.
constexpr std::string_view kHan = "\u9aa8\u76f4\u6d77";

class ChineseFacesWindow : public WindowSession {
 protected:
  // The field that shows the typed text, found by what it holds.
  json typed_field() {
    const json shown = ok({"inspect", "limit=5000"});
    for (const json& w : shown["widgets"]) {
      if (w.value("value", "") == kHan && w.contains("rect")) return w["rect"];
    }
    return nullptr;
  }

  // The pixels of the field's first 32 points, where the first two typed characters are drawn
  // (the blinking caret stands further right), once the window has drawn the current
  // language's faces.
  std::vector<int> typed_pixels(const std::string& name) {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const json r = typed_field();
    EXPECT_TRUE(r.is_array()) << "the typed text is not shown";
    if (!r.is_array()) return {};
    const ui::testing::Picture shot = take_screenshot(name);
    std::vector<int> pixels;
    const int x0 = static_cast<int>(r[0].get<double>());
    const int y0 = static_cast<int>(r[1].get<double>());
    const int y1 = static_cast<int>(r[3].get<double>());
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x0 + 32; ++x) pixels.push_back(shot.at(x, y)[1]);
    }
    return pixels;
  }

  static int difference(const std::vector<int>& a, const std::vector<int>& b) {
    if (a.size() != b.size()) return 1 << 30;
    int total = 0;
    for (std::size_t i = 0; i < a.size(); ++i) total += std::abs(a[i] - b[i]);
    return total;
  }
};

TEST_F(ChineseFacesWindow, HanTextTakesTheChineseFaceOnlyWhileTheLanguageIsSimplifiedChinese) {
  if (!ui::theme::SystemFontLoader::simplified_chinese_font()) GTEST_SKIP() << "no Simplified Chinese face";
  start_window();
  if (IsSkipped()) return;
  press("Find tools and commands");
  ok({"type", "text=" + json(std::string(kHan)).dump()});
  const std::vector<int> english = typed_pixels("english.png");
  ok({"set", "key=language", "value=zh-hans"});
  const std::vector<int> chinese = typed_pixels("chinese.png");
  ok({"set", "key=language", "value=ja"});
  const std::vector<int> japanese = typed_pixels("japanese.png");
  ASSERT_FALSE(english.empty());
  // Another face draws other strokes; the same face draws the same pixels.
  EXPECT_GT(difference(english, chinese), 255 * 8);
  EXPECT_LT(difference(english, japanese), 255 * 2);
}

}  // namespace
}  // namespace quirelet::gui
