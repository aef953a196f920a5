// Running a calculator program at many points at once. Each stack slot holds one value per lane,
// and every operator is applied lane by lane with exactly the float operations of the one-point
// machine, so each lane ends with the bytes a single run gives. Points that would take different
// paths through the program (a condition, a count or a division that differs between lanes) are
// run one at a time instead.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "quirelet/pdf-interpret/calculator_function.hpp"
#include "quirelet/pdf-interpret/pdf_function.hpp"

namespace quirelet::pdf_interpret {
namespace {

// Batch width used in this file: LaneMachine works on this many points per operator, and
// evaluate_many cuts its points into batches of this size.
constexpr std::size_t kLanes = kCalculatorLanes;
// Both factors are rounded floats that feed directly into the results of atan, sin and cos. They
// have to stay equal to the ones the one-point machine uses, or the two ways of running would
// differ in the last bits.
constexpr float kDegreesPerRadian = 57.29578F;
constexpr float kRadiansPerDegree = 0.017453292F;

using Lanes = std::array<float, kLanes>;

// A boolean is kept as 1 or 0, which is what the one-point machine reads it as wherever a
// number is wanted; its truth is then `!= 0` like a number's (NaN is true).
bool truth(float v) noexcept {
  // Negative zero compares equal to zero, so it is false as well.
  return v != 0.0F;
}

// Reads a number as a signed integer: the fraction is cut off, values out of range stick at the
// limits, and NaN gives 0. So 3.9 gives 3, -3.9 gives -3 and 1e10 gives 2147483647. The range
// tests must come before the cast, because converting a float that does not fit is undefined
// behaviour.
std::int32_t integer_view(float x) noexcept {
  if (std::isnan(x)) return 0;
  if (x >= 2147483648.0F) return std::numeric_limits<std::int32_t>::max();
  if (x <= -2147483648.0F) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}

// Reads a number as a count: negatives and NaN give 0, 2.9 gives 2, and 1e10 gives 4294967295. The
// callers compare the result with the stack size, so a huge count fails there instead of wrapping
// round to a small one.
std::uint32_t count_view(float x) noexcept {
  if (std::isnan(x) || x <= 0.0F) return 0;
  if (x >= 4294967296.0F) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(x);
}

// Done: every lane ran to the end. Failed: every lane fails, as each one-point run would at the
// same operation. Diverged: the lanes part ways; the stack is then meaningless.
enum class LaneRun : std::uint8_t { Done, Failed, Diverged };

// A stack whose entries are indices into a pool of lane arrays, so exch and roll move small
// indices and no floats. The boolean mark is held once per slot, not per lane. That works because
// all lanes have executed the same operators; as soon as they would not, the run stops with
// Diverged.
class LaneMachine {
 public:
  LaneMachine() noexcept {
    // At the start all pool arrays are free. The indices are stored in a byte, so the stack size
    // cannot exceed 256.
    for (std::size_t i = 0; i < kCalculatorStackSize; ++i) free_[i] = static_cast<std::uint8_t>(i);
  }

  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] const Lanes& at(std::size_t i) const noexcept { return pool_[slots_[i]]; }

  // A fresh slot on top; false when the stack is full.
  [[nodiscard]] bool push_slot(bool is_bool, Lanes*& lanes) noexcept {
    if (size_ == kCalculatorStackSize) return false;
    // The array taken still holds whatever its last owner left, so a caller has to fill all lanes
    // before they are read.
    const std::uint8_t index = free_[--free_count_];
    slots_[size_] = index;
    is_bool_[size_] = is_bool;
    ++size_;
    lanes = &pool_[index];
    return true;
  }
  [[nodiscard]] bool push_number(const Lanes& values) noexcept {
    Lanes* lanes = nullptr;
    if (!push_slot(false, lanes)) return false;
    *lanes = values;
    return true;
  }

  // Runs one procedure; branch calls it again for nested ones. The operation budget is passed by
  // reference, so nested procedures draw on the same total, and one operator costs one unit
  // however many lanes there are. An `if` costs one unit for itself plus those of the branch it
  // runs. An empty procedure is Done.
  LaneRun run(std::span<const PostScriptOp> ops, std::uint32_t& operations, std::uint32_t depth) noexcept {
    if (depth > kCalculatorMaxDepth) return LaneRun::Failed;
    for (const PostScriptOp& op : ops) {
      // Tested before the operator runs, so a program that uses exactly the whole budget still
      // succeeds.
      if (operations == 0) return LaneRun::Failed;
      --operations;
      const LaneRun step = run_op(op, operations, depth);
      if (step != LaneRun::Done) return step;
    }
    return LaneRun::Done;
  }

