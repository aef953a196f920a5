// Script data changes turned into the batches of one datasets store.
#include <unordered_set>

#include "quirelet/xfa/datasets_store.hpp"

namespace quirelet::xfa {

namespace {

// Limits how many entries one SetInstances can expand to: a count of 50000 yields indexes 0 to
// 9999.
constexpr std::uint64_t kMaxStoredInstances = 10000;

// Steps a/0 and b/2 give "a[0].b[2]". The result only labels an entry in notices; lookups use the
// steps themselves.
std::string spelled_path(const std::vector<SomPathStep>& steps) {
  std::string path;
  for (const SomPathStep& step : steps) {
    if (!path.empty()) path += '.';
    path += step.name + "[" + std::to_string(step.index) + "]";
  }
  return path;
}

// The length before each name keeps keys unambiguous even when a name holds brackets or digits.
// Steps a/0 and b/1 of a plain entry give "01:a[0]1:b[1]", the first 0 being the create-only flag.
std::string entry_key(const XfaDataEntry& entry) {
  std::string key(1, entry.create_only ? '1' : '0');
  for (const SomPathStep& step : entry.steps) {
    key += std::to_string(step.name.size()) + ":" + step.name + "[" + std::to_string(step.index) + "]";
  }
  return key;
}

// Keeps the last entry of each (create-only, steps) key, survivors in the order they were added.
std::vector<XfaDataEntry> without_duplicates(std::vector<XfaDataEntry> entries) {
  std::unordered_set<std::string> seen;
  std::vector<bool> keep(entries.size(), false);
  // Walking backwards makes the first successful insert the last occurrence. For A=1, B=2, A=3 the
  // flags become false, true, true, so B=2 and A=3 survive.
  for (std::size_t i = entries.size(); i-- > 0;) keep[i] = seen.insert(entry_key(entries[i])).second;
  std::vector<XfaDataEntry> kept;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (keep[i]) kept.push_back(std::move(entries[i]));
  return kept;
}

}  // namespace

std::vector<XfaDataBatch> data_change_batches(const std::vector<XfaDataChange>& changes) {
  std::vector<XfaDataBatch> batches;
  std::vector<XfaDataEntry> current;
  // Ends the running write batch. Without the clear, the moved-from vector would be reused in an
  // unspecified state.
  const auto close_entry_batch = [&] {
    if (current.empty()) return;
    batches.emplace_back(XfaDataBatch::Write{without_duplicates(std::move(current))});
    current.clear();
  };
  for (const XfaDataChange& change : changes) {
    if (const auto* set = std::get_if<XfaDataChange::SetValue>(&change)) {
      // An empty path would address the data element itself, so it is neither written nor, below,
      // removed.
      if (set->steps.empty()) continue;
      current.push_back({spelled_path(set->steps), set->steps, set->value, false});
    } else if (const auto* instances = std::get_if<XfaDataChange::SetInstances>(&change)) {
      const std::uint64_t count = std::min(instances->count, kMaxStoredInstances);
      for (std::uint64_t j = 0; j < count; ++j) {
        std::vector<SomPathStep> steps = instances->steps;
        steps.push_back({instances->name, j});
        // Create-only with an empty value: the writer adds the instance if it is missing and
        // leaves an existing one as it is.
        current.push_back({instances->name + "[" + std::to_string(j) + "]", std::move(steps), {}, true});
      }
    } else if (const auto* remove = std::get_if<XfaDataChange::RemoveNode>(&change)) {
      if (remove->steps.empty()) continue;
      // Earlier writes must land before the removal, because removing a node shifts the indexes of
      // its later siblings and the steps of later changes count on that.
      close_entry_batch();
      batches.emplace_back(XfaDataBatch::Remove{remove->steps});
    }
  }
  close_entry_batch();
  return batches;
}

std::expected<XfaDatasetsWriteResult, XfaError> store_data_changes(cos::CosDocument& document,
                                                                   const std::vector<XfaDataChange>& changes,
                                                                   std::optional<cos::ObjectId> store_option) {
  return store_xfa_datasets(document, data_change_batches(changes), store_option);
}

}  // namespace quirelet::xfa
