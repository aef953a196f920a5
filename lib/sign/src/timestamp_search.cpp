// The search for document time-stamps that validation runs on every open and after every edit.
// Looking at every live object is costly, so what a search found is kept with the numbers that
// were changed then; a later search of the same loaded file only reads the numbers changed at
// either time, and takes the earlier findings for all the others, which still read as loaded.
#include "quirelet/sign/timestamp_search.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quirelet::sign {
namespace {

struct FullScan {
  std::vector<cos::ObjectId> found;
  bool complete = true;
};

FullScan scan_every_object(const cos::CosDocument& document) {
  FullScan scan;
  TimestampWalk walk{document.snapshot(), document.object_numbers(), scan.complete};
  while (const auto id = next_document_timestamp(walk)) scan.found.push_back(*id);
  return scan;
}

// Load repairs, a rebuilt index or a pending full rewrite can make a number read differently
// from what the stored state assumed, so the shortcut is only taken for a file read as written.
bool shortcut_allowed(const cos::CosDocument& document, std::size_t changed_count) {
  const bool rewrites_in_full = document.encryption_changed() || document.content_sanitized();
  return document.repair_notes().empty() && !document.sections().empty() && !rewrites_in_full &&
         changed_count <= kMaxScanNumbers;
}

bool same_loaded_file(const TimestampScanState& state, const cos::CosDocument& document) {
  const auto identity = state.identity.lock();
  return identity != nullptr && identity == document.identity();
}

// The earlier findings outside the numbers read again, merged with what those numbers hold now.
std::optional<std::vector<cos::ObjectId>> search_from_state(const cos::CosDocument& document,
                                                            const TimestampScanState& previous,
                                                            const std::vector<std::uint32_t>& changed) {
  std::vector<std::uint32_t> merged;
  std::ranges::set_union(previous.changed, changed, std::back_inserter(merged));
  merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
  if (merged.size() > kMaxScanNumbers) return std::nullopt;
  auto candidates = find_document_timestamps(document, merged);
  if (!candidates) return std::nullopt;
  for (const cos::ObjectId& id : previous.timestamps) {
    if (!std::ranges::binary_search(merged, id.number)) candidates->push_back(id);
  }
  std::ranges::stable_sort(*candidates, {}, &cos::ObjectId::number);
  return candidates;
}

std::vector<cos::ObjectId> search_with_slot(const cos::CosDocument& document, std::optional<TimestampScanState>& slot) {
  const std::optional<TimestampScanState> previous = std::exchange(slot, std::nullopt);
  std::vector<std::uint32_t> changed = document.changed_numbers();
  if (!shortcut_allowed(document, changed.size())) return scan_every_object(document).found;

  const auto store = [&](const std::vector<cos::ObjectId>& found) {
    if (found.size() <= kMaxScanNumbers) slot = TimestampScanState{std::move(changed), found, document.identity()};
  };
  if (previous && same_loaded_file(*previous, document)) {
    if (auto candidates = search_from_state(document, *previous, changed)) {
      store(*candidates);
      return std::move(*candidates);
    }
  }
  FullScan scan = scan_every_object(document);
  // The next search reads the changed numbers again, which only works when they can be read.
  if (scan.complete && find_document_timestamps(document, changed)) store(scan.found);
  return std::move(scan.found);
}

}  // namespace

std::vector<cos::ObjectId> search_document_timestamps(const cos::CosDocument& document, ValidationCache& cache) {
  std::vector<cos::ObjectId> result;
  const bool used_slot =
      cache.scan.with([&](std::optional<TimestampScanState>& slot) { result = search_with_slot(document, slot); });
  if (!used_slot) result = scan_every_object(document).found;
  return result;
}

}  // namespace quirelet::sign
