// The Vellumor executable as a user starts it, under an X server of the test's own.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "window_harness.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Mesa's driver is unloaded before the leak check runs and its allocations show as leaks of an
// unknown module; the program's own code is leak-checked by the in-process tests.
const std::map<std::string, std::string> kChildSanitizers = {{"ASAN_OPTIONS", "detect_leaks=0"}};

// A file that can't be opened reads as an empty string, so a search in it finds nothing and the
// caller's expectation fails.
std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// If the program doesn't start, results stays empty, so tests check its size before they index it.
struct WindowRun {
  // A process's own exit status lies between 0 and 255, so -1 marks a run that didn't start or
  // whose end was not seen.
  int exit_code = -1;
  std::string standard_error;
  // The result of each client call, in order.
  std::vector<json> results;
};

// Each test gets its own X server and scratch folder. Several runs within one test share both, so
// logs and stored settings carry over from run to run, which the log rotation test needs.
class VellumorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    auto server = ui::testing::XServer::start();
    // After a skip in SetUp googletest doesn't run the test body, so the methods below may use
    // server_ without checking it.
    if (!server) GTEST_SKIP() << server.error();
    server_.emplace(std::move(*server));
  }

  // Starts `program` with a control channel, makes each call through Vellumor-cli ui, then
  // closes the window as its close button would and waits for the program to end.
  WindowRun run(const fs::path& program, std::vector<std::string> args,
                const std::vector<std::vector<std::string>>& calls, std::map<std::string, std::string> env = {}) {
    const fs::path control = out("control.json");
    // The appearance of this file is the sign that the control channel is up. One left by an
    // earlier run in the same test would end the wait at once and send the client to an old port.
    fs::remove(control);
    // These go last, so args must not end in a command still waiting for its value: it would take
    // --control as that value.
    args.insert(args.end(), {"--control", control.string()});
    // insert and try_emplace keep what the caller has set, so a test can choose its own log level
    // or data folder; DISPLAY is assigned and always names the test's server.
    env.insert(kChildSanitizers.begin(), kChildSanitizers.end());
    env["DISPLAY"] = server_->display();
    env.try_emplace("XDG_DATA_HOME", (scratch_.path() / "xdg").string());
    env.try_emplace("QUIRELET_LOG", "info");
    const fs::path errors = out("window.err");
    WindowRun result;
    auto window = ui::testing::RunningProgram::start(program, args, env, errors);
    EXPECT_TRUE(window.has_value());
    if (!window) return result;
    // The checks here are EXPECT because ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(ui::testing::wait_for_file(control));
    for (std::vector<std::string> words : calls) {
      words.insert(words.begin(), {"ui", "--control", control.string()});
      auto call = ui::testing::run_program(QUIRELET_CLI_PATH, words, kChildSanitizers, {}, std::chrono::seconds(60));
      EXPECT_TRUE(call && call->exit_code == 0) << (call ? call->standard_error : call.error());
      // One entry is added even when a call fails, so results[i] belongs to calls[i]. Output that
      // is not JSON becomes a discarded value instead of throwing.
      result.results.push_back(call ? json::parse(call->standard_output, nullptr, false) : json());
    }
    // Closing works before the first frames too, so the window is known to have drawn first.
    if (calls.empty()) {
      auto settled = ui::testing::run_program(QUIRELET_CLI_PATH, {"ui", "--control", control.string(), "inspect"},
                                              kChildSanitizers, {}, std::chrono::seconds(60));
      EXPECT_TRUE(settled && settled->exit_code == 0);
    }
    EXPECT_TRUE(server_->close_windows().has_value());
    auto ended = window->wait(std::chrono::seconds(30));
    EXPECT_TRUE(ended.has_value()) << (ended ? "" : ended.error());
    result.exit_code = ended ? *ended : -1;
    // Read after the wait, so that what the program writes while closing is included.
    result.standard_error = read(errors);
    return result;
  }

  fs::path out(const std::string& name) const { return scratch_.path() / name; }
  // Matches the default XDG_DATA_HOME that run sets; it doesn't follow a caller's own value.
  fs::path data() const { return scratch_.path() / "xdg" / "Vellumor" / "data"; }

  std::optional<ui::testing::XServer> server_;
  ui::testing::ScratchFolder scratch_;
};

