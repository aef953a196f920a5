#include "quirelet/xfa/date_picture.hpp"

#include <span>

#include "cos_access.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "text.hpp"

namespace quirelet::xfa {

namespace {

std::optional<std::uint32_t> parse_u32(std::string_view text) {
  const auto value = detail::parse_unsigned(text);
  if (!value || *value > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

char lower_date_letter(char c) {
  const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return (lower == 'y' || lower == 'm' || lower == 'd') ? lower : 0;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<std::string> field_date_picture(const cos::CosDocument& document, std::uint32_t object_number) {
  const detail::Held actions = detail::field_entry(document, object_number, "AA");
  if (actions.dictionary() == nullptr) return std::nullopt;
  const detail::Held format = detail::resolve_entry(document, *actions.dictionary(), "F");
  if (format.dictionary() == nullptr) return std::nullopt;
  const detail::Held script = detail::resolve_entry(document, *format.dictionary(), "JS");
  const auto text = detail::text_of(*script);
  if (!text) return std::nullopt;
  constexpr std::string_view kCall = "AFDate_FormatEx(";
  const std::size_t call = text->find(kCall);
  if (call == std::string::npos) return std::nullopt;
  const std::size_t open = text->find('"', call + kCall.size());
  if (open == std::string::npos) return std::nullopt;
  const std::size_t close = text->find('"', open + 1);
  if (close == std::string::npos) return std::nullopt;
  return text->substr(open + 1, close - open - 1);
}

std::vector<std::string> tokenize_date_picture(std::string_view picture) {
  std::vector<std::string> tokens;
  const auto bytes = base::byte_view(picture);
  std::size_t pos = 0;
  while (pos < picture.size()) {
    if (const char letter = lower_date_letter(picture[pos])) {
      std::size_t end = pos;
      while (end < picture.size() && lower_date_letter(picture[end]) == letter) ++end;
      tokens.emplace_back(end - pos, letter);
      pos = end;
      continue;
    }
    const std::size_t start = pos;
    base::next_code_point(bytes, pos);
    tokens.emplace_back(picture.substr(start, pos - start));
  }
  return tokens;
}

std::string format_date_by_picture(std::string_view text, std::string_view picture) {
  const std::string_view trimmed = detail::trim(text);
  const std::size_t first = trimmed.find('-');
  const std::size_t second = first == std::string_view::npos ? first : trimmed.find('-', first + 1);
  if (second == std::string_view::npos) return std::string(text);
  const auto year = parse_u32(trimmed.substr(0, first));
  const auto month = parse_u32(trimmed.substr(first + 1, second - first - 1));
  const auto day = parse_u32(trimmed.substr(second + 1));
  if (!year || !month || !day) return std::string(text);
  std::string out;
  for (const std::string& token : tokenize_date_picture(picture)) {
    if (token == "yyyy")
      out += detail::zero_padded(*year, 4);
    else if (token == "yy")
      out += detail::zero_padded(*year % 100, 2);
    else if (token == "mm")
      out += detail::zero_padded(*month, 2);
    else if (token == "m")
      out += std::to_string(*month);
    else if (token == "dd")
      out += detail::zero_padded(*day, 2);
    else if (token == "d")
      out += std::to_string(*day);
    else
      out += token;
  }
  return out;
}

std::optional<std::string> parse_date_by_picture(std::string_view text, std::string_view picture) {
  const std::string_view input = detail::trim(text);
  const std::vector<std::string> tokens = tokenize_date_picture(picture);
  if (tokens.empty()) return std::nullopt;
  std::optional<std::uint64_t> year, month, day;
  std::size_t pos = 0;
  for (const std::string& token : tokens) {
    const bool loose = token == "d" || token == "m";
    const bool fixed = token == "dd" || token == "mm" || token == "yy" || token == "yyyy";
    if (!loose && !fixed) {
      if (input.substr(pos, token.size()) != token) return std::nullopt;
      pos += token.size();
      continue;
    }
    std::size_t take = 0;
    if (loose) {
      while (pos + take < input.size() && is_digit(input[pos + take])) ++take;
      if (take == 0) return std::nullopt;
      take = std::min<std::size_t>(take, 2);
    } else {
      take = std::min(input.size() - pos, token == "yyyy" ? std::size_t{4} : std::size_t{2});
      if (take == 0) return std::nullopt;
      for (std::size_t i = 0; i < take; ++i)
        if (!is_digit(input[pos + i])) return std::nullopt;
    }
    const std::uint64_t number = *detail::parse_unsigned(input.substr(pos, take));
    pos += take;
    if (token[0] == 'd')
      day = number;
    else if (token[0] == 'm')
      month = number;
    else if (token == "yyyy")
      year = number;
    else
      year = number + (number < 50 ? 2000 : 1900);
  }
  if (pos != input.size() || !year || !month || !day) return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  return detail::zero_padded(*year, 4) + "-" + detail::zero_padded(*month, 2) + "-" + detail::zero_padded(*day, 2);
}

}  // namespace quirelet::xfa
