// The per-thread limits: what a page context resets, what derived contexts share, and the
// decoded-content budget's saturation.
#include "quirelet/pdf-interpret/interpretation_limits.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "interpret_fixture.hpp"

namespace quirelet::pdf_interpret {
namespace {

TEST(InterpretationLimits, NestedInvocationsStopAtTheLimit) {
  reset_thread_limits();
  thread_limits().nested_invocations = kMaxNestedInvocations - 1;
  EXPECT_TRUE(count_nested_invocation());
  EXPECT_FALSE(count_nested_invocation());
  EXPECT_EQ(thread_limits().nested_invocations, kMaxNestedInvocations);
}

TEST(InterpretationLimits, PageContextsResetDerivedContextsDoNot) {
  thread_limits().nested_invocations = 7;
  thread_limits().shading_budget = 1;
  const InterpreterContext derived = InterpreterContext::with_state(
      kIdentityMatrix, testing::kPageBox, InterpreterCache::create(), nullptr, InterpreterSettings::make_default(),
      GraphicsState::make_default(kIdentityMatrix), 3);
  EXPECT_EQ(derived.depth, 3u);
  EXPECT_EQ(thread_limits().nested_invocations, 7u);
  const InterpreterContext page = testing::bare_context();
  EXPECT_EQ(thread_limits().nested_invocations, 0u);
  EXPECT_EQ(thread_limits().shading_budget, kShadingBudget);
  EXPECT_EQ(thread_limits().decoded_content_budget, kDecodedContentBudget);
}

TEST(InterpretationLimits, DecodedContentBudgetSaturates) {
  reset_thread_limits();
  thread_limits().decoded_content_budget = 100;
  const std::uint64_t charged = charge_decoded_content(1000);
  EXPECT_EQ(charged, 100u);
  EXPECT_EQ(thread_limits().decoded_content_budget, 0u);
  refund_decoded_content(charged);
  EXPECT_EQ(thread_limits().decoded_content_budget, 100u);
  refund_decoded_content(kDecodedContentBudget);  // never above the start value
  EXPECT_EQ(thread_limits().decoded_content_budget, kDecodedContentBudget);
}

TEST(InterpretationLimits, EachThreadHasItsOwnCounters) {
  reset_thread_limits();
  thread_limits().nested_invocations = 42;
  std::uint32_t seen = 1;
  std::thread([&] { seen = thread_limits().nested_invocations; }).join();
  EXPECT_EQ(seen, 0u);
  EXPECT_EQ(thread_limits().nested_invocations, 42u);
}

TEST(InterpretationLimits, FormsAreRefusedWithoutBudget) {
  reset_thread_limits();
  thread_limits().decoded_content_budget = 0;
  const testing::PageRun run("<< /XObject << /X 4 0 R >> >>", "/X Do",
                             {"stream:/Subtype /Form /BBox [0 0 1 1]|0 0 m 1 1 l S"});
  // The page context reset the budget, so the form runs; a drained budget refuses it.
  EXPECT_EQ(run.device.calls.size(), 3u);
  thread_limits().decoded_content_budget = 0;
  pdf_syntax::SyntaxStream stream;
  EXPECT_FALSE(FormXObject::load(stream).has_value());
  reset_thread_limits();
}

}  // namespace
}  // namespace quirelet::pdf_interpret
