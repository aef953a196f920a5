#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "function_loaders.hpp"
#include "quirelet/pdf-interpret/calculator_function.hpp"
#include "quirelet/pdf-interpret/pdf_function.hpp"

namespace quirelet::pdf_interpret {

// The calculator reads Domain, Range and the program itself; the function keeps the same
// Domain and Range so that every kind answers domain() and range() alike.
std::optional<PdfFunction> load_postscript_function(const pdf_syntax::SyntaxStream& stream) {
  std::optional<PostScriptFunction> calculator = PostScriptFunction::load(stream);
  if (!calculator) return std::nullopt;
  IntervalList domain = calculator->domain;
  std::optional<IntervalList> range = calculator->range;
  return PdfFunction(std::move(domain), std::move(range),
                     PostScript{std::make_shared<const PostScriptFunction>(std::move(*calculator))});
}

std::optional<ColorComponents> evaluate_calculator(const PostScript& kind, std::span<const float> inputs) {
  if (!kind.program) return std::nullopt;
  return kind.program->evaluate(inputs);
}

}  // namespace quirelet::pdf_interpret
