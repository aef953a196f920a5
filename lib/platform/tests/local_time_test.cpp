// The local offset follows the TZ setting of the process.
#include "quirelet/platform/local_time.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace quirelet::platform {
namespace {

// Holds TZ at one zone for the lifetime of the object; the destructor puts the earlier value back,
// or unsets the variable if there was none, so a zone doesn't leak into later tests.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    // Copied before setenv, because the pointer from getenv may not survive a change of the
    // variable.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

TEST(LocalTime, OffsetsFollowTheTimeZone) {
  {
    TimeZone india("IST-5:30");
    // POSIX zones count hours west of Greenwich as positive, so "IST-5:30" lies east: 18000 + 1800
    // = 19800 seconds.
    EXPECT_EQ(local_utc_offset(1700000000), 5 * 3600 + 30 * 60);
  }
  {
    TimeZone west("XST3");
    EXPECT_EQ(local_utc_offset(1700000000), -3 * 3600);
  }
}

TEST(LocalTime, NowIsAfterTheEpochWithNanosecondsBelowOneSecond) {
  const PreciseTime now = precise_utc_now();
  EXPECT_GT(now.seconds, 1700000000);
  EXPECT_LT(now.nanoseconds, 1000000000u);
}

}  // namespace
}  // namespace quirelet::platform
