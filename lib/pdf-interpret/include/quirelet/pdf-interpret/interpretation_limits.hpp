#pragma once
// The limits that bound the work of one page job: nested form, glyph-procedure and pattern-cell
// invocations, decoded content alive at once, and shading work. Each page context owns its own
// counters; while a job runs, a `LimitsScope` makes them the thread's current ones, and every
// context derived during the run (forms, glyph procedures, pattern cells, soft masks) shares them.
// Two jobs that take turns on one thread, or one started inside another, never mix their totals.
#include <cstdint>
#include <memory>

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

// The counters of the job running on this thread; outside any job, the thread's own.
[[nodiscard]] InterpretationLimits& current_limits() noexcept;
// The running job's counters as shared by its contexts; null outside any job.
[[nodiscard]] std::shared_ptr<InterpretationLimits> current_job_limits() noexcept;
// Back to the values a new page job starts from, for the counters current_limits() gives.
void reset_current_limits() noexcept;

// Makes `limits` the thread's current counters until the scope ends, then restores those of
// the job it interrupted (if any).
class LimitsScope {
 public:
  explicit LimitsScope(const std::shared_ptr<InterpretationLimits>& limits) noexcept;
  ~LimitsScope();
  LimitsScope(const LimitsScope&) = delete;
  LimitsScope& operator=(const LimitsScope&) = delete;

 private:
  const std::shared_ptr<InterpretationLimits>* previous_;
};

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
