// The content operation iterator over arbitrary bytes: every walk ends, each operation consumes
// at least its operator (so the walk cannot outlast the input), and no operation carries more
// than ten operands.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include "quirelet/pdf-syntax/content_ops.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet::pdf_syntax;
  ContentOpIter iter(std::span<const std::uint8_t>(data, size));
  std::size_t previous = 0;
  std::size_t operations = 0;
  while (const std::optional<TypedOp> op = iter.next_op()) {
    if (iter.operands().size() > kMaxOperands) __builtin_trap();
    if (const auto* fallback = std::get_if<ops::Fallback>(&*op)) {
      if (fallback->operands.size() > kMaxOperands || fallback->op == nullptr) __builtin_trap();
    }
    if (iter.position() <= previous && operations > 0) __builtin_trap();
    if (iter.position() > size) __builtin_trap();
    previous = iter.position();
    if (++operations > size) __builtin_trap();
  }
  if (iter.next_op().has_value()) __builtin_trap();  // a finished walk stays finished
  return 0;
}
