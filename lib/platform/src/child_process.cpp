/*
 * Runs a program as a child process and collects what it writes to standard output through a
 * non-blocking pipe, while its standard error is discarded. A caller starts it, polls until an
 * ending is returned, then takes the output; the destructor kills and collects a child that is
 * still uncollected. Both poll and wait set reaped_ when they collect the child, and from then on
 * its pid is not used again, since the system may give that number to another process.
 */
#include "quirelet/platform/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

extern char** environ;

namespace quirelet::platform {
namespace {

// Has to be called right after the failing call, before anything else changes errno. The
// posix_spawn family returns its error instead, so start() builds those codes itself.
std::error_code last_error() {
  return {errno, std::system_category()};
}

// An exit with 3 gives exit_code 3 and no signal; a death by SIGKILL gives signal 9 and exit_code
// 0. The signal therefore has to be looked at before a zero is taken as success.
ChildEnding ending_of(int status) {
  if (WIFSIGNALED(status)) return ChildEnding{.exit_code = 0, .signal = WTERMSIG(status)};
  return ChildEnding{.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 0, .signal = std::nullopt};
}

// Owns a file-actions record for the length of one spawn.
struct SpawnActions {
  posix_spawn_file_actions_t actions{};
  // Initialised from `actions`, so it has to stay declared after it. The destructor destroys the
  // record only if this initialisation succeeded.
  int status = posix_spawn_file_actions_init(&actions);
  SpawnActions() = default;
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  ~SpawnActions() {
    if (status == 0) posix_spawn_file_actions_destroy(&actions);
  }
};

}  // namespace

// `program` is a path and is not searched for in PATH; `words` holds the arguments without the
// program's own name, which is put in front here.
std::expected<ChildProcess, std::error_code> ChildProcess::start(const std::string& program,
                                                                 const std::vector<std::string>& words,
                                                                 const std::optional<std::string>& input_file) {
  int pipe_ends[2];
  // Close-on-exec on both ends: the child gets the write end only through the dup onto its
  // standard output, and no later child inherits this one's pipe.
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return std::unexpected(last_error());
  const int read_end = pipe_ends[0];
  const int write_end = pipe_ends[1];

  SpawnActions spawn_actions;
  // The first failure is kept and makes the remaining steps skip themselves, so both pipe ends are
  // closed in one place.
  int error = spawn_actions.status;
  if (error == 0) error = posix_spawn_file_actions_adddup2(&spawn_actions.actions, write_end, STDOUT_FILENO);
  if (error == 0) {
    error = posix_spawn_file_actions_addopen(&spawn_actions.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // Without an input file the child shares this process's standard input.
  if (error == 0 && input_file) {
    error = posix_spawn_file_actions_addopen(&spawn_actions.actions, STDIN_FILENO, input_file->c_str(), O_RDONLY, 0);
  }
  std::vector<char*> argv;
  // Room for the program's name and the closing null pointer: two words make four entries. The
  // pointers lead into the caller's strings, which outlive the spawn.
  argv.reserve(words.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (error == 0) error = posix_spawn(&pid, program.c_str(), &spawn_actions.actions, nullptr, argv.data(), environ);
  ::close(write_end);
  // The parent's write end is closed by now on either outcome; while it stayed open, the pipe
  // could not report its end.
  if (error != 0) {
    ::close(read_end);
    return std::unexpected(std::error_code(error, std::system_category()));
  }
  // The parent only ever reads what is already there.
  ::fcntl(read_end, F_SETFL, ::fcntl(read_end, F_GETFL) | O_NONBLOCK);
  return ChildProcess(pid, read_end);
}

// The source is left without a pid or descriptor and marked as reaped, so its destructor neither
// kills the child nor closes the pipe that moved here.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      output_(std::exchange(other.output_, -1)),
      reaped_(std::exchange(other.reaped_, true)),
      received_(std::move(other.received_)) {}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    // Collecting the killed child keeps it from staying behind as a zombie; a wait interrupted by
    // a signal is repeated.
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (output_ >= 0) ::close(output_);
}

void ChildProcess::drain() {
  if (output_ < 0) return;
  char buffer[1 << 14];
  while (true) {
    const ssize_t got = ::read(output_, buffer, sizeof buffer);
    if (got > 0) {
      received_.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // Nothing more for now, the end, or a failure: what was read stays. Once the child has
    // ended everything it wrote is already in the pipe, so one pass reads it all.
    break;
  }
}

// An empty optional means the child is still running. Each call empties the pipe first, so a child
// with much output can go on writing as long as it is polled. The ending is returned once; later
// calls give no_child_process.
std::expected<std::optional<ChildEnding>, std::error_code> ChildProcess::poll() {
  drain();
  if (reaped_) return std::unexpected(std::make_error_code(std::errc::no_child_process));
  int status = 0;
  pid_t got = 0;
  do {
    got = ::waitpid(pid_, &status, WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return std::unexpected(last_error());
  if (got == 0) return std::optional<ChildEnding>();
  reaped_ = true;
  return std::optional<ChildEnding>(ending_of(status));
}

// Does not collect the child: a later poll, wait or the destructor does. A child already collected
// counts as success.
std::error_code ChildProcess::terminate() noexcept {
  if (reaped_ || pid_ <= 0) return {};
  return ::kill(pid_, SIGKILL) == 0 ? std::error_code() : last_error();
}

// Blocks until the child ends and, unlike poll, does not read the pipe; the output is left for
// take_output.
std::expected<ChildEnding, std::error_code> ChildProcess::wait() {
  if (reaped_) return std::unexpected(std::make_error_code(std::errc::no_child_process));
  int status = 0;
  pid_t got = 0;
  do {
    got = ::waitpid(pid_, &status, 0);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return std::unexpected(last_error());
  reaped_ = true;
  return ending_of(status);
}

// Gives what has arrived since the last call and leaves the buffer empty. Called after the ending,
// it also picks up what the child wrote after the last drain.
std::string ChildProcess::take_output() {
  drain();
  return std::exchange(received_, {});
}

std::string describe_ending(const ChildEnding& ending) {
  if (ending.signal) {
    // The abbreviation comes without its prefix and is null for an unknown number: 9 gives
    // "signal: 9 (SIGKILL)".
    const char* name = sigabbrev_np(*ending.signal);
    std::string text = "signal: " + std::to_string(*ending.signal);
    if (name != nullptr) text += std::string(" (SIG") + name + ")";
    return text;
  }
  const auto code = static_cast<std::uint32_t>(ending.exit_code);
  // Codes with the top bit set read better in hexadecimal: -1 becomes "exit code: 0xffffffff",
  // while 3 stays "exit code: 3".
  if ((code & 0x8000'0000U) != 0) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", code);
    return std::string("exit code: ") + hex;
  }
  return "exit code: " + std::to_string(code);
}

std::expected<std::string, std::error_code> own_executable_path() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected(error);
  return path.string();
}

}  // namespace quirelet::platform
