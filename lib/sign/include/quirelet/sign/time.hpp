#pragma once
// What is done with UTC times beyond reading them from DER: PDF date texts and DER writing.
// Ordering is UtcDateTime's own comparison (field by field, year first).
#include <optional>
#include <string_view>

#include "quirelet/sign/der.hpp"

namespace quirelet::sign {

// Reads "D:YYYYMMDDHHmmSSOHH'mm"; missing later fields take their defaults. Only a "+" or "-"
// zone normalises the fields (to UTC); otherwise they come back as read.
[[nodiscard]] std::optional<UtcDateTime> pdf_date_to_utc(std::string_view text);

// UTCTime for the years 1950 to 2049, GeneralizedTime otherwise, as certificate validity wants.
[[nodiscard]] Bytes encode_der_time(const UtcDateTime& time);

}  // namespace quirelet::sign
