// The organizer bar as the user meets it: one row of status, toolbar and header in their boxes,
// hover texts where the pointer rests (the size buttons name themselves, "Save pages" tells why it
// is off until the document has changes, the insert places between pages say what they insert).
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "blank_pages.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;

class OrganizerBarWindow : public WindowSession {
 protected:
  void open_four_pages() {
    const std::filesystem::path file = scratch_.path() / "Four.pdf";
    std::ofstream(file, std::ios::binary) << testing_pages::blank_pages_pdf(4, 200, 300);
    ASSERT_EQ(ok({"open", "path=" + file.string()})["opened"], file.string());
    ok({"set", "key=organize", "value=on"});
    state_when([](const json& s) { return s["active"]["organize"] == true; }, "the organizer never opened");
  }
  json rect_of(const std::string& label) {
    const auto rect = widget_rect(label);
    EXPECT_TRUE(rect.has_value()) << "no widget " << label;
    return rect.value_or(json::array({0, 0, 0, 0}));
  }
};

TEST_F(OrganizerBarWindow, StatusToolbarAndHeaderShareOneRow) {
  start_window();
  open_four_pages();
  struct Box {
    const char* label;
    double width;  // 0 where the label decides it
    double height;
  };
  const Box boxes[] = {{"Page 1 of 4", 150, 30}, {"Rotate counterclockwise", 30, 30},
                       {"Move later", 30, 30},   {"Smaller pages", 30, 30},
                       {"100%", 44, 30},         {"Save pages", 0, 28},
                       {"Close", 0, 30}};
  const double middle = (rect_of("Page 1 of 4")[1].get<double>() + rect_of("Page 1 of 4")[3].get<double>()) / 2;
  double left = 0;
  for (const Box& box : boxes) {
    SCOPED_TRACE(box.label);
    const json r = rect_of(box.label);
    if (box.width > 0) {
      EXPECT_NEAR(r[2].get<double>() - r[0].get<double>(), box.width, 0.5);
    }
    EXPECT_NEAR(r[3].get<double>() - r[1].get<double>(), box.height, 0.5);
    EXPECT_NEAR((r[1].get<double>() + r[3].get<double>()) / 2, middle, 0.5);
    EXPECT_GT(r[0].get<double>(), left);
    left = r[0].get<double>();
  }
  EXPECT_EQ(hover_text_of("Insert a file before page 2"), "Insert a file before page 2");
  EXPECT_EQ(hover_text_of("100%"), "Reset page size");
}

TEST_F(OrganizerBarWindow, SavePagesTellsWhyItIsOffUntilThereAreChanges) {
  start_window();
  open_four_pages();
  EXPECT_EQ(hover_text_of("Save pages"), "No changes to save");
  EXPECT_EQ(hover_text_of("Larger pages"), "Larger pages");
  EXPECT_EQ(hover_text_of("Smaller pages"), "Smaller pages");
  command("page.rotate");
  state_when([](const json& s) { return s["documents"][0]["dirty"] == true; }, "the rotation never took");
  EXPECT_EQ(hover_text_of("Save pages"), "Save these pages as one PDF");
  press("Save pages");
  state_when([](const json& s) { return s["documents"][0]["dirty"] == false; }, "Save pages never saved");
  EXPECT_EQ(hover_text_of("Save pages"), "No changes to save");
}

// The move buttons stand 8 points apart from the rest of the toolbar (the others 4), and the
// Select pages menu drops down from under its button, whatever point of the button is clicked.
TEST_F(OrganizerBarWindow, MoveButtonsStandApartAndSelectPagesDropsDownUnderItsButton) {
  start_window();
  open_four_pages();
  const auto gap = [&](const std::string& left, const std::string& right) {
    return rect_of(right)[0].get<double>() - rect_of(left)[2].get<double>();
  };
  EXPECT_NEAR(gap("Split into files\u2026", "Select pages"), 4, 0.5);
  EXPECT_NEAR(gap("Select pages", "Move earlier"), 8, 0.5);
  EXPECT_NEAR(gap("Move earlier", "Move later"), 4, 0.5);
  const json button = rect_of("Select pages");
  // Near the button's right end, so a menu placed at the pointer would show it.
  ok({"click", "x=" + std::to_string(button[2].get<double>() - 3),
      "y=" + std::to_string((button[1].get<double>() + button[3].get<double>()) / 2)});
  json shown = nullptr;
  for (int i = 0; i < 100 && shown.is_null(); ++i) {
    const json listed = ok({"inspect"});
    for (const json& w : listed["widgets"]) {
      if (w.value("role", "") == "GenericContainer" && w.value("label", "") == "Select pages") shown = w["rect"];
    }
    if (shown.is_null()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_FALSE(shown.is_null()) << "the menu never opened";
  EXPECT_NEAR(shown[0].get<double>(), button[0].get<double>(), 1);
  EXPECT_NEAR(shown[1].get<double>(), button[3].get<double>(), 1);
  ASSERT_TRUE(widget_rect("Odd pages").has_value());
  press("Odd pages");
  state_when([](const json& s) { return s["selected_pages"] == json({1, 3}); }, "Odd pages never chose 1 and 3");
}

// The grid stands in for the pages, so the find bar opened there does not float over the
// organizer's toolbar; the search stays open and its bar comes back with the pages.
TEST_F(OrganizerBarWindow, FindBarWaitsWhileTheGridIsShown) {
  start_window();
  open_four_pages();
  ok({"key", "key=F", R"(modifiers=["command"])"});
  state_when([](const json& s) { return s["panels"]["find"].is_object(); }, "Ctrl+F opened no search");
  EXPECT_FALSE(widget_rect("Find text").has_value());
  EXPECT_TRUE(widget_rect("Delete pages (Delete)").has_value());
  ok({"set", "key=organize", "value=off"});
  state_when([](const json& s) { return s["active"]["organize"] == false; }, "the organizer never closed");
  EXPECT_TRUE(widget_rect("Find text").has_value());
}

}  // namespace
}  // namespace quirelet::gui
