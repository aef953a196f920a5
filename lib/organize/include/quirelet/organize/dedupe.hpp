#pragma once
// Merging resource objects that are structurally identical: one of each group survives, the
// listed objects' references are pointed at it and the others are deleted.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::organize {

// Merges identical resources among `ids` (the objects that may be merged away and whose
// references are rewritten). With `scan_all`, every other live object takes part as a possible
// survivor only. Returns how many objects were merged away; never fails.
std::uint64_t dedupe_resources(cos::CosDocument& doc, const std::vector<cos::ObjectId>& ids, bool scan_all);

// Removes every entry whose key is not in `kept`; the others keep their order. Returns how many
// entries went.
std::uint64_t retain_keys(cos::CosDictionary& dict, const std::set<std::string, std::less<>>& kept);

}  // namespace quirelet::organize