bool has_label_starting(const json& inspected, const std::string& text) {
  for (const json& w : inspected["widgets"]) {
    // A widget without a label counts as having an empty one, which matches no non-empty text.
    if (w.value("label", "").starts_with(text)) return true;
  }
  return false;
}

TEST_F(VellumorWindow, OpensAtItsSizeDrawsTheHomeAreaAndEndsCleanly) {
  // At 1.5 the server is set to 144 dpi and the picture must be 2160 x 1380 pixels. The setting
  // stays with the server, which both passes share, so 1.0 has to come first.
  for (const double ppp : {1.0, 1.5}) {
    SCOPED_TRACE(ppp);
    if (ppp != 1.0) {
      ASSERT_TRUE(server_->set_dpi(static_cast<int>(96 * ppp)).has_value());
    }
    const auto result = run(QUIRELET_GUI_PATH, {}, {{"inspect"}, {"screenshot", "--out", out("home.png").string()}});
    EXPECT_EQ(result.exit_code, 0) << result.standard_error;
    ASSERT_EQ(result.results.size(), 2u);
    EXPECT_TRUE(has_label_starting(result.results[0], "Welcome to Vellumor"));
    EXPECT_EQ(result.results[1]["pixels_per_point"], ppp);
    auto picture = ui::testing::read_png(out("home.png"));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, static_cast<int>(1440 * ppp));
    EXPECT_EQ(picture->height, static_cast<int>(920 * ppp));
  }
}

TEST_F(VellumorWindow, EachRunLogsIntoItsOwnFileAndKeepsTwoOlderOnes) {
  const std::map<std::string, std::string> env = {{"QUIRELET_LOG", "warn"}};
  // Three runs are the fewest that can leave a current log and two older ones.
  for (int i = 0; i < 3; ++i) {
    // The value 150 keeps the unknown option from taking the --control that run appends. An
    // unknown option is just a warning, so the program still ends with 0.
    const auto result = run(QUIRELET_GUI_PATH, {"--no-such-option", "150"}, {}, env);
    EXPECT_EQ(result.exit_code, 0) << result.standard_error;
    // Every record also reaches standard error.
    EXPECT_NE(result.standard_error.find("WARN  [main] Vellumor: --no-such-option 150: unknown option no-such-option"),
              std::string::npos)
        << result.standard_error;
  }
  // The control channel started and published itself.
  auto control = ui::testing::read_json(out("control.json"));
  ASSERT_TRUE(control.has_value());
  EXPECT_TRUE((*control)["port"].is_number_unsigned());
  EXPECT_TRUE(fs::exists(data() / "logs" / "Quirelet.1.log"));
  EXPECT_TRUE(fs::exists(data() / "logs" / "Quirelet.2.log"));
  EXPECT_FALSE(fs::exists(data() / "logs" / "Quirelet.3.log"));
  // The window's storage sits beside the logs.
  auto storage = ui::testing::read_json(data() / "storage.json");
  ASSERT_TRUE(storage.has_value());
  EXPECT_TRUE((*storage)["toolkit.ini"].is_string());
}

// The log says where the control channel listens and which file holds its details; the file
// was written through a copy of its own form, and none is left beside it.
TEST_F(VellumorWindow, TheControlChannelIsLoggedWithItsPortAndItsFile) {
  // The record looked for is at INFO level, which shows because run sets QUIRELET_LOG to info by
  // default.
  const auto result = run(QUIRELET_GUI_PATH, {}, {{"inspect"}});
  EXPECT_EQ(result.exit_code, 0) << result.standard_error;
  // The control file outlives the program, so the port can be read after the run.
  auto control = ui::testing::read_json(out("control.json"));
  ASSERT_TRUE(control.has_value());
  const std::string record =
      "INFO  [main] Vellumor: UI control channel on 127.0.0.1:" + std::to_string((*control)["port"].get<int>()) +
      " (connection details in " + out("control.json").string() + ")";
  EXPECT_NE(result.standard_error.find(record), std::string::npos) << record << "\n" << result.standard_error;
  for (const auto& entry : fs::directory_iterator(scratch_.path())) {
    EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
  }
}

