/*
 * Keeps recovery copies in one folder as pairs of files, a PDF and a JSON record that share the
 * key as their stem. Writing puts the PDF down first and removing deletes the record first, so a
 * record is not left pointing at a copy these steps have yet to write or have already deleted.
 * Listing reads the records back through the strict parser and also tidies the folder, deleting
 * halves of pairs. It therefore changes the disk although it is const.
 */
#include "quirelet/ui/recovery/recovery_store.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/ui/shell/atomic_file.hpp"

namespace quirelet::ui {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string quoted(const std::string& text) {
  // The replace handler turns invalid UTF-8 into the replacement character, where the default
  // handler would throw.
  return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

bool plain_stem(std::string_view key) {
  // The key becomes a file name inside the folder, so separators, colons and the two dot names are
  // refused.
  return !key.empty() && key != "." && key != ".." && key.find_first_of("\\/:") == std::string_view::npos;
}

std::optional<RecoveryMeta> meta_from(const json& key, const json& name, const json* path, const json& saved_at,
                                      const json& encrypted) {
  // The unsigned test refuses a negative or fractional time, so the conversion below can't change
  // its value.
  if (!key.is_string() || !name.is_string() || !saved_at.is_number_unsigned() || !encrypted.is_boolean()) {
    return std::nullopt;
  }
  RecoveryMeta meta{key.get<std::string>(), name.get<std::string>(), std::nullopt, saved_at.get<std::uint64_t>(),
                    encrypted.get<bool>()};
  // A missing member (null pointer) and a JSON null both mean that there is no path; any other
  // value that is not a string refuses the whole record.
  if (path != nullptr && !path->is_null()) {
    if (!path->is_string()) return std::nullopt;
    meta.path = path->get<std::string>();
  }
  if (!plain_stem(meta.key)) return std::nullopt;
  return meta;
}

bool is_regular(const fs::path& file) {
  std::error_code error;
  return fs::is_regular_file(file, error) && !error;
}

std::optional<std::string> read_text(const fs::path& file) {
  // Reading a folder through a stream throws rather than failing, and a folder named like a
  // record must not stop the window from starting.
  if (!is_regular(file)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

}  // namespace

std::string recovery_meta_text(const RecoveryMeta& meta) {
  return "{\n  \"key\": " + quoted(meta.key) + ",\n  \"name\": " + quoted(meta.name) +
         ",\n  \"path\": " + (meta.path ? quoted(*meta.path) : std::string("null")) +
         ",\n  \"saved_at\": " + std::to_string(meta.saved_at) +
         ",\n  \"encrypted\": " + (meta.encrypted ? "true" : "false") + "\n}";
}

std::optional<RecoveryMeta> parse_recovery_meta(std::string_view text) {
  // The parser keeps the last of two equal members; a record naming one twice is refused.
  bool repeated = false;
  // Only the keys of the outermost object, at depth 1, are collected; a repeat inside a nested
  // value doesn't count.
  std::set<std::string> seen;
  const json value = json::parse(
      text,
      [&](int depth, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::key && depth == 1 && !seen.insert(parsed.get<std::string>()).second) {
          repeated = true;
        }
        // Returning true keeps every parsed value, so the callback only watches. The false below
        // makes bad JSON come back as a discarded value instead of an exception.
        return true;
      },
      false);
  if (value.is_discarded() || repeated) return std::nullopt;
  // A record may also be an array of exactly five values in the order key, name, path, saved_at,
  // encrypted; here the path can be null but not left out.
  if (value.is_array()) {
    if (value.size() != 5) return std::nullopt;
    return meta_from(value[0], value[1], &value[2], value[3], value[4]);
  }
  if (!value.is_object()) return std::nullopt;
  // Indexing a const object with a missing key is undefined, so presence is checked before
  // meta_from gets the values. Other members are ignored.
  for (const char* required : {"key", "name", "saved_at", "encrypted"}) {
    if (!value.contains(required)) return std::nullopt;
  }
  const auto path = value.find("path");
  return meta_from(value["key"], value["name"], path == value.end() ? nullptr : &*path, value["saved_at"],
                   value["encrypted"]);
}

std::vector<RecoveryMeta> RecoveryStore::list() const {
  std::vector<RecoveryMeta> records;
  std::error_code error;
  fs::directory_iterator entries(folder_, error);
  if (error) return records;
  // The paths are gathered first so that the deletions below don't disturb a running directory
  // iteration.
  std::vector<fs::path> paths;
  for (auto it = entries; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    paths.push_back(it->path());
  }
  for (const fs::path& entry : paths) {
    const std::string name = entry.filename().string();
    // A name that is not text is no copy of ours; it is left alone rather than taken for an orphan.
    if (!base::is_valid_utf8(base::byte_view(name))) continue;
    const std::size_t dot = name.rfind('.');
    // Skips names without an extension and names such as ".json", which have no stem.
    if (dot == std::string::npos || dot == 0) continue;
    const std::string extension = name.substr(dot + 1);
    std::error_code ignored;
    if (extension == "pdf") {
      fs::path record = entry;
      record.replace_extension(".json");
      // A copy without its record can't be offered: "a.pdf" goes when there is no "a.json".
      if (!is_regular(record)) fs::remove(entry, ignored);
    } else if (extension == "json") {
      const auto text = read_text(entry);
      const auto meta = text ? parse_recovery_meta(*text) : std::nullopt;
      // The copy is looked up by the key inside the record, not by the record's file name. A
      // record that can't be read or parsed is deleted here too.
      if (!meta || !is_regular(folder_ / (meta->key + ".pdf"))) {
        fs::remove(entry, ignored);
        continue;
      }
      records.push_back(*meta);
    }
  }
  // Newest first; records with equal times keep the order in which the folder listed them.
  std::ranges::stable_sort(records, std::greater{}, &RecoveryMeta::saved_at);
  return records;
}

std::expected<std::vector<std::uint8_t>, std::string> RecoveryStore::read_copy(std::string_view key) const {
  const fs::path file = folder_ / (std::string(key) + ".pdf");
  // Cleared so that an older error isn't reported for this file; if opening fails without setting
  // errno, ENOENT stands in.
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  // The system's own text, such as "No such file or directory".
  if (!in) return std::unexpected(std::string(std::strerror(errno != 0 ? errno : ENOENT)));
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::unexpected(std::string(std::strerror(errno != 0 ? errno : EIO)));
  return bytes;
}

std::expected<void, std::string> RecoveryStore::write(const RecoveryMeta& meta,
                                                      std::span<const std::uint8_t> bytes) const {
  std::error_code error;
  fs::create_directories(folder_, error);
  if (error) return std::unexpected(error.message());
  // If the copy can't be written, the record isn't touched and an earlier one stays.
  if (auto copy =
          shell::write_file_atomically(folder_ / (meta.key + ".pdf"), base::text_view(bytes), shell::kOwnerOnly);
      !copy) {
    return copy;
  }
  return shell::write_file_atomically(folder_ / (meta.key + ".json"), recovery_meta_text(meta), shell::kOwnerOnly);
}

void RecoveryStore::remove(std::string_view key) const {
  std::error_code ignored;
  // If only this first deletion succeeds, the PDF left behind is an orphan that the next list()
  // deletes. Errors, such as a missing file, are ignored.
  fs::remove(folder_ / (std::string(key) + ".json"), ignored);
  fs::remove(folder_ / (std::string(key) + ".pdf"), ignored);
}

}  // namespace quirelet::ui
