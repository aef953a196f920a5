/*
 * Runs a table of content snippets through `parse_content` and `write_content` and checks what
 * comes back. Each snippet goes through `survives_round_trip`, which compares operators and the
 * stability of the written bytes. Snippets marked `exact` are then parsed, written and parsed
 * again here, so that their operations are compared too, with source ranges zeroed first.
 */
#include "round_trip.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "quirelet/content/content.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::content {
namespace {

// Source ranges describe the bytes an operation was read from, so they differ after a rewrite.
std::vector<ContentOperation> without_ranges(std::vector<ContentOperation> operations) {
  // The vector came in by value, so only this copy changes; operators, operands and inline images
  // still take part in the comparison.
  for (ContentOperation& operation : operations) operation.start = operation.end = 0;
  return operations;
}

TEST(ContentRoundTrip, WrittenOperationsParseEqual) {
  const struct {
    std::string_view name, content;
    // False where writing respells an operand: 2.0 in a matrix is read back as the integer 2, so
    // only operator order and a stable written form are checked.
    bool exact;
  } cases[] = {
      {"graphics and text", "q 1 0 0 1 50 50 cm BT /F1 12 Tf (Hi) Tj ET Q", true},
      {"compact syntax", "/F1 12 Tf[(a)-0.25(b)]TJ<00ff>Tj/Name#20x gs", true},
      {"nested operands", "/OC <</MCID 3 /Alt (x\\(y) /K [1 [2.5 null] true]>> BDC EMC 5 0 R Do", true},
      {"readable strings", "(tab\there\nline) Tj <> Tj () Tj", true},
      {"strange operators", "1 2 foo-bar ] } ID EI", true},
      {"inline images", "q BI /W 2 /H 1 /F /AHx ID 0a EI BI ID xEI\nEI BI ID a EIx EI Q", true},
      {"inline image with empty data", "BI /W 1 /H 1 ID EI", true},
      {"inline image running to the end", "BI /BPC 8 ID abc", true},
      {"broken inline image dictionary", "q BI /W 1 5 ID x EI Q", true},
      {"damaged content", "<4G> (a) 1 w ] 0 0 m % comment\n(unterminated", true},
      {"large and small reals", "0.000001 123456.789 -1e-5 99999999999999999999 n", true},
      {"stray R after two integers", "1 +0 R 2 w", true},
      {"stray R after two integral reals", "33600..7 4-28.3 400R 2 w", false},
      {"control bytes respelled in hex", "(\\000\\001\\377) Tj", false},
      {"integral reals respelled as integers", "2.0 0 0 2.0 0 0 cm", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(testing_support::survives_round_trip(parse_content(testing::bytes(c.content))));
    if (c.exact) {
      const std::vector<ContentOperation> first = without_ranges(parse_content(testing::bytes(c.content)));
      const std::vector<std::uint8_t> written = write_content(first);
      // `first` was written with its ranges already zeroed, so equality here also shows that the
      // written form does not need them.
      const std::vector<ContentOperation> second = without_ranges(parse_content(written));
      EXPECT_EQ(second, first) << testing::text_of(written);
    }
  }
}

}  // namespace
}  // namespace quirelet::content
