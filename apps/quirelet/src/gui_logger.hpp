#pragma once
// The window program's logger: every record goes to standard error and to Quirelet.log in the
// settings folder's "logs" (two older runs kept, 16 MiB at most per run); lines logged before
// the file opens wait in memory, up to 512. It is the process-wide log facade's sink, so every
// library's records arrive here.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/base/log.hpp"

namespace quirelet::gui {

// Directives as the window program reads them: a bare level sets the default (Error without
// one), a bare target admits everything at it, "target=level" sets a target's level; a target
// matches itself and its "::" children, one ending in "*" matches by prefix; the longest
// matching directive wins, the later of equals.
class LogFilter {
 public:
  [[nodiscard]] static LogFilter parse(std::string_view text);
  [[nodiscard]] bool enabled(base::LogLevel level, std::string_view target) const noexcept;
  [[nodiscard]] base::LogLevel max_level() const noexcept;

 private:
  struct LogDirective {
    std::string target;
    base::LogLevel level;
  };
  base::LogLevel default_level_ = base::LogLevel::Error;
  std::vector<LogDirective> directives_;
};

inline constexpr std::string_view kDefaultLogFilter = "warn,Quirelet*=info";
inline constexpr std::string_view kLogFilterVariable = "QUIRELET_LOG";
inline constexpr std::size_t kPendingLines = 512;
inline constexpr std::uint64_t kLogCap = 16777216;

// The filter text of the environment, or the default when unset, not UTF-8 or blank.
[[nodiscard]] std::string log_filter_text();
[[nodiscard]] std::filesystem::path log_file_name(const std::filesystem::path& folder, int n);

class GuiLogger {
 public:
  explicit GuiLogger(LogFilter filter, std::uint64_t cap = kLogCap) : filter_(std::move(filter)), cap_(cap) {}
  ~GuiLogger();
  GuiLogger(const GuiLogger&) = delete;
  GuiLogger& operator=(const GuiLogger&) = delete;

  [[nodiscard]] const LogFilter& filter() const noexcept { return filter_; }
  void log(const base::LogRecord& record);
  // Rotates the older files and opens this run's; returns the log file's path or the warning.
  void open_log_file(const std::filesystem::path& settings_folder);
  void set_echo(bool echo) noexcept { echo_ = echo; }

 private:
  void write_log_line(std::string_view bytes);

  const LogFilter filter_;
  std::mutex mutex_;
  std::FILE* file_ = nullptr;
  std::deque<std::string> pending_;
  std::uint64_t dropped_ = 0;
  std::uint64_t written_ = 0;
  const std::uint64_t cap_;
  bool stopped_ = false;
  bool echo_ = true;
};

// Makes `logger` the sink of the process's log facade; false (and nothing changed) when another
// sink is already installed.
bool install_gui_logger(const std::shared_ptr<GuiLogger>& logger);
// Reports an internal error (an exception nobody caught) through the logger before the
// runtime ends the process.
void install_panic_hook(const std::shared_ptr<GuiLogger>& logger);

}  // namespace quirelet::gui
