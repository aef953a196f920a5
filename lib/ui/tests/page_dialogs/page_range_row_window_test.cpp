// The page range row of the export and page-mark dialogs: in German, the longer language, its
// choices, fields, labels and subset stand inside the dialog, which keeps its own width; where the
// row is too long for it the subset goes under the range. In English the row is one line.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "blank_pages.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;

class PageRangeRowWindow : public WindowSession {
 protected:
  // Opens a six-page document, runs `command_id` and gives the rectangle of the dialog it opens.
  json open_dialog(const char* command_id) {
    const std::filesystem::path file = scratch_.path() / "Sechs.pdf";
    if (!std::filesystem::exists(file)) {
      std::ofstream(file, std::ios::binary) << testing_pages::blank_pages_pdf(6, 200, 300);
      EXPECT_EQ(ok({"open", "path=" + file.string()})["opened"], file.string());
    }
    command(command_id);
    state_when([](const json& s) { return !s["dialog"].is_null(); }, "the dialog never opened");
    // A dialog sizes itself over its first frames: its frame is read once two looks agree.
    json dialog = nullptr;
    for (int look = 0; look < 100; ++look) {
      json now = nullptr;
      const json shown = ok({"inspect", "limit=5000"});
      for (const json& w : shown["widgets"]) {
        if (w.value("role", "") == "Dialog") now = w["rect"];
      }
      if (!now.is_null() && now == dialog) break;
      dialog = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return dialog;
  }
};

TEST_F(PageRangeRowWindow, TheRangeRowStaysInsideTheDialog) {
  start_window({{"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "de"}});
  struct Case {
    const char* command_id;
    double dialog_width;  // the kind's content width and the frame's margin of 8 on each side
    bool subset_below;    // the German row is longer than the export dialog's 520 points
  };
  for (const Case& c : {Case{"export.image", 536, true}, Case{"edit.header_footer", 736, false}}) {
    SCOPED_TRACE(c.command_id);
    const json dialog = open_dialog(c.command_id);
    ASSERT_TRUE(dialog.is_array());
    EXPECT_NEAR(dialog[2].get<double>() - dialog[0].get<double>(), c.dialog_width, 1);
    struct Item {
      const char* label;
      const char* role;
    };
    const Item row[] = {{"Alle Seiten", "Button"}, {"Seiten von", "Button"}, {"Seiten von", "TextInput"},
                        {"bis", "Label"},          {"bis", "TextInput"},     {"Teilmenge", "Label"},
                        {"Teilmenge", "ComboBox"}};
    const json first = rect_of_role(row[0].label, row[0].role);
    ASSERT_TRUE(first.is_array());
    double middle = (first[1].get<double>() + first[3].get<double>()) / 2;
    double left = 0;
    for (const Item& item : row) {
      SCOPED_TRACE(std::string(item.label) + " " + item.role);
      const json r = rect_of_role(item.label, item.role);
      ASSERT_TRUE(r.is_array());
      const double centre = (r[1].get<double>() + r[3].get<double>()) / 2;
      if (c.subset_below && item.role == std::string("Label") && item.label == std::string("Teilmenge")) {
        // The subset starts the next line at the row's left edge.
        EXPECT_NEAR(r[0].get<double>(), first[0].get<double>(), 1);
        EXPECT_GT(centre, middle + 10);
        middle = centre;
      } else {
        EXPECT_GT(r[0].get<double>(), left);
        EXPECT_NEAR(centre, middle, 2);
      }
      EXPECT_LE(r[2].get<double>(), dialog[2].get<double>());
      left = r[0].get<double>();
    }
    ok({"key", "key=Escape"});
    state_when([](const json& s) { return s["dialog"].is_null(); }, "the dialog never closed");
  }
}

// In English the row fits the export dialog's own 520 points, and the dialog keeps that width.
TEST_F(PageRangeRowWindow, TheExportDialogKeepsItsWidthWhereTheRowFits) {
  start_window();
  const json dialog = open_dialog("export.image");
  ASSERT_TRUE(dialog.is_array());
  // The content's 520 points and the frame's margin of 8 on each side.
  EXPECT_NEAR(dialog[2].get<double>() - dialog[0].get<double>(), 536, 1);
  const json subset = rect_of_role("Subset", "ComboBox");
  const json all = rect_of_role("All pages", "Button");
  ASSERT_TRUE(subset.is_array() && all.is_array());
  EXPECT_LE(subset[2].get<double>(), dialog[2].get<double>());
  EXPECT_NEAR(subset[1].get<double>(), all[1].get<double>(), 4);
}

}  // namespace
}  // namespace quirelet::gui
