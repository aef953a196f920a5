#pragma once
// A window test's session: its own X server, the real Vellumor started with --control FILE in a
// scratch folder, and the real Vellumor-cli ui calls that drive it. Also the check that a tab's
// page area on a screenshot agrees with our own renderer's drawing of page 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "control_connection.hpp"
#include "quirelet/render/render_document.hpp"
#include "window_harness.hpp"

namespace quirelet::gui {

struct CliAnswer {
  int exit_code = -1;
  nlohmann::json result;
  std::string error;
};

inline const std::map<std::string, std::string> kChildSanitizers = {{"ASAN_OPTIONS", "detect_leaks=0"}};

// The screen a window test's window opens on: its size in pixels, its Xft.dpi when not the
// default, and whether a window manager frames the window.
struct WindowScreen {
  int width = 2600;
  int height = 1600;
  std::optional<int> dpi;
  bool window_manager = false;
};

class WindowSession : public ::testing::Test {
 protected:
  using Screen = WindowScreen;

  // Starts the window with `environment` added to its own; skips the test without an X server
  // (or without the screen's dpi setting or window manager, when it asks for them).
  void start_window(const std::map<std::string, std::string>& environment = {},
                    const std::vector<std::string>& arguments = {}, const Screen& screen = {}) {
    auto server = ui::testing::XServer::start(screen.width, screen.height);
    if (!server) GTEST_SKIP() << server.error();
    server_.emplace(std::move(*server));
    if (screen.dpi) {
      if (auto set = server_->set_dpi(*screen.dpi); !set) GTEST_SKIP() << set.error();
    }
    if (screen.window_manager) {
      auto manager = ui::testing::start_window_manager(*server_);
      if (!manager) GTEST_SKIP() << manager.error();
      window_manager_.emplace(std::move(*manager));
    }
    std::vector<std::string> args = {"--control", control().string()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::map<std::string, std::string> env = kChildSanitizers;
    env["DISPLAY"] = server_->display();
    // The options only tests use (canned file-dialog answers, frame counters) are known to the
    // window only with this switch; a test may take it away through `environment`.
    env["QUIRELET_TEST_HOOKS"] = "1";
    env["XDG_DATA_HOME"] = (scratch_.path() / "xdg").string();
    for (const auto& [key, value] : environment) env[key] = value;
    auto running = ui::testing::RunningProgram::start(QUIRELET_GUI_PATH, args, env, scratch_.path() / "window.err");
    ASSERT_TRUE(running.has_value()) << running.error();
    window_.emplace(std::move(*running));
    ASSERT_TRUE(ui::testing::wait_for_file(control()));
    ui({"inspect"});
  }

  CliAnswer ui(std::vector<std::string> words) {
    if (direct_calls_ && !words.empty() && words.front() != "screenshot") return direct_call(words);
    words.insert(words.begin(), {"ui", "--control", control().string()});
    auto run = ui::testing::run_program(QUIRELET_CLI_PATH, words, kChildSanitizers, {}, std::chrono::seconds(60));
    EXPECT_TRUE(run.has_value());
    if (!run) return {};
    return {run->exit_code, nlohmann::json::parse(run->standard_output, nullptr, false), run->standard_error};
  }

  // From now on calls other than screenshots go over one lasting connection instead of a
  // command-line program each: for tests that make hundreds of them.
  void use_direct_calls() { direct_calls_ = true; }

  // The words as the command-line program reads them: the method, then key=value parameters
  // whose values are JSON when they read as JSON.
  CliAnswer direct_call(const std::vector<std::string>& words) {
    if (!connection_) {
      auto opened = ControlConnection::open(control());
      EXPECT_TRUE(opened.has_value()) << opened.error();
      if (!opened) return {};
      connection_.emplace(std::move(*opened));
    }
    nlohmann::json params = nlohmann::json::object();
    for (std::size_t i = 1; i < words.size(); ++i) {
      const auto equals = words[i].find('=');
      if (equals == std::string::npos) return {2, nullptr, "expected key=value, got " + words[i]};
      nlohmann::json value = nlohmann::json::parse(words[i].substr(equals + 1), nullptr, false);
      if (value.is_discarded()) value = words[i].substr(equals + 1);
      params[words[i].substr(0, equals)] = std::move(value);
    }
    auto result = connection_->call("ui." + words.front(), params);
    if (!result) return {1, nullptr, result.error()};
    return {0, std::move(*result), {}};
  }

  nlohmann::json ok(std::vector<std::string> words) {
    const CliAnswer answer = ui(words);
    EXPECT_EQ(answer.exit_code, 0) << answer.error;
    return answer.result;
  }

  nlohmann::json command(const std::string& id) { return ok({"command", "id=" + id}); }

  // The state once `done` holds, asked again for up to ten seconds.
  template <typename Done>
  nlohmann::json state_when(Done done, const char* what) {
    nlohmann::json state;
    for (int i = 0; i < 200; ++i) {
      state = ok({"state"});
      if (done(state)) return state;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << what << ": " << state.dump();
    return state;
  }

  nlohmann::json documents_when(std::size_t count) {
    return state_when([count](const nlohmann::json& s) { return s["documents"].size() == count; },
                      "the documents never reached the count")["documents"];
  }

  // The state once the active tab shows its page drawn for the current revision.
  nlohmann::json state_with_page() {
    return state_when(
        [](const nlohmann::json& s) { return s["active"].is_object() && !s["active"]["pages_on_screen"].empty(); },
        "the page was never drawn");
  }

  // The share of the active tab's visible page area on a fresh screenshot that agrees (within 8
  // per channel) with our renderer's page 1 of `pdf` at the view's scale; fails the test when
  // the area is blank.
  double page_agreement(const std::string& pdf, const std::optional<std::string>& password = std::nullopt) {
    const nlohmann::json state = state_with_page();
    const std::filesystem::path shot = scratch_.path() / "agreement.png";
    ok({"screenshot", "--out", shot.string()});
    auto picture = ui::testing::read_png(shot);
    EXPECT_TRUE(picture.has_value()) << picture.error();
    if (!picture) return 0;
    const nlohmann::json rect = state["active"]["pages_on_screen"][0]["rect"];
    const nlohmann::json view = state["active"]["viewport"];
    const int left = static_cast<int>(rect[0].get<double>());
    const int top = static_cast<int>(rect[1].get<double>());
    const int width = static_cast<int>(std::lround(rect[2].get<double>() - rect[0].get<double>()));
    const int bottom = std::min(static_cast<int>(rect[3].get<double>()), static_cast<int>(view[3].get<double>()));
    render::RenderOpenOptions options;
    if (password) options.password = std::make_shared<const std::string>(*password);
    auto document =
        render::RenderDocument::open(base::SharedBytes(std::vector<std::uint8_t>(pdf.begin(), pdf.end())), options);
    render::RenderRequest request;
    request.scale = static_cast<float>(width) / static_cast<float>(page_width(document));
    const render::RenderResult reference = document.run_job(request);
    EXPECT_FALSE(reference.error.has_value()) << *reference.error;
    // The view rounds the page's width to whole pixels as the renderer does, give or take one.
    EXPECT_LE(std::abs(static_cast<int>(reference.width) - width), 1);
    if (reference.error || reference.width == 0) return 0;
    const int columns = std::min(width, static_cast<int>(reference.width));
    std::size_t agree = 0;
    std::size_t total = 0;
    std::size_t inked = 0;
    for (int y = top; y < bottom && static_cast<std::uint32_t>(y - top) < reference.height; ++y) {
      for (int x = left; x < left + columns; ++x) {
        const auto seen = picture->at(x, y);
        const std::uint32_t pixel =
            reference.pixels[static_cast<std::size_t>(y - top) * reference.width + static_cast<std::size_t>(x - left)];
        const auto* expected = reinterpret_cast<const std::uint8_t*>(&pixel);
        bool same = true;
        for (int c = 0; c < 3; ++c) same = same && std::abs(int(seen[c]) - int(expected[c])) <= 8;
        agree += same ? 1 : 0;
        inked += (seen[0] < 160 || seen[1] < 160 || seen[2] < 160) ? 1 : 0;
        ++total;
      }
    }
    EXPECT_GT(inked, total / 2000) << "the page area is blank";
    return total == 0 ? 0 : static_cast<double>(agree) / static_cast<double>(total);
  }

  // The on-screen rectangle [x0, y0, x1, y1] of the first widget labelled `label`, within the
  // container labelled `parent` when one is named.
  std::optional<nlohmann::json> widget_rect(const std::string& label, const std::string& parent = {}) {
    const nlohmann::json widgets = ok({"inspect"})["widgets"];
    std::optional<int> inside;
    for (const nlohmann::json& w : widgets) {
      const int depth = w.value("depth", 0);
      if (!parent.empty() && inside && depth <= *inside) inside.reset();
      if (!parent.empty() && !inside && w.value("label", "") == parent) {
        inside = depth;
        continue;
      }
      if ((parent.empty() || inside) && w.value("label", "") == label && w.contains("rect")) return w["rect"];
    }
    return std::nullopt;
  }

  // A pointer click at the middle of the widget labelled `label`, as a person makes it.
  void press(const std::string& label, const std::string& parent = {}) {
    const auto rect = widget_rect(label, parent);
    ASSERT_TRUE(rect.has_value()) << "no widget " << label;
    const double x = ((*rect)[0].get<double>() + (*rect)[2].get<double>()) / 2;
    const double y = ((*rect)[1].get<double>() + (*rect)[3].get<double>()) / 2;
    ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y)});
  }

