#pragma once
// Recovery copies of documents with unsaved changes: "{key}.pdf" holds the bytes and
// "{key}.json" describes them, in one folder of the user's data. The copy is written before
// its record, so a record always describes a whole copy; listing deletes pairs left half done.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quirelet::ui {

struct RecoveryMeta {
  std::string key;
  std::string name;
  std::optional<std::string> path;
  std::uint64_t saved_at = 0;  // seconds since 1970-01-01 UTC
  bool encrypted = false;
  friend bool operator==(const RecoveryMeta&, const RecoveryMeta&) = default;
};

// The record's JSON text: five members in field order, one per line, no final newline.
[[nodiscard]] std::string recovery_meta_text(const RecoveryMeta& meta);
// A record from its JSON text (an object in any member order, or an array of the five values);
// none when a required member is missing or repeated, a value has the wrong kind, or the key is
// not a plain file stem.
[[nodiscard]] std::optional<RecoveryMeta> parse_recovery_meta(std::string_view text);

class RecoveryStore {
 public:
  explicit RecoveryStore(std::filesystem::path folder) : folder_(std::move(folder)) {}
  [[nodiscard]] const std::filesystem::path& folder() const noexcept { return folder_; }

  // The valid records, newest first; deletes orphan copies and unreadable or dangling records.
  [[nodiscard]] std::vector<RecoveryMeta> list() const;
  [[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> read_copy(std::string_view key) const;
  [[nodiscard]] std::expected<void, std::string> write(const RecoveryMeta& meta,
                                                       std::span<const std::uint8_t> bytes) const;
  void remove(std::string_view key) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace quirelet::ui
