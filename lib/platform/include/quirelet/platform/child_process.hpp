#pragma once
// A child process started from a program path and its words, whose standard output the parent
// reads through a pipe while it polls for the end. Standard input is shared with the parent
// unless a file is named for it; standard error goes to the null device.
#include <sys/types.h>

#include <expected>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace quirelet::platform {

// How a child ended: its exit code, or the signal that killed it.
struct ChildEnding {
  int exit_code = 0;
  std::optional<int> signal;
};

class ChildProcess {
 public:
  // Starts `program` with `words` as its arguments after the program name; the working folder
  // and environment are inherited. With `input_file` the child reads that file as its standard
  // input.
  [[nodiscard]] static std::expected<ChildProcess, std::error_code> start(
      const std::string& program, const std::vector<std::string>& words,
      const std::optional<std::string>& input_file = std::nullopt);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // A child still running is killed and reaped, so none outlives its owner.
  ~ChildProcess();

  // Asks without waiting; none while the child runs. Reads whatever output is waiting, so a
  // child writing more than a pipe holds never stalls on its parent.
  [[nodiscard]] std::expected<std::optional<ChildEnding>, std::error_code> poll();
  // Kills the child outright; a failure is returned for the caller to ignore or not.
  std::error_code terminate() noexcept;
  // Waits until the child has ended.
  [[nodiscard]] std::expected<ChildEnding, std::error_code> wait();
  // Everything the child wrote to standard output, read to the end once it has ended; a read
  // failure keeps what was read before it.
  [[nodiscard]] std::string take_output();

  [[nodiscard]] pid_t id() const noexcept { return pid_; }

 private:
  ChildProcess(pid_t pid, int output) noexcept : pid_(pid), output_(output) {}
  void drain();

  pid_t pid_ = -1;
  int output_ = -1;
  bool reaped_ = false;
  std::string received_;
};

// Human-readable text of an ending: "exit code: N" (hexadecimal with "0x" when the code's top
// bit is set) or "signal: N (NAME)".
[[nodiscard]] std::string describe_ending(const ChildEnding& ending);

// The path of the running program's own executable.
[[nodiscard]] std::expected<std::string, std::error_code> own_executable_path();

}  // namespace quirelet::platform
