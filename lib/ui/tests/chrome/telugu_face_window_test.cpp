// The interface turned to Telugu while the window runs: its texts are drawn in the system's
// Telugu face, not as boxes.
#include <gtest/gtest.h>

#include <thread>

#include "quirelet/base/utf.hpp"
#include "quirelet/ui/theme/interface_fonts.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;

bool has_telugu_letter(std::string_view text) {
  bool found = false;
  base::for_each_code_point(text, [&](char32_t c) { found = found || (c >= 0x0C00 && c <= 0x0C7F); });
  return found;
}

class TeluguFaceWindow : public WindowSession {
 protected:
  // The glyph report once the fonts have learnt what the frame shows (they take what a frame
  // lacks on the next one), with the widgets it was read with.
  json settled_glyphs() {
    json answer;
    for (int i = 0; i < 60; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      answer = ok({"inspect", "limit=5000", "glyphs=true"});
      if (answer["glyphs"]["missing_characters"].empty() && answer["glyphs"]["missing_drawn"] == 0) break;
    }
    return answer;
  }
};

TEST_F(TeluguFaceWindow, TeluguTextIsDrawnWithTheSystemTeluguFace) {
  if (!ui::theme::SystemFontLoader::script_font("te")) GTEST_SKIP() << "no Telugu face installed";
  start_window();
  if (IsSkipped()) return;
  ok({"set", "key=language", "value=te"});
  const json answer = settled_glyphs();
  bool telugu_shown = false;
  for (const json& w : answer["widgets"]) {
    if (w.contains("label") && w["label"].is_string() && has_telugu_letter(w["label"].get<std::string>())) {
      telugu_shown = true;
    }
  }
  ASSERT_TRUE(telugu_shown) << "the window shows no Telugu text";
  EXPECT_EQ(answer["glyphs"]["fonts_without_mark"], 0) << "missing glyphs cannot be told from a real mark";
  EXPECT_EQ(answer["glyphs"]["missing_characters"], json::array());
  EXPECT_EQ(answer["glyphs"]["missing_drawn"], 0);
}

// The language list names Telugu in its own script in every interface language, so the Telugu
// face is there while the window is in English too.
TEST_F(TeluguFaceWindow, TheLanguageListDrawsTelugusOwnNameInAnEnglishWindow) {
  if (!ui::theme::SystemFontLoader::script_font("te")) GTEST_SKIP() << "no Telugu face installed";
  start_window({{"LC_ALL", "C"}, {"LANG", "C"}, {"LANGUAGE", ""}});
  if (IsSkipped()) return;
  ok({"command", "id=app.preferences"});
  ok({"click", "label=Interface language"});
  const json answer = settled_glyphs();
  bool named = false;
  for (const json& w : answer["widgets"]) {
    if (w.value("role", "") == "ListBoxOption" && w.value("label", "") == "\u0C24\u0C46\u0C32\u0C41\u0C17\u0C41")
      named = true;
  }
  ASSERT_TRUE(named) << "the language list does not show Telugu";
  EXPECT_EQ(answer["glyphs"]["missing_characters"], json::array());
  EXPECT_EQ(answer["glyphs"]["missing_drawn"], 0);
}

}  // namespace
}  // namespace quirelet::gui
