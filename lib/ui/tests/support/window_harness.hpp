#pragma once
// What window tests need around the program under test: an X server of their own (Xvfb on a
// free display, kept alive with -noreset so root resources such as Xft.dpi stay), runs of a
// program with a chosen environment and its standard error kept, and readers for the PNG and
// JSON files the window writes.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quirelet::ui::testing {

// The Xvfb program, when installed.
[[nodiscard]] std::optional<std::filesystem::path> find_xvfb();

class XServer {
 public:
  // A screen large enough for 1440×920 points at 1.5 pixels per point.
  [[nodiscard]] static std::expected<XServer, std::string> start(int width = 2600, int height = 1600);
  XServer(XServer&& other) noexcept;
  XServer& operator=(XServer&&) = delete;
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  ~XServer();

  [[nodiscard]] const std::string& display() const noexcept { return display_; }
  // Sets the server's Xft.dpi resource, which decides the windows' pixels per point (dpi / 96).
  [[nodiscard]] std::expected<void, std::string> set_dpi(int dpi) const;
  // Takes the keyboard focus from every window, as switching to another program does, and
  // gives it back to the window under the pointer.
  [[nodiscard]] std::expected<void, std::string> focus_away() const;
  [[nodiscard]] std::expected<void, std::string> focus_back() const;
  // Asks every top-level window of this server to close, as its close button does.
  [[nodiscard]] std::expected<void, std::string> close_windows() const;
  // The titles of the top-level windows of this server, as the window system shows them.
  [[nodiscard]] std::expected<std::vector<std::string>, std::string> window_titles() const;

 private:
  XServer(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}
  pid_t pid_ = -1;
  std::string display_;
};

struct ProgramRun {
  int exit_code = -1;
  std::optional<int> signal;
  bool timed_out = false;
  std::string standard_output;
  std::string standard_error;
};

// Runs `program` with `arguments` in an environment made of the current one, with `unset`
// removed and `set` added, and waits at most `limit` (then kills it).
[[nodiscard]] std::expected<ProgramRun, std::string> run_program(const std::filesystem::path& program,
                                                                 const std::vector<std::string>& arguments,
                                                                 const std::map<std::string, std::string>& set,
                                                                 const std::vector<std::string>& unset,
                                                                 std::chrono::milliseconds limit);

// A program left running while the test talks to it; killed and reaped when the owner ends.
class RunningProgram {
 public:
  [[nodiscard]] static std::expected<RunningProgram, std::string> start(const std::filesystem::path& program,
                                                                        const std::vector<std::string>& arguments,
                                                                        const std::map<std::string, std::string>& set,
                                                                        const std::filesystem::path& standard_error);
  RunningProgram(RunningProgram&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
  RunningProgram& operator=(RunningProgram&&) = delete;
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ~RunningProgram();
  // Waits at most `limit` for the program to end by itself.
  [[nodiscard]] std::expected<int, std::string> wait(std::chrono::milliseconds limit);

 private:
  explicit RunningProgram(pid_t pid) : pid_(pid) {}
  pid_t pid_ = -1;
};

// A window manager (openbox) on the server, once it manages the screen; an error when it is not
// installed or never took the screen.
[[nodiscard]] std::expected<RunningProgram, std::string> start_window_manager(const XServer& server);

// The outer rectangles (x, y, width, height in pixels) of the server's shown top-level windows:
// with a window manager, the frames it puts around the programs' windows.
struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
[[nodiscard]] std::expected<std::vector<ScreenRect>, std::string> shown_top_level_windows(const XServer& server);

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  [[nodiscard]] std::array<std::uint8_t, 4> at(int x, int y) const;
};

[[nodiscard]] std::expected<Picture, std::string> read_png(const std::filesystem::path& file);
[[nodiscard]] std::expected<nlohmann::json, std::string> read_json(const std::filesystem::path& file);
// Waits until the file exists, for at most a minute: a window started under a loaded machine's
// sanitizers can take long to write its control file. True when it exists.
[[nodiscard]] bool wait_for_file(const std::filesystem::path& file);

// A fresh empty folder under the system's temporary folder, removed with its contents at the
// end of the owner's life.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace quirelet::ui::testing
