// Numbers written for people: fixed-point in a width, and in English words.
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

#include "counts.hpp"
#include "strings.hpp"

namespace quirelet::js::formcalc {
namespace {

constexpr std::array<std::string_view, 20> kUnits = {
    "Zero", "One",    "Two",    "Three",    "Four",     "Five",    "Six",     "Seven",     "Eight",    "Nine",
    "Ten",  "Eleven", "Twelve", "Thirteen", "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
// The first two entries are never read, because numbers below 20 take their word from kUnits.
constexpr std::array<std::string_view, 10> kTens = {"",      "",      "Twenty",  "Thirty", "Forty",
                                                    "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
struct Scale {
  std::uint64_t size;
  std::string_view name;
};
// Largest first: number_in_words divides by each size in turn and hands the remainder to the next.
constexpr std::array<Scale, 3> kScales = {{{1'000'000'000, "Billion"}, {1'000'000, "Million"}, {1'000, "Thousand"}}};

void join(std::string& out, std::string_view word) {
  if (!out.empty()) out.push_back(' ');
  out += word;
}

// A number below 1000; nothing for 0 unless it stands alone.
void push_below_thousand(std::string& out, std::uint64_t n) {
  if (n == 0) {
    join(out, kUnits[0]);
    return;
  }
  // For 342 this writes "Three Hundred", then "Forty" and, joined by a hyphen, "Two".
  if (n >= 100) {
    join(out, kUnits[n / 100]);
    out += " Hundred";
  }
  const std::uint64_t rest = n % 100;
  if (rest == 0) return;
  if (rest < 20) {
    join(out, kUnits[rest]);
    return;
  }
  join(out, kTens[rest / 10]);
  if (rest % 10 != 0) {
    out.push_back('-');
    out += kUnits[rest % 10];
  }
}

}  // namespace

// The sign is dropped, so callers add it themselves, after any padding or grouping that counts
// digits.
std::string fixed_point_magnitude(double value, std::uint32_t decimals) {
  const double magnitude = std::fabs(value);
  if (std::isnan(magnitude)) return "NaN";
  if (std::isinf(magnitude)) return "inf";
  // The largest double has 309 digits before the point.
  std::array<char, 360> buffer{};
  // With the 20 decimals that number_in_width allows at most, the longest text is 309 + 1 + 20 =
  // 330 characters and fits. A count too large for the buffer makes to_chars fail, which gives
  // "NaN".
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                          std::chars_format::fixed, static_cast<int>(decimals));
  if (error != std::errc()) return "NaN";
  return std::string(buffer.data(), end);
}

std::string number_in_width(double value, std::optional<double> width, std::optional<double> precision) {
  const std::uint64_t columns = width ? to_count(*width, 0, 1000) : 10;
  const auto decimals = static_cast<std::uint32_t>(precision ? to_count(*precision, 0, 20) : 0);
  std::string written = fixed_point_magnitude(value, decimals);
  // The sign follows the value before rounding, so -0.4 without decimals is written "-0". It goes
  // in before the width test because it takes up a column: -3.14159 in 8 columns with 2 decimals
  // becomes three spaces and "-3.14".
  if (value < 0) written.insert(written.begin(), '-');
  if (written.size() > columns) return std::string(columns, '*');
  return std::string(columns - written.size(), ' ') + written;
}

std::string number_in_words(double value, bool cents) {
  // The scale words end at billions, hence the upper limit. Excluding NaN and negatives also keeps
  // the casts to unsigned defined.
  if (std::isnan(value) || value < 0 || value >= 1e12) return "";
  std::uint64_t whole = 0;
  std::uint64_t cent_part = 0;
  if (cents) {
    // Rounding to whole cents before splitting lets a carry reach the dollars: 1.999 becomes 200
    // cents, so 2 dollars and 00 cents.
    const auto total = static_cast<std::uint64_t>(std::round(value * 100));
    whole = total / 100;
    cent_part = total % 100;
  } else {
    // Without cents the fraction is cut off, not rounded.
    whole = static_cast<std::uint64_t>(value);
  }
  // The loop below reduces `whole` to a remainder, so the singular test needs the full amount:
  // 1001 ends with a remainder of 1 but still takes "Dollars".
  const std::uint64_t amount = whole;
  std::string out;
  bool grouped = false;
  for (const Scale& scale : kScales) {
    if (whole < scale.size) continue;
    push_below_thousand(out, whole / scale.size);
    join(out, scale.name);
    whole %= scale.size;
    grouped = true;
  }
  // A remainder of 0 after a group is silent, so 2000 is "Two Thousand"; with no group before it,
  // 0 is written "Zero".
  if (whole != 0 || !grouped) push_below_thousand(out, whole);
  if (cents) {
    out += amount == 1 ? " Dollar" : " Dollars";
    out += " And ";
    if (cent_part < 10) out.push_back('0');
    out += std::to_string(cent_part);
    out += cent_part == 1 ? " Cent" : " Cents";
  }
  return out;
}

}  // namespace quirelet::js::formcalc
