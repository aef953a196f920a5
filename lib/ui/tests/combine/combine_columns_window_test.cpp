// The combine table's column order outlives the window: a header dragged to a new place is
// written to the settings when the window closes and is back in the next run.
#include <gtest/gtest.h>

#include <fstream>

#include "blank_pages.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

class CombineColumns : public WindowSession {
 protected:
  void SetUp() override { start_window(); }
  fs::path storage() const { return scratch_.path() / "xdg" / "Vellumor" / "data" / "storage.json"; }
  void close_window() {
    ASSERT_TRUE(server_->close_windows().has_value());
    const auto ended = window_->wait(std::chrono::seconds(60));
    ASSERT_TRUE(ended.has_value()) << ended.error();
    window_.reset();
    // The next window writes its own control file; the old one names a port nobody listens on.
    fs::remove(control());
  }
};

TEST_F(CombineColumns, AMovedColumnStaysMovedAfterARestart) {
  std::ofstream(scratch_.path() / "one.pdf", std::ios::binary) << testing_pages::blank_pages_pdf(1, 200, 300);
  ok({"set", "key=combine-add", "value=" + (scratch_.path() / "one.pdf").string()});
  const json size = *widget_rect("Size");
  const json name = *widget_rect("File name");
  const auto point = [](double x, const json& r) {
    return "[" + std::to_string(x) + "," + std::to_string((r[1].get<double>() + r[3].get<double>()) / 2) + "]";
  };
  // Onto the left half of "File name": Size comes first.
  ok({"drag", "from=" + point((size[0].get<double>() + size[2].get<double>()) / 2, size),
      "to=" + point(name[0].get<double>() + 0.2 * (name[2].get<double>() - name[0].get<double>()), name), "steps=12"});
  const json moved = {"Size", "File name", "Pages", "Modified", "Warnings"};
  ASSERT_EQ(ok({"state"})["combine"]["columns"], moved);
  close_window();
  auto stored = ui::testing::read_json(storage());
  ASSERT_TRUE(stored.has_value());
  const json record = json::parse((*stored)["Quirelet"].get<std::string>(), nullptr, false);
  EXPECT_EQ(record["combine_columns"]["order"], json({"size", "name", "pages", "modified", "warnings"}));
  start_window();
  EXPECT_EQ(ok({"state"})["combine"]["columns"], moved);
}

}  // namespace
}  // namespace quirelet::gui
