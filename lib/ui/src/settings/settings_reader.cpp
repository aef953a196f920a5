/*
 * Restores settings from the JSON text of a saved record, key by key, so that one unusable value
 * does not cost the user the others. SettingsReader::restore parses the text and passes the record
 * to the helpers, which look up their keys through member and text_member and write into the
 * caller's GuiSettings. Some keys keep what the settings already held when they are absent or
 * unreadable, others are reset, so the values passed in matter. The author, two flags and the
 * messages about refused pictures travel back in the result instead.
 */
#include <algorithm>
#include <cmath>

#include "quirelet/base/utf.hpp"
#include "quirelet/ui/settings/settings_io.hpp"
#include "quirelet/ui/text/language.hpp"
#include "settings/nested_readers.hpp"

namespace quirelet::ui {
namespace {

// Null when the record is no object or lacks the key; a stored JSON null still gives a pointer, so
// callers check the type themselves. The pointer leads into `record` and is good only while that
// lives unchanged.
const Json* member(const Json& record, std::string_view key) {
  if (!record.is_object()) return nullptr;
  const auto found = record.find(key);
  return found == record.end() ? nullptr : &*found;
}

// A value of another type, such as 1 or "true", is not converted: the target keeps what it had.
void restore_boolean(const Json& record, std::string_view key, bool& target) {
  if (const Json* value = member(record, key); value != nullptr && value->is_boolean()) target = value->get<bool>();
}

const std::string* text_member(const Json& record, std::string_view key) {
  const Json* value = member(record, key);
  return value != nullptr && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

// One infinite or NaN coordinate rejects the whole drawing; an empty list passes.
bool finite_strokes(const std::vector<SignatureStroke>& strokes) {
  for (const auto& stroke : strokes) {
    for (const auto& point : stroke) {
      if (!std::isfinite(point[0]) || !std::isfinite(point[1])) return false;
    }
  }
  return true;
}

// The first `limit` characters (Unicode scalar values) of valid UTF-8 text.
std::string_view first_characters(std::string_view text, std::size_t limit) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character, so only the byte that starts one is
    // counted.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // The cut falls just before the character after the last one allowed, never inside one. With
    // "né!" and limit 2, the count reaches 2 at the "!" in byte 3, and the first three bytes,
    // "né", are returned.
    if (count++ == limit) return text.substr(0, i);
  }
  return text;
}

// One unreadable entry leaves the current list as it was. A readable list replaces it after files
// that no longer exist are dropped, and without a file_exists service that means every entry.
void restore_recent(const Json& record, GuiSettings& settings, const SettingsServices& services) {
  const Json* value = member(record, "recent");
  if (value == nullptr) return;
  auto recent = read_strict_list(*value, read_recent_file);
  if (!recent) return;
  std::erase_if(*recent,
                [&](const RecentFile& file) { return !services.file_exists || !services.file_exists(file.path); });
  settings.recent = std::move(*recent);
}

// False means the record held no array and the settings are unchanged. True means the list was
// replaced, possibly by an empty one, since unusable entries are skipped one by one.
bool restore_pinned_folders(const Json& record, GuiSettings& settings, const SettingsServices& services) {
  const Json* value = member(record, "pinned_folders");
  if (value == nullptr || !value->is_array()) return false;
  std::vector<std::string> folders;
  for (const Json& entry : *value) {
    if (!entry.is_string() || !services.normalize_pinned_folder) continue;
    auto folder = services.normalize_pinned_folder(entry.get_ref<const std::string&>());
    if (!folder) continue;
    if (folders.size() == kMaxPinnedFolders) break;
    // The normalized form is compared, so two spellings that normalize to the same folder are kept
    // once, at the first one's place.
    if (std::ranges::find(folders, *folder) == folders.end()) folders.push_back(std::move(*folder));
  }
  settings.pinned_folders = std::move(folders);
  return true;
}

void restore_view_defaults(const Json& record, GuiSettings& settings) {
  if (const Json* value = member(record, "theme")) {
    if (const auto theme = from_value<ThemePreference>(*value)) {
      settings.theme = *theme;
      // Light and Dark also settle dark_colours; System names neither, so the flag keeps its
      // earlier value.
      if (*theme != ThemePreference::System) settings.dark_colours = *theme == ThemePreference::Dark;
    }
  }
  if (const Json* value = member(record, "default_mode")) {
    if (const auto mode = from_value<WorkspaceMode>(*value)) settings.default_mode = *mode;
  }
  if (const std::string* text = text_member(record, "default_layout")) {
    if (const auto layout = parse_page_layout(*text)) settings.default_layout = *layout;
  }
  restore_boolean(record, "highlight_fields", settings.highlight_fields);
  restore_boolean(record, "comments_panel_closed", settings.comments_panel_closed);
  if (const std::string* text = text_member(record, "default_zoom")) {
    if (const auto zoom = parse_default_zoom(*text))
      settings.default_zoom = replaced_default_zoom(settings.default_zoom, *zoom);
  }
  if (const std::string* text = text_member(record, "language")) {
    if (const auto language = normalize_language_word(*text)) settings.language = std::string(*language);
  }
}

void restore_fill_sign(const Json& record, GuiSettings& settings, const SettingsServices& services,
                       std::vector<std::string>& problems) {
  restore_boolean(record, "flatten_fill_sign", settings.flatten_fill_sign);
  if (const std::string* pattern = text_member(record, "date_format")) {
    // Without the service to check it, a pattern is not taken over, and the settings keep their
    // own.
    if (services.accept_date_format && services.accept_date_format(*pattern)) settings.date_format = *pattern;
  }
  if (const std::string* code = text_member(record, "date_language")) {
    if (services.accept_date_language && services.accept_date_language(*code)) settings.date_language = *code;
  }
  // Three keys write the one saved signature; a later one that reads wins.
  if (const Json* value = member(record, "signature")) {
    auto strokes = read_stroke_list(*value);
    if (strokes && finite_strokes(*strokes)) settings.signature = SignatureMarkKind::Drawn{std::move(*strokes)};
  }
  if (const std::string* text = text_member(record, "signature_text")) {
    // Trimming only tests for blank text; the signature is stored with its surrounding spaces.
    if (!base::trim_unicode_white_space(*text).empty()) settings.signature = SignatureMarkKind::Typed{*text};
  }
  // A picture that no longer decodes is skipped with the decoder's message, named by its key.
  const auto read_mark = [&](std::string_view key, const Json& value) {
    // Messages are gathered apart first, so that each can be given its key before it joins the
    // others, as in "initials: " followed by the decoder's text.
    std::vector<std::string> refused;
    auto mark = from_value(value, services, refused);
    for (std::string& message : refused) problems.push_back(std::string(key) + ": " + std::move(message));
    return mark;
  };
  if (const Json* value = member(record, "signature_image")) {
    auto mark = read_mark("signature_image", *value);
    // This key takes pictures only: a drawn or typed mark found here is ignored, whereas
    // "initials" below accepts whichever kind reads.
    if (mark && std::holds_alternative<SignatureMarkKind::Image>(*mark)) settings.signature = std::move(*mark);
  }
  if (const Json* value = member(record, "initials")) {
    if (auto mark = read_mark("initials", *value)) settings.initials = std::move(*mark);
  }
}

bool restore_trusted(const Json& record, GuiSettings& settings, const SettingsServices& services) {
  const Json* value = member(record, "trusted");
  if (value == nullptr || !value->is_array()) return false;
  // All entries are checked before any is used, so a single entry that is no string leaves the
  // settings untouched.
  if (!std::ranges::all_of(*value, [](const Json& entry) { return entry.is_string(); })) return false;
  std::vector<std::string> certificates;
  for (const Json& entry : *value) {
    if (!services.read_certificates) break;
    // One stored string may yield several certificates or none; they are joined into one flat list
    // in stored order.
    for (auto& pem : services.read_certificates(entry.get_ref<const std::string&>()))
      certificates.push_back(std::move(pem));
  }
  settings.trusted_certificates = std::move(certificates);
  return true;
}

}  // namespace

