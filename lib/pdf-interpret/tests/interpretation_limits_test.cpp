// A page job's limits: its own per page context, shared by the contexts derived while it runs,
// kept apart from other jobs on the same thread, and the decoded-content budget's saturation.
#include "quirelet/pdf-interpret/interpretation_limits.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "interpret_fixture.hpp"

namespace quirelet::pdf_interpret {
namespace {

TEST(InterpretationLimits, NestedInvocationsStopAtTheLimit) {
  reset_current_limits();
  current_limits().nested_invocations = kMaxNestedInvocations - 1;
  EXPECT_TRUE(count_nested_invocation());
  EXPECT_FALSE(count_nested_invocation());
  EXPECT_EQ(current_limits().nested_invocations, kMaxNestedInvocations);
}

TEST(InterpretationLimits, EachPageContextHasItsOwnAndDerivedContextsShareTheRunningJobs) {
  reset_current_limits();
  current_limits().nested_invocations = 7;
  const InterpreterContext page = testing::bare_context();
  EXPECT_EQ(page.limits->nested_invocations, 0u);
  EXPECT_EQ(page.limits->shading_budget, kShadingBudget);
  EXPECT_EQ(page.limits->decoded_content_budget, kDecodedContentBudget);
  EXPECT_EQ(current_limits().nested_invocations, 7u);  // a new page job leaves the thread's alone

  const auto derive = [] {
    return InterpreterContext::with_state(kIdentityMatrix, testing::kPageBox, InterpreterCache::create(), nullptr,
                                          InterpreterSettings::make_default(),
                                          GraphicsState::make_default(kIdentityMatrix), 3);
  };
  {
    const LimitsScope running(page.limits);
    const InterpreterContext derived = derive();
    EXPECT_EQ(derived.depth, 3u);
    EXPECT_EQ(derived.limits, page.limits);
  }
  EXPECT_NE(derive().limits, page.limits);  // outside the job a derived context starts afresh
}

// Two documents' page jobs taking turns on one thread: starting the second must not hand the
// first a fresh budget, and the second starts with its own.
TEST(InterpretationLimits, JobsInterleavedOnOneThreadKeepTheirOwnTotals) {
  const InterpreterContext first = testing::bare_context();
  {
    const LimitsScope running(first.limits);
    current_limits().nested_invocations = kMaxNestedInvocations - 1;
    EXPECT_TRUE(count_nested_invocation());
  }
  const InterpreterContext second = testing::bare_context();
  {
    const LimitsScope running(second.limits);
    EXPECT_TRUE(count_nested_invocation());
    {
      const LimitsScope nested(first.limits);  // the first job resumed inside the second
      EXPECT_FALSE(count_nested_invocation());
    }
    EXPECT_EQ(current_limits().nested_invocations, 1u);
  }
  EXPECT_EQ(first.limits->nested_invocations, kMaxNestedInvocations);
  EXPECT_EQ(second.limits->nested_invocations, 1u);
}

TEST(InterpretationLimits, DecodedContentBudgetSaturates) {
  reset_current_limits();
  current_limits().decoded_content_budget = 100;
  const std::uint64_t charged = charge_decoded_content(1000);
  EXPECT_EQ(charged, 100u);
  EXPECT_EQ(current_limits().decoded_content_budget, 0u);
  refund_decoded_content(charged);
  EXPECT_EQ(current_limits().decoded_content_budget, 100u);
  refund_decoded_content(kDecodedContentBudget);  // never above the start value
  EXPECT_EQ(current_limits().decoded_content_budget, kDecodedContentBudget);
}

TEST(InterpretationLimits, EachThreadHasItsOwnCounters) {
  reset_current_limits();
  current_limits().nested_invocations = 42;
  std::uint32_t seen = 1;
  std::thread([&] { seen = current_limits().nested_invocations; }).join();
  EXPECT_EQ(seen, 0u);
  EXPECT_EQ(current_limits().nested_invocations, 42u);
}

TEST(InterpretationLimits, FormsAreRefusedWithoutBudget) {
  reset_current_limits();
  current_limits().decoded_content_budget = 0;
  const testing::PageRun run("<< /XObject << /X 4 0 R >> >>", "/X Do",
                             {"stream:/Subtype /Form /BBox [0 0 1 1]|0 0 m 1 1 l S"});
  // The page job has a budget of its own, so the form runs; a drained budget refuses it.
  EXPECT_EQ(run.device.calls.size(), 3u);
  current_limits().decoded_content_budget = 0;
  pdf_syntax::SyntaxStream stream;
  EXPECT_FALSE(FormXObject::load(stream).has_value());
  reset_current_limits();
}

}  // namespace
}  // namespace quirelet::pdf_interpret
