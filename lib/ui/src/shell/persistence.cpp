/*
 * Keeps string settings in memory and mirrors them to one JSON object on disk. Opening reads the
 * whole file into a map, lookups and changes touch only that map, and a flush writes it back
 * whole. A dirty flag set by real changes links the two, so nothing reaches the disk until flush
 * is called.
 */
#include "quirelet/ui/shell/persistence.hpp"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "quirelet/base/log.hpp"
#include "quirelet/ui/shell/atomic_file.hpp"

namespace quirelet::ui::shell {
namespace {

constexpr std::string_view kTarget = "Quirelet_ui::persistence";

}  // namespace

std::filesystem::path Storage::file_in(const std::filesystem::path& folder) {
  return folder / "storage.json";
}

Storage Storage::open(std::filesystem::path file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened counts as an empty object, so a first start logs no warning; an
  // existing but empty file does.
  if (!in) return from_text(std::move(file), "{}");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return from_text(std::move(file), text);
}

Storage Storage::from_text(std::filesystem::path file, std::string_view text) {
  Storage storage;
  storage.file_ = std::move(file);
  // With exceptions off, malformed text gives a discarded value, which the object check below also
  // catches.
  const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_object()) {
    base::log(base::LogLevel::Warn, kTarget, storage.file_.string() + ": not a JSON object; starting empty");
    return storage;
  }
  for (const auto& [key, value] : parsed.items()) {
    // One unusable entry costs only itself.
    if (value.is_string()) storage.texts_.emplace(key, value.get<std::string>());
  }
  return storage;
}

std::optional<std::string> Storage::get_string(std::string_view key) const {
  const auto it = texts_.find(key);
  if (it == texts_.end()) return std::nullopt;
  return it->second;
}

void Storage::set_string(std::string_view key, std::string value) {
  const auto it = texts_.find(key);
  if (it != texts_.end()) {
    // Storing an equal value leaves the flag alone, so periodic saves of unchanged state write
    // nothing.
    if (it->second == value) return;
    it->second = std::move(value);
  } else {
    texts_.emplace(std::string(key), std::move(value));
  }
  dirty_ = true;
}

std::expected<void, std::string> Storage::flush() {
  if (!dirty_) return {};
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, value] : texts_) object[key] = value;
  std::error_code ignored;
  std::filesystem::create_directories(file_.parent_path(), ignored);
  // Invalid UTF-8 in a text is replaced rather than refusing the whole save.
  auto written = write_file_atomically(file_, object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  // After a failed write the flag stays set, so the next flush tries again.
  if (written) dirty_ = false;
  return written;
}

}  // namespace quirelet::ui::shell