TEST_F(VellumorWindow, AMarkerBesideTheProgramKeepsEverythingNextToIt) {
  const auto folder = out("portable-install");
  fs::create_directories(folder);
  // The marker is looked for beside the executable, so the program runs from a copy in a folder of
  // its own.
  fs::copy_file(QUIRELET_GUI_PATH, folder / "Vellumor");
  std::ofstream(folder / "Vellumor.portable");
  const auto result = run(folder / "Vellumor", {}, {});
  EXPECT_EQ(result.exit_code, 0) << result.standard_error;
  EXPECT_TRUE(fs::exists(folder / "VellumorData" / "logs" / "Quirelet.log"));
  EXPECT_TRUE(fs::exists(folder / "VellumorData" / "storage.json"));
  // The user folder would lie inside the scratch folder, so anything written there by mistake
  // would show here.
  EXPECT_FALSE(fs::exists(data()));
  EXPECT_NE(result.standard_error.find("portable mode: settings are kept in " + (folder / "VellumorData").string()),
            std::string::npos)
      << result.standard_error;
}

TEST_F(VellumorWindow, AMarkerWhoseDataFolderCannotBeMadeFallsBackToTheUserFolderWithANotice) {
  const auto folder = out("blocked-install");
  fs::create_directories(folder);
  fs::copy_file(QUIRELET_GUI_PATH, folder / "Vellumor");
  std::ofstream(folder / "portable.txt");
  // A plain file already holds the name, so the folder can't be created, whatever the user's
  // rights.
  std::ofstream(folder / "VellumorData") << "a file where the folder should be";
  const auto result = run(folder / "Vellumor", {}, {{"inspect"}});
  EXPECT_EQ(result.exit_code, 0) << result.standard_error;
  // The match stops at the bracket because the error text after it comes from the system.
  EXPECT_NE(result.standard_error.find(
                "WARN  [main] Quirelet_ui::portable: portable mode is off: " + (folder / "portable.txt").string() +
                " was found, but " + (folder / "VellumorData").string() + " can't be written ("),
            std::string::npos)
      << result.standard_error;
  EXPECT_TRUE(fs::exists(data() / "logs" / "Quirelet.log"));
  ASSERT_EQ(result.results.size(), 1u);
  // The notice in the window starts with a capital and, unlike the log record, names the data
  // folder without the marker.
  EXPECT_TRUE(has_label_starting(
      result.results[0], "Portable mode is off: " + (folder / "VellumorData").string() + " can't be written ("));
}

// This test and the next use no fixture, so they run even where no X server can be started.
TEST(VellumorStart, VersionPrintsAndEndsBeforeAnyWindowOrLog) {
  const ui::testing::ScratchFolder scratch;
  auto env = kChildSanitizers;
  env["XDG_DATA_HOME"] = scratch.path().string();
  auto result =
      ui::testing::run_program(QUIRELET_GUI_PATH, {"a.pdf", "--version"}, env, {"DISPLAY"}, std::chrono::seconds(30));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->exit_code, 0);
  EXPECT_EQ(result->standard_output, "Vellumor 0.1.0\n");
  // The data home is the scratch folder itself, so a single log or settings file would make it
  // non-empty.
  EXPECT_TRUE(fs::is_empty(scratch.path()));
}

TEST(VellumorStart, WithoutADisplayItFailsWithAClearMessage) {
  const ui::testing::ScratchFolder scratch;
  auto env = kChildSanitizers;
  env["XDG_DATA_HOME"] = scratch.path().string();
  auto result =
      ui::testing::run_program(QUIRELET_GUI_PATH, {}, env, {"DISPLAY", "WAYLAND_DISPLAY"}, std::chrono::seconds(30));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->exit_code, 1);
  // The program has to end by returning 1, not by crashing.
  EXPECT_FALSE(result->signal.has_value());
  EXPECT_NE(result->standard_error.find("Error: cannot open the window: no display (DISPLAY is not set)"),
            std::string::npos)
      << result->standard_error;
  // The failure is in the log file too.
  EXPECT_NE(read(scratch.path() / "Vellumor" / "data" / "logs" / "Quirelet.log").find("no display"), std::string::npos);
}

}  // namespace
}  // namespace quirelet::gui