 private:
  static LaneRun done_if(bool ok) noexcept { return ok ? LaneRun::Done : LaneRun::Failed; }

  // Does no check of its own: callers make sure that more than `below` values are on the stack,
  // since the subtraction would wrap otherwise.
  Lanes& top(std::size_t below = 0) noexcept { return pool_[slots_[size_ - 1 - below]]; }
  // Gives the array back to the free list without clearing it. References to its lanes still point
  // at valid memory, but the next push may overwrite them.
  void drop() noexcept { free_[free_count_++] = slots_[--size_]; }

  template <typename F>
  LaneRun unary(F f) noexcept {
    if (size_ == 0) return LaneRun::Failed;
    Lanes& a = top();
    for (std::size_t l = 0; l < kLanes; ++l) a[l] = f(a[l]);
    // The result is a number even when the operand was a boolean. This is the whole effect of cvr,
    // whose function returns its argument unchanged.
    is_bool_[size_ - 1] = false;
    return LaneRun::Done;
  }
  // The lower operand's slot takes the result; `as_bool` marks it a boolean.
  template <typename F>
  LaneRun binary(F f, bool as_bool = false) noexcept {
    if (size_ < 2) return LaneRun::Failed;
    Lanes& a = top(1);
    const Lanes& b = top();
    for (std::size_t l = 0; l < kLanes; ++l) a[l] = f(a[l], b[l]);
    drop();
    // Set after the drop, when size_ - 1 is the lower operand that now holds the result.
    is_bool_[size_ - 1] = as_bool;
    return LaneRun::Done;
  }
  template <typename F>
  LaneRun compare(F f) noexcept {
    // NaN follows the float comparisons: `eq` with a NaN operand gives 0 and `ne` gives 1.
    return binary([&](float a, float b) { return f(a, b) ? 1.0F : 0.0F; }, true);
  }
  template <typename F>
  LaneRun logical(F f) noexcept {
    // Checked here as well as in binary, because the kinds of both operands are read first.
    if (size_ < 2) return LaneRun::Failed;
    // One boolean operand is enough to make the operation logical, and the other is then read by
    // its truth: true and 2 give 1. Two numbers are combined bit by bit: 6 and 3 give 2. `f` is
    // called with bools here and with unsigned integers below, which is why the callers pass
    // generic lambdas.
    if (is_bool_[size_ - 1] || is_bool_[size_ - 2])
      return binary([&](float a, float b) { return f(truth(a), truth(b)) ? 1.0F : 0.0F; }, true);
    return binary([&](float a, float b) {
      return static_cast<float>(static_cast<std::int32_t>(
          f(static_cast<std::uint32_t>(integer_view(a)), static_cast<std::uint32_t>(integer_view(b)))));
    });
  }

  // Integer division that drops the fraction: 7 by -2 gives -3. The lanes are examined before
  // anything is written. If all have an invalid division the whole run fails, if only some do the
  // lanes part, and otherwise binary can divide without a check.
  LaneRun idiv() noexcept {
    if (size_ < 2) return LaneRun::Failed;
    const Lanes& a = top(1);
    const Lanes& b = top();
    std::size_t invalid = 0;
    for (std::size_t l = 0; l < kLanes; ++l) {
      const std::int32_t x = integer_view(a[l]);
      const std::int32_t y = integer_view(b[l]);
      // The lowest integer divided by -1 has no 32-bit result and is undefined in C++, so it
      // counts as invalid just as a zero divisor does.
      if (y == 0 || (x == std::numeric_limits<std::int32_t>::min() && y == -1)) ++invalid;
    }
    if (invalid == kLanes) return LaneRun::Failed;
    if (invalid != 0) return LaneRun::Diverged;
    return binary([](float a, float b) { return static_cast<float>(integer_view(a) / integer_view(b)); });
  }

