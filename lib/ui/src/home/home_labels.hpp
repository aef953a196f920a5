#pragma once
// The texts the home screen's lists write for a file: its size, how long ago it changed, and
// names in right-to-left scripts put into the order the toolkit draws them in (left to right).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quirelet::gui {

// Windows file time: 100-nanosecond ticks since 1601-01-01 00:00 UTC.
using FileTime = std::int64_t;
inline constexpr FileTime kUnixEpochTicks = 116'444'736'000'000'000;

// "{n} bytes", or one decimal (half to even) of "KB" or "MB"; never a larger unit.
[[nodiscard]] std::string file_size_label(std::uint64_t bytes);
// "just now", "{n} min ago", "{n} h ago", "yesterday", "{n} days ago", else the UTC date of `t`,
// as of the system clock's time now.
[[nodiscard]] std::string relative_time_label(FileTime t);
// The same label as of the time `now`: edges of a minute, an hour or a day can be checked exactly.
[[nodiscard]] std::string relative_time_label_at(FileTime t, FileTime now);
[[nodiscard]] FileTime file_time_now();
// The file's last-write time; none when the file system cannot tell it.
[[nodiscard]] std::optional<FileTime> file_write_time(const std::filesystem::path& path);
// The age of a recovery copy saved at `saved_at` (seconds since 1970): "just now", "{n} min ago"
// or "{n} h ago" however many days old it is.
[[nodiscard]] std::string recovery_age_label(std::uint64_t saved_at, std::uint64_t now);

// The text itself when it has no right-to-left character; otherwise each paragraph's runs in
// visual order, right-to-left runs written so that a left-to-right drawing shows them correctly:
// Arabic letters in their joined forms (lam-alef as one ligature), right-to-left letters
// backwards with their marks after them, neutral characters backwards and mirrored.
[[nodiscard]] std::string display_order(std::string_view text);

}  // namespace quirelet::gui
