#include "quirelet/pdf-interpret/interpretation_limits.hpp"

#include <algorithm>

namespace quirelet::pdf_interpret {

namespace {
// The running job's counters, owned by its page context; none outside a job.
thread_local const std::shared_ptr<InterpretationLimits>* active = nullptr;
// Work done on a thread outside any job (a shading drawn on its own) counts here.
thread_local InterpretationLimits outside_jobs;
}  // namespace

InterpretationLimits& current_limits() noexcept {
  return active != nullptr && *active ? **active : outside_jobs;
}

std::shared_ptr<InterpretationLimits> current_job_limits() noexcept {
  return active != nullptr ? *active : nullptr;
}

void reset_current_limits() noexcept {
  current_limits() = InterpretationLimits{};
}

LimitsScope::LimitsScope(const std::shared_ptr<InterpretationLimits>& limits) noexcept : previous_(active) {
  active = &limits;
}

LimitsScope::~LimitsScope() {
  active = previous_;
}

bool count_nested_invocation() noexcept {
  InterpretationLimits& limits = current_limits();
  if (limits.nested_invocations >= kMaxNestedInvocations) return false;
  ++limits.nested_invocations;
  return true;
}

std::uint64_t charge_decoded_content(std::uint64_t length) noexcept {
  InterpretationLimits& limits = current_limits();
  const std::uint64_t charged = std::min(length, limits.decoded_content_budget);
  limits.decoded_content_budget -= charged;
  return charged;
}

void refund_decoded_content(std::uint64_t charged) noexcept {
  InterpretationLimits& limits = current_limits();
  const std::uint64_t room = kDecodedContentBudget - std::min(limits.decoded_content_budget, kDecodedContentBudget);
  limits.decoded_content_budget += std::min(charged, room);
}

}  // namespace quirelet::pdf_interpret
