#pragma once
// The process-wide logger. Records go to standard error as
//   2026-01-02T03:04:05.678Z WARN  [thread] target: message
// unless a sink is installed (tests capture records that way). Which records are written is
// decided by a filter parsed from directives; without one the filter is "warn".
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quirelet::base {

enum class LogLevel : std::uint8_t { Off, Error, Warn, Info, Debug, Trace };

// "ERROR", "WARN", "INFO", "DEBUG", "TRACE" ("OFF" for Off).
[[nodiscard]] std::string_view log_level_name(LogLevel level) noexcept;
// Case-insensitive level word; none for anything else.
[[nodiscard]] std::optional<LogLevel> parse_log_level(std::string_view word) noexcept;

// A comma-separated list of directives, each a level ("warn") or target=level
// ("Kavine::parser=debug"); a target ending in '*' matches every target with that prefix.
// The most specific (longest) matching target wins; a target no directive matches uses the
// bare level, or is off when there is none. Malformed directives are ignored.
class LogFilter {
 public:
  LogFilter() = default;
  [[nodiscard]] static LogFilter parse(std::string_view directives);
  [[nodiscard]] bool enabled(LogLevel level, std::string_view target) const noexcept;

 private:
  struct Directive {
    std::string target;
    bool prefix = false;
    LogLevel level = LogLevel::Off;
  };
  std::optional<LogLevel> default_level_;
  std::vector<Directive> directives_;
};

struct LogRecord {
  std::chrono::system_clock::time_point time;
  LogLevel level = LogLevel::Off;
  std::string thread_name;  // "?" for a thread without a name
  std::string target;
  std::string message;
};

// The line for a record, without a line end.
[[nodiscard]] std::string format_log_record(const LogRecord& record);

// Replaces the process-wide filter.
void install_log_filter(LogFilter filter);
// Names the calling thread in its records.
void set_log_thread_name(std::string_view name);

// True when a record at this level and target would be written; lets callers skip building
// expensive messages.
[[nodiscard]] bool log_enabled(LogLevel level, std::string_view target) noexcept;
void log(LogLevel level, std::string_view target, std::string_view message);

using LogSink = std::function<void(const LogRecord&)>;
// Sends records to `sink` instead of standard error (an empty sink restores standard error);
// returns the sink it replaced. The sink runs under the logger's lock, so it must not log.
LogSink set_log_sink(LogSink sink);

}  // namespace quirelet::base
