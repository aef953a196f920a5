#include <algorithm>

#include "quirelet/pdf-syntax/dict.hpp"

namespace quirelet::pdf_syntax {

std::shared_ptr<const DictCacheEntry> DictCache::find(std::span<const std::uint8_t> remaining) const {
  const std::lock_guard lock(mutex_);
  const auto found = entries_.find(remaining.data());
  if (found == entries_.end()) return nullptr;
  // The address alone proves nothing: the buffer behind it may have been replaced.
  const std::vector<std::uint8_t>& copy = found->second->source_copy;
  if (copy.size() > remaining.size() || !std::equal(copy.begin(), copy.end(), remaining.begin())) return nullptr;
  return found->second;
}

bool DictCache::offer(std::span<const std::uint8_t> source, const std::shared_ptr<DictKeyMap>& key_map) {
  if (source.size() < kMinSourceBytes) return false;
  const std::lock_guard lock(mutex_);
  if (entries_.size() >= kMaxEntries) return false;
  if (total_bytes_ + source.size() > kMaxTotalBytes) return false;
  total_bytes_ += source.size();
  auto entry = std::make_shared<DictCacheEntry>();
  entry->source_copy.assign(source.begin(), source.end());
  entry->key_map = key_map;
  entries_.insert_or_assign(source.data(), std::move(entry));
  return true;
}

std::size_t DictCache::entry_count() const {
  const std::lock_guard lock(mutex_);
  return entries_.size();
}

std::size_t DictCache::total_bytes() const {
  const std::lock_guard lock(mutex_);
  return total_bytes_;
}

}  // namespace quirelet::pdf_syntax
