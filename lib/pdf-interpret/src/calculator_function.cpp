// Loading and evaluating a calculator function as a whole: Domain and Range around the program.
#include "quirelet/pdf-interpret/calculator_function.hpp"

#include <utility>

#include "quirelet/pdf-interpret/pdf_function.hpp"
#include "quirelet/pdf-interpret/typed_access.hpp"
#include "quirelet/pdf-syntax/filter_chain.hpp"

namespace quirelet::pdf_interpret {

std::optional<PostScriptFunction> PostScriptFunction::from_text(std::span<const std::uint8_t> text,
                                                                NumberPairList domain,
                                                                std::optional<NumberPairList> range) {
  pdf_syntax::SyntaxReader reader(text);
  // The parser draws on this one allowance, which bounds the work a long program text can cause.
  std::uint32_t tokens = kCalculatorTokenBudget;
  std::optional<PostScriptProgram> program = parse_postscript_program(reader, tokens, 0);
  if (!program) return std::nullopt;
  return PostScriptFunction{std::move(domain), std::move(range), std::move(*program)};
}

// Domain is required and is checked before the stream is decoded. A missing Range is accepted and
// leaves the outputs unclamped.
std::optional<PostScriptFunction> PostScriptFunction::load(const pdf_syntax::SyntaxStream& stream) {
  std::optional<NumberPairList> domain = get_f32_vec(stream.dict, "Domain");
  if (!domain) return std::nullopt;
  std::optional<NumberPairList> range = get_f32_vec(stream.dict, "Range");
  const auto decoded = pdf_syntax::stream_decoded_bytes(stream);
  if (!decoded) return std::nullopt;
  return from_text(decoded->bytes(), std::move(*domain), std::move(range));
}

std::optional<FunctionOutputs> PostScriptFunction::evaluate(std::span<const float> inputs) const {
  if (inputs.size() > kCalculatorStackSize) return std::nullopt;
  PostScriptStack stack;
  const std::span<const NumberPair> domain_pairs = domain.items();
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    // Inputs beyond the last Domain pair are passed on as they are.
    const float x = i < domain_pairs.size() ? clamp_to_interval(inputs[i], domain_pairs[i]) : inputs[i];
    if (!stack.push(PostScriptValue::of(x))) return std::nullopt;
  }
  std::uint32_t operations = kCalculatorOperationBudget;
  if (!eval_postscript_function(program, stack, operations, 0)) return std::nullopt;

  FunctionOutputs outputs;
  const std::span<const NumberPair> range_pairs = range ? range->items() : std::span<const NumberPair>{};
  // Outputs are read from the bottom of the stack up, so the first Range pair belongs to the
  // deepest value. Their number is whatever the program left, not the number of Range pairs, and
  // extra values go out unclamped.
  for (std::size_t i = 0; i < stack.size(); ++i) {
    const PostScriptValue& v = stack.at(i);
    const float y = v.is_bool ? (v.boolean ? 1.0F : 0.0F) : v.number;
    outputs.push_back(i < range_pairs.size() ? clamp_to_interval(y, range_pairs[i]) : y);
  }
  return outputs;
}

// A conservative test on the operators alone. Those that can step or choose, such as floor, the
// comparisons and the conditionals, fall to the default and are refused, so a new operator is
// refused until it is listed.
bool postscript_ops_are_continuous(std::span<const PostScriptOp> ops) noexcept {
  using enum PostScriptOpKind;
  // Tests whether the operator a given distance back is a literal push. The first comparison keeps
  // the index from running below the start of the program.
  const auto pushed = [&](std::size_t i, std::size_t back) { return i >= back && ops[i - back].kind == Push; };
  for (std::size_t i = 0; i < ops.size(); ++i) {
    switch (ops[i].kind) {
      case Push:
      case Abs:
      case Add:
      case Cos:
      case Cvr:
      case Div:
      case Exp:
      case Ln:
      case Log:
      case Mul:
      case Neg:
      case Sin:
      case Sqrt:
      case Sub:
      case Dup:
      case Exch:
      case Pop: break;
      case Copy:
      case Index:
        // The count must be a literal directly before the operator. A computed count could change
        // with the inputs and make the result jump from one stack element to another.
        if (!pushed(i, 1)) return false;
        break;
      case Roll:
        // Roll takes two such operands: the number of places directly before it, and the element
        // count before that, as in "3 1 roll".
        if (!pushed(i, 1) || !pushed(i, 2)) return false;
        break;
      default: return false;
    }
  }
  return true;
}

}  // namespace quirelet::pdf_interpret
