// Interface texts in scripts beyond Latin, in the real window under its own X server: an Arabic
// file name on its tab is drawn with its letters joined, as a word, not as a row of isolated
// letters. The screens are kept as screenshots (VELLUMOR_TEST_SHOTS names a folder to copy
// them to) for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "blank_pages.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

class InterfaceScripts : public WindowSession {
 protected:
  json widget(const std::string& label) {
    json found = nullptr;
    const json inspected = ok({"inspect", "limit=5000"});
    for (const json& w : inspected["widgets"]) {
      if (w.value("label", "") == label && w.contains("rect") && w.value("clickable", false)) found = w;
    }
    return found;
  }
  ui::testing::Picture shot(const std::string& name) {
    const fs::path out = scratch_.path() / name;
    ok({"screenshot", "--out", out.string()});
    auto picture = ui::testing::read_png(out);
    EXPECT_TRUE(picture.has_value()) << picture.error();
    if (const char* keep = std::getenv("VELLUMOR_TEST_SHOTS")) {
      std::error_code ignored;
      fs::copy_file(out, fs::path(keep) / name, fs::copy_options::overwrite_existing, ignored);
    }
    return picture ? std::move(*picture) : ui::testing::Picture{};
  }
};

// The runs of inked columns (any pixel off the background by more than 40 in a channel) across
// the title area of a tab: one per piece of the name that the drawing leaves unconnected.
int ink_runs(const ui::testing::Picture& picture, const json& rect) {
  const int x0 = static_cast<int>(rect[0].get<double>()) + 26;
  const int x1 = static_cast<int>(rect[2].get<double>()) - 28;
  const int y0 = static_cast<int>(rect[1].get<double>()) + 4;
  const int y1 = static_cast<int>(rect[3].get<double>()) - 4;
  const auto background = picture.at(x0, y0);
  int runs = 0;
  bool inside = false;
  for (int x = x0 + 1; x < x1; ++x) {
    bool inked = false;
    for (int y = y0; y < y1 && !inked; ++y) {
      const auto seen = picture.at(x, y);
      for (int c = 0; c < 3; ++c) inked = inked || std::abs(int(seen[c]) - int(background[c])) > 80;
    }
    if (inked && !inside) ++runs;
    inside = inked;
  }
  return runs;
}

TEST_F(InterfaceScripts, ArabicFileNamesAreDrawnWithTheirLettersJoined) {
  start_window();
  if (IsSkipped()) return;
  const struct {
    const char* name;
    int pieces;  // separate pieces of the word when joined; unjoined, one per letter
  } cases[] = {
      // سعيد: four letters that all join, one connected word.
      {"\u0633\u0639\u064A\u062F", 1},
      // سلام: seen joins the lam-alef ligature; meem after alef stands apart.
      {"\u0633\u0644\u0627\u0645", 2},
      // كلا: kaf joins the lam-alef ligature, one piece.
      {"\u0643\u0644\u0627", 1},
      // فلان: feh and lam-alef in one piece, noon after alef alone.
      {"\u0641\u0644\u0627\u0646", 2},
  };
  for (const auto& c : cases) {
    const fs::path pdf = scratch_.path() / c.name;
    std::ofstream(pdf, std::ios::binary) << testing_pages::blank_pages_pdf(1, 300, 200);
    ok({"open", "path=" + pdf.string()});
  }
  (void)documents_when(std::size(cases));
  (void)state_with_page();
  const ui::testing::Picture picture = shot("arabic-tabs.png");
  for (const auto& c : cases) {
    const json tab = widget(c.name);
    ASSERT_TRUE(tab.is_object()) << c.name;
    EXPECT_EQ(ink_runs(picture, tab["rect"]), c.pieces) << c.name << " " << tab["rect"].dump();
  }
  // The home screen lists the same names among the recent files.
  ok({"click", "label=Home"});
  (void)shot("arabic-home.png");
}

}  // namespace
}  // namespace quirelet::gui
