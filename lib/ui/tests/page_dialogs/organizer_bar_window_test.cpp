// The organizer bar as the user meets it: one row of status, toolbar and header in their boxes,
// hover texts where the pointer rests (the size buttons name themselves, "Save pages" tells why it
// is off until the document has changes, the insert places between pages say what they insert).
#include <gtest/gtest.h>

#include <fstream>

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

}  // namespace
}  // namespace quirelet::gui
