// The preset path that stands in for the picture pickers: which ones are taken, and that any
// preset at all keeps the dialog away.
#include "on_page/picture_preset.hpp"

#include <gtest/gtest.h>

namespace quirelet::gui {
namespace {

TEST(PicturePreset, OnlyLowerCasePngAndJpgEndingsAreTakenAndAnyPresetKeepsTheDialogAway) {
  const struct {
    std::optional<std::string> preset;
    bool answered;
    bool taken;
  } cases[] = {
      {std::nullopt, false, false},
      {"/pictures/cat.png", true, true},
      {"/pictures/cat.jpg", true, true},
      {".jpg", true, true},
      {"/pictures/cat.PNG", true, false},
      {"/pictures/cat.Jpg", true, false},
      {"/pictures/cat.jpeg", true, false},
      {"/pictures/cat.tif", true, false},
      {"png", true, false},
      {"", true, false},
  };
  for (const auto& c : cases) {
    std::optional<std::string> taken;
    EXPECT_EQ(answered_by_preset(c.preset, [&](const std::string& path) { taken = path; }), c.answered)
        << c.preset.value_or("(none)");
    EXPECT_EQ(taken.has_value(), c.taken) << c.preset.value_or("(none)");
    if (taken) {
      EXPECT_EQ(*taken, *c.preset);
    }
  }
}

}  // namespace
}  // namespace quirelet::gui