  // A positive shift moves left and a negative one right, on the unsigned bits, so zeros come in
  // from the left: 5 shifted by 2 gives 20, and by -1 gives 2. Shifts of 32 places or more either
  // way leave 0, as C++ does not define them for a 32-bit value.
  LaneRun bitshift() noexcept {
    return binary([](float a, float s) {
      const auto value = static_cast<std::uint32_t>(integer_view(a));
      const std::int32_t shift = integer_view(s);
      std::uint32_t result = 0;
      if (shift >= 0 && shift < 32) result = value << shift;
      if (shift < 0 && shift > -32) result = value >> -shift;
      return static_cast<float>(static_cast<std::int32_t>(result));
    });
  }

  // A boolean is negated and stays a boolean; a number has its integer bits inverted, so 5 gives
  // -6.
  LaneRun not_op() noexcept {
    if (size_ == 0) return LaneRun::Failed;
    if (is_bool_[size_ - 1]) {
      Lanes& a = top();
      for (float& v : a) v = truth(v) ? 0.0F : 1.0F;
      return LaneRun::Done;
    }
    return unary([](float a) { return static_cast<float>(~integer_view(a)); });
  }

  // The count every lane reads from the top value, popped; none when the lanes read different
  // counts.
  template <typename View>
  std::optional<std::int64_t> pop_uniform(View view) noexcept {
    // The caller has checked that the stack is not empty. Lanes are compared after conversion, so
    // 2.0 and 2.7 agree as the count 2. The result is 64 bits wide to hold both the signed and the
    // unsigned view.
    const Lanes& a = top();
    const auto first = view(a[0]);
    for (std::size_t l = 1; l < kLanes; ++l)
      if (view(a[l]) != first) return std::nullopt;
    drop();
    return static_cast<std::int64_t>(first);
  }

  LaneRun push_copy_of(std::size_t i) noexcept {
    Lanes* lanes = nullptr;
    const Lanes source = pool_[slots_[i]];
    const bool is_bool = is_bool_[i];
    // Fails only when the stack is full.
    if (!push_slot(is_bool, lanes)) return LaneRun::Failed;
    *lanes = source;
    return LaneRun::Done;
  }

  LaneRun copy() noexcept {
    if (size_ == 0) return LaneRun::Failed;
    const std::optional<std::int64_t> n = pop_uniform(count_view);
    if (!n) return LaneRun::Diverged;
    // Fixed before the pushes, which make size_ grow while the loop still refers to the original
    // values. A count of 0 copies nothing.
    const std::size_t size = size_;
    if (static_cast<std::uint64_t>(*n) > size) return LaneRun::Failed;
    for (std::size_t i = size - static_cast<std::size_t>(*n); i < size; ++i)
      if (push_copy_of(i) != LaneRun::Done) return LaneRun::Failed;
    return LaneRun::Done;
  }

  LaneRun index() noexcept {
    if (size_ == 0) return LaneRun::Failed;
    const std::optional<std::int64_t> n = pop_uniform(count_view);
    if (!n) return LaneRun::Diverged;
    // The sum is taken in 64 bits, so the largest count, 4294967295, cannot wrap to 0 and pass.
    if (static_cast<std::uint64_t>(*n) + 1 > size_) return LaneRun::Failed;
    return push_copy_of(size_ - 1 - static_cast<std::size_t>(*n));
  }

  // Turns the top n values by j places, with j on top of the stack and n below it. With n = 3 and
  // j = 1, a b c becomes c a b; with j = -1 it becomes b c a.
  LaneRun roll() noexcept {
    if (size_ < 2) return LaneRun::Failed;
    const std::optional<std::int64_t> j = pop_uniform(integer_view);
    if (!j) return LaneRun::Diverged;
    const std::optional<std::int64_t> count = pop_uniform(count_view);
    if (!count) return LaneRun::Diverged;
    const auto n = static_cast<std::uint32_t>(*count);
    if (n > size_) return LaneRun::Failed;
    // Must come before the remainder below, which would divide by zero.
    if (n == 0) return LaneRun::Done;
    // The remainder is signed and takes the sign of j, so one added n brings it into 0 to n - 1: j
    // = -1 with n = 3 gives -1, then 2.
    std::int64_t k = *j % n;  // places to move up
    if (k < 0) k += n;
    // Only the slots' indices move; the lanes stay where they are.
    const std::size_t first = size_ - n;
    std::array<std::uint8_t, kCalculatorStackSize> slots;
    std::array<bool, kCalculatorStackSize> kinds;
    for (std::size_t i = 0; i < n; ++i) {
      // Adding n before taking k away keeps the unsigned sum from going below zero.
      const std::size_t from = first + (i + n - static_cast<std::size_t>(k)) % n;
      slots[i] = slots_[from];
      kinds[i] = is_bool_[from];
    }
    for (std::size_t i = 0; i < n; ++i) {
      slots_[first + i] = slots[i];
      is_bool_[first + i] = kinds[i];
    }
    return LaneRun::Done;
  }

