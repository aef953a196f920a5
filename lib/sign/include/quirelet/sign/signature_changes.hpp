#pragma once
// Sorting what changed after a signature into the categories its status sentence names, and the
// document security store objects that may be added after signing.
#include <cstdint>
#include <optional>
#include <unordered_set>

#include "quirelet/cos/document.hpp"
#include "quirelet/sign/signature_report.hpp"

namespace quirelet::sign {

// Compares the signed revision (none: it could not be rebuilt) with the current document,
// object by object. A certification signature's permission level narrows what is permitted.
[[nodiscard]] ChangeVerdict classify_changes(const cos::CosDocument& current,
                                             std::optional<cos::CosDocument> signed_revision, bool certified,
                                             std::uint8_t permission);

// Object numbers of the current document whose change counts as a document security store change.
[[nodiscard]] std::unordered_set<std::uint32_t> accepted_store_numbers(const cos::CosDocument& current,
                                                                       const cos::CosDocument& signed_revision);

}  // namespace quirelet::sign
