/*
 * Filters log records, echoes them to standard error and writes them to a size-capped file. A
 * record reaches GuiLogger::log through the process-wide sink; until open_log_file succeeds its
 * line waits in a bounded queue, which is then written out ahead of newer lines. One mutex guards
 * the file, the queue and the counters, while the filter is fixed at construction and read without
 * it. The terminate handler reports through the same logger when it can and otherwise writes to
 * standard error directly.
 */
#include "gui_logger.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <span>
#include <system_error>

#include "launch_options.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::gui {
namespace {

// Filter text is trimmed of every Unicode white space, as a blank-looking variable (a no-break
// space pasted from a web page) must still give the default filter.
std::string_view trim(std::string_view text) {
  return base::trim_unicode_white_space(text);
}

// A single write may take only part of the line, so the loop carries on from the byte after the
// last one written and retries when a signal interrupts it.
void write_stderr(std::string_view line) {
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(2, line.data() + done, line.size() - done);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;  // errors writing to standard error are ignored
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

// Unusable pieces are skipped without an error. For example, "warn,net=debug,=info" sets the
// default to warn and net to debug, and drops the last piece because its target is empty. A later
// bare level replaces an earlier one.
LogFilter LogFilter::parse(std::string_view text) {
  LogFilter filter;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view piece = trim(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (piece.empty()) continue;
    const std::size_t equals = piece.find('=');
    // A lone word is tried as a level first, so a target that is spelled like a level can only be
    // given in the "target=level" form.
    if (equals == std::string_view::npos) {
      if (const auto level = base::parse_log_level(piece)) {
        filter.default_level_ = *level;
      } else {
        filter.directives_.push_back({std::string(piece), base::LogLevel::Trace});
      }
      continue;
    }
    const std::string_view target = trim(piece.substr(0, equals));
    const auto level = base::parse_log_level(trim(piece.substr(equals + 1)));
    if (target.empty() || !level) continue;
    filter.directives_.push_back({std::string(target), *level});
  }
  return filter;
}

bool LogFilter::enabled(base::LogLevel level, std::string_view target) const noexcept {
  const LogDirective* best = nullptr;
  for (const LogDirective& d : directives_) {
    bool matches = false;
    if (d.target.ends_with('*')) {
      matches = target.starts_with(std::string_view(d.target).substr(0, d.target.size() - 1));
    } else {
      // Requiring "::" after the name keeps a directive for "net" from matching "network", while
      // "net::tcp" does match.
      matches = target == d.target || (target.size() > d.target.size() + 1 && target.starts_with(d.target) &&
                                       target.substr(d.target.size(), 2) == "::");
    }
    // Lengths include the star, so "net*" (4) beats "net" (3) for the target "net". Using >= lets
    // the later of two equally long directives win.
    if (matches && (best == nullptr || d.target.size() >= best->target.size())) best = &d;
  }
  const base::LogLevel allowed = best != nullptr ? best->level : default_level_;
  return level != base::LogLevel::Off && static_cast<int>(level) <= static_cast<int>(allowed);
}

// This is an upper bound over the default and the directives; install_gui_logger gives it to the
// facade, so a value too low would lose records before enabled() sees them.
base::LogLevel LogFilter::max_level() const noexcept {
  base::LogLevel max = default_level_;
  for (const LogDirective& d : directives_) {
    if (static_cast<int>(d.level) > static_cast<int>(max)) max = d.level;
  }
  return max;
}

std::string log_filter_text() {
  const char* value = std::getenv(kLogFilterVariable.data());
  if (value != nullptr) {
    const std::string_view text(value);
    const bool utf8 = base::is_valid_utf8(base::byte_view(text));
    if (utf8 && !trim(text).empty()) return std::string(text);
  }
  return std::string(kDefaultLogFilter);
}

// The current run has number 0 and no number in its name; 1 and 2 are the older runs, 2 being the
// oldest.
std::filesystem::path log_file_name(const std::filesystem::path& folder, int n) {
  return folder / (n == 0 ? std::string("Quirelet.log") : "Quirelet." + std::to_string(n) + ".log");
}

GuiLogger::~GuiLogger() {
  if (file_ != nullptr) std::fclose(file_);
}

void GuiLogger::log(const base::LogRecord& record) {
  if (!filter_.enabled(record.level, record.target)) return;
  base::LogRecord shown = record;
  // One trailing newline is taken off the copy because the formatted line gets its own below.
  if (shown.message.ends_with('\n')) shown.message.pop_back();
  std::string line = base::format_log_record(shown);
  line += '\n';
  // The echo happens before the lock is taken, so a slow terminal doesn't hold up other threads'
  // file writes, but lines from several threads may appear there in another order than in the
  // file.
  if (echo_) write_stderr(line);
  const std::lock_guard lock(mutex_);
  if (file_ != nullptr) {
    write_log_line(line);
  } else if (pending_.size() < kPendingLines) {
    // The oldest lines are the ones kept: once the queue is full, newer lines are only counted,
    // and the counter stops at its maximum instead of wrapping.
    pending_.push_back(std::move(line));
  } else if (dropped_ != std::numeric_limits<std::uint64_t>::max()) {
    ++dropped_;
  }
}

// Both callers hold the mutex, which this method relies on and doesn't take itself.
void GuiLogger::write_log_line(std::string_view bytes) {
  if (stopped_ || file_ == nullptr) return;
  // The sum saturates, so a huge size can't wrap round to a small total and slip under the cap.
  const std::uint64_t total = bytes.size() > std::numeric_limits<std::uint64_t>::max() - written_
                                  ? std::numeric_limits<std::uint64_t>::max()
                                  : written_ + bytes.size();
  std::string notice;
  if (total > cap_) {
    stopped_ = true;
    // The line that would pass the cap is replaced by this notice, and stopped_ keeps everything
    // after it out. With a cap of 100 and 90 bytes written, a 10-byte line still fits and an
    // 11-byte line brings the notice.
    notice = "log file reached " + std::to_string(cap_) + " bytes; later records go to standard error only\n";
    bytes = notice;
  } else {
    written_ = total;
  }
  // Each line is flushed at once, so it has left the process's buffer if the program aborts right
  // after.
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0) {
    std::fclose(file_);
    file_ = nullptr;
    stopped_ = true;
  }
}

void GuiLogger::open_log_file(const std::filesystem::path& settings_folder) {
  const std::filesystem::path folder = settings_folder / "logs";
  auto fail = [&folder](const std::string& error) {
    base::log(base::LogLevel::Warn, "Vellumor", "no log file: " + folder.string() + ": " + error);
  };
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return fail(ec.message());
  // The oldest name is handled first: 1 moves to 2, then the last run's file moves to 1. The other
  // order would overwrite run 1 before it had been moved. A missing file is normal on the first
  // runs.
  for (int n = 2; n >= 1; --n) {
    std::filesystem::rename(log_file_name(folder, n - 1), log_file_name(folder, n), ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return fail(ec.message());
  }
  const std::filesystem::path path = log_file_name(folder, 0);
  std::FILE* file = std::fopen(path.c_str(), "wbe");
  if (file == nullptr) return fail(std::error_code(errno, std::system_category()).message());
  {
    // Swapping in the file and emptying the queue under one lock keeps another thread's new line
    // from getting in front of the queued ones.
    const std::lock_guard lock(mutex_);
    if (file_ != nullptr) std::fclose(file_);
    file_ = file;
    written_ = 0;
    for (const std::string& line : pending_) write_log_line(line);
    pending_.clear();
    if (dropped_ != 0) {
      write_log_line(std::to_string(dropped_) + " earlier log lines were dropped before the log file was opened\n");
      dropped_ = 0;
    }
  }
  // This must stay outside the locked block: the record comes back through the sink into log(),
  // which takes the same non-recursive mutex.
  base::log(base::LogLevel::Info, "Vellumor", std::string(kVersionLine) + ", log file " + path.string());
}

bool install_gui_logger(const std::shared_ptr<GuiLogger>& logger) {
  // The sink holds a shared pointer, so the logger lives at least as long as the sink does.
  // Setting it is also how an earlier sink is discovered, which is then put back.
  base::LogSink previous = base::set_log_sink([logger](const base::LogRecord& record) { logger->log(record); });
  if (previous) {
    base::set_log_sink(std::move(previous));
    return false;
  }
  // The facade drops what no directive could let through (the process's maximum level) before a
  // record is built; the sink's filter decides the rest.
  base::install_log_filter(base::LogFilter::parse(base::log_level_name(logger->filter().max_level())));
  return true;
}

namespace {

// The terminate handler has no argument to carry the logger: it is kept here once installed.
std::weak_ptr<GuiLogger>& panic_logger() {
  static std::weak_ptr<GuiLogger> logger;
  return logger;
}

// Only the message can be given: what reaches the terminate handler is an uncaught exception
// (mostly the standard library's own), and a C++ exception carries no file, line or column of
// the place that threw it.
[[noreturn]] void panic_hook() {
  // This text stays when terminate was called with no exception in flight.
  std::string description = "an exception ended a thread";
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      description = e.what();
    } catch (...) {
      description = "an exception of unknown type ended a thread";
    }
  }
  const std::string text = "internal error: " + description;
  const std::shared_ptr<GuiLogger> logger = panic_logger().lock();
  // If the logger is gone or its filter refuses errors, the message goes straight to standard
  // error, so it isn't lost.
  if (logger && logger->filter().max_level() != base::LogLevel::Off &&
      logger->filter().enabled(base::LogLevel::Error, "Vellumor")) {
    base::log(base::LogLevel::Error, "Vellumor", text);
  } else {
    write_stderr("Quirelet: " + text + "\n");
  }
  std::abort();
}

}  // namespace

// The handler gets only a weak reference, so it doesn't prolong the logger's life; the reference
// is set before the handler can run.
void install_panic_hook(const std::shared_ptr<GuiLogger>& logger) {
  panic_logger() = logger;
  std::set_terminate(panic_hook);
}

}  // namespace quirelet::gui
