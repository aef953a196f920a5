// The control channel end to end: a window started with --control FILE under the test's own X
// server, driven by Vellumor-cli ui as a real process and by raw connections for the protocol.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "quirelet/platform/loopback_socket.hpp"
#include "quirelet/testing/testing.hpp"
#include "window_harness.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Given to the window and to the CLI runs. AddressSanitizer's leak check at exit could add a
// report to standard error and change the exit code, and the tests compare both.
const std::map<std::string, std::string> kChildSanitizers = {{"ASAN_OPTIONS", "detect_leaks=0"}};

// One CLI run. The exit code stays -1 when the program couldn't be run, so a check for 0 or 1
// fails then too.
struct CliAnswer {
  int exit_code = -1;
  json result;
  std::string error;
};

// Gives each test its own X server and scratch folder. SetUp doesn't start the window: a test
// calls start() itself, since the program, the environment and the screen's resolution differ and
// have to be settled first.
class ControlChannel : public ::testing::Test {
 protected:
  void SetUp() override {
    auto server = ui::testing::XServer::start();
    if (!server) GTEST_SKIP() << server.error();
    server_.emplace(std::move(*server));
  }

  // Starts `program` with --control and waits for its control file.
  void start(const fs::path& program, std::vector<std::string> extra = {},
             const std::map<std::string, std::string>& more_env = {}) {
    // The earlier window and its control file go first. A file left from the last start would
    // satisfy wait_for_file at once, and the CLI would then read an old port and token.
    window_.reset();
    fs::remove(control());
    std::vector<std::string> args = {"--control", control().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::map<std::string, std::string> env = kChildSanitizers;
    env["DISPLAY"] = server_->display();
    env["XDG_DATA_HOME"] = (scratch_.path() / "xdg").string();
    // insert keeps keys that are already there, so more_env can add variables but can't replace
    // DISPLAY, XDG_DATA_HOME or the sanitizer options.
    env.insert(more_env.begin(), more_env.end());
    auto running = ui::testing::RunningProgram::start(program, args, env, scratch_.path() / "window.err");
    ASSERT_TRUE(running.has_value()) << running.error();
    window_.emplace(std::move(*running));
    ASSERT_TRUE(ui::testing::wait_for_file(control()));
    // The first frames settle the window before the widgets are drawn.
    ui({"inspect"});
  }

  // Runs the CLI against this window. The words begin with the method: {"click", "x=1"} becomes
  // "ui --control FILE click x=1".
  CliAnswer ui(std::vector<std::string> words) {
    words.insert(words.begin(), {"ui", "--control", control().string()});
    auto run = ui::testing::run_program(QUIRELET_CLI_PATH, words, kChildSanitizers, {}, std::chrono::seconds(60));
    EXPECT_TRUE(run.has_value());
    if (!run) return {};
    // The parse is told not to throw, so output that isn't JSON, as may happen on a failing call,
    // gives a discarded value and the test can still look at the error text.
    CliAnswer answer{run->exit_code, json::parse(run->standard_output, nullptr, false), run->standard_error};
    return answer;
  }

  // For calls that have to succeed; a failure is recorded with the CLI's error text, and the
  // result is returned either way.
  json ok(std::vector<std::string> words) {
    const CliAnswer answer = ui(words);
    EXPECT_EQ(answer.exit_code, 0) << answer.error;
    return answer.result;
  }

  // Compares the whole label, case included, and takes the first match. Clicking by label is
  // looser: "count" finds the widget labelled "Count".
  json widget(const std::string& label) {
    const json listed = ok({"inspect"});
    for (const json& w : listed["widgets"]) {
      if (w.value("label", "") == label) return w;
    }
    // The failure is recorded here and the caller still gets an object, not null.
    ADD_FAILURE() << "no widget " << label;
    return json::object();
  }

  // Reads the file anew on each call, since a restarted window writes another one.
  json control_file() const {
    std::ifstream in(control());
    return json::parse(in, nullptr, false);
  }

  fs::path control() const { return scratch_.path() / "control.json"; }
  fs::path out(const std::string& name) const { return scratch_.path() / name; }

  // Members are destroyed from the last to the first, so the window goes before the scratch folder
  // it writes to and the X server it draws on.
  std::optional<ui::testing::XServer> server_;
  ui::testing::ScratchFolder scratch_;
  std::optional<ui::testing::RunningProgram> window_;
};

TEST_F(ControlChannel, TheControlFileIsTheOwnersAloneAndNamesALoopbackListener) {
  start(QUIRELET_GUI_PATH);
  struct stat info{};
  ASSERT_EQ(::stat(control().c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for the group or others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const json file = control_file();
  EXPECT_EQ(file.size(), 3u);
  const std::string token = file["token"].get<std::string>();
  // 32 lowercase hex digits, which is 16 bytes.
  EXPECT_EQ(token.size(), 32u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  // The listening socket is bound to 127.0.0.1 (0100007F in the kernel's table), never to any
  // other address.
  std::ifstream table("/proc/net/tcp");
  const std::string text((std::istreambuf_iterator<char>(table)), std::istreambuf_iterator<char>());
  char port[8];
  // The kernel's table writes a port as four uppercase hex digits, so port 40000 is looked up as
  // 9C40.
  std::snprintf(port, sizeof port, "%04X", file["port"].get<unsigned>());
  // After the local address come the remote one, all zeros for a listener, and the state, where 0A
  // means listening.
  EXPECT_NE(text.find("0100007F:" + std::string(port) + " 00000000:0000 0A"), std::string::npos);
  // A local address of all zeros would mean listening on every interface.
  EXPECT_EQ(text.find("00000000:" + std::string(port) + " 00000000:0000 0A"), std::string::npos);
}

TEST_F(ControlChannel, ScreenshotsAreTheWindowInPointsTimesPixelsPerPoint) {
  for (const double ppp : {1.0, 1.5}) {
    SCOPED_TRACE(ppp);
    if (ppp != 1.0) {
      // 96 dots per inch is one pixel per point, so 1.5 needs 144. It is set before start(), so
      // that the window opens at this scale.
      ASSERT_TRUE(server_->set_dpi(static_cast<int>(96 * ppp)).has_value());
    }
    start(QUIRELET_GUI_PATH);
    const json shot = ok({"screenshot", "--out", out("shot.png").string()});
    // With --out the picture goes to the file, and the answer names that file in place of the
    // base64 text.
    EXPECT_EQ(shot["png_base64"], "written to " + out("shot.png").string());
    EXPECT_EQ(shot["pixels_per_point"], ppp);
    auto picture = ui::testing::read_png(out("shot.png"));
    ASSERT_TRUE(picture.has_value());
    // The window opens at 1440 x 920 points, so at 1.5 the picture is 2160 x 1380 pixels.
    EXPECT_EQ(picture->width, static_cast<int>(1440 * ppp));
    EXPECT_EQ(picture->height, static_cast<int>(920 * ppp));
    // A region is two corners, not a corner and a size: from 10 to 20 is 10 points, which is 10
    // pixels at 1.0 and 15 at 1.5.
    const json part = ok({"screenshot", "region=[10,10,20,20]"});
    EXPECT_EQ(part["width"], static_cast<int>(10 * ppp));
    // PNG data starts with a fixed signature, and this is how it begins in base64.
    EXPECT_TRUE(part["png_base64"].get<std::string>().starts_with("iVBORw"));
    const json state = ok({"state"});
    EXPECT_EQ(state["home"], true);
    EXPECT_EQ(state["documents"], json::array());
  }
}

TEST_F(ControlChannel, AtHighDpiTheFirstSizeFitsTheScreensWorkArea) {
  // 1440 x 920 points at 1.5 pixels per point would be 2160 x 1380 pixels on a 1600 x 1000 screen.
  server_.reset();
  // Takes the place of the server from SetUp, whose screen is larger than this test needs.
  auto small = ui::testing::XServer::start(1600, 1000);
  if (!small) GTEST_SKIP() << small.error();
  server_.emplace(std::move(*small));
  ASSERT_TRUE(server_->set_dpi(144).has_value());
  start(QUIRELET_GUI_PATH);
  const json shot = ok({"screenshot", "--out", out("shot.png").string()});
  EXPECT_EQ(shot["pixels_per_point"], 1.5);
  auto picture = ui::testing::read_png(out("shot.png"));
  ASSERT_TRUE(picture.has_value());
  EXPECT_LE(picture->width, 1600);
  EXPECT_LE(picture->height, 1000);
  // Still no smaller than the window's least size, 820 x 520 points.
  EXPECT_GE(picture->width, 1230);
  // 520 points at 1.5 pixels each are 780 pixels, as 820 points are 1230 across.
  EXPECT_GE(picture->height, 780);
  EXPECT_EQ(ok({"state"})["home"], true);
}

// The calls build on one another in a single gallery window: three clicks raise the count, the
// typed name is replaced by ui.set, and the reset command brings the count back to 0 before the
// failing calls.
TEST_F(ControlChannel, TheTwelveMethodsDriveRealWidgets) {
  start(QUIRELET_UI_GALLERY_PATH);
  const json buttons = ok({"inspect", "role=button"});
  EXPECT_GE(buttons["count"].get<int>(), 3);
  for (const json& w : buttons["widgets"]) EXPECT_EQ(w["role"], "Button");
  // A limit of 0 lists nothing, yet truncated is true because a match was left out. The capitals
  // show that the query ignores case.
  const json limited = ok({"inspect", "limit=0", "query=COUNT"});
  EXPECT_EQ(limited["widgets"], json::array());
  EXPECT_TRUE(limited["truncated"].get<bool>());
  // The answer holds these three members and no other unless the glyph report is asked for.
  std::vector<std::string> members;
  for (const auto& [name, value] : limited.items()) members.push_back(name);
  // The JSON object iterates its keys in alphabetical order, so the expected names are sorted too.
  EXPECT_EQ(members, (std::vector<std::string>{"count", "truncated", "widgets"}));

  // The answer depends on how the widget was named: a click by label returns the widget's label,
  // one by id returns that id, and one by position returns the point.
  EXPECT_EQ(ok({"click", "label=count"})["label"], "Count");
  const json count = widget("Count");
  EXPECT_EQ(ok({"click", "id=" + count["id"].get<std::string>()})["clicked"], count["id"]);
  const auto& r = count["rect"];
  const double cx = (r[0].get<double>() + r[2].get<double>()) / 2;
  const double cy = (r[1].get<double>() + r[3].get<double>()) / 2;
  EXPECT_EQ(ok({"click", "x=" + std::to_string(cx), "y=" + std::to_string(cy)})["clicked"], json({cx, cy}));
  // One click by label, one by id and one at the middle of the rectangle make 3.
  EXPECT_EQ(ok({"state"})["count"], 3);

  const json name = widget("Name");
  const auto& nr = name["rect"];
  // The click puts the focus in the field; the text and the Enter key that follow carry no target
  // of their own.
  ok({"click", "x=" + std::to_string((nr[0].get<double>() + nr[2].get<double>()) / 2),
      "y=" + std::to_string((nr[1].get<double>() + nr[3].get<double>()) / 2)});
  EXPECT_EQ(ok({"type", "text=Ada"}), json({{"typed", true}}));
  EXPECT_EQ(ok({"key", "key=Enter"}), json({{"key", "Enter"}}));
  EXPECT_EQ(ok({"state"})["name"], "Ada");
  // Coordinates are held as floats, and 0.1 comes back as the nearest float, written out as a
  // double.
  EXPECT_EQ(ok({"move", "x=0.1", "y=2"})["moved"], json({0.10000000149011612, 2.0}));
  // No steps between the ends is accepted, and the answer still holds both ends.
  EXPECT_EQ(ok({"drag", "from=[300,300]", "to=[310,300]", "steps=0"}),
            json({{"dragged", {{300.0, 300.0}, {310.0, 300.0}}}}));
  // The value reads like a number but is set and reported as the text "150".
  EXPECT_EQ(ok({"set", "key=name", "value=150"}), json({{"set", "name"}, {"value", "150"}}));
  EXPECT_EQ(ok({"state"})["name"], "150");
  EXPECT_EQ(ok({"commands"})["commands"][0]["id"], "gallery.reset");
  EXPECT_EQ(ok({"ui.command", "id=gallery.reset"}), json({{"ran", "gallery.reset"}}));
  EXPECT_EQ(ok({"state"})["count"], 0);

  // Print is on screen but disabled: inspect lists it, while clicking it fails with one message by
  // label and another by id.
  const json print = widget("Print");
  // Each row is a call that has to fail and the text it fails with. Words, parameter types, ranges
  // and names are covered, so a reworded message in the window or the CLI must be changed here as
  // well. Ids and names are matched with their case, as "Gallery.reset" and "UI.STATE" show.
  const struct {
    std::vector<std::string> words;
    std::string error;
  } failures[] = {
      {{"click", "label=Print"},
       "ui.click: no enabled clickable widget labelled \"Print\" (try ui.inspect with query)"},
      {{"click", "id=" + print["id"].get<std::string>()},
       "ui.click: widget " + print["id"].get<std::string>() + " (Print) is disabled"},
      {{"click", "id=-42"}, "ui.click: id must be a widget id from ui.inspect"},
      {{"click", "id=99999999999"}, "ui.click: no widget with id 99999999999 on screen (run ui.inspect again)"},
      {{"click", "x=1"}, "ui.click: pass id, label, or x and y"},
      {{"click", "x=1", "y=1", "button=Right"}, "ui.click: unknown button \"Right\" (primary, secondary, middle)"},
      {{"move", "x=1e300", "y=0"}, "ui.move: x must be a finite coordinate in points"},
      // Beyond the float range, and a number written as text.
      {{"move", "x=0", "y=1e39"}, "ui.move: y must be a finite coordinate in points"},
      {{"move", "x=0", "y=\"12\""}, "ui.move: y must be a finite coordinate in points"},
      {{"drag", "from=[0,0]", "to=[1]"}, "ui.drag: to must be [x, y] in points"},
      {{"drag", "from=[0,0]", "to=[1,1]", "modifiers=[\"Shift\"]"},
       "ui.key: unknown modifier \"Shift\" (command, shift, alt, ctrl)"},
      {{"type"}, "ui.type: missing string parameter text"},
      {{"key", "key=Nope"},
       "ui.key: unknown key \"Nope\" (use the toolkit's key names, such as A, Enter, Escape, ArrowDown, F5, …)"},
      {{"key", "key=Space", "action=hold"}, "ui.key: unknown action \"hold\" (tap, press, release)"},
      {{"command", "id=Gallery.reset"}, "unknown command \"Gallery.reset\" (see ui.commands)"},
      {{"set", "key=name"}, "ui.set: missing parameter value"},
      {{"set", "value=1", "key=zoom"}, "unknown option zoom"},
      {{"open", "path=/nowhere.pdf"}, "couldn't open /nowhere.pdf"},
      {{"open"}, "ui.open: missing string parameter path"},
      {{"screenshot", "region=[10,0,5,20]"}, "region must be [x0, y0, x1, y1] in points"},
      {{"screenshot", "region=[5000,0,5010,20]"}, "the region is outside the window"},
      {{"UI.STATE"},
       "unknown method \"ui.UI.STATE\" (ui.state, ui.inspect, ui.click, ui.move, ui.drag, ui.type, "
       "ui.key, ui.command, ui.commands, ui.set, ui.open, ui.screenshot)"},
      // Scrolling is for the wheel itself: the channel has no method that turns it.
      {{"wheel", "x=1", "y=1", "dy=-1"},
       "unknown method \"ui.wheel\" (ui.state, ui.inspect, ui.click, ui.move, ui.drag, ui.type, "
       "ui.key, ui.command, ui.commands, ui.set, ui.open, ui.screenshot)"},
      {{"click", "foo"}, "ui: expected key=value, got foo"},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.words.front());
    const CliAnswer answer = ui(failure.words);
    EXPECT_EQ(answer.exit_code, 1);
    // The whole of standard error is compared, so one line with the program's name in front is
    // allowed and nothing more.
    EXPECT_EQ(answer.error, "Vellumor-cli: " + failure.error + "\n");
  }
}

// A window started without the test switch ignores the members only the window's tests send,
// as it ignores any member a method does not name: they neither change the call nor fail it.
TEST_F(ControlChannel, MembersAMethodDoesNotNameAreIgnoredWithoutTheTestSwitch) {
  // The switch is turned off explicitly. The test before this one doesn't set it and still gets
  // the unknown action error, which a window with the switch off doesn't give.
  start(QUIRELET_UI_GALLERY_PATH, {}, {{"QUIRELET_TEST_HOOKS", "0"}});
  const json count = widget("Count");
  const auto& r = count["rect"];
  const std::string x = "x=" + std::to_string((r[0].get<double>() + r[2].get<double>()) / 2);
  const std::string y = "y=" + std::to_string((r[1].get<double>() + r[3].get<double>()) / 2);
  // The count is read first, so the check below measures what this one click adds.
  const int before = ok({"state"})["count"].get<int>();
  ok({"click", x, y, "count=3"});
  EXPECT_EQ(ok({"state"})["count"], before + 1) << "one click, not three";
  EXPECT_EQ(ok({"key", "key=Space", "action=bogus"}), json({{"key", "Space"}}));
  EXPECT_EQ(ok({"drag", "from=[300,300]", "to=[310,300]", "release=yes"}),
            json({{"dragged", {{300.0, 300.0}, {310.0, 300.0}}}}));
  // With the switch off, a request for the glyph report is ignored like the other members.
  EXPECT_FALSE(ok({"inspect", "glyphs=true", "limit=0"}).contains("glyphs"));

  // With the switch the window's own tests get their members back.
  start(QUIRELET_UI_GALLERY_PATH, {}, {{"QUIRELET_TEST_HOOKS", "1"}});
  // The same call that was answered as a plain key press above is now refused for its action.
  const CliAnswer refused = ui({"key", "key=Space", "action=bogus"});
  EXPECT_EQ(refused.error, "Vellumor-cli: ui.key: unknown action \"bogus\" (tap, press, release)\n");
  EXPECT_TRUE(ok({"inspect", "glyphs=true", "limit=0"}).contains("glyphs"));
}

// One raw connection to the window's port, line by line.
class Connection {
 public:
  // The receive timeout keeps a silent window from hanging the test: after 20 seconds without
  // bytes, next() returns nothing.
  explicit Connection(std::uint16_t port) : socket_(*platform::LoopbackSocket::connect(port)) {
    (void)socket_.set_receive_timeout(std::chrono::seconds(20));
  }
  // Sends the bytes as they are and adds no newline, so callers end their own lines and can also
  // send broken or endless ones.
  void send(const std::string& bytes) { ASSERT_TRUE(socket_.send_all(bytes).has_value()); }
  // The next response line; nothing when the window closed the connection.
  std::optional<json> next() {
    // A single receive may bring half a line or several. With "A\nB" pending, this call returns A
    // and leaves B for the next one; with no newline yet, it reads more.
    for (;;) {
      if (const auto end = pending_.find('\n'); end != std::string::npos) {
        const std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return json::parse(line);
      }
      std::array<char, 4096> buffer{};
      const auto got = socket_.receive(buffer);
      // An error, a timeout and a closed connection all end here, and a line that was only partly
      // received is not returned.
      if (!got || *got == 0) return std::nullopt;
      pending_.append(buffer.data(), *got);
    }
  }

 private:
  platform::LoopbackSocket socket_;
  // Bytes received but not yet returned as a line. They have to outlive a call to next(), because
  // the stream doesn't keep the bounds of the window's answers.
  std::string pending_;
};

// Without the details the window's tests ask for, the state report holds the members a driving
// script reads and no others: 17 at the top, 16 of the active view, seven per document.
TEST_F(ControlChannel, TheStateReportHoldsItsMembersAndTheDetailsOnlyWhenAsked) {
  // The smallest document the test needs: a single page of 200 x 200 points without contents.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  std::ofstream(out("one.pdf"), std::ios::binary) << pdf.build("/Root 1 0 R");
  start(QUIRELET_GUI_PATH, {}, {{"QUIRELET_STATE_DETAILS", "0"}});
  ok({"open", "path=" + out("one.pdf").string()});
  json state;
  // The active view may appear some time after ui.open has answered, so the state is asked for up
  // to 200 times, 50 ms apart, roughly 10 seconds plus the calls themselves. The first round
  // doesn't wait.
  for (int i = 0; i < 200 && !(state.contains("active") && state["active"].is_object()); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    state = ok({"state"});
  }
  // Gives the member names in the object's alphabetical order. The lists below are compared whole,
  // so a new, renamed or dropped member fails the test.
  const auto names = [](const json& object) {
    std::vector<std::string> out;
    for (const auto& [name, value] : object.items()) out.push_back(name);
    return out;
  };
  EXPECT_EQ(names(state),
            (std::vector<std::string>{"active", "close_prompt", "default_mode", "dialog", "documents", "home",
                                      "language", "left_panel", "mode", "notice", "palette_open", "password_prompt",
                                      "progress", "quick_tool", "right_panel", "theme", "theme_preference"}));
  EXPECT_EQ(names(state["active"]),
            (std::vector<std::string>{"auto_scrolling", "comment_composer_open", "doc", "find_open", "fit", "grid_zoom",
                                      "layout", "organize", "page", "page_errors", "pages_on_screen", "raster_memory",
                                      "selected_comment", "selected_pages", "viewport", "zoom_percent"}));
  ASSERT_EQ(state["documents"].size(), 1u);
  EXPECT_EQ(names(state["documents"][0]),
            (std::vector<std::string>{"active", "dirty", "doc", "name", "pages", "path", "tab"}));
  EXPECT_EQ(state["documents"][0]["pages"], 1);
  // Asked for, the details come beside them.
  const json whole = ok({"state", "details=true"});
  EXPECT_TRUE(whole.contains("combine"));
  EXPECT_TRUE(whole["active"].contains("pages_visible"));
  // Asking for details adds members and leaves this one as it was.
  EXPECT_EQ(whole["quick_tool"], state["quick_tool"]);
}

TEST_F(ControlChannel, OnlyAnAuthenticatedConnectionReachesTheWindow) {
  start(QUIRELET_GUI_PATH);
  const json file = control_file();
  const auto port = file["port"].get<std::uint16_t>();
  const std::string token = file["token"].get<std::string>();
  // One answer serves three cases below: a call before authenticating, a wrong token and a
  // shortened one. The id of the request is repeated in it, which is why all three send 7.
  const json refused = {
      {"error", {{"code", -32001}, {"message", "authenticate first: auth {token}"}}}, {"id", 7}, {"jsonrpc", "2.0"}};
  Connection c(port);
  c.send("{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":\"ui.state\"}\n");
  EXPECT_EQ(c.next(), refused);
  std::string wrong = token;
  // Changes the last digit alone and always to a different one: 0 becomes 1, anything else becomes
  // 0. The length and the other 31 digits still match.
  wrong.back() = wrong.back() == '0' ? '1' : '0';
  c.send(json{{"id", 7}, {"method", "auth"}, {"params", {{"token", wrong}}}}.dump() + "\n");
  EXPECT_EQ(c.next(), refused);
  // The right token without its first digit must not pass as a partial match.
  c.send(json{{"id", 7}, {"method", "auth"}, {"params", {{"token", token.substr(1)}}}}.dump() + "\n");
  EXPECT_EQ(c.next(), refused);
  c.send("[1,2]\n");
  // Valid JSON, but an array has no id to repeat, so the answer carries null.
  EXPECT_EQ((*c.next())["id"], nullptr);
  c.send("{\"id\":\n");
  const json parse = *c.next();
  // The JSON-RPC code for a parse error. The connection stays open after it, as the next lines go
  // over the same one.
  EXPECT_EQ(parse["error"]["code"], -32700);
  EXPECT_EQ(parse["id"], nullptr);
  EXPECT_TRUE(parse["error"]["message"].get<std::string>().starts_with("parse error: "));
  // A number beyond a double's range is a parse error too, not a fault of the window.
  c.send("{\"id\":1e99999}\n");
  EXPECT_EQ((*c.next())["error"]["code"], -32700);
  // Deep nesting that is never closed: it has to come back as an ordinary parse error.
  c.send(std::string(200, '[') + "\n");
  EXPECT_EQ((*c.next())["error"]["code"], -32700);
  // Blank lines get no answer; the next answer is the auth's.
  c.send("\n   \n" + json{{"id", 1}, {"method", "auth"}, {"params", {{"token", token}}}}.dump() + "\r\n");
  // Being the next answer, this also shows that the carriage return before the newline is
  // accepted.
  EXPECT_EQ(c.next(), json({{"id", 1}, {"jsonrpc", "2.0"}, {"result", {{"ok", true}}}}));
  // Once authenticated, the connection treats auth like any unknown method, with code -32000
  // instead of -32001. The id may be a text and comes back as one.
  c.send("{\"id\":\"a\",\"method\":\"auth\"}\n");
  const json again = *c.next();
  EXPECT_EQ(again["id"], "a");
  EXPECT_EQ(again["error"]["code"], -32000);
  EXPECT_EQ(again["error"]["message"].get<std::string>().rfind("unknown method \"auth\"", 0), 0u);

  // A second client must authenticate on its own.
  Connection other(port);
  // c has already authenticated, yet this connection is refused: the permission belongs to the
  // connection and not to the client's process or address.
  other.send("{\"id\":2,\"method\":\"ui.state\"}\n");
  EXPECT_EQ((*other.next())["error"]["code"], -32001);

  // Bytes that are not UTF-8 end the connection unanswered; an oversized line is refused.
  other.send("{\"id\":\"\xff\"}\n");
  EXPECT_EQ(other.next(), std::nullopt);
  Connection big(port);
  // 1,048,576 + 10 bytes and no newline, so the refusal has to come from the length alone, without
  // waiting for the line to end.
  big.send(std::string((1 << 20) + 10, ' '));
  const auto oversized = big.next();
  ASSERT_TRUE(oversized.has_value());
  EXPECT_EQ((*oversized)["error"]["code"], -32600);
  // After the refusal the window closes the connection, since the rest of the line can't be told
  // from a new request.
  EXPECT_EQ(big.next(), std::nullopt);

  // The window survived all of it.
  c.send("{\"id\":3,\"method\":\"ui.state\"}\n");
  // c is still authenticated after the errors above and the other connections' closing.
  EXPECT_EQ((*c.next())["result"]["home"], true);
}

TEST_F(ControlChannel, ConnectionsBeyondTheLimitAreRefused) {
  start(QUIRELET_GUI_PATH);
  const json file = control_file();
  const auto port = file["port"].get<std::uint16_t>();
  // The same request is sent on all 16 connections; they can share id 1, because each connection
  // reads its own answers.
  const std::string auth = json{{"id", 1}, {"method", "auth"}, {"params", {{"token", file["token"]}}}}.dump() + "\n";
  // Holds the connections until the test ends. Closing one would free its place, and the extra
  // client below might then be served.
  std::vector<std::unique_ptr<Connection>> open;
  for (int i = 0; i < 16; ++i) {
    open.push_back(std::make_unique<Connection>(port));
    open.back()->send(auth);
    // Answered, so the connection is being served.
    EXPECT_EQ((*open.back()->next())["result"]["ok"], true);
  }
  Connection extra(port);
  // The refusal arrives without the extra client having sent anything, and the connection is
  // closed after it.
  const auto refused = extra.next();
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ((*refused)["error"]["message"], "too many control connections (16)");
  EXPECT_EQ(extra.next(), std::nullopt);
  // The ones served go on.
  open.front()->send("{\"id\":2,\"method\":\"ui.state\"}\n");
  EXPECT_EQ((*open.front()->next())["result"]["home"], true);
}

// No window is started here: the control files are written by hand, and the errors come from the
// CLI alone.
TEST_F(ControlChannel, TheClientReportsAMissingOrStaleControlFile) {
  ui::testing::ScratchFolder folder;
  auto cli = [](std::vector<std::string> words) {
    auto run = ui::testing::run_program(QUIRELET_CLI_PATH, words, kChildSanitizers, {}, std::chrono::seconds(30));
    // Empty when the program couldn't be run, which none of the expected texts matches.
    return run ? run->standard_error : std::string();
  };
  EXPECT_EQ(cli({"ui", "state"}),
            "Vellumor-cli: ui: missing --control FILE (start the app with `Quirelet --control FILE`)\n");
  const auto file = folder.path() / "c.json";
  // The port is present, but the missing token is reported before any attempt to connect.
  std::ofstream(file) << "{\"pid\":1,\"port\":9}";
  EXPECT_EQ(cli({"ui", "--control", file.string(), "state"}), "Vellumor-cli: " + file.string() + ": no token\n");
  // A complete file whose port nothing is expected to listen on, as after the app has gone. The
  // reason at the end comes from the system, so only the start of the message is compared.
  std::ofstream(file) << "{\"pid\":1,\"port\":1,\"token\":\"00\"}";
  EXPECT_TRUE(
      cli({"ui", "--control", file.string(), "state"}).starts_with("Vellumor-cli: can't reach the app on port 1: "));
  // An option ui does not use takes the next word as its value, here the method word.
  EXPECT_EQ(cli({"ui", "--control", file.string(), "--verbose", "state"}),
            "Vellumor-cli: ui: missing method (state, inspect, click, drag, type, key, command, commands, set, open, "
            "screenshot)\n");
  // With no method word at all the message is the same as when an option has swallowed it.
  EXPECT_EQ(cli({"ui", "--control", file.string()}),
            "Vellumor-cli: ui: missing method (state, inspect, click, drag, type, key, command, commands, set, open, "
            "screenshot)\n");
}

}  // namespace
}  // namespace quirelet::gui
