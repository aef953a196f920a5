#pragma once
// The window's key-value text storage: one JSON object {key: text} in the persistence folder,
// read once at start and written whole, atomically, on every save. The toolkit's own widget
// memory (window places, table columns) is one of its texts.
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quirelet::ui::shell {

// The key under which the toolkit's own widget memory is kept.
inline constexpr std::string_view kToolkitMemoryKey = "toolkit.ini";

class Storage {
 public:
  // The storage file of a persistence folder.
  [[nodiscard]] static std::filesystem::path file_in(const std::filesystem::path& folder);
  // Reads the file; a missing file gives an empty storage, and so does one that is not a JSON
  // object of texts (the warning names why), so a damaged file never stops the window.
  [[nodiscard]] static Storage open(std::filesystem::path file);
  // The storage kept in `file` whose content is `text`.
  [[nodiscard]] static Storage from_text(std::filesystem::path file, std::string_view text);

  [[nodiscard]] std::optional<std::string> get_string(std::string_view key) const;
  void set_string(std::string_view key, std::string value);
  [[nodiscard]] const std::filesystem::path& file() const noexcept { return file_; }
  // Writes every text when something changed since the last flush.
  [[nodiscard]] std::expected<void, std::string> flush();

 private:
  std::filesystem::path file_;
  std::map<std::string, std::string, std::less<>> texts_;
  bool dirty_ = false;
};

}  // namespace quirelet::ui::shell
