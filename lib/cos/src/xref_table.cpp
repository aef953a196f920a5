#include "quirelet/cos/document.hpp"

namespace quirelet::cos {
namespace {

// A table is kept while it has at most this many slots per listed number, plus a margin for
// small files whose numbers start high.
constexpr std::size_t kSlotsPerEntry = 4;
constexpr std::size_t kSlotMargin = 4096;

}  // namespace

XrefTable::XrefTable(XrefIndex entries) : entries_(std::move(entries)) {
  if (entries_.empty()) return;
  const std::uint64_t highest = entries_.rbegin()->first;
  if (highest >= entries_.size() * kSlotsPerEntry + kSlotMargin) return;
  by_number_.assign(static_cast<std::size_t>(highest) + 1, nullptr);
  for (const auto& [number, entry] : entries_) by_number_[number] = &entry;
}

const XrefEntry* XrefTable::find(std::uint32_t number) const noexcept {
  if (!by_number_.empty()) return number < by_number_.size() ? by_number_[number] : nullptr;
  const auto found = entries_.find(number);
  return found != entries_.end() ? &found->second : nullptr;
}

}  // namespace quirelet::cos
