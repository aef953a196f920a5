#pragma once
// The DocMDP transform of a certifying signature: found among the signature reference
// dictionaries of a signature dictionary's /Reference array.
#include <optional>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::sign {

// Consumes `items` from the front up to and including the first reference dictionary (direct,
// indirect, or a stream's dictionary) whose /TransformMethod is the name DocMDP, and returns a
// copy of its entries; the items after it stay in `items`. None when no item matches, all
// items then being consumed. Never fails: unresolvable items are skipped.
[[nodiscard]] std::optional<std::vector<cos::CosDictEntry>> find_docmdp_reference(std::vector<cos::CosObject>& items,
                                                                                  const cos::CosDocument& document);

}  // namespace quirelet::sign
