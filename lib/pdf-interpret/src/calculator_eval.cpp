// Running a calculator program. Every number is single precision; the integer operators go
// through saturating 32-bit views and back. Every stack access is checked, so a hostile program
// ends in a failed evaluation, never a trap.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "quirelet/pdf-interpret/calculator_function.hpp"

namespace quirelet::pdf_interpret {
namespace {

constexpr float kDegreesPerRadian = 57.29578F;
constexpr float kRadiansPerDegree = 0.017453292F;

float number_view(const PostScriptValue& v) noexcept {
  if (v.is_bool) return v.boolean ? 1.0F : 0.0F;
  return v.number;
}

bool truth(const PostScriptValue& v) noexcept {
  if (v.is_bool) return v.boolean;
  return v.number != 0.0F;  // NaN is true
}

// Truncates towards zero, so -2.7 gives -2. The limits are tested before the cast because
// converting an out-of-range float to an integer is undefined. The upper test uses 2^31 since the
// largest 32-bit integer has no exact float.
std::int32_t integer_view(const PostScriptValue& v) noexcept {
  if (v.is_bool) return v.boolean ? 1 : 0;
  const float x = v.number;
  if (std::isnan(x)) return 0;
  if (x >= 2147483648.0F) return std::numeric_limits<std::int32_t>::max();
  if (x <= -2147483648.0F) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}

// The view for element counts. Negative numbers and NaN become 0, so a copy with a count of -1
// copies nothing and an index of -1 reads the top element.
std::uint32_t count_view(const PostScriptValue& v) noexcept {
  if (v.is_bool) return v.boolean ? 1 : 0;
  const float x = v.number;
  if (std::isnan(x) || x <= 0.0F) return 0;
  if (x >= 4294967296.0F) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(x);
}

// Going back to single precision rounds integers beyond 2^24: 16777217 comes back as 16777216.
PostScriptValue integer_result(std::int32_t value) noexcept {
  return PostScriptValue::of(static_cast<float>(value));
}

// Operators over a stack that the machine borrows and does not own. Each returns false when an
// operand is missing or a result cannot be pushed. Operands already popped are not put back, so
// after a failure the stack must be given up.
class Machine {
 public:
  explicit Machine(PostScriptStack& stack) noexcept : stack_(stack) {}

  bool pop(PostScriptValue& out) noexcept { return stack_.pop_into(out); }
  // The top of the stack is the second operand, so b comes off first and a keeps the place it has
  // in the program text: for "7 2 sub", a is 7 and b is 2.
  bool pop2(PostScriptValue& a, PostScriptValue& b) noexcept { return pop(b) && pop(a); }
  bool push(PostScriptValue v) noexcept { return stack_.push(v); }
  bool push(float v) noexcept { return stack_.push(PostScriptValue::of(v)); }

  template <typename F>
  bool unary(F f) noexcept {
    PostScriptValue a;
    return pop(a) && push(f(number_view(a)));
  }
  template <typename F>
  bool binary(F f) noexcept {
    PostScriptValue a;
    PostScriptValue b;
    return pop2(a, b) && push(f(number_view(a), number_view(b)));
  }
  // Booleans compare as 1 and 0, so true equals the number 1.
  template <typename F>
  bool compare(F f) noexcept {
    PostScriptValue a;
    PostScriptValue b;
    return pop2(a, b) && push(PostScriptValue::of_bool(f(number_view(a), number_view(b))));
  }
  // and, or, xor: logical when either side is a boolean, bitwise on two numbers.
  template <typename F>
  bool logical(F f) noexcept {
    PostScriptValue a;
    PostScriptValue b;
    if (!pop2(a, b)) return false;
    if (a.is_bool || b.is_bool) return push(PostScriptValue::of_bool(f(truth(a), truth(b))));
    return push(integer_result(static_cast<std::int32_t>(
        f(static_cast<std::uint32_t>(integer_view(a)), static_cast<std::uint32_t>(integer_view(b))))));
  }

  bool idiv() noexcept {
    PostScriptValue a;
    PostScriptValue b;
    if (!pop2(a, b)) return false;
    const std::int32_t x = integer_view(a);
    const std::int32_t y = integer_view(b);
    // Both cases must be refused before dividing: a zero divisor and the smallest integer over -1,
    // whose quotient does not fit, are undefined in C++ and can trap.
    if (y == 0 || (x == std::numeric_limits<std::int32_t>::min() && y == -1)) return false;
    return push(integer_result(x / y));
  }

