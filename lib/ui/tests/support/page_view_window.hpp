#pragma once
// The page view's window tests share this: an X server of the test's own, the real window
// started with a control file and one document open, Vellumor-cli ui calls, screenshots, the
// command line's own rendering of a page and the share of pixels on which the two agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "quirelet/testing/testing.hpp"
#include "window_harness.hpp"

namespace quirelet::gui::view_testing {

using nlohmann::json;
namespace fs = std::filesystem;

inline const std::map<std::string, std::string> kChildSanitizers = {{"ASAN_OPTIONS", "detect_leaks=0"}};

struct CliAnswer {
  int exit_code = -1;
  json result;
  std::string error;
};

class PageViewWindow : public ::testing::Test {
 protected:
  void start(const std::string& bytes, const std::map<std::string, std::string>& extra_env = {}) {
    auto server = ui::testing::XServer::start();
    if (!server) GTEST_SKIP() << server.error();
    server_.emplace(std::move(*server));
    std::ofstream(file(), std::ios::binary) << bytes;
    std::map<std::string, std::string> env = kChildSanitizers;
    env["DISPLAY"] = server_->display();
    env["QUIRELET_TEST_HOOKS"] = "1";
    env["XDG_DATA_HOME"] = (scratch_.path() / "xdg").string();
    for (const auto& [name, value] : extra_env) env[name] = value;
    auto running = ui::testing::RunningProgram::start(QUIRELET_GUI_PATH, {"--control", control().string()}, env,
                                                      scratch_.path() / "window.err");
    ASSERT_TRUE(running.has_value()) << running.error();
    window_.emplace(std::move(*running));
    ASSERT_TRUE(ui::testing::wait_for_file(control()));
    ok({"open", "path=" + file().string()});
  }

  CliAnswer cli(std::vector<std::string> words) {
    auto run = ui::testing::run_program(QUIRELET_CLI_PATH, words, kChildSanitizers, {}, std::chrono::seconds(120));
    EXPECT_TRUE(run.has_value());
    if (!run) return {};
    return {run->exit_code, json::parse(run->standard_output, nullptr, false), run->standard_error};
  }

  json ok(std::vector<std::string> words) {
    words.insert(words.begin(), {"ui", "--control", control().string()});
    const CliAnswer answer = cli(words);
    EXPECT_EQ(answer.exit_code, 0) << answer.error;
    return answer.result;
  }

  json view() { return ok({"state"})["active"]; }
  // Escape until the tool is down: a comment that is selected (one just made comes selected)
  // takes the first Escape.
  void put_tool_down() {
    ok({"key", "key=Escape"});
    if (view()["tool"] != "select") ok({"key", "key=Escape"});
  }

  // The side panel's own close button, on the window's right half: the tools panel, on its
  // left, has one of the same name.
  void close_side_panel() {
    std::string id;
    json widgets;
    // A panel opened by the last call shows its header on a later frame.
    for (int i = 0; i < 40 && id.empty(); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      widgets = ok({"inspect", "query=Close"})["widgets"];
      for (const json& w : widgets) {
        if (w.value("label", "") == "Close" && w["rect"].is_array() && w["rect"][0].get<double>() > 720)
          id = w["id"].get<std::string>();
      }
    }
    if (id.empty()) {
      ADD_FAILURE() << "no close button on the side panel in " << widgets.dump();
      return;
    }
    ok({"click", "id=" + id});
  }

