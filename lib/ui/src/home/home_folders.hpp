#pragma once
// Pinned folders: the rule that makes a text a pinnable folder, the names and location lines
// the home screen shows for one, and the listing of a folder's newest PDF files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "home/home_labels.hpp"

namespace quirelet::gui {

inline constexpr std::size_t kMaxFolderFiles = 100;
inline constexpr std::size_t kMaxScannedEntries = 20'000;

struct FolderPdf {
  std::string name;
  std::string path;
  std::uint64_t size = 0;
  std::optional<FileTime> modified;
  friend bool operator==(const FolderPdf&, const FolderPdf&) = default;
};

struct FolderScan {
  std::string path;
  std::vector<FolderPdf> files;  // newest first, at most kMaxFolderFiles
  std::uint64_t total = 0;       // PDFs found, before the cut
  bool unavailable = false;
};

// The folder a text names when it can be pinned (an absolute path, trimmed, without trailing
// separators unless it is the root), else none. Does not look at the file system.
[[nodiscard]] std::optional<std::string> normalize_pinned_folder(std::string_view text);
// The folder's last component, or the whole path when it has none (the root).
[[nodiscard]] std::string folder_display_name(std::string_view path);

struct PinOutcome {
  bool pinned = false;  // the folder is pinned afterwards, newly or already
  bool added = false;
  std::string notice;
};
// Adds the folder a text names to `folders` (at most 8, no duplicates) and says what happened.
[[nodiscard]] PinOutcome pin_folder_to(std::vector<std::string>& folders, std::string_view text);

// A name with the extension pdf in any ASCII case, not hidden by a leading full stop.
[[nodiscard]] bool listed_as_pdf(std::string_view name);
// The newest PDF files directly inside `path`; a folder that cannot be listed is unavailable.
[[nodiscard]] FolderScan scan_folder(const std::string& path);

// Where a pinned folder lives: its parent, written relative to `home` ("~", "Documents › Work")
// and with cloud-storage folders named after their provider.
[[nodiscard]] std::string folder_location_label(std::string_view path, std::optional<std::string_view> home);
// "OneDrive-Personal" → "OneDrive · Personal", "GoogleDrive-Work" → "Google Drive · Work".
[[nodiscard]] std::string cloud_provider_label(std::string_view name);

}  // namespace quirelet::gui