  // A positive count shifts left and a negative one right. The value is shifted as unsigned, so a
  // right shift fills with zeros: -1 shifted by -28 gives 15. Counts of 32 or more either way skip
  // both shifts, which C++ leaves undefined, and give 0.
  bool bitshift() noexcept {
    PostScriptValue a;
    PostScriptValue s;
    if (!pop2(a, s)) return false;
    const auto value = static_cast<std::uint32_t>(integer_view(a));
    const std::int32_t shift = integer_view(s);
    std::uint32_t result = 0;
    if (shift >= 0 && shift < 32) result = value << shift;
    if (shift < 0 && shift > -32) result = value >> -shift;
    return push(integer_result(static_cast<std::int32_t>(result)));
  }

  bool not_op() noexcept {
    PostScriptValue a;
    if (!pop(a)) return false;
    if (a.is_bool) return push(PostScriptValue::of_bool(!a.boolean));
    // On numbers this is the bitwise complement, so 5 gives -6.
    return push(integer_result(~integer_view(a)));
  }

  bool atan() noexcept {
    return binary([](float num, float den) {
      // atan2 gives negative angles for the lower half plane, and these are moved up by a full
      // turn: -1 over 0 gives -90 and then 270.
      float angle = std::fmod(std::atan2(num, den) * kDegreesPerRadian, 360.0F);
      if (angle < 0.0F) angle += 360.0F;
      return angle;
    });
  }

  bool copy() noexcept {
    PostScriptValue count;
    if (!pop(count)) return false;
    const std::uint32_t n = count_view(count);
    // The size is taken after the count is popped and before anything is pushed, so the loop reads
    // the original elements and not its own copies.
    const std::size_t size = stack_.size();
    if (n > size) return false;
    for (std::size_t i = size - n; i < size; ++i) {
      if (!push(stack_.at(i))) return false;
    }
    return true;
  }

  bool dup() noexcept {
    if (stack_.size() == 0) return false;
    return push(stack_.at(stack_.size() - 1));
  }

  bool exch() noexcept {
    PostScriptValue a;
    PostScriptValue b;
    return pop2(a, b) && push(b) && push(a);
  }

  bool index() noexcept {
    PostScriptValue count;
    if (!pop(count)) return false;
    // Held in 64 bits so that adding 1 to the largest 32-bit count cannot wrap to 0 and pass the
    // test below.
    const std::uint64_t n = count_view(count);
    const std::size_t size = stack_.size();
    if (n + 1 > size) return false;
    return push(stack_.at(size - 1 - static_cast<std::size_t>(n)));
  }

  // Rotates the top n elements by j places, upwards when j is positive. With a b c on the stack,
  // "3 1 roll" has k = 1 and gives c a b, while "3 -1 roll" has k = -1 + 3 = 2 and gives b c a.
  bool roll() noexcept {
    PostScriptValue count;
    PostScriptValue places;
    if (!pop2(count, places)) return false;
    const std::uint32_t n = count_view(count);
    const std::int64_t j = integer_view(places);
    const std::size_t size = stack_.size();
    if (n > size) return false;
    // An empty roll must leave here, because the remainder below would divide by zero.
    if (n == 0) return true;
    std::int64_t k = j % n;  // places to move up
    if (k < 0) k += n;
    PostScriptValue* first = &stack_.at(size - n);
    PostScriptValue* last = first + n;
    // Whole values moved through a copy: std::rotate's swaps wrote each value's parts apart and
    // read them back whole, stalling on every element of rolls that tables of colours use a lot.
    // Raw bytes, so that no value is constructed for the copy.
    alignas(PostScriptValue) std::byte moved[kCalculatorStackSize * sizeof(PostScriptValue)];
    const std::size_t up = static_cast<std::size_t>(k) * sizeof(PostScriptValue);
    const std::size_t rest = (n - static_cast<std::size_t>(k)) * sizeof(PostScriptValue);
    // The k elements nearest the top go first and the others follow in their old order. The result
    // is built aside because source and destination overlap.
    std::memcpy(moved, last - k, up);
    std::memcpy(moved + up, first, rest);
    std::memcpy(static_cast<void*>(first), moved, up + rest);
    return true;
  }

