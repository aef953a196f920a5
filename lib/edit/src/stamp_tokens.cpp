/*
 * Replaces the <<...>> tokens of a stamp text with page numbers, dates and Bates numbers, and
 * reads the start number out of a Bates token. expand_stamp_tokens scans from left to right and
 * asks replacement for each token's value; inserted values are not scanned again. The expansion
 * prints the bates_number it is given and ignores the start field in the token, which
 * parse_bates_token returns separately.
 */
#include "quirelet/edit/stamp_tokens.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace quirelet::edit {
namespace {

constexpr std::string_view kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};

// Gives at least one field and keeps empty ones: "Bates Number#6##A" gives "Bates Number", "6", ""
// and "A".
std::vector<std::string_view> split_fields(std::string_view token) {
  std::vector<std::string_view> fields;
  while (true) {
    const std::size_t hash = token.find('#');
    fields.push_back(token.substr(0, hash));
    if (hash == std::string_view::npos) return fields;
    token.remove_prefix(hash + 1);
  }
}

// An optional single "+" followed only by the digits 0 to 9, fitting 64 unsigned bits.
std::optional<std::uint64_t> unsigned_field(std::string_view text) {
  // from_chars accepts no plus sign, so it is taken off first. A lone "+" then leaves nothing, and
  // a second sign fails the digit test.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for 64 bits is refused here through the error code, not wrapped.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The width is a minimum: 42 with 6 digits gives "000042", while 1234567 keeps its seven. The
// widest 64-bit number has 20 digits, so the buffer holds any result for the widths used here.
std::string padded(std::uint64_t value, int digits) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%0*llu", digits, static_cast<unsigned long long>(value));
  return buffer;
}

// After the name come the fields for digits, start, prefix and suffix. "Bates Number#4#1#A-#-X"
// with number 27 gives "A-0027-X".
std::string bates_text(std::string_view token, std::uint64_t number) {
  const auto fields = split_fields(token);
  int digits = 6;
  if (fields.size() > 1) {
    // A missing or unreadable width leaves six digits; "0" is raised to 1 and "40" lowered to 15.
    if (const auto value = unsigned_field(fields[1]))
      digits = static_cast<int>(std::clamp<std::uint64_t>(*value, 1, 15));
  }
  const std::string_view prefix = fields.size() > 3 ? fields[3] : std::string_view{};
  const std::string_view suffix = fields.size() > 4 ? fields[4] : std::string_view{};
  return std::string(prefix) + padded(number, digits) + std::string(suffix);
}

std::optional<std::string> replacement(std::string_view token, std::uint32_t page, std::uint64_t count,
                                       std::uint64_t bates, StampDate date) {
  const std::string p = std::to_string(page);
  const std::string n = std::to_string(count);
  const std::string m = std::to_string(date.month);
  const std::string d = std::to_string(date.day);
  const std::string mm = padded(date.month, 2);
  const std::string dd = padded(date.day, 2);
  const std::string yyyy = std::to_string(date.year);
  // A remainder takes the sign of the dividend, so 100 is added and the remainder taken again to
  // stay within 0 to 99. 2007 gives "07".
  const std::string yy = padded(static_cast<std::uint64_t>(((date.year % 100) + 100) % 100), 2);
  if (token == "1") return p;
  if (token == "n") return n;
  if (token == "1/n") return p + "/" + n;
  if (token == "1 of n") return p + " of " + n;
  if (token == "Page 1") return "Page " + p;
  if (token == "Page 1 of n") return "Page " + p + " of " + n;
  if (token == "m/d") return m + "/" + d;
  if (token == "m/d/yy") return m + "/" + d + "/" + yy;
  if (token == "d/m/yy") return d + "/" + m + "/" + yy;
  if (token == "mm/dd/yy") return mm + "/" + dd + "/" + yy;
  if (token == "m/d/yyyy") return m + "/" + d + "/" + yyyy;
  if (token == "d/m/yyyy") return d + "/" + m + "/" + yyyy;
  if (token == "mm/dd/yyyy") return mm + "/" + dd + "/" + yyyy;
  if (token == "dd/mm/yyyy") return dd + "/" + mm + "/" + yyyy;
  if (token == "yyyy-mm-dd") return yyyy + "-" + mm + "-" + dd;
  if (token == "mmmm d, yyyy") {
    // Keeps the index inside kMonths: month 0 becomes January and 13 becomes December. The numeric
    // forms above print the month as it is.
    const std::uint32_t month = std::clamp<std::uint32_t>(date.month, 1, 12);
    return std::string(kMonths[month - 1]) + " " + d + ", " + yyyy;
  }
  // Matched by its beginning because the fields follow the name. The other tokens must match in
  // full, case and spaces included.
  if (token.starts_with("Bates Number")) return bates_text(token, bates);
  return std::nullopt;
}

}  // namespace

std::string expand_stamp_tokens(std::string_view text, std::uint32_t page_number, std::uint64_t page_count,
                                std::uint64_t bates_number, StampDate date) {
  std::string result;
  while (true) {
    const std::size_t open = text.find("<<");
    if (open == std::string_view::npos) break;
    result += text.substr(0, open);
    const std::size_t close = text.find(">>", open + 2);
    // An opening without a close ends the scan; the rest, "<<" included, is added unchanged after
    // the loop.
    if (close == std::string_view::npos) {
      text.remove_prefix(open);
      break;
    }
    const std::string_view token = text.substr(open + 2, close - open - 2);
    if (auto value = replacement(token, page_number, page_count, bates_number, date)) {
      result += *value;
    } else {
      // An unknown token goes back with its brackets, so the text reads as it did.
      result += "<<";
      result += token;
      result += ">>";
    }
    text.remove_prefix(close + 2);
  }
  result += text;
  return result;
}

// The first box whose first "<<Bates Number" is closed decides the result. No value means that no
// box had one; a token with a missing or unreadable start counts from 1.
std::optional<std::uint64_t> parse_bates_token(const std::vector<std::string>& boxes) {
  for (const std::string& box : boxes) {
    const std::size_t open = box.find("<<Bates Number");
    if (open == std::string::npos) continue;
    const std::size_t close = box.find(">>", open + 2);
    if (close == std::string::npos) continue;
    const auto fields = split_fields(std::string_view(box).substr(open + 2, close - open - 2));
    // "<<Bates Number#6>>" has only two fields, so there is no start to read.
    if (fields.size() < 3) return 1;
    const std::string_view start = fields[2];
    if (start.empty() || start == "+" || start == "-") return 1;
    return unsigned_field(start).value_or(1);
  }
  return std::nullopt;
}

}  // namespace quirelet::edit
