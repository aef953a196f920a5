#pragma once
// PostScript calculator (type 4) functions: the program text parsed once into an operation
// tree, and run on a fixed 64-value operand stack within an operation budget. Procedures nest at
// most 63 deep; a parse reads at most 10,000 tokens and a run performs at most 10,000
// operations. Any failure makes the whole parse or run give nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "quirelet/pdf-interpret/small_vector.hpp"
#include "quirelet/pdf-interpret/typed_values.hpp"
#include "quirelet/pdf-syntax/reader.hpp"
#include "quirelet/pdf-syntax/stream.hpp"

namespace quirelet::pdf_interpret {

inline constexpr std::size_t kCalculatorStackSize = 64;
inline constexpr std::uint32_t kCalculatorMaxDepth = 63;
inline constexpr std::uint32_t kCalculatorTokenBudget = 10000;
inline constexpr std::uint32_t kCalculatorOperationBudget = 10000;
// Points run side by side by evaluate_many().
inline constexpr std::size_t kCalculatorLanes = 16;

// Push, then one kind per operator in this order.
enum class PostScriptOpKind : std::uint8_t {
  Push,
  Abs,
  Add,
  Atan,
  Ceiling,
  Cos,
  Cvi,
  Cvr,
  Div,
  Exp,
  Floor,
  Idiv,
  Ln,
  Log,
  Mod,
  Mul,
  Neg,
  Round,
  Sin,
  Sqrt,
  Sub,
  Truncate,
  And,
  Bitshift,
  Eq,
  False,
  Ge,
  Gt,
  Le,
  Lt,
  Ne,
  Not,
  Or,
  True,
  Xor,
  If,
  IfElse,
  Copy,
  Dup,
  Exch,
  Index,
  Pop,
  Roll,
};

struct PostScriptOp;
using PostScriptProgram = std::vector<PostScriptOp>;

struct PostScriptOp {
  PostScriptOpKind kind = PostScriptOpKind::Push;
  // Push: the number as written (integer or real).
  pdf_syntax::SyntaxNumber number;
  // If: the procedure; IfElse: the then-branch and the else-branch.
  PostScriptProgram then_branch;
  PostScriptProgram else_branch;
};

// One operand: a single-precision number or a boolean.
struct PostScriptValue {
  float number = 0;
  bool is_bool = false;
  bool boolean = false;
  [[nodiscard]] static PostScriptValue of(float n) noexcept { return {n, false, false}; }
  [[nodiscard]] static PostScriptValue of_bool(bool b) noexcept { return {0, true, b}; }
};

// A stack of fixed capacity kept inline; push on full and pop from empty report failure.
template <typename T, std::size_t N>
class FixedStack {
 public:
  [[nodiscard]] bool push(T value) noexcept {
    if (size_ == N) return false;
    slots_.items[size_++] = std::move(value);
    return true;
  }
  [[nodiscard]] std::optional<T> pop() noexcept {
    if (size_ == 0) return std::nullopt;
    return std::move(slots_.items[--size_]);
  }
  // As pop(), writing straight into `out`: the calculator's inner loop pops through this, where
  // going through an optional costs a stalled store-to-load round trip per operand.
  [[nodiscard]] bool pop_into(T& out) noexcept {
    if (size_ == 0) return false;
    out = std::move(slots_.items[--size_]);
    return true;
  }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] static constexpr std::size_t capacity() noexcept { return N; }
  // i counted from the bottom.
  [[nodiscard]] T& at(std::size_t i) noexcept { return slots_.items[i]; }
  [[nodiscard]] const T& at(std::size_t i) const noexcept { return slots_.items[i]; }

 private:
  // Slots are only read below the top, after a push wrote them, so a stack of plain values
  // leaves them unset: clearing all of them cost more than running a short program, and a stack
  // is made for every evaluation.
  struct Unset {
    Unset() noexcept {}  // NOLINT: the slots are meant to stay unset
    union {
      std::array<T, N> items;
    };
  };
  struct Cleared {
    std::array<T, N> items{};
  };
  std::conditional_t<std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>, Unset, Cleared> slots_;
  std::size_t size_ = 0;
};

using PostScriptStack = FixedStack<PostScriptValue, kCalculatorStackSize>;
using FunctionOutputs = ColorComponents;

// Parses one braced procedure at the reader (white space and comments may come first); the
// reader then stands just after its "}". `tokens` is shared by the whole parse.
[[nodiscard]] std::optional<PostScriptProgram> parse_postscript_program(pdf_syntax::SyntaxReader& reader,
                                                                        std::uint32_t& tokens, std::uint32_t depth);
// Runs the operations on `stack`; false at the first failure (the stack is then meaningless).
// `operations` is shared by the whole run.
[[nodiscard]] bool eval_postscript_function(std::span<const PostScriptOp> ops, PostScriptStack& stack,
                                            std::uint32_t& operations, std::uint32_t depth) noexcept;

// Whether the operations give outputs that vary continuously with the inputs wherever they run:
// no comparison, branch, rounding, modulo, angle or bitwise operator, and every count that
// copy, index and roll read pushed as a constant just before them. A function image may then
// mix values across a small cell without stepping over a jump between the values it checks.
[[nodiscard]] bool postscript_ops_are_continuous(std::span<const PostScriptOp> ops) noexcept;

struct PostScriptFunction {
  NumberPairList domain;
  std::optional<NumberPairList> range;
  PostScriptProgram program;

  // "Domain" (required) and "Range" from the stream dictionary, the decoded data parsed as the
  // program; none when any of these fails.
  [[nodiscard]] static std::optional<PostScriptFunction> load(const pdf_syntax::SyntaxStream& stream);
  // Parses program text directly, with the given domain and range.
  [[nodiscard]] static std::optional<PostScriptFunction> from_text(std::span<const std::uint8_t> text,
                                                                   NumberPairList domain,
                                                                   std::optional<NumberPairList> range);
  // Inputs clamped to the domain pairs they have, pushed first input deepest, the program run,
  // and every value left (bottom first, booleans as 1 or 0) returned, the first ones clamped to
  // the range pairs there are. None on any failure or with more than 64 inputs.
  [[nodiscard]] std::optional<FunctionOutputs> evaluate(std::span<const float> inputs) const;
  // evaluate() at out.size() points, `inputs` holding input_count values for each point after
  // the other: out[k] gets exactly what evaluate() answers for point k. Points are run
  // kCalculatorLanes at a time through one pass over the program.
  void evaluate_many(std::span<const float> inputs, std::size_t input_count,
                     std::span<std::optional<FunctionOutputs>> out) const;
};

}  // namespace quirelet::pdf_interpret
