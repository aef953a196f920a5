// The byte range of a signature checked against the file, the value cut out of its gap, and the
// digest of the two signed pieces.
#include <cmath>
#include <limits>

#include "quirelet/sign/digest.hpp"
#include "quirelet/sign/pdf_signature_fields.hpp"
#include "signature_checks.hpp"

namespace quirelet::sign {
namespace {

// Converting a double beyond the 64-bit range is undefined in C++, so such values are clamped to
// the maximum. The argument must not be negative or NaN; fractions are dropped.
std::uint64_t to_unsigned(double value) {
  if (value >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

}  // namespace

std::expected<SignedContents, RangeProblem> read_signed_contents(const ValidationInput& input,
                                                                 const cos::CosDictionary& value) {
  const auto numbers = number_array_entry(input.document, value, "ByteRange");
  if (!numbers || numbers->size() != 4) return std::unexpected(RangeProblem::NoValidRange);
  for (double number : *numbers) {
    // Written as a negation so that NaN is refused as well.
    if (!(number >= 0)) return std::unexpected(RangeProblem::NoValidRange);
  }
  const std::uint64_t o1 = to_unsigned((*numbers)[0]);
  const std::uint64_t l1 = to_unsigned((*numbers)[1]);
  const std::uint64_t o2 = to_unsigned((*numbers)[2]);
  const std::uint64_t l2 = to_unsigned((*numbers)[3]);
  const std::uint64_t length = input.file.size();
  // The order matters: l1 > o2 is ruled out before o2 - l1 is computed, and overflow before o2 +
  // l2. Passing also proves that both indexes below lie inside the file.
  if (o1 != 0 || l1 > o2 || o2 > std::numeric_limits<std::uint64_t>::max() - l2 || o2 + l2 > length || o2 - l1 < 2) {
    return std::unexpected(RangeProblem::DoesNotMatch);
  }
  if (input.file[l1] != '<' || input.file[o2 - 1] != '>') return std::unexpected(RangeProblem::NotExcluded);
  // With l1 100 and o2 110, the brackets are bytes 100 and 109 and the 8 digits between them are
  // decoded.
  auto contents = decode_hex_contents(input.file.subspan(l1 + 1, o2 - l1 - 2));
  if (!contents) return std::unexpected(RangeProblem::NotHexadecimal);
  return SignedContents{{l1, o2, o2 + l2}, std::move(*contents)};
}

// Expects a range already checked by read_signed_contents.
std::vector<std::uint8_t> digest_signed_range(const ValidationInput& input, DigestAlgorithm algorithm,
                                              const SignedRange& range) {
  return digest_byte_ranges(input.cache, algorithm, input.file, range.l1, range.o2, range.end);
}

}  // namespace quirelet::sign
