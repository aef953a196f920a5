/*
 * Implements a stack of object ids that starts in a fixed inline array and moves to the heap when
 * full, and a context whose record is shared between copies until one changes it. A detached
 * context has no record and keeps its content-stream flag in itself.
 */
#include "quirelet/pdf-syntax/context.hpp"

#include <algorithm>
#include <cassert>

namespace quirelet::pdf_syntax {

void ResolvingIds::push_back(SyntaxObjectId id) {
  if (heap_.empty() && size_ < kInlineCapacity) {
    inline_[size_++] = id;
    return;
  }
  // Once the ids are copied, ids() reads the heap alone. Popping the heap empty also brings size_
  // to 0, so the inline array is then used again.
  if (heap_.empty()) {
    heap_.reserve(kInlineCapacity * 2);
    heap_.assign(inline_.begin(), inline_.begin() + static_cast<std::ptrdiff_t>(size_));
  }
  heap_.push_back(id);
  ++size_;
}

void ResolvingIds::pop_back() noexcept {
  if (size_ == 0) return;
  if (!heap_.empty()) heap_.pop_back();
  --size_;
}

bool ResolvingIds::contains(SyntaxObjectId id) const noexcept {
  return std::ranges::find(ids(), id) != ids().end();
}

std::span<const SyntaxObjectId> ResolvingIds::ids() const noexcept {
  if (!heap_.empty()) return heap_;
  return {inline_.data(), size_};
}

SyntaxContext SyntaxContext::detached(bool in_content_stream) noexcept {
  SyntaxContext context;
  context.detached_in_content_stream_ = in_content_stream;
  return context;
}

SyntaxContext SyntaxContext::bound(const SyntaxXref& xref) {
  SyntaxContext context;
  context.record_ = std::make_shared<SyntaxContextRecord>();
  context.record_->xref = &xref;
  return context;
}

SyntaxContextRecord& SyntaxContext::make_mut() {
  assert(record_ != nullptr);
  // A sole owner cannot gain another holder behind its back, so the count check is race-free
  // for the case that matters (changing in place).
  if (record_.use_count() != 1) record_ = std::make_shared<SyntaxContextRecord>(*record_);
  return *record_;
}

void SyntaxContext::set_in_content_stream(bool value) {
  if (record_) {
    // Comparing first avoids copying a shared record when nothing changes.
    if (record_->in_content_stream != value) make_mut().in_content_stream = value;
  } else {
    detached_in_content_stream_ = value;
  }
}

}  // namespace quirelet::pdf_syntax
