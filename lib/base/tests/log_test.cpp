/*
 * Checks how log directives select records, how a record becomes a line, and how log() hands
 * records to an installed sink. The first two tests work on values alone. The later ones change
 * the sink, and one the filter, for the whole process, so each must take its sink down again
 * before the container it fills goes away; CapturedLog does this in its destructor.
 */
#include "quirelet/base/log.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quirelet::base {
namespace {

// One question to a parsed filter: would a record of this level and target be written? The name
// only labels a failure.
struct FilterCase {
  std::string_view name;
  std::string_view directives;
  LogLevel level;
  std::string_view target;
  bool want;
};

TEST(LogFilter, DirectivesDecideWhatIsWritten) {
  const FilterCase cases[] = {
      {"bare level admits its own level", "warn", LogLevel::Warn, "Kavine::reader", true},
      {"bare level admits more severe", "warn", LogLevel::Error, "Kavine::reader", true},
      {"bare level refuses less severe", "warn", LogLevel::Info, "Kavine::reader", false},
      {"target overrides bare level", "warn,Kavine::parser=debug", LogLevel::Debug, "Kavine::parser", true},
      {"other targets keep bare level", "warn,Kavine::parser=debug", LogLevel::Debug, "Kavine::reader", false},
      {"exact target does not match a longer one", "Kavine=trace", LogLevel::Error, "Kavine::parser", false},
      {"star matches by prefix", "Kavine::*=info", LogLevel::Info, "Kavine::object_stream", true},
      {"longer target wins", "Kavine::*=trace,Kavine::parser=error", LogLevel::Warn, "Kavine::parser", false},
      {"no bare level means off elsewhere", "Kavine::parser=trace", LogLevel::Error, "other", false},
      {"off silences a target", "trace,Kavine::reader=off", LogLevel::Error, "Kavine::reader", false},
      {"level words ignore case and spaces", " WARN , Kavine::reader = Debug ", LogLevel::Debug, "Kavine::reader",
       true},
      {"malformed directives are ignored", "loud,Kavine::reader=,=warn,info", LogLevel::Info, "x", true},
      {"empty filter writes nothing", "", LogLevel::Error, "x", false},
      {"level off is never written", "trace", LogLevel::Off, "x", false},
  };
  // Each row parses afresh, so none depends on another. In "longer target wins" both directives
  // match Kavine::parser, and the exact one, at error, refuses the warning that the starred one,
  // at trace, would admit.
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LogFilter::parse(c.directives).enabled(c.level, c.target), c.want);
  }
}

TEST(LogRecordFormat, LineHasTimeLevelThreadTargetAndMessage) {
  using namespace std::chrono;
  // The 89 milliseconds check that the fraction is padded to three digits, .089.
  const auto time = sys_days{year{2026} / 3 / 4} + hours{5} + minutes{6} + seconds{7} + milliseconds{89};
  struct Case {
    std::string_view name;
    LogLevel level;
    std::string thread;
    std::string_view want;
  };
  const Case cases[] = {
      {"short level is padded", LogLevel::Warn, "?", "2026-03-04T05:06:07.089Z WARN  [?] Kavine::parser: text"},
      {"five-letter level", LogLevel::Error, "Quirelet-render-0",
       "2026-03-04T05:06:07.089Z ERROR [Quirelet-render-0] Kavine::parser: text"},
      {"nameless thread", LogLevel::Info, "", "2026-03-04T05:06:07.089Z INFO  [?] Kavine::parser: text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cast gives the record a time point in the system clock's own duration, as the sum above
    // counts milliseconds.
    const LogRecord record{time_point_cast<system_clock::duration>(time), c.level, c.thread, "Kavine::parser", "text"};
    EXPECT_EQ(format_log_record(record), c.want);
  }
  // A clock set before 1970 gives the first moment of 1970.
  const LogRecord early{time_point_cast<system_clock::duration>(sys_days{year{1969} / 12 / 31} + hours{23}),
                        LogLevel::Warn, "?", "Kavine::parser", "text"};
  EXPECT_EQ(format_log_record(early), "1970-01-01T00:00:00.000Z WARN  [?] Kavine::parser: text");
}

// Captures records for one test and restores the default filter and standard error after.
class CapturedLog {
 public:
  // The sink holds this, so the object must stay where it was built until the destructor runs.
  explicit CapturedLog(std::string_view directives) {
    install_log_filter(LogFilter::parse(directives));
    set_log_sink([this](const LogRecord& record) { records.push_back(record); });
  }
  ~CapturedLog() {
    // The sink goes first, while records still exists; members are destroyed only after this body.
    set_log_sink({});
    install_log_filter(LogFilter::parse("warn"));
  }
  std::vector<LogRecord> records;
};

TEST(Log, RecordsPassTheInstalledFilterAndCarryTheThreadName) {
  CapturedLog captured("Kavine::*=warn");
  log(LogLevel::Warn, "Kavine::reader", "kept");
  log(LogLevel::Info, "Kavine::reader", "dropped by level");
  log(LogLevel::Error, "elsewhere", "dropped by target");
  // join() makes sure the worker's record has arrived before the vector is read, and keeps its
  // push_back from running beside other uses of records.
  std::thread([] {
    set_log_thread_name("Quirelet-render-1");
    log(LogLevel::Error, "Kavine::object", "from a worker");
  }).join();
  ASSERT_EQ(captured.records.size(), 2u);
  EXPECT_EQ(captured.records[0].message, "kept");
  // This thread was never given a name, so it shows as "?".
  EXPECT_EQ(captured.records[0].thread_name, "?");
  EXPECT_EQ(captured.records[1].thread_name, "Quirelet-render-1");
  EXPECT_EQ(captured.records[1].target, "Kavine::object");
  EXPECT_TRUE(log_enabled(LogLevel::Warn, "Kavine::parser"));
  EXPECT_FALSE(log_enabled(LogLevel::Warn, "other"));
}

// ctest runs each test in its own process, so here no filter has been installed yet.
TEST(Log, WithoutAnInstalledFilterWarningsAndWorseAreWritten) {
  std::vector<LogLevel> levels;
  set_log_sink([&](const LogRecord& record) { levels.push_back(record.level); });
  log(LogLevel::Error, "any", "kept");
  log(LogLevel::Warn, "any", "kept");
  log(LogLevel::Info, "any", "dropped");
  // levels is captured by reference, so the sink must be gone before it leaves scope.
  set_log_sink({});
  EXPECT_EQ(levels, (std::vector{LogLevel::Error, LogLevel::Warn}));
}

}  // namespace
}  // namespace quirelet::base