SettingsRestore SettingsReader::restore(GuiSettings& settings, std::string_view text) const {
  SettingsRestore result;
  // With exceptions off, malformed text gives a discarded value instead of throwing.
  const Json record = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  // Nothing has been written to the settings yet, so text that does not parse leaves them whole
  // and `read` false.
  if (record.is_discarded()) return result;
  result.read = true;
  // Assigned even when the key is absent, so a record without it puts the default layout in place
  // of the current one; last_session below is likewise always replaced.
  settings.combine_columns = read_combine_layout(member(record, "combine_columns"));
  restore_recent(record, settings, services);
  restore_boolean(record, "reopen_last_session", settings.reopen_last_session);
  settings.last_session = read_last_session(member(record, "last_session"));
  result.pinned_folders = restore_pinned_folders(record, settings, services);
  if (const std::string* author = text_member(record, "author")) {
    const std::string_view trimmed = base::trim_unicode_white_space(*author);
    // Trimming comes before the cut, so leading spaces do not use up the character limit. A blank
    // author leaves result.author unset.
    if (!trimmed.empty()) result.author = std::string(first_characters(trimmed, kMaxAuthorCharacters));
  }
  restore_view_defaults(record, settings);
  restore_fill_sign(record, settings, services, result.problems);
  // The system has no certificate store of its own here: the folder the user chose stands in for
  // it, and a choice that did not survive a restart would be lost.
  if (const std::string* folder = text_member(record, "certificate_store")) settings.certificate_store = *folder;
  if (const Json* value = member(record, "digital_ids")) {
    // Read strictly: one bad identity keeps the current list, unlike the stamps and actions below,
    // where only the bad entry is lost.
    if (auto ids = read_strict_list(*value, read_digital_id)) settings.digital_ids = std::move(*ids);
  }
  // Cleared before the key is looked up, so a record without stamps leaves none rather than the
  // earlier ones.
  settings.custom_stamps.clear();
  if (const Json* stamps = member(record, "custom_stamps")) {
    LenientEntries entries(*stamps);
    while (auto stamp = entries.next_custom_stamp()) settings.custom_stamps.push_back(std::move(*stamp));
  }
  settings.actions.clear();
  if (const Json* actions = member(record, "actions")) {
    LenientEntries entries(*actions);
    while (auto action = entries.next_saved_action()) settings.actions.push_back(std::move(*action));
  }
  if (const Json* value = member(record, "javascript"); value != nullptr && value->is_boolean()) {
    // The record stores whether scripts are on, the settings whether they are off, hence the
    // negation: a stored false sets javascript_disabled to true.
    settings.javascript_disabled = !value->get<bool>();
  }
  result.trusted = restore_trusted(record, settings, services);
  return result;
}

std::optional<std::string_view> stored_settings_text(std::optional<std::string_view> current,
                                                     std::optional<std::string_view> previous) {
  // Presence decides, not content: a current text that is empty or malformed still wins over the
  // previous one.
  return current ? current : previous;
}

}  // namespace quirelet::ui
