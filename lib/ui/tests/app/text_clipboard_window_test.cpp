// Text fields of the real window and the X clipboard of its display: select all, copy and cut
// put the field's text where another program (xclip) reads it, and paste takes what xclip
// offers.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kXclip = "/usr/bin/xclip";

class TextClipboard : public WindowSession {
 protected:
  // The X clipboard's text as xclip reads it; none while nobody offers any.
  std::optional<std::string> clipboard() {
    auto run = ui::testing::run_program(kXclip, {"-selection", "clipboard", "-o"}, {{"DISPLAY", server_->display()}},
                                        {}, std::chrono::seconds(10));
    if (!run || run->exit_code != 0) return std::nullopt;
    return run->standard_output;
  }

  std::optional<std::string> clipboard_when(const std::string& expected) {
    std::optional<std::string> seen;
    for (int i = 0; i < 100 && seen != expected; ++i) {
      seen = clipboard();
      if (seen != expected) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return seen;
  }

  // xclip keeps offering the text until the test ends or another program takes the clipboard.
  void offer(const std::string& text) {
    const fs::path file = scratch_.path() / "offered.txt";
    std::ofstream(file, std::ios::binary) << text;
    auto running =
        ui::testing::RunningProgram::start(kXclip, {"-selection", "clipboard", "-quiet", "-i", file.string()},
                                           {{"DISPLAY", server_->display()}}, scratch_.path() / "xclip.err");
    ASSERT_TRUE(running.has_value()) << running.error();
    offering_.emplace(std::move(*running));
    ASSERT_EQ(clipboard_when(text), text);
  }

  std::string field_id() {
    const json found = ok({"inspect", "query=Name on new comments"});
    for (const json& widget : found["widgets"]) {
      if (widget["label"] == "Name on new comments" && widget["role"] == "TextInput")
        return widget["id"].get<std::string>();
    }
    ADD_FAILURE() << "no text field: " << found.dump();
    return "0";
  }

  std::string field_value() {
    const json found = ok({"inspect", "query=Name on new comments"});
    for (const json& widget : found["widgets"]) {
      if (widget["label"] == "Name on new comments" && widget["role"] == "TextInput") {
        return widget.value("value", std::string());
      }
    }
    return "<missing>";
  }

  void keys(const char* key) { ok({"key", std::string("key=") + key, "modifiers=[\"ctrl\"]"}); }

  std::optional<ui::testing::RunningProgram> offering_;
};

TEST_F(TextClipboard, CopyCutAndPasteGoThroughTheSystemClipboard) {
  if (!fs::exists(kXclip)) GTEST_SKIP() << "xclip is not installed";
  start_window({{"USER", "Ada Lovelace"}});
  command("app.preferences");
  ok({"click", "id=" + field_id()});
  EXPECT_EQ(field_value(), "Ada Lovelace");

  keys("A");
  keys("C");
  EXPECT_EQ(clipboard_when("Ada Lovelace"), "Ada Lovelace");

  // Pasting over the selected text replaces it with what the other program offers.
  offer("Grace Hopper");
  keys("A");
  keys("V");
  EXPECT_EQ(field_value(), "Grace Hopper");

  // Cutting empties the field and hands its text to the clipboard.
  ok({"type", "text=\" and Co\""});
  keys("A");
  keys("X");
  EXPECT_EQ(field_value(), "");
  EXPECT_EQ(clipboard_when("Grace Hopper and Co"), "Grace Hopper and Co");
}

}  // namespace
}  // namespace quirelet::gui
