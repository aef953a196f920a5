#include "quirelet/pdf-syntax/content_ops.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "quirelet/pdf-syntax/chars.hpp"

namespace quirelet::pdf_syntax {
namespace {

// Bytes that may begin an operand; anything else begins an operator keyword. Note that true,
// false and null are therefore read as operators.
constexpr bool is_operand_start(std::uint8_t byte) noexcept {
  switch (byte) {
    case '(':
    case '+':
    case '-':
    case '.':
    case '/':
    case '<':
    case '[': return true;
    default: return is_digit(byte);
  }
}

constexpr bool is_number_start(std::uint8_t byte) noexcept {
  return is_digit(byte) || byte == '+' || byte == '-' || byte == '.';
}

// The offset of the first occurrence of the two bytes `first` `second` at or after `from`.
std::optional<std::size_t> find_pair(std::span<const std::uint8_t> data, std::size_t from, std::uint8_t first,
                                     std::uint8_t second) noexcept {
  for (std::size_t i = from; i + 1 < data.size(); ++i) {
    const auto* hit = static_cast<const std::uint8_t*>(std::memchr(data.data() + i, first, data.size() - 1 - i));
    if (hit == nullptr) return std::nullopt;
    i = static_cast<std::size_t>(hit - data.data());
    if (data[i + 1] == second) return i;
  }
  return std::nullopt;
}

bool is_text_showing(const TypedOp& op) noexcept {
  return std::holds_alternative<ops::ShowText>(op) || std::holds_alternative<ops::NextLineShowText>(op) ||
         std::holds_alternative<ops::NextLineShowTextSpaced>(op) || std::holds_alternative<ops::ShowTextArray>(op);
}

// Variant indexes of the path-construction operators m, l, c, v, y, h and re: their operands
// failing to convert ends the walk instead of giving Fallback.
constexpr bool is_path_construction(std::size_t index) noexcept {
  return index >= 13 && index <= 19;
}

}  // namespace

bool push_operand(OperandStack& stack, SyntaxObject&& object) noexcept {
  if (stack.count == kMaxOperands) return false;  // the caller's object dies with it
  stack.slots[stack.count++] = std::move(object);
  return true;
}

OperandStack clone_operand_stack(std::span<const SyntaxObject> operands) {
  OperandStack stack;
  for (const SyntaxObject& operand : operands.first(std::min(operands.size(), kMaxOperands))) {
    stack.slots[stack.count++] = operand;
  }
  return stack;
}

std::optional<NumberList> collect_numbers(std::span<const SyntaxObject> operands) noexcept {
  NumberList list;
  for (const SyntaxObject& operand : operands) {
    const SyntaxNumber* number = operand.as_number();
    if (number == nullptr || !list.push_back(*number)) return std::nullopt;
  }
  return list;
}

std::optional<ColorOperands> collect_scn_operands(std::span<const SyntaxObject> operands) noexcept {
  ColorOperands out;
  for (const SyntaxObject& operand : operands) {
    if (const SyntaxNumber* number = operand.as_number()) {
      if (!out.numbers.push_back(*number)) return std::nullopt;
    } else if (const SyntaxName* name = operand.as_name()) {
      out.pattern = name;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

std::optional<SyntaxDict> read_inline_image_dict(SyntaxReader& reader) {
  const std::size_t start = reader.position();
  std::optional<SyntaxDict> dict = reader.read_dict(SyntaxContext::detached(true), "", "ID");
  if (!dict) reader.set_position(start);
  return dict;
}

std::optional<SyntaxNumber> ContentOpIter::number_at(std::size_t i) const noexcept {
  if (i >= stack_.count) return std::nullopt;
  const SyntaxNumber* number = stack_.slots[i].as_number();
  return number ? std::optional<SyntaxNumber>(*number) : std::nullopt;
}
const SyntaxName* ContentOpIter::name_at(std::size_t i) const noexcept {
  return i < stack_.count ? stack_.slots[i].as_name() : nullptr;
}
const SyntaxString* ContentOpIter::string_at(std::size_t i) const noexcept {
  return i < stack_.count ? stack_.slots[i].as_string() : nullptr;
}
const SyntaxArray* ContentOpIter::array_at(std::size_t i) const noexcept {
  return i < stack_.count ? stack_.slots[i].as_array() : nullptr;
}
const SyntaxStream* ContentOpIter::stream_at(std::size_t i) const noexcept {
  return i < stack_.count ? stack_.slots[i].as_stream() : nullptr;
}

std::optional<UntypedOp> ContentOpIter::finish() noexcept {
  done_ = true;
  return std::nullopt;
}

std::optional<UntypedOp> ContentOpIter::return_operator(SyntaxName&& keyword) noexcept {
  operator_ = std::move(keyword);
  return UntypedOp{&*operator_, stack_.operands()};
}

std::optional<UntypedOp> ContentOpIter::next_untyped() {
  if (done_) return std::nullopt;
  operator_.reset();
  stack_.count = 0;
  const SyntaxContext operand_context = SyntaxContext::detached(true);
  SyntaxReader reader(content_, cursor_);
  reader.skip_white_space_and_comments();
  while (!reader.at_end()) {
    const std::size_t start = reader.position();
    // Numbers and names are nearly every operand: they go straight into their slot. Anything
    // these two readers refuse takes the general path below, which decides as before.
    if (const std::uint8_t byte = content_[start];
        stack_.count < kMaxOperands && (is_number_start(byte) || byte == '/')) {
      if (byte == '/') {
        if (std::optional<SyntaxName> name = reader.read_name()) {
          stack_.slots[stack_.count++].assign(std::move(*name));
          reader.skip_white_space_and_comments();
          continue;
        }
      } else if (const std::optional<SyntaxNumber> number = reader.read_number()) {
        stack_.slots[stack_.count++].assign(*number);
        reader.skip_white_space_and_comments();
        continue;
      }
      reader.set_position(start);
    }
    if (is_operand_start(content_[start])) {
      if (std::optional<SyntaxObject> operand = reader.read_object(operand_context)) {
        // An eleventh operand ends the content stream rather than growing the stack.
        if (!push_operand(stack_, std::move(*operand))) {
          cursor_ = reader.position();
          return finish();
        }
      } else {
        reader.set_position(start);
        if (!reader.read_keyword()) {
          cursor_ = start;
          return finish();
        }
        // Text that looked like an operand but is not one: drop it with what came before.
        stack_.count = 0;
      }
    } else {
      std::optional<SyntaxName> keyword = reader.read_keyword();
      if (!keyword) {
        cursor_ = content_.size();
        return finish();
      }
      cursor_ = reader.position();
      if (*keyword == std::string_view("BI")) return inline_image(std::move(*keyword));
      return return_operator(std::move(*keyword));
    }
    reader.skip_white_space_and_comments();
  }
  cursor_ = reader.position();
  return finish();  // operands that no operator follows are dropped
}

std::optional<UntypedOp> ContentOpIter::inline_image(SyntaxName&& keyword) {
  SyntaxReader reader(content_, cursor_);
  std::optional<SyntaxDict> dict = read_inline_image_dict(reader);
  if (!dict || !reader.skip_one_white_space()) return finish();
  const std::size_t data_start = reader.position();
  const ImageEnd end = find_image_end(data_start);
  if (!end.accepted) {
    // No believable end: "BI" goes out without an image and the data is read as content.
    cursor_ = end.resume;
    return return_operator(std::move(keyword));
  }
  SyntaxStream image{std::move(*dict), content_.subspan(data_start, *end.accepted - data_start)};
  if (!push_operand(stack_, SyntaxObject(std::move(image)))) return finish();
  std::size_t after = *end.accepted + 2;
  while (after < content_.size() && is_white_space(content_[after])) ++after;
  cursor_ = after;
  return return_operator(std::move(keyword));
}

ContentOpIter::ImageEnd ContentOpIter::find_image_end(std::size_t data_start) const {
  std::size_t from = data_start;
  std::size_t resume = data_start;
  std::size_t candidates = 0;
  while (const std::optional<std::size_t> ei = find_pair(content_, from, 'E', 'I')) {
    const std::size_t after = *ei + 2;
    if (after < content_.size() && !is_white_space(content_[after])) {
      from = *ei + 3;
      continue;
    }
    ++candidates;
    if (verification_ || candidates > kMaxCheckedImageEnds || image_end_plausible(*ei)) return {*ei, resume};
    from = after;
    resume = after;
  }
  return {std::nullopt, resume};
}

// Whether what follows a candidate "EI" reads like content rather than more image data. A later
// "BI" with a readable dictionary means a new image starts there, so this one ended before it.
bool ContentOpIter::image_end_plausible(std::size_t ei) const {
  const std::size_t rest_start = ei + 2;
  const std::span<const std::uint8_t> rest = content_.subspan(rest_start);
  // The walk and the high-byte scan depend only on the candidate, so each is done at most once
  // per candidate, the scan only as far as it is needed.
  std::optional<bool> walk_ok;
  std::size_t high_scanned = 0;
  bool high_found = false;
  std::size_t offset = 0;
  for (std::size_t checks = 0; offset < rest.size() && checks <= 255;) {
    const std::optional<std::size_t> e = find_pair(rest, offset, 'E', 'I');
    const std::optional<std::size_t> b = next_bi_at_or_after(rest_start + offset);
    const std::optional<std::size_t> bi = b ? std::optional<std::size_t>(*b - rest_start) : std::nullopt;
    if (!e && !bi) return true;
    if (bi && (!e || *bi < *e)) {
      SyntaxReader reader(rest, *bi + 2);
      if (read_inline_image_dict(reader)) return true;
      ++checks;
      offset = *bi + 1;
      continue;
    }
    for (; !high_found && high_scanned < *e; ++high_scanned) high_found = rest[high_scanned] >= 0x80;
    if (high_found) return false;
    if (!walk_ok) walk_ok = nested_walk_reads_as_content(rest);
    if (!*walk_ok) return false;
    ++checks;
    offset = *e + 1;
  }
  return true;
}

// Binary data rarely parses as a run of operators: 21 operations, or a text-showing one before
// that, count as content.
bool ContentOpIter::nested_walk_reads_as_content(std::span<const std::uint8_t> rest) {
  ContentOpIter nested(rest, true);
  for (int n = 0; n < 21; ++n) {
    const std::optional<TypedOp> op = nested.next_op();
    if (!op) return false;
    if (is_text_showing(*op)) return true;
  }
  return true;
}

// Every check of every candidate asks for the next "BI" from a later position than the last, so
// the answer is remembered: over one content stream the search costs one pass, not one per
// candidate.
std::optional<std::size_t> ContentOpIter::next_bi_at_or_after(std::size_t from) const {
  if (!bi_cache_valid_ || from < bi_cache_from_ || (bi_cache_found_ && *bi_cache_found_ < from)) {
    bi_cache_found_ = find_pair(content_, from, 'B', 'I');
    bi_cache_from_ = from;
    bi_cache_valid_ = true;
  }
  return bi_cache_found_;
}

std::optional<TypedOp> ContentOpIter::next_op() {
  const std::optional<UntypedOp> op = next_untyped();
  if (!op) return std::nullopt;
  const std::optional<std::size_t> index = typed_op_index(op->op->bytes());
  if (!index) return TypedOp(std::in_place_type<ops::Fallback>, *op);
  if (std::optional<TypedOp> typed = convert(*op, *index)) return typed;
  if (is_path_construction(*index)) {
    done_ = true;
    return std::nullopt;
  }
  return TypedOp(std::in_place_type<ops::Fallback>, *op);
}

}  // namespace quirelet::pdf_syntax
