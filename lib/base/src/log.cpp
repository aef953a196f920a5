/*
 * Filters log records by level and target, then hands them to a sink or writes them to stderr as
 * one line each. A filter is parsed from comma-separated directives, and the most specific one
 * that matches a target decides its level. Filter and sink are shared by all threads under one
 * mutex, while each thread keeps its own name without locking.
 */
#include "quirelet/base/log.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <utility>

namespace quirelet::base {
namespace {

// The one logger of the process: its filter and where records go. Guarded by one mutex so a
// filter change or sink swap never races with a record being written.
struct Logger {
  std::mutex mutex;
  LogFilter filter = LogFilter::parse("warn");
  // While this is empty, records go to stderr.
  LogSink sink;
};

Logger& logger() {
  // Built on first use, which the language makes safe when several threads arrive at once.
  static Logger instance;
  return instance;
}

// A fixed buffer rather than a std::string: a detached worker that is still winding down when
// the process checks for leaks must not own a heap block the checker can no longer reach.
class ThreadName {
 public:
  // Names past 63 bytes are cut by bytes, which can split a multi-byte character.
  void assign(std::string_view name) noexcept {
    length_ = std::min(name.size(), kCapacity);
    std::copy_n(name.data(), length_, text_.data());
  }
  std::string_view view() const noexcept { return {text_.data(), length_}; }

 private:
  static constexpr std::size_t kCapacity = 63;
  std::array<char, kCapacity> text_{};
  std::size_t length_ = 0;
};

thread_local ThreadName current_thread_name;

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string_view log_level_name(LogLevel level) noexcept {
  switch (level) {
    case LogLevel::Off: return "OFF";
    case LogLevel::Error: return "ERROR";
    case LogLevel::Warn: return "WARN";
    case LogLevel::Info: return "INFO";
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::Trace: return "TRACE";
  }
  return "?";
}

std::optional<LogLevel> parse_log_level(std::string_view word) noexcept {
  constexpr std::pair<std::string_view, LogLevel> kWords[] = {
      {"off", LogLevel::Off},   {"error", LogLevel::Error}, {"warn", LogLevel::Warn},
      {"info", LogLevel::Info}, {"debug", LogLevel::Debug}, {"trace", LogLevel::Trace},
  };
  for (const auto& [name, level] : kWords) {
    // The sizes are compared first because std::equal reads as many characters of `word` as `name`
    // has.
    if (name.size() == word.size() &&
        std::equal(name.begin(), name.end(), word.begin(), [](char a, char b) { return a == lower(b); })) {
      return level;
    }
  }
  return std::nullopt;
}

// "info,net*=debug" sets the default to info and gives targets starting with "net" debug. Pieces
// that don't parse are skipped, and the last bare level wins.
LogFilter LogFilter::parse(std::string_view directives) {
  LogFilter filter;
  while (!directives.empty()) {
    const std::size_t comma = directives.find(',');
    const std::string_view piece = trim(directives.substr(0, comma));
    directives = comma == std::string_view::npos ? std::string_view() : directives.substr(comma + 1);
    if (piece.empty()) continue;
    const std::size_t equals = piece.find('=');
    if (equals == std::string_view::npos) {
      if (const auto level = parse_log_level(piece)) filter.default_level_ = *level;
      continue;
    }
    std::string_view target = trim(piece.substr(0, equals));
    const auto level = parse_log_level(trim(piece.substr(equals + 1)));
    if (!level || target.empty()) continue;
    Directive directive;
    // A lone "*" leaves an empty prefix, which matches every target but loses to any longer match.
    directive.prefix = target.back() == '*';
    if (directive.prefix) target.remove_suffix(1);
    directive.target = std::string(target);
    directive.level = *level;
    filter.directives_.push_back(std::move(directive));
  }
  return filter;
}

// With "net*=debug,net=error", target "net" gets error, as the exact directive wins at equal
// length, while "net.io" matches only the prefix and gets debug.
bool LogFilter::enabled(LogLevel level, std::string_view target) const noexcept {
  if (level == LogLevel::Off) return false;
  const Directive* best = nullptr;
  for (const Directive& d : directives_) {
    const bool matches = d.prefix ? target.starts_with(d.target) : target == d.target;
    // Longer targets are more specific; at equal length an exact target beats a prefix and a
    // later directive beats an earlier one.
    if (matches && (best == nullptr || d.target.size() > best->target.size() ||
                    (d.target.size() == best->target.size() && (!d.prefix || best->prefix)))) {
      best = &d;
    }
  }
  const LogLevel allowed = best ? best->level : default_level_.value_or(LogLevel::Off);
  // The comparison relies on LogLevel values growing from Error to Trace.
  return allowed != LogLevel::Off && level <= allowed;
}

std::string format_log_record(const LogRecord& record) {
  using namespace std::chrono;
  // A clock set before 1970 is written as its first moment rather than as a negative time.
  const auto since_epoch = std::max(record.time.time_since_epoch(), decltype(record.time.time_since_epoch()){});
  const auto secs = floor<seconds>(since_epoch);
  // The whole seconds were rounded down, so this stays within 0 to 999.
  const auto millis = duration_cast<milliseconds>(since_epoch - secs).count();
  const std::time_t t = static_cast<std::time_t>(secs.count());
  std::tm utc{};
  gmtime_r(&t, &utc);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  std::string line = stamp;
  line += ' ';
  const std::string_view level = log_level_name(record.level);
  line += level;
  // Pads to the width of "ERROR", so "WARN" gets one space and the columns line up.
  line.append(level.size() < 5 ? 5 - level.size() : 0, ' ');
  line += " [";
  line += record.thread_name.empty() ? std::string_view("?") : std::string_view(record.thread_name);
  line += "] ";
  line += record.target;
  line += ": ";
  line += record.message;
  return line;
}

void install_log_filter(LogFilter filter) {
  Logger& l = logger();
  const std::lock_guard lock(l.mutex);
  l.filter = std::move(filter);
}

void set_log_thread_name(std::string_view name) {
  current_thread_name.assign(name);
}

// The lock is released on return, so the answer can be outdated by the time the caller logs; `log`
// tests the filter again itself.
bool log_enabled(LogLevel level, std::string_view target) noexcept {
  Logger& l = logger();
  const std::lock_guard lock(l.mutex);
  return l.filter.enabled(level, target);
}

void log(LogLevel level, std::string_view target, std::string_view message) {
  Logger& l = logger();
  const std::lock_guard lock(l.mutex);
  if (!l.filter.enabled(level, target)) return;
  // The time is read under the lock, so stamps follow the order of writing unless the clock is set
  // back.
  LogRecord record{std::chrono::system_clock::now(), level,
                   current_thread_name.view().empty() ? std::string("?") : std::string(current_thread_name.view()),
                   std::string(target), std::string(message)};
  if (l.sink) {
    // The sink runs with the mutex held, so calls to it never overlap. It must not call back into
    // `log`, `log_enabled` or the functions that replace filter or sink: the mutex is not
    // recursive.
    l.sink(record);
    return;
  }
  std::string line = format_log_record(record);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// Returns the sink it replaces, so a caller can put that one back later; an empty sink brings back
// stderr.
LogSink set_log_sink(LogSink sink) {
  Logger& l = logger();
  const std::lock_guard lock(l.mutex);
  return std::exchange(l.sink, std::move(sink));
}

}  // namespace quirelet::base
