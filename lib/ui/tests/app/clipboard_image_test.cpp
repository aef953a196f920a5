// Pictures through the desktop's clipboard under the test's own X server, moved by the real
// xclip program both ways.
#include "quirelet/platform/clipboard_image.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "quirelet/ui/shell/screenshot.hpp"
#include "window_harness.hpp"

namespace quirelet::gui {
namespace {

// Points DISPLAY at one server for the length of a test and puts the old value back.
class DisplayVariable {
 public:
  explicit DisplayVariable(const char* value) {
    // The old value is copied into a string before the change, because setenv may invalidate the
    // pointer getenv returned.
    if (const char* old = std::getenv("DISPLAY")) old_ = old;
    if (value != nullptr) {
      ::setenv("DISPLAY", value, 1);
    } else {
      ::unsetenv("DISPLAY");
    }
  }
  ~DisplayVariable() {
    if (old_) {
      ::setenv("DISPLAY", old_->c_str(), 1);
    } else {
      ::unsetenv("DISPLAY");
    }
  }
  DisplayVariable(const DisplayVariable&) = delete;
  DisplayVariable& operator=(const DisplayVariable&) = delete;

 private:
  // Empty when DISPLAY wasn't set at all, so the destructor removes the variable instead of
  // setting it to an empty text.
  std::optional<std::string> old_;
};

TEST(ClipboardImage, APictureWrittenIsReadBackAndFailuresSayWhy) {
  if (!std::filesystem::exists("/usr/bin/xclip")) GTEST_SKIP() << "xclip is not installed";
  auto server = ui::testing::XServer::start();
  if (!server) GTEST_SKIP() << server.error();
  const char* saved_wayland = std::getenv("WAYLAND_DISPLAY");
  // An empty WAYLAND_DISPLAY counts as unset.
  if (saved_wayland != nullptr && *saved_wayland != '\0') GTEST_SKIP() << "a Wayland session uses wl-clipboard";
  const DisplayVariable display(server->display().c_str());

  // Nothing has been copied on this fresh server yet, so the read has to fail.
  auto empty = platform::read_clipboard_image();
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error().message(),
            "The clipboard contents were not available in the requested format or the clipboard is empty.");

  ui::shell::Image image{3, 2, {}};
  // Six pixels fill the 3 x 2 picture, 24 bytes in all. Red runs 0, 40, 80 up to 200, which fits a
  // byte and makes the pixels differ.
  for (int i = 0; i < 6; ++i) image.rgba.insert(image.rgba.end(), {std::uint8_t(40 * i), 90, 200, 255});
  auto png = ui::shell::encode_png(image);
  ASSERT_TRUE(png.has_value());
  ASSERT_TRUE(platform::write_clipboard_png(*png).has_value());
  auto read = platform::read_clipboard_image();
  ASSERT_TRUE(read.has_value()) << read.error().message();
  EXPECT_EQ(read->media_type, "image/png");
  // Byte equality, so a picture encoded anew on the way would fail even with the same pixels.
  EXPECT_EQ(read->bytes, *png);

  // Declared after display and so destroyed before it: first the server's name comes back, then
  // the value from before the test.
  const DisplayVariable none(nullptr);
  EXPECT_EQ(platform::read_clipboard_image().error().message(),
            "The selected clipboard is not supported with the current system configuration.");
}

}  // namespace
}  // namespace quirelet::gui
