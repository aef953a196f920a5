#pragma once
// The per-thread limits that bound the work of one page job: nested form, glyph-procedure and
// pattern-cell invocations, decoded content alive at once, and shading work. Every render
// worker thread has its own counters; a page job resets them when it creates its context, and
// every derived context on that thread draws on the same running totals.
#include <cstdint>

namespace quirelet::pdf_interpret {

inline constexpr std::uint32_t kMaxNestedInvocations = 50000;
inline constexpr std::uint64_t kDecodedContentBudget = 0x20000000;
inline constexpr std::uint64_t kShadingBudget = 0x2000000;
// Form XObjects nest at most this deep; a Do at this depth draws nothing.
inline constexpr std::uint32_t kMaxFormDepth = 50;

struct InterpretationLimits {
  std::uint32_t nested_invocations = 0;
  std::uint64_t decoded_content_budget = kDecodedContentBudget;
  std::uint64_t shading_budget = kShadingBudget;
};

// The calling thread's counters.
[[nodiscard]] InterpretationLimits& thread_limits() noexcept;
// Back to the values a new page job starts from.
void reset_thread_limits() noexcept;

// Counts one nested invocation; false, counting nothing, once the thread has reached the limit.
[[nodiscard]] bool count_nested_invocation() noexcept;
// Subtracts `length` bytes from the decoded-content budget (stopping at 0) and returns what
// was actually subtracted, which is what refund_decoded_content must give back.
[[nodiscard]] std::uint64_t charge_decoded_content(std::uint64_t length) noexcept;
// Gives `charged` bytes back, never raising the budget above its start value.
void refund_decoded_content(std::uint64_t charged) noexcept;

// Charges a page's decoded content for as long as the page is being interpreted and gives it
// back when the page is done.
class DecodedContentCharge {
 public:
  explicit DecodedContentCharge(std::uint64_t length) noexcept : charged_(charge_decoded_content(length)) {}
  ~DecodedContentCharge() { refund_decoded_content(charged_); }
  DecodedContentCharge(const DecodedContentCharge&) = delete;
  DecodedContentCharge& operator=(const DecodedContentCharge&) = delete;

 private:
  std::uint64_t charged_;
};

}  // namespace quirelet::pdf_interpret