 private:
  PostScriptStack& stack_;
};

// Inlined into the loop, which then keeps the stack's size in a register between operations.
[[gnu::always_inline]] inline bool run_op(const PostScriptOp& op, Machine& m, PostScriptStack& stack,
                                          std::uint32_t& operations, std::uint32_t depth) noexcept {
  using K = PostScriptOpKind;
  switch (op.kind) {
    case K::Push: return m.push(static_cast<float>(op.number.as_f64()));
    case K::Abs: return m.unary([](float a) { return std::fabs(a); });
    case K::Add: return m.binary([](float a, float b) { return a + b; });
    case K::Atan: return m.atan();
    case K::Ceiling: return m.unary([](float a) { return std::ceil(a); });
    case K::Cos: return m.unary([](float a) { return std::cos(a * kRadiansPerDegree); });
    case K::Cvi: return m.unary([](float a) { return std::trunc(a); });
    case K::Cvr: return m.unary([](float a) { return a; });
    // Dividing by zero does not fail here as it does in idiv: under IEEE arithmetic it gives an
    // infinity or NaN, and the program runs on.
    case K::Div: return m.binary([](float a, float b) { return a / b; });
    case K::Exp: return m.binary([](float a, float b) { return std::pow(a, b); });
    case K::Floor: return m.unary([](float a) { return std::floor(a); });
    case K::Idiv: return m.idiv();
    case K::Ln: return m.unary([](float a) { return std::log(a); });
    case K::Log: return m.unary([](float a) { return std::log10(a); });
    case K::Mod: return m.binary([](float a, float b) { return std::fmod(a, b); });
    case K::Mul: return m.binary([](float a, float b) { return a * b; });
    case K::Neg: return m.unary([](float a) { return -a; });
    case K::Round: return m.unary([](float a) { return std::round(a); });
    case K::Sin: return m.unary([](float a) { return std::sin(a * kRadiansPerDegree); });
    case K::Sqrt: return m.unary([](float a) { return std::sqrt(a); });
    case K::Sub: return m.binary([](float a, float b) { return a - b; });
    case K::Truncate: return m.unary([](float a) { return std::trunc(a); });
    case K::And: return m.logical([](auto a, auto b) { return a & b; });
    case K::Bitshift: return m.bitshift();
    case K::Eq: return m.compare([](float a, float b) { return a == b; });
    case K::False: return m.push(PostScriptValue::of_bool(false));
    case K::Ge: return m.compare([](float a, float b) { return a >= b; });
    case K::Gt: return m.compare([](float a, float b) { return a > b; });
    case K::Le: return m.compare([](float a, float b) { return a <= b; });
    case K::Lt: return m.compare([](float a, float b) { return a < b; });
    // Written as the negation of equality, so NaN differs from everything, itself included.
    case K::Ne: return m.compare([](float a, float b) { return !(a == b); });
    case K::Not: return m.not_op();
    case K::Or: return m.logical([](auto a, auto b) { return a | b; });
    case K::True: return m.push(PostScriptValue::of_bool(true));
    case K::Xor: return m.logical([](auto a, auto b) { return a ^ b; });
    case K::If:
    // The condition is popped before the branch runs, so the branch sees only the values beneath
    // it. The branch works on the same stack and spends from the same operation budget, and its
    // failure fails the whole evaluation.
    case K::IfElse: {
      PostScriptValue condition;
      if (!m.pop(condition)) return false;
      if (truth(condition)) return eval_postscript_function(op.then_branch, stack, operations, depth + 1);
      if (op.kind == K::IfElse) return eval_postscript_function(op.else_branch, stack, operations, depth + 1);
      return true;
    }
    case K::Copy: return m.copy();
    case K::Dup: return m.dup();
    case K::Exch: return m.exch();
    case K::Index: return m.index();
    case K::Pop: {
      PostScriptValue ignored;
      return m.pop(ignored);
    }
    case K::Roll: return m.roll();
  }
  return false;
}

}  // namespace

// Runs one block, and calls itself through run_op for the branches of conditionals. The operation
// count is shared by reference across all nesting levels and drops by one per operator, a
// conditional included. A false result leaves the stack part-way through the program.
bool eval_postscript_function(std::span<const PostScriptOp> ops, PostScriptStack& stack, std::uint32_t& operations,
                              std::uint32_t depth) noexcept {
  if (depth > kCalculatorMaxDepth) return false;
  Machine machine(stack);
  for (const PostScriptOp& op : ops) {
    if (operations == 0) return false;
    --operations;
    if (!run_op(op, machine, stack, operations, depth)) return false;
  }
  return true;
}

}  // namespace quirelet::pdf_interpret
