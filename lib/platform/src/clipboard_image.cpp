/*
 * Moves pictures to and from the clipboard by running the session's own tools: xclip under X11,
 * wl-paste and wl-copy under Wayland. Reading takes two runs, one that lists the offered types and
 * one that fetches the chosen type; writing stores the PNG in a temporary file and hands that to
 * the tool. The runs share one helper, which turns a missing program, a failed start or a timeout
 * into a ClipboardError. The time limit counts per run, so a read can take about twice `wait`.
 */
#include "quirelet/platform/clipboard_image.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "quirelet/platform/child_process.hpp"
#include "quirelet/platform/file_dialog.hpp"

namespace quirelet::platform {
namespace {

struct ProgramResult {
  int exit_code = 0;
  std::string output;
};

// Runs a clipboard program to its end; one that does not end in time holds the clipboard.
std::expected<ProgramResult, ClipboardError> run_clipboard_program(const std::string& name,
                                                                   const std::vector<std::string>& words,
                                                                   std::chrono::milliseconds wait,
                                                                   const std::optional<std::string>& input = {}) {
  // A tool that is not installed counts as an unsupported clipboard, not as an unknown failure.
  const auto path = find_on_path(name);
  if (!path) return std::unexpected(ClipboardError{ClipboardFailure::Unsupported, {}});
  auto child = ChildProcess::start(*path, words, input);
  if (!child) return std::unexpected(ClipboardError{ClipboardFailure::Unknown, child.error().message()});
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (true) {
    // Polling comes before the deadline check, so even a wait of zero looks at the child once. It
    // also empties the pipe, without which a large picture would fill it and stall the program.
    auto state = child->poll();
    if (!state) return std::unexpected(ClipboardError{ClipboardFailure::Unknown, state.error().message()});
    if (*state) {
      // A signal is folded into the exit code the way shells do it: SIGKILL, 9, becomes 137. It is
      // never zero, so callers that test the exit code see a failure.
      const int code = (*state)->signal ? 128 + *(*state)->signal : (*state)->exit_code;
      return ProgramResult{code, child->take_output()};
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      (void)child->terminate();
      // Leaving destroys `child`, whose destructor collects the killed program.
      return std::unexpected(ClipboardError{ClipboardFailure::Occupied, {}});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A private temporary file holding `bytes`, removed when the owner ends.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::span<const std::uint8_t> bytes) {
    const char* folder = std::getenv("TMPDIR");
    // An unset or empty TMPDIR means /tmp. mkstemp replaces the six X in place, so the string has
    // to be writable, and it creates the file for this user alone.
    std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/quirelet-clip-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return;
    // One write may take fewer bytes than asked, so it goes on from `done` until everything is
    // stored or a write makes no progress.
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (wrote <= 0) break;
      done += static_cast<std::size_t>(wrote);
    }
    ::close(fd);
    path_ = pattern;
    if (done != bytes.size()) path_.reset();
  }
  ~TemporaryFile() {
    if (path_) ::unlink(path_->c_str());
  }
  // A copy would remove the same file a second time, or while the other owner still needs it.
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  // Empty when the file could not be created or not written in full; check it before use.
  [[nodiscard]] const std::optional<std::string>& path() const noexcept { return path_; }

 private:
  std::optional<std::string> path_;
};

}  // namespace

std::string ClipboardError::message() const {
  switch (kind) {
    case ClipboardFailure::NotAvailable:
      return "The clipboard contents were not available in the requested format or the clipboard is empty.";
    case ClipboardFailure::Unsupported:
      return "The selected clipboard is not supported with the current system configuration.";
    case ClipboardFailure::Occupied:
      return "The native clipboard is not accessible due to being held by another party.";
    case ClipboardFailure::NotConvertible:
      return "The image or the text that was about the be transferred to/from the clipboard could not be converted "
             "to the appropriate format.";
    // Leaves the switch for the line below, the one message that includes `detail`.
    case ClipboardFailure::Unknown: break;
  }
  return "Unknown error while interacting with the clipboard: " + detail;
}

// Wayland is asked first because its sessions usually set DISPLAY as well, for X11 programs. A
// variable that is set but empty counts as missing.
ClipboardSession current_clipboard_session() {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (set("WAYLAND_DISPLAY")) return ClipboardSession::Wayland;
  if (set("DISPLAY")) return ClipboardSession::X11;
  return ClipboardSession::None;
}

// Expects one type per line, as both tools print them; trailing carriage returns and spaces are
// dropped before the exact comparison.
std::optional<std::string> preferred_image_type(const std::string& offered_types) {
  std::vector<std::string> offered;
  std::istringstream lines(offered_types);
  std::string line;
  while (std::getline(lines, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    offered.push_back(line);
  }
  // The outer loop runs over the wanted types, so this order decides and not the clipboard's:
  // "image/jpeg" followed by "image/png" gives "image/png".
  for (const char* wanted : {"image/png", "image/bmp", "image/jpeg"}) {
    for (const std::string& type : offered) {
      if (type == wanted) return type;
    }
  }
  return std::nullopt;
}

// The bytes come back as the tool delivered them, together with their type; nothing is decoded
// here.
std::expected<ClipboardImage, ClipboardError> read_clipboard_image(std::chrono::milliseconds wait) {
  const ClipboardSession session = current_clipboard_session();
  if (session == ClipboardSession::None) return std::unexpected(ClipboardError{ClipboardFailure::Unsupported, {}});
  const bool x11 = session == ClipboardSession::X11;
  const std::string program = x11 ? "xclip" : "wl-paste";
  auto listed = x11 ? run_clipboard_program(program, {"-selection", "clipboard", "-t", "TARGETS", "-o"}, wait)
                    : run_clipboard_program(program, {"--list-types"}, wait);
  if (!listed) return std::unexpected(listed.error());
  // A listing that fails is treated like one without a usable picture, since both mean there is
  // nothing to read.
  const auto type = listed->exit_code == 0 ? preferred_image_type(listed->output) : std::nullopt;
  if (!type) return std::unexpected(ClipboardError{ClipboardFailure::NotAvailable, {}});
  // wl-paste may add a line break after the data; --no-newline keeps the picture's bytes exact.
  auto read = x11 ? run_clipboard_program(program, {"-selection", "clipboard", "-t", *type, "-o"}, wait)
                  : run_clipboard_program(program, {"--no-newline", "--type", *type}, wait);
  if (!read) return std::unexpected(read.error());
  if (read->exit_code != 0 || read->output.empty()) {
    return std::unexpected(ClipboardError{ClipboardFailure::NotAvailable, {}});
  }
  return ClipboardImage{*type, std::vector<std::uint8_t>(read->output.begin(), read->output.end())};
}

std::expected<void, ClipboardError> write_clipboard_png(std::span<const std::uint8_t> png,
                                                        std::chrono::milliseconds wait) {
  const ClipboardSession session = current_clipboard_session();
  if (session == ClipboardSession::None) return std::unexpected(ClipboardError{ClipboardFailure::Unsupported, {}});
  // Has to live until the run below has ended, as its destructor removes the file. xclip receives
  // it by name, wl-copy as its standard input.
  const TemporaryFile file(png);
  if (!file.path()) return std::unexpected(ClipboardError{ClipboardFailure::Unknown, "no temporary file"});
  // Both programs read the whole picture, then leave a server of their own behind that answers
  // paste requests; the program we started ends at once.
  auto written =
      session == ClipboardSession::X11
          ? run_clipboard_program("xclip", {"-selection", "clipboard", "-t", "image/png", "-i", *file.path()}, wait)
          : run_clipboard_program("wl-copy", {"--type", "image/png"}, wait, file.path());
  if (!written) return std::unexpected(written.error());
  // A program ended by a signal arrives here too, with 128 added to the signal's number.
  if (written->exit_code != 0) {
    return std::unexpected(ClipboardError{ClipboardFailure::Unknown,
                                          "the clipboard program ended with " + std::to_string(written->exit_code)});
  }
  return {};
}

}  // namespace quirelet::platform
