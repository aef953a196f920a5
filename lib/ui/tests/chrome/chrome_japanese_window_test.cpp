// The window's chrome in Japanese, in the real window under its own X server: the interface
// language follows the locale, the translated labels stand in the workspace bar, the tool rail
// and its quick properties, the menus and the thumbnail menu without running into each other,
// and each screen is kept as a screenshot (VELLUMOR_TEST_SHOTS names a folder to copy them to)
// for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "quirelet/testing/testing.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string three_pages() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R 6 0 R 8 0 R] /Count 3 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < 3; ++i) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
            std::to_string(5 + 2 * i) + " 0 R >>");
    pdf.add_stream("", "BT /F1 24 Tf 40 300 Td (Sheet " + std::to_string(i + 1) + ") Tj ET\n");
  }
  return pdf.build("/Root 1 0 R");
}

class ChromeJapanese : public WindowSession {
 protected:
  json widgets() { return ok({"inspect", "limit=5000"})["widgets"]; }
  // The last clickable widget of that label (a hover text bears its widget's name too).
  json widget(const std::string& label) {
    json found = nullptr;
    for (const json& w : widgets()) {
      if (w.value("label", "") == label && w.contains("rect") && w.value("clickable", false)) found = w;
    }
    return found;
  }
  void press(const json& w, const std::string& button = "primary") {
    ASSERT_TRUE(w.is_object()) << "no such widget";
    const json& r = w["rect"];
    ok({"click", "x=" + std::to_string((r[0].get<double>() + r[2].get<double>()) / 2),
        "y=" + std::to_string((r[1].get<double>() + r[3].get<double>()) / 2), "button=" + button});
  }
  void shot(const std::string& name) {
    const fs::path out = scratch_.path() / name;
    ok({"screenshot", "--out", out.string()});
    auto picture = ui::testing::read_png(out);
    ASSERT_TRUE(picture.has_value()) << picture.error();
    if (const char* keep = std::getenv("VELLUMOR_TEST_SHOTS")) {
      std::error_code ignored;
      fs::copy_file(out, fs::path(keep) / name, fs::copy_options::overwrite_existing, ignored);
    }
  }
  // Menus close as the toolkit's menus do: with a click outside them, here on empty title bar.
  void dismiss_menu() {
    const json open = widget("開く");
    ASSERT_TRUE(open.is_object());
    const json& r = open["rect"];
    ok({"click", "x=" + std::to_string(r[2].get<double>() + 60),
        "y=" + std::to_string((r[1].get<double>() + r[3].get<double>()) / 2)});
  }
  // No two of the widgets whose labels are given overlap on screen.
  void expect_apart(const std::vector<std::string>& labels) {
    std::vector<json> rects;
    for (const std::string& label : labels) {
      const json w = widget(label);
      ASSERT_TRUE(w.is_object()) << label;
      rects.push_back(w["rect"]);
    }
    for (std::size_t i = 0; i < rects.size(); ++i) {
      for (std::size_t k = i + 1; k < rects.size(); ++k) {
        const bool apart = rects[i][2].get<double>() <= rects[k][0].get<double>() + 0.5 ||
                           rects[k][2].get<double>() <= rects[i][0].get<double>() + 0.5 ||
                           rects[i][3].get<double>() <= rects[k][1].get<double>() + 0.5 ||
                           rects[k][3].get<double>() <= rects[i][1].get<double>() + 0.5;
        EXPECT_TRUE(apart) << labels[i] << " " << rects[i].dump() << " and " << labels[k] << " " << rects[k].dump();
      }
    }
  }
};

TEST_F(ChromeJapanese, TheChromeSpeaksJapaneseAndItsLabelsStandApart) {
  start_window({{"LC_ALL", "ja_JP.UTF-8"}, {"LANGUAGE", "ja"}});
  if (IsSkipped()) return;
  const fs::path pdf = scratch_.path() / "sheets.pdf";
  std::ofstream(pdf, std::ios::binary) << three_pages();
  shot("ja-home.png");
  expect_apart({"すべてのツール", "閲覧", "編集", "変換", "電子署名"});

  ok({"open", "path=" + pdf.string()});
  (void)state_with_page();
  expect_apart({"選択 (V)", "手のひら (H)", "ノート注釈を追加", "ハイライト", "描画", "入力と署名"});
  shot("ja-document.png");

  // A comment tool brings its translated quick properties under the rail's buttons.
  press(widget("描画"));
  expect_apart({"描画", "ツールを選択したままにする", "色", "不透明度", "線の太さ"});
  shot("ja-rail-properties.png");
  press(widget("描画"), "secondary");
  shot("ja-rail-menu.png");
  dismiss_menu();
  press(widget("選択 (V)"));
  EXPECT_EQ(ok({"state"})["active"]["tool"], "select");

  ok({"click", "label=ページサムネール"});
  (void)state_when([](const json& s) { return s["panels"]["thumbnails"].is_object(); }, "no thumbnails");
  press(widget("2 ページ"), "secondary");
  expect_apart({"ページを抽出", "切り取り", "コピー", "後ろに貼り付け"});
  shot("ja-thumbnail-menu.png");
  dismiss_menu();

  ok({"click", "label=メニュー"});
  shot("ja-menu.png");
  ok({"click", "label=メニュー"});

  // The dark theme keeps the same places.
  ok({"command", "id=view.theme.dark"});
  EXPECT_TRUE(ok({"state"})["chrome"]["dark"].get<bool>());
  expect_apart({"すべてのツール", "閲覧", "編集", "変換", "電子署名"});
  expect_apart({"選択 (V)", "手のひら (H)", "ノート注釈を追加", "ハイライト", "描画", "入力と署名"});
  shot("ja-document-dark.png");
}

}  // namespace
}  // namespace quirelet::gui
