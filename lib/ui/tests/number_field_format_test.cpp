// The print format of a number field shows the suffix as written, a percent sign included.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "quirelet/ui/kit/option_fields.hpp"

namespace quirelet::ui::kit {
namespace {

TEST(NumberFieldFormat, TheNumberIsFollowedByTheSuffixAsWritten) {
  struct Case {
    const char* suffix;
    double value;
    const char* shown;
  };
  const Case cases[] = {
      {"", 42, "42"}, {"%", 100, "100%"}, {" DPI", 300, "300 DPI"}, {" %%", 7.6, "8 %%"}, {"% of 5", 50, "50% of 5"},
  };
  for (const Case& c : cases) {
    char shown[64];
    std::snprintf(shown, sizeof shown, number_field_format(c.suffix).c_str(), c.value);
    EXPECT_EQ(std::string(shown), c.shown) << c.suffix;
  }
}

}  // namespace
}  // namespace quirelet::ui::kit
