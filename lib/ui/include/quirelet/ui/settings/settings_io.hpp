#pragma once
// Restoring the settings record from its stored JSON text, and writing it.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/ui/settings/settings_record.hpp"

namespace quirelet::ui {

inline constexpr std::string_view kSettingsKey = "Quirelet";
inline constexpr std::string_view kPreviousSettingsKey = "QuireletPrevious";

// The checks the record leaves to the rest of the program. Each has a default (see
// `default_settings_services`); the application replaces them with the engine's own.
struct SettingsServices {
  // Whether a recent file's path still answers a metadata query.
  std::function<bool(const std::string& path)> file_exists;
  // A pinnable folder path made from a text, or none.
  std::function<std::optional<std::string>(std::string_view text)> normalize_pinned_folder;
  // A signature picture (PNG or JPEG) checked and re-encoded, or the message saying why not.
  std::function<std::expected<SignatureImage, std::string>(std::span<const std::uint8_t> bytes)> decode_signature_image;
  // Whether the engine takes a Fill & Sign date pattern, and a date-language code.
  std::function<bool(std::string_view pattern)> accept_date_format;
  std::function<bool(std::string_view code)> accept_date_language;
  // The PEM texts of the certificates one stored text holds (none when it holds none).
  std::function<std::vector<std::string>(std::string_view text)> read_certificates;
};

// Metadata queries of the file system; absolute POSIX folders; no picture decoder (pictures are
// refused); any non-empty date pattern; the interface-language codes as date languages; the
// PEM certificate blocks of a text.
[[nodiscard]] SettingsServices default_settings_services();

struct SettingsRestore {
  bool read = false;            // the text was one JSON value and was applied
  bool pinned_folders = false;  // the pinned list was replaced: rescan the folders
  bool trusted = false;         // the trusted list was read (perhaps empty): it replaces the engine's
  // The stored "author" trimmed and cut to its first characters, when it holds any: it replaces
  // the name the comment tools write. The name lives with the comment tools, not in the record.
  std::optional<std::string> author;
  // Why values that were skipped could not be read, each "key: message", for the log.
  std::vector<std::string> problems;
};

// Applies a stored record to `settings`, with `services` to check what needs the system or the
// engine. A text that is not one JSON value changes nothing; a key whose value is unusable is
// skipped and the others still apply.
struct SettingsReader {
  const SettingsServices& services;
  SettingsRestore restore(GuiSettings& settings, std::string_view text) const;
};

// The text to restore from: the current key's, else the older key's only when the current key
// holds nothing at all.
[[nodiscard]] std::optional<std::string_view> stored_settings_text(std::optional<std::string_view> current,
                                                                   std::optional<std::string_view> previous);

// Writes the whole record as compact JSON with its keys in byte order; it changes nothing.
struct SettingsWriter {
  const GuiSettings& settings;
  // The name the comment tools write, stored under "author"; theirs before any is known.
  std::string_view author = "Guest";
  [[nodiscard]] std::string text() const;
};

}  // namespace quirelet::ui