  LaneRun push_constant(float value, bool is_bool) noexcept {
    Lanes* lanes = nullptr;
    if (!push_slot(is_bool, lanes)) return LaneRun::Failed;
    lanes->fill(value);
    return LaneRun::Done;
  }

  // Runs a branch only when all lanes agree on the condition. They are compared by truth, so 1 and
  // 5 do not part the lanes.
  LaneRun branch(const PostScriptOp& op, std::uint32_t& operations, std::uint32_t depth) noexcept {
    if (size_ == 0) return LaneRun::Failed;
    const Lanes& condition = top();
    const bool first = truth(condition[0]);
    for (std::size_t l = 1; l < kLanes; ++l)
      if (truth(condition[l]) != first) return LaneRun::Diverged;
    // The condition has to be gone before the branch runs, since the branch works on the values
    // beneath it.
    drop();
    if (first) return run(op.then_branch, operations, depth + 1);
    if (op.kind == PostScriptOpKind::IfElse) return run(op.else_branch, operations, depth + 1);
    return LaneRun::Done;
  }

  LaneRun run_op(const PostScriptOp& op, std::uint32_t& operations, std::uint32_t depth) noexcept {
    using K = PostScriptOpKind;
    switch (op.kind) {
      // The literal is narrowed to float once and the same value goes to all lanes.
      case K::Push: return push_constant(static_cast<float>(op.number.as_f64()), false);
      case K::Abs: return unary([](float a) { return std::fabs(a); });
      case K::Add: return binary([](float a, float b) { return a + b; });
      case K::Atan:
        return binary([](float num, float den) {
          float angle = std::fmod(std::atan2(num, den) * kDegreesPerRadian, 360.0F);
          // atan2 gives a negative angle when num is negative, and fmod keeps the sign. A num of
          // -1 with a den of 0 gives about -90, which becomes 270.
          if (angle < 0.0F) angle += 360.0F;
          return angle;
        });
      case K::Ceiling: return unary([](float a) { return std::ceil(a); });
      case K::Cos: return unary([](float a) { return std::cos(a * kRadiansPerDegree); });
      case K::Cvi: return unary([](float a) { return std::trunc(a); });
      case K::Cvr: return unary([](float a) { return a; });
      case K::Div: return binary([](float a, float b) { return a / b; });
      case K::Exp: return binary([](float a, float b) { return std::pow(a, b); });
      case K::Floor: return unary([](float a) { return std::floor(a); });
      case K::Idiv: return idiv();
      case K::Ln: return unary([](float a) { return std::log(a); });
      case K::Log: return unary([](float a) { return std::log10(a); });
      case K::Mod: return binary([](float a, float b) { return std::fmod(a, b); });
      case K::Mul: return binary([](float a, float b) { return a * b; });
      case K::Neg: return unary([](float a) { return -a; });
      case K::Round: return unary([](float a) { return std::round(a); });
      case K::Sin: return unary([](float a) { return std::sin(a * kRadiansPerDegree); });
      case K::Sqrt: return unary([](float a) { return std::sqrt(a); });
      case K::Sub: return binary([](float a, float b) { return a - b; });
      case K::Truncate: return unary([](float a) { return std::trunc(a); });
      case K::And: return logical([](auto a, auto b) { return a & b; });
      case K::Bitshift: return bitshift();
      case K::Eq: return compare([](float a, float b) { return a == b; });
      case K::False: return push_constant(0.0F, true);
      case K::Ge: return compare([](float a, float b) { return a >= b; });
      case K::Gt: return compare([](float a, float b) { return a > b; });
      case K::Le: return compare([](float a, float b) { return a <= b; });
      case K::Lt: return compare([](float a, float b) { return a < b; });
      case K::Ne: return compare([](float a, float b) { return !(a == b); });
      case K::Not: return not_op();
      case K::Or: return logical([](auto a, auto b) { return a | b; });
      case K::True: return push_constant(1.0F, true);
      case K::Xor: return logical([](auto a, auto b) { return a ^ b; });
      case K::If:
      case K::IfElse: return branch(op, operations, depth);
      case K::Copy: return copy();
      // The empty test comes first because size_ - 1 would wrap.
      case K::Dup: return size_ == 0 ? LaneRun::Failed : push_copy_of(size_ - 1);
      case K::Exch:
        if (size_ < 2) return LaneRun::Failed;
        std::swap(slots_[size_ - 1], slots_[size_ - 2]);
        // The kinds are stored by stack position, not by pool index, so they must be swapped along
        // with the slots.
        std::swap(is_bool_[size_ - 1], is_bool_[size_ - 2]);
        return LaneRun::Done;
      case K::Index: return index();
      case K::Pop:
        if (size_ == 0) return LaneRun::Failed;
        drop();
        return LaneRun::Done;
      case K::Roll: return roll();
    }
    return LaneRun::Failed;
  }