  // A click, with modifier keys held (a JSON list such as ["ctrl"]), at the middle of the last
  // widget of that label and role, waited for up to five seconds.
  void click_cell(const std::string& label, const std::string& role, const std::string& modifiers) {
    nlohmann::json found = nullptr;
    for (int i = 0; i < 100 && found.is_null(); ++i) {
      const nlohmann::json shown = ok({"inspect", "query=" + label, "limit=5000"});
      for (const nlohmann::json& w : shown["widgets"]) {
        if (w.value("label", "") == label && w.value("role", "") == role) found = w;
      }
      if (found.is_null()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(found.is_null()) << label;
    const nlohmann::json& r = found["rect"];
    const std::string at = nlohmann::json::array({(r[0].get<double>() + r[2].get<double>()) / 2,
                                                  (r[1].get<double>() + r[3].get<double>()) / 2})
                               .dump();
    ok({"drag", "from=" + at, "to=" + at, "steps=1", "modifiers=" + modifiers});
  }

  // The hover text that shows once the pointer rests on the middle of the widget labelled
  // `label`, or empty when none has shown within three seconds.
  std::string hover_text_of(const std::string& label) {
    const auto rect = widget_rect(label);
    EXPECT_TRUE(rect.has_value()) << "no widget " << label;
    if (!rect) return {};
    const auto shown = [this]() -> std::optional<std::string> {
      const nlohmann::json answer = ok({"inspect"});
      for (const nlohmann::json& w : answer["widgets"]) {
        if (w.value("role", "") == "Tooltip") return w.value("label", "");
      }
      return std::nullopt;
    };
    // Away first, until the hover text of an earlier widget is gone; one that stays there is
    // not taken for the widget's own.
    ok({"move", "x=2", "y=2"});
    std::optional<std::string> away = shown();
    for (int i = 0; i < 20 && away; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      away = shown();
    }
    const double x = ((*rect)[0].get<double>() + (*rect)[2].get<double>()) / 2;
    const double y = ((*rect)[1].get<double>() + (*rect)[3].get<double>()) / 2;
    ok({"move", "x=" + std::to_string(x), "y=" + std::to_string(y)});
    // A hand on the pointer never holds it quite still: one more small move once the hover
    // delay has passed, as the pointer's next event.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ok({"move", "x=" + std::to_string(x + 1), "y=" + std::to_string(y)});
    for (int i = 0; i < 60; ++i) {
      if (auto text = shown(); text && text != away) return *text;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
  }

  ui::testing::Picture take_screenshot(const std::string& name) {
    const std::filesystem::path shot = scratch_.path() / name;
    ok({"screenshot", "--out", shot.string()});
    auto picture = ui::testing::read_png(shot);
    EXPECT_TRUE(picture.has_value()) << picture.error();
    return picture ? std::move(*picture) : ui::testing::Picture{};
  }

  // The widget of that role and exact label drawn last (the one on top), null when none.
  nlohmann::json last_drawn(const std::string& role, const std::string& label) {
    nlohmann::json last = nullptr;
    const nlohmann::json tree = ok({"inspect", "role=" + role, "limit=2000"});
    for (const nlohmann::json& w : tree["widgets"]) {
      if (w.value("label", "") == label && w.contains("rect")) last = w;
    }
    return last;
  }

  // That widget once it is on screen, asked again for up to ten seconds; null when it never shows.
  nlohmann::json once_drawn(const std::string& role, const std::string& label) {
    for (int i = 0; i < 200; ++i) {
      nlohmann::json w = last_drawn(role, label);
      if (!w.is_null()) return w;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return nullptr;
  }

  // The rectangle of the first widget of that label and role, or null.
  nlohmann::json rect_of_role(const std::string& label, const std::string& role) {
    const nlohmann::json shown = ok({"inspect", "query=" + label, "limit=5000"});
    for (const nlohmann::json& w : shown["widgets"]) {
      if (w.value("label", "") == label && w.value("role", "") == role && w.contains("rect")) return w["rect"];
    }
    return nullptr;
  }

  // The darkest ink, the three channels summed, inside the widget of that label and role on a
  // fresh screenshot: how strongly its text is drawn. A faded (disabled) label reads lighter.
  int darkest_ink(const std::string& label, const std::string& role) {
    const nlohmann::json r = rect_of_role(label, role);
    EXPECT_TRUE(r.is_array()) << "no " << role << " " << label;
    if (!r.is_array()) return 0;
    const ui::testing::Picture picture = take_screenshot("ink.png");
    int least = 3 * 255;
    for (int y = static_cast<int>(r[1].get<double>()); y < static_cast<int>(r[3].get<double>()); ++y) {
      for (int x = static_cast<int>(r[0].get<double>()); x < static_cast<int>(r[2].get<double>()); ++x) {
        const auto p = picture.at(x, y);
        least = std::min(least, int(p[0]) + int(p[1]) + int(p[2]));
      }
    }
    return least;
  }

  std::filesystem::path control() const { return scratch_.path() / "control.json"; }

  // The outputs, one JSON value per tool, of a script the command-line program runs with its
  // files confined to `root` (the scratch folder unless another is named).
  std::vector<nlohmann::json> run_cli_script(const nlohmann::json& script, std::filesystem::path root = {}) {
    const std::filesystem::path file = scratch_.path() / "cli-script.json";
    std::ofstream(file) << script.dump();
    if (root.empty()) root = scratch_.path();
    const auto run =
        ui::testing::run_program(QUIRELET_CLI_PATH, {"run", "--script", file.string(), "--root", root.string()},
                                 kChildSanitizers, {}, std::chrono::seconds(180));
    EXPECT_TRUE(run.has_value());
    if (!run) return {};
    EXPECT_EQ(run->exit_code, 0) << run->standard_error;
    std::vector<nlohmann::json> outputs;
    std::istringstream printed(run->standard_output);
    while ((printed >> std::ws).peek() != std::char_traits<char>::eof()) {
      nlohmann::json value;
      printed >> value;
      outputs.push_back(std::move(value));
    }
    return outputs;
  }

  std::optional<ui::testing::XServer> server_;
  ui::testing::ScratchFolder scratch_;
  // Ends before the server it runs on, and after the window it frames.
  std::optional<ui::testing::RunningProgram> window_manager_;
  std::optional<ui::testing::RunningProgram> window_;
  bool direct_calls_ = false;
  std::optional<ControlConnection> connection_;

 private:
  static double page_width(render::RenderDocument& document) {
    render::RenderRequest probe;
    probe.scale = 1;
    const render::RenderResult one = document.run_job(probe);
    return one.width == 0 ? 1.0 : static_cast<double>(one.width);
  }
};

}  // namespace quirelet::gui
