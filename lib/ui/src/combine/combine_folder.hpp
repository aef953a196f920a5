#pragma once
// The PDFs of a folder for the combine list: the folder is walked depth first, optionally into
// its subfolders (hidden ones and linked ones stay out), and the files found come back in
// natural order of their full paths. The walk stops at a limit so a huge tree cannot stall the
// window for long.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace quirelet::gui {

inline constexpr std::size_t kCombineFolderLimit = 1000;
// A subfolder is entered only from a folder less deep than this below the chosen one.
inline constexpr std::size_t kCombineFolderDepth = 16;

struct CombineFolderScan {
  std::vector<std::filesystem::path> found;
  // The limit ended the walk: more PDFs were there than `found` holds.
  bool limited = false;
};

[[nodiscard]] CombineFolderScan scan_combine_folder(const std::filesystem::path& folder, bool subfolders,
                                                    std::size_t limit = kCombineFolderLimit);
// The name a notice gives the folder: its last component, or the whole path for a drive root.
[[nodiscard]] std::string combine_folder_name(const std::filesystem::path& folder);

}  // namespace quirelet::gui
