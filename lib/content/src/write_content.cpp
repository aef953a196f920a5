#include <algorithm>
#include <utility>

#include "quirelet/content/content.hpp"
#include "quirelet/cos/serialize.hpp"

namespace quirelet::content {

namespace {

void append(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

void write_inline_image(const InlineImage& image, std::vector<std::uint8_t>& out) {
  append(out, "BI");
  for (const cos::CosDictEntry& entry : image.dict.entries()) {
    out.push_back(' ');
    cos::write_name(entry.key, out);
    out.push_back(' ');
    cos::write_object(entry.value, out);
  }
  append(out, " ID ");
  out.insert(out.end(), image.data.begin(), image.data.end());
  append(out, "\nEI\n");
}

[[nodiscard]] bool all_digits(const std::vector<std::uint8_t>& out, std::size_t begin, std::size_t end) {
  return begin < end &&
         std::all_of(
             out.begin() + static_cast<std::ptrdiff_t>(begin), out.begin() + static_cast<std::ptrdiff_t>(end),
             [](std::uint8_t b) { return b >= '0' && b <= '9'; });
}

}  // namespace

void ContentOperation::write(std::vector<std::uint8_t>& out) const {
  if (inline_image) {
    write_inline_image(*inline_image, out);
    return;
  }
  // Where the last two operands begin, to check them once they are written.
  std::size_t second_last_at = out.size();
  std::size_t last_at = out.size();
  for (const cos::CosObject& operand : operands) {
    second_last_at = std::exchange(last_at, out.size());
    cos::write_object(operand, out);
    out.push_back(' ');
  }
  // Damaged content can leave an operator named R behind two numbers (33600..7 4-28.3 400R
  // reads as 33600.0, 4.0 and R). Written as "33600 4 R" those would read back as a reference
  // and the operation would be lost, so the last number gets a plus sign, which reads back as
  // the same number but stops the reference.
  if (op == "R" && operands.size() >= 2 && all_digits(out, second_last_at, last_at - 1) &&
      all_digits(out, last_at, out.size() - 1)) {
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(last_at), '+');
  }
  append(out, op);
  out.push_back('\n');
}

std::vector<std::uint8_t> write_content(std::span<const ContentOperation> operations) {
  std::vector<std::uint8_t> out;
  for (const ContentOperation& operation : operations) operation.write(out);
  return out;
}

}  // namespace quirelet::content
