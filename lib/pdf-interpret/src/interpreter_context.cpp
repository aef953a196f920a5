/*
 * Sets up the state a content stream is interpreted with: stacks of graphics states, base
 * transforms and clip boxes, plus layer visibility, settings, cache and work limits. with_state
 * does the building and leaves one entry on each of those three stacks. The public constructor
 * goes through it too, then starts its own count of limits.
 */
#include "quirelet/pdf-interpret/interpreter_context.hpp"

#include <utility>

#include "quirelet/pdf-interpret/interpretation_limits.hpp"
#include "quirelet/pdf-syntax/context.hpp"

namespace quirelet::pdf_interpret {

InterpreterContext::InterpreterContext(const Matrix& ctm, const Rect& clip_box, InterpreterCache cache,
                                       const pdf_syntax::SyntaxXref* xref, InterpreterSettings settings) {
  *this = with_state(ctm, clip_box, std::move(cache), xref, std::move(settings), GraphicsState::make_default(ctm), 0);
  // Replaces the limits with_state chose, so a context built this way starts with full budgets
  // even while another job is running on the thread.
  limits = std::make_shared<InterpretationLimits>();
}

InterpreterContext InterpreterContext::with_state(const Matrix& ctm, const Rect& clip_box, InterpreterCache cache,
                                                  const pdf_syntax::SyntaxXref* xref, InterpreterSettings settings,
                                                  GraphicsState state, std::uint32_t depth) {
  InterpreterContext context;
  context.states.push_back(std::move(state));
  context.base_transforms.push_back(ctm);
  context.clip_bounds.push_back(clip_box);
  context.xref = xref;
  // This span views the list owned by settings, so it must be taken and used before settings is
  // moved from below. A null list counts as no overrides.
  const std::span<const LayerOverride> overrides = settings.ocg_overrides
                                                       ? std::span<const LayerOverride>(*settings.ocg_overrides)
                                                       : std::span<const LayerOverride>();
  // document_context reads context.xref, which therefore has to be set first.
  context.optional_content = OptionalContentConfig::load(context.document_context(), overrides);
  context.settings = std::move(settings);
  context.cache = std::move(cache);
  context.depth = depth;
  // Nested contexts share the running job's counters, so nesting cannot renew a budget.
  context.limits = current_job_limits();
  if (!context.limits) context.limits = std::make_shared<InterpretationLimits>();
  return context;
}

pdf_syntax::SyntaxContext InterpreterContext::document_context() const {
  return xref != nullptr ? pdf_syntax::SyntaxContext::bound(*xref) : pdf_syntax::SyntaxContext();
}

void InterpreterContext::save_state() {
  states.push_back(top().clone());
}

void InterpreterContext::concat_ctm(const Matrix& m) noexcept {
  // Matrix products depend on order: m is the first factor and the current matrix the second.
  top().ctm = multiply(m, top().ctm);
}

void InterpreterContext::push_base_transform() {
  base_transforms.push_back(top().ctm);
}

}  // namespace quirelet::pdf_interpret
