// The hover texts of the organizer bar, shown where the pointer rests on its buttons: the size
// buttons name themselves, and "Save pages" tells why it is off until the document has changes.
#include <gtest/gtest.h>

#include <fstream>

#include "blank_pages.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;

class OrganizerBarWindow : public WindowSession {};

TEST_F(OrganizerBarWindow, SavePagesTellsWhyItIsOffUntilThereAreChanges) {
  start_window();
  const std::filesystem::path file = scratch_.path() / "Four.pdf";
  std::ofstream(file, std::ios::binary) << testing_pages::blank_pages_pdf(4, 200, 300);
  ASSERT_EQ(ok({"open", "path=" + file.string()})["opened"], file.string());
  ok({"set", "key=organize", "value=on"});
  state_when([](const json& s) { return s["active"]["organize"] == true; }, "the organizer never opened");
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
