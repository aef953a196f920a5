#include "quirelet/pdf-interpret/interpretation_limits.hpp"

#include <algorithm>

namespace quirelet::pdf_interpret {

namespace {
// One set per thread: page jobs on different workers never see each other's totals.
thread_local InterpretationLimits limits;
}  // namespace

InterpretationLimits& thread_limits() noexcept {
  return limits;
}

void reset_thread_limits() noexcept {
  limits = InterpretationLimits{};
}

bool count_nested_invocation() noexcept {
  if (limits.nested_invocations >= kMaxNestedInvocations) return false;
  ++limits.nested_invocations;
  return true;
}

std::uint64_t charge_decoded_content(std::uint64_t length) noexcept {
  const std::uint64_t charged = std::min(length, limits.decoded_content_budget);
  limits.decoded_content_budget -= charged;
  return charged;
}

void refund_decoded_content(std::uint64_t charged) noexcept {
  const std::uint64_t room = kDecodedContentBudget - std::min(limits.decoded_content_budget, kDecodedContentBudget);
  limits.decoded_content_budget += std::min(charged, room);
}

}  // namespace quirelet::pdf_interpret
