#pragma once
// Collects the log records written while it lives, so tests can check exact log lines.
#include <mutex>
#include <string>
#include <vector>

#include "quirelet/base/log.hpp"

namespace quirelet::pdf_reader::testing {

class CapturedLog {
 public:
  CapturedLog() {
    base::install_log_filter(base::LogFilter::parse("warn"));
    previous_ = base::set_log_sink([this](const base::LogRecord& record) {
      const std::lock_guard lock(mutex_);
      records_.push_back(record);
    });
  }
  ~CapturedLog() { base::set_log_sink(std::move(previous_)); }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  // The messages written under `target`, in order.
  std::vector<std::string> messages(std::string_view target) const {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const base::LogRecord& record : records_)
      if (record.target == target) out.push_back(record.message);
    return out;
  }
  // The messages written under `target` at `level`, in order.
  std::vector<std::string> messages(std::string_view target, base::LogLevel level) const {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const base::LogRecord& record : records_)
      if (record.target == target && record.level == level) out.push_back(record.message);
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<base::LogRecord> records_;
  base::LogSink previous_;
};

}  // namespace quirelet::pdf_reader::testing
