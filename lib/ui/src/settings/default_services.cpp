/*
 * Fills the service record through which settings code reaches the file system, the language list
 * and certificate text. The callbacks capture nothing and keep no state, so copies of the record
 * behave alike.
 */
#include <filesystem>
#include <system_error>

#include "quirelet/base/utf.hpp"
#include "quirelet/ui/settings/settings_io.hpp"
#include "quirelet/ui/text/language.hpp"

namespace quirelet::ui {
namespace {

constexpr std::size_t kMaxFolderCharacters = 4096;

// Counts UTF-8 characters by skipping continuation bytes (binary 10xxxxxx): "é" is two bytes but
// counts once.
std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// A folder this system can pin: an absolute path, without trailing separators unless it is
// the root itself.
std::optional<std::string> normalize_posix_folder(std::string_view text) {
  // Trimming comes first, so blanks around a path neither count towards the limit nor hide its
  // leading slash.
  text = base::trim_unicode_white_space(text);
  if (text.empty() || character_count(text) > kMaxFolderCharacters || text.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  // Text made only of slashes is left as it is, since stripping it would leave nothing.
  // "/srv/docs//" becomes "/srv/docs".
  if (text.find_first_not_of('/') != std::string_view::npos) {
    while (text.ends_with('/')) text.remove_suffix(1);
  }
  if (!text.starts_with('/')) return std::nullopt;
  return std::string(text);
}

// Each "-----BEGIN CERTIFICATE-----" ... "-----END CERTIFICATE-----" block of a text.
std::vector<std::string> pem_certificate_blocks(std::string_view text) {
  constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
  constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
  std::vector<std::string> blocks;
  std::size_t pos = 0;
  while (true) {
    const std::size_t begin = text.find(kBegin, pos);
    if (begin == std::string_view::npos) break;
    const std::size_t end = text.find(kEnd, begin + kBegin.size());
    // A block without its end line is dropped and the search stops there; blocks found earlier are
    // still returned.
    if (end == std::string_view::npos) break;
    blocks.emplace_back(text.substr(begin, end + kEnd.size() - begin));
    // The cut ends right after the end marker, so the newline is put back to make each block
    // complete on its own. The Base64 between the markers isn't checked.
    blocks.back().push_back('\n');
    pos = end + kEnd.size();
  }
  return blocks;
}

}  // namespace

SettingsServices default_settings_services() {
  SettingsServices services;
  services.file_exists = [](const std::string& path) {
    std::error_code error;
    (void)std::filesystem::status(path, error);
    return !error;
  };
  services.normalize_pinned_folder = normalize_posix_folder;
  // Only emptiness is checked; the letters of the pattern aren't examined.
  services.accept_date_format = [](std::string_view pattern) { return !pattern.empty(); };
  services.accept_date_language = [](std::string_view code) {
    for (const UiLanguage& language : ui_languages()) {
      if (language.code() == code) return true;
    }
    return false;
  };
  services.read_certificates = pem_certificate_blocks;
  return services;
}

}  // namespace quirelet::ui
