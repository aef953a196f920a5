#pragma once
// What a file handed to the combine list is: whether it opens, how many pages it has, which
// password it still needs and what the row warns about; the same test runs again when a row is
// unlocked with a password.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "combine/combine_list.hpp"
#include "quirelet/base/shared_bytes.hpp"

namespace quirelet::gui {

struct CombineFileStatus {
  std::vector<std::string> warnings;
  std::optional<std::string> problem;
  std::uint64_t page_count = 0;
  CombineLock lock = CombineLock::None;
};

// A refusal carries the reason, or nothing when the password given was wrong.
[[nodiscard]] std::expected<CombineFileStatus, std::optional<std::string>> combine_file_status(
    const base::SharedBytes& document, const std::optional<std::string>& password);

// One file handed to the list: an open tab's current bytes or a file read from disk.
struct AddedFile {
  std::string name;
  std::optional<std::string> note;
  base::SharedBytes document;
  std::optional<FileTime> modified;
};

// "12.3 KB"-style sizes of the table.
[[nodiscard]] std::string format_file_size(std::uint64_t bytes);
// A row's modification time as "2024-03-15 09:30 UTC"; earlier times read as the start of 1970.
[[nodiscard]] std::string format_utc_minutes(FileTime time);
// The same time as the Modified column shows it: "just now", "{n} min ago" and so on up to a
// week, then the date; a time in the future is "just now".
[[nodiscard]] std::string modified_age_text(FileTime time);

}  // namespace quirelet::gui
