#include <algorithm>
#include <iterator>
#include <utility>

#include "quirelet/content/content.hpp"
#include "quirelet/cos/parser.hpp"

namespace quirelet::content {

namespace {

[[nodiscard]] bool starts_operand(std::uint8_t b) noexcept {
  return b == '(' || b == '+' || b == '-' || b == '.' || b == '/' || b == '<' || b == '[' || (b >= '0' && b <= '9');
}

[[nodiscard]] bool token_is(std::span<const std::uint8_t> token, std::string_view word) noexcept {
  return token.size() == word.size() && std::equal(word.begin(), word.end(), token.begin());
}

// Operands read since the last operator, with the offset of the first of them.
class PendingOperands {
 public:
  void push(std::uint64_t at, cos::CosObject operand) {
    if (operands_.empty()) start_ = at;
    operands_.push_back(std::move(operand));
  }
  // The operation's start: the first operand's offset, or the operator's without operands.
  [[nodiscard]] std::uint64_t start_or(std::uint64_t operator_at) const noexcept {
    return operands_.empty() ? operator_at : start_;
  }
  // Hands the operands over in a vector of their exact size and keeps this one's capacity, so
  // an operation costs one allocation however many operands it collected.
  [[nodiscard]] std::vector<cos::CosObject> take() {
    std::vector<cos::CosObject> taken;
    taken.reserve(operands_.size());
    std::move(operands_.begin(), operands_.end(), std::back_inserter(taken));
    operands_.clear();
    return taken;
  }
  void drop() noexcept { operands_.clear(); }

 private:
  std::vector<cos::CosObject> operands_;
  std::uint64_t start_ = 0;
};

// Resyncing one byte after an unreadable operand can re-read the same bytes again and again
// (a long run of "[" re-reads the rest of the stream from each of them). Past this much work
// spent on failed operands, whatever is left is treated as unreadable, so hostile content
// costs time linear in its size; real content never comes near it.
[[nodiscard]] std::uint64_t failed_operand_budget(std::size_t size) noexcept {
  constexpr std::uint64_t kPerByte = 8;
  constexpr std::uint64_t kMinimum = 1 << 20;
  return std::max<std::uint64_t>(kMinimum, kPerByte * size);
}

}  // namespace

ContentOperation ContentOperation::make(std::string op, std::vector<cos::CosObject> operands) {
  return ContentOperation{std::move(op), std::move(operands), std::nullopt, 0, 0};
}

std::vector<ContentOperation> parse_content(std::span<const std::uint8_t> data) {
  std::vector<ContentOperation> operations;
  PendingOperands pending;
  cos::CosCursor cursor(data);
  const std::uint64_t budget = failed_operand_budget(data.size());
  std::uint64_t failed_work = 0;
  for (;;) {
    cursor.skip_whitespace();
    if (cursor.at_end()) break;
    const std::size_t at = cursor.position();
    const std::uint8_t first = cursor.peek();

    if (starts_operand(first)) {
      std::expected<cos::CosObject, cos::CosError> operand = cos::parse_object(cursor, 0);
      if (operand) {
        pending.push(at, std::move(*operand));
      } else {
        failed_work += cursor.position() - at;
        // A literal string that cannot be read has no end to resync on, so it takes the rest.
        const bool give_up = first == '(' || failed_work > budget;
        cursor.set_position(give_up ? data.size() : at + 1);
      }
      continue;
    }
    if (cos::is_delimiter(first)) {  // a stray ) > ] { }
      cursor.advance();
      continue;
    }

    const std::span<const std::uint8_t> keyword = cursor.read_regular();
    if (token_is(keyword, "true") || token_is(keyword, "false")) {
      pending.push(at, cos::CosObject(token_is(keyword, "true")));
    } else if (token_is(keyword, "null")) {
      pending.push(at, cos::CosObject());
    } else if (token_is(keyword, "BI")) {
      ParsedInlineImage parsed = parse_inline_image(data, cursor.position());
      operations.push_back(ContentOperation{"BI", {}, std::move(parsed.image), pending.start_or(at), parsed.resume});
      pending.drop();
      cursor.set_position(parsed.resume);
    } else {
      const std::uint64_t start = pending.start_or(at);
      operations.push_back(ContentOperation{std::string(keyword.begin(), keyword.end()), pending.take(), std::nullopt,
                                            start, cursor.position()});
    }
  }
  return operations;
}

}  // namespace quirelet::content