  // The whole state once `done` holds, asked again for up to ten seconds.
  template <typename Done>
  json state_when(Done done, const char* what) {
    json state;
    for (int i = 0; i < 200; ++i) {
      state = ok({"state"});
      if (done(state)) return state;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << what << ": " << state.dump();
    return state;
  }
  // The same, for a wait whose test says itself what it waited for.
  template <typename Done>
  json until(Done done) {
    return state_when(std::move(done), "never reached");
  }
  // The view once every visible page shows its image or tiles of this zoom, and `also` holds.
  // A large page under the sanitizers on a busy machine can take well over twenty seconds to
  // draw: the wait gives up only after two minutes, so that no verdict depends on the speed.
  template <typename Also>
  json settled(Also also) {
    json state;
    for (int i = 0; i < 2400; ++i) {
      state = view();
      const json& visible = state["pages_visible"];
      const bool complete =
          !visible.empty() && std::ranges::all_of(visible, [](const json& p) { return p["complete"].get<bool>(); });
      if (complete && also(state)) return state;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "the view never settled: " << state.dump();
    return state;
  }
  json settled() {
    return settled([](const json&) { return true; });
  }

  // Also copied into the folder VELLUMOR_TEST_SHOTS names, when set, for a person to look at.
  ui::testing::Picture screenshot(const std::string& name) {
    const fs::path out = scratch_.path() / name;
    ok({"screenshot", "--out", out.string()});
    if (const char* keep = std::getenv("VELLUMOR_TEST_SHOTS")) {
      std::error_code ignored;
      fs::copy_file(out, fs::path(keep) / name, fs::copy_options::overwrite_existing, ignored);
    }
    auto picture = ui::testing::read_png(out);
    EXPECT_TRUE(picture.has_value()) << picture.error();
    return picture.value_or(ui::testing::Picture{});
  }

  // The share of the page's pixels inside the viewport that the reference draws alike.
  static double agreement(const ui::testing::Picture& shot, const json& page_rect, const json& viewport,
                          const ui::testing::Picture& reference) {
    const int left = static_cast<int>(page_rect[0].get<double>());
    const int top = static_cast<int>(page_rect[1].get<double>());
    const int x0 = std::max(left, static_cast<int>(std::ceil(viewport[0].get<double>())));
    const int y0 = std::max(top, static_cast<int>(std::ceil(viewport[1].get<double>())));
    const int x1 = std::min({left + reference.width, static_cast<int>(viewport[2].get<double>()), shot.width});
    const int y1 = std::min({top + reference.height, static_cast<int>(viewport[3].get<double>()), shot.height});
    std::size_t same = 0;
    std::size_t total = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const auto a = shot.at(x, y);
        const auto b = reference.at(x - left, y - top);
        bool alike = true;
        for (int c = 0; c < 3; ++c) alike = alike && std::abs(int(a[c]) - int(b[c])) <= 8;
        same += alike ? 1 : 0;
        ++total;
      }
    }
    EXPECT_GT(total, 1000u) << "too little of the page is on screen";
    return total == 0 ? 0 : static_cast<double>(same) / static_cast<double>(total);
  }

  ui::testing::Picture cli_render(int page) {
    const fs::path out = scratch_.path() / ("page-" + std::to_string(page) + ".png");
    const CliAnswer run =
        cli({"render", file().string(), "--page", std::to_string(page), "--dpi", "96", "--out", out.string()});
    EXPECT_EQ(run.exit_code, 0) << run.error;
    auto picture = ui::testing::read_png(out);
    EXPECT_TRUE(picture.has_value()) << picture.error();
    return picture.value_or(ui::testing::Picture{});
  }

  // The JSON objects Vellumor-cli run --script prints one after another.
  std::vector<json> run_script(const json& steps) {
    const fs::path script = scratch_.path() / "steps.json";
    std::ofstream(script) << steps.dump();
    const CliAnswer run = [&] {
      auto r = ui::testing::run_program(QUIRELET_CLI_PATH,
                                        {"run", "--script", script.string(), "--root", scratch_.path().string()},
                                        kChildSanitizers, {}, std::chrono::seconds(120));
      EXPECT_TRUE(r.has_value());
      CliAnswer a;
      if (r) {
        a.exit_code = r->exit_code;
        a.error = r->standard_output;
      }
      return a;
    }();
    EXPECT_EQ(run.exit_code, 0);
    std::vector<json> out;
    std::istringstream in(run.error);
    while (in >> std::ws && !in.eof()) {
      json value;
      try {
        in >> value;
      } catch (const json::exception&) {
        break;
      }
      out.push_back(std::move(value));
    }
    return out;
  }

  // What a tool says of the file `path` (the second answer, after opening it).
  json tool_on(const fs::path& path, const std::string& tool, json args) {
    args["doc"] = 1;
    const auto answers = run_script(
        json::array({{{"tool", "doc_open"}, {"args", {{"path", path.string()}}}}, {{"tool", tool}, {"args", args}}}));
    EXPECT_EQ(answers.size(), 2u);
    return answers.size() == 2 ? answers[1] : json();
  }

  fs::path control() const { return scratch_.path() / "control.json"; }
  fs::path file() const { return scratch_.path() / "doc.pdf"; }

  std::optional<ui::testing::XServer> server_;
  ui::testing::ScratchFolder scratch_;
  std::optional<ui::testing::RunningProgram> window_;
};

// The screen rectangle of a visible page in a state report, or null.
inline json rect_of(const json& state, int page) {
  for (const json& p : state["pages_visible"]) {
    if (p["page"] == page) return p["rect"];
  }
  return nullptr;
}

}  // namespace quirelet::gui::view_testing
