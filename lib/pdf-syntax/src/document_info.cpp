#include "quirelet/pdf-syntax/document_info.hpp"

namespace quirelet::pdf_syntax {

namespace {

// Reads date fields left to right. A field is skipped (default kept, nothing consumed) at the
// end, before an offset sign, or when too few characters remain; otherwise its width is
// consumed even when the digits are then rejected.
class DateCursor {
 public:
  explicit DateCursor(std::span<const std::uint8_t> text) noexcept : text_(text) {}

  std::optional<unsigned> field(std::size_t width, unsigned min, unsigned max) noexcept {
    if (pos_ >= text_.size()) return std::nullopt;
    const std::uint8_t next = text_[pos_];
    if (next == '+' || next == '-' || next == 'Z') return std::nullopt;
    if (text_.size() - pos_ < width) return std::nullopt;
    unsigned value = 0;
    bool digits = true;
    for (std::size_t i = 0; i < width; ++i) {
      const std::uint8_t c = text_[pos_ + i];
      if (c < '0' || c > '9') digits = false;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    pos_ += width;
    if (!digits || value < min || value > max) return std::nullopt;
    return value;
  }
  std::optional<std::uint8_t> take() noexcept {
    if (pos_ >= text_.size()) return std::nullopt;
    return text_[pos_++];
  }
  bool take_if(std::uint8_t c) noexcept {
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

 private:
  std::span<const std::uint8_t> text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<SyntaxDate> parse_pdf_date(std::span<const std::uint8_t> text) noexcept {
  if (text.size() < 2 || text[0] != 'D' || text[1] != ':') return std::nullopt;
  DateCursor cursor(text.subspan(2));
  const auto year = cursor.field(4, 0, 9999);
  if (!year) return std::nullopt;
  SyntaxDate date;
  date.year = static_cast<std::uint16_t>(*year);
  auto set = [&](std::uint8_t& out, std::size_t width, unsigned min, unsigned max) {
    if (const auto v = cursor.field(width, min, max)) out = static_cast<std::uint8_t>(*v);
  };
  set(date.month, 2, 1, 12);
  set(date.day, 2, 1, 31);
  set(date.hour, 2, 0, 23);
  set(date.minute, 2, 0, 59);
  set(date.second, 2, 0, 59);
  const auto sign = cursor.take();
  if (!sign) return date;
  // The character after the seconds is taken as the sign whatever it is; only "-" negates.
  if (const auto hours = cursor.field(2, 0, 23)) {
    date.offset_hours = static_cast<std::int8_t>(*sign == '-' ? -static_cast<int>(*hours) : static_cast<int>(*hours));
  }
  cursor.take_if('\'');
  set(date.offset_minutes, 2, 0, 59);
  return date;
}

}  // namespace quirelet::pdf_syntax
