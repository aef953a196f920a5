#include "check_record.hpp"

#include <locale.h>
#include <wctype.h>

#include <memory>

#include "cli.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::cli {
namespace {

// A private UTF-8 character-class locale, so letters, digits and lower case follow Unicode
// without touching the process's own locale.
struct UnicodeLocale {
  locale_t handle = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  UnicodeLocale() = default;
  UnicodeLocale(const UnicodeLocale&) = delete;
  UnicodeLocale& operator=(const UnicodeLocale&) = delete;
  ~UnicodeLocale() {
    if (handle != static_cast<locale_t>(nullptr)) ::freelocale(handle);
  }
};

bool is_letter_or_digit(const UnicodeLocale& locale, char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return locale.handle != static_cast<locale_t>(nullptr) && ::iswalnum_l(static_cast<wint_t>(c), locale.handle) != 0;
}

char32_t lower(const UnicodeLocale& locale, char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (locale.handle == static_cast<locale_t>(nullptr)) return c;
  return static_cast<char32_t>(::towlower_l(static_cast<wint_t>(c), locale.handle));
}

}  // namespace

nlohmann::json check_record(std::string_view file, const CheckFindings& findings) {
  return nlohmann::json{
      {"detail", findings.detail},     {"failed_pages", findings.failed_pages},
      {"file", path_text(file)},       {"ms", findings.ms},
      {"pages", findings.pages},       {"status", findings.status},
      {"warnings", findings.warnings},
  };
}

nlohmann::json parent_record(std::string_view file, std::string status, std::string detail) {
  return nlohmann::json{{"detail", std::move(detail)}, {"file", path_text(file)}, {"status", std::move(status)}};
}

std::string record_status(const nlohmann::json& record) {
  if (record.is_object()) {
    const auto status = record.find("status");
    if (status != record.end() && status->is_string()) return status->get<std::string>();
  }
  return "?";
}

std::string status_class(std::string_view status) {
  return std::string(status.substr(0, status.find(':')));
}

std::string first_characters(std::string_view text, std::size_t count) {
  const std::span<const std::uint8_t> bytes = base::byte_view(text);
  std::size_t pos = 0;
  for (std::size_t taken = 0; taken < count && pos < bytes.size(); ++taken) base::next_code_point(bytes, pos);
  return std::string(text.substr(0, pos));
}

std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  base::for_each_code_point(text, [&count](char32_t) { ++count; });
  return count;
}

std::string error_short_form(std::string_view error_text) {
  constexpr std::size_t kMostPieces = 4;
  const UnicodeLocale locale;
  std::string result;
  std::size_t pieces = 0;
  bool in_piece = false;
  bool done = false;
  base::for_each_code_point(error_text, [&](char32_t c) {
    if (done) return;
    if (!is_letter_or_digit(locale, c)) {
      in_piece = false;
      return;
    }
    if (!in_piece) {
      if (pieces == kMostPieces) {
        done = true;
        return;
      }
      if (pieces > 0) result.push_back('-');
      ++pieces;
      in_piece = true;
    }
    base::append_utf8(result, lower(locale, c));
  });
  return result;
}

std::string compact_json(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace quirelet::cli
