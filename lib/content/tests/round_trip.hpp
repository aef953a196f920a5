#pragma once
// The round trip every content must survive: read, write, read again. Writing may respell a
// value (a string of control bytes comes back in hex form, the real 2.0 as the integer 2), so the
// check is that the operators come back in the same order and that the written form writes itself
// again byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quirelet/content/content.hpp"

namespace quirelet::content::testing_support {

// `first` is what `parse_content` read from some content.
inline ::testing::AssertionResult survives_round_trip(const std::vector<ContentOperation>& first) {
  const std::vector<std::uint8_t> written = write_content(first);
  const std::vector<ContentOperation> second = parse_content(written);
  if (second.size() != first.size()) {
    return ::testing::AssertionFailure() << first.size() << " operations read back as " << second.size();
  }
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (second[i].op != first[i].op) {
      return ::testing::AssertionFailure()
             << "operation " << i << " \"" << first[i].op << "\" read back as \"" << second[i].op << "\"";
    }
  }
  if (write_content(second) != written) return ::testing::AssertionFailure() << "the written form is not stable";
  return ::testing::AssertionSuccess();
}

}  // namespace quirelet::content::testing_support