  // Every slot on the stack owns one of the pool's lane arrays; the rest are free.
  std::array<Lanes, kCalculatorStackSize> pool_;
  // Only the first free_count_ entries count. Together with the first size_ entries of slots_ they
  // name each pool array exactly once, so free_count_ + size_ is constant.
  std::array<std::uint8_t, kCalculatorStackSize> free_;
  std::size_t free_count_ = kCalculatorStackSize;
  std::array<std::uint8_t, kCalculatorStackSize> slots_{};
  std::array<bool, kCalculatorStackSize> is_bool_{};
  std::size_t size_ = 0;
};

}  // namespace

// `out` sets the number of points, and `inputs` has to hold input_count floats for each, point
// after point. A result without a value means that the program failed at that point.
void PostScriptFunction::evaluate_many(std::span<const float> inputs, std::size_t input_count,
                                       std::span<std::optional<FunctionOutputs>> out) const {
  const std::size_t points = out.size();
  const auto point = [&](std::size_t k) { return inputs.subspan(k * input_count, input_count); };
  // The lane stack could not take this many inputs, and no inputs leave nothing to load into
  // lanes, so these cases go to the one-point machine.
  if (input_count > kCalculatorStackSize || input_count == 0) {
    for (std::size_t k = 0; k < points; ++k) out[k] = evaluate(point(k));
    return;
  }
  const std::span<const NumberPair> domain_pairs = domain.items();
  // Without a range the span is empty, and the outputs are then stored unclamped.
  const std::span<const NumberPair> range_pairs = range ? range->items() : std::span<const NumberPair>{};
  for (std::size_t start = 0; start < points; start += kLanes) {
    // The last batch may be short: were there 8 lanes, 20 points would run as 8, 8 and 4.
    const std::size_t count = std::min(kLanes, points - start);
    LaneMachine machine;
    for (std::size_t i = 0; i < input_count; ++i) {
      Lanes values;
      // Lanes past the last point repeat the first, so that they never part from it.
      for (std::size_t l = 0; l < kLanes; ++l) {
        const float x = point(start + (l < count ? l : 0))[i];
        values[l] = i < domain_pairs.size() ? clamp_to_interval(x, domain_pairs[i]) : x;
      }
      (void)machine.push_number(values);  // never full: at most 64 inputs
    }
    // Renewed for each batch, because a lane stands for one single run, which has a budget of its
    // own.
    std::uint32_t operations = kCalculatorOperationBudget;
    const LaneRun run = machine.run(program, operations, 0);
    for (std::size_t l = 0; l < count; ++l) {
      std::optional<FunctionOutputs>& result = out[start + l];
      if (run == LaneRun::Diverged) {
        // Starts again from the inputs; nothing the lanes computed is used.
        result = evaluate(point(start + l));
        continue;
      }
      // Clears what the caller may have left in `out`, so a failed lane ends up empty.
      result.reset();
      if (run == LaneRun::Failed) continue;
      FunctionOutputs outputs;
      // Outputs are read from the bottom of the stack up, so the first range pair belongs to the
      // deepest value.
      for (std::size_t i = 0; i < machine.size(); ++i) {
        const float y = machine.at(i)[l];
        outputs.push_back(i < range_pairs.size() ? clamp_to_interval(y, range_pairs[i]) : y);
      }
      result = outputs;
    }
  }
}

}  // namespace quirelet::pdf_interpret
