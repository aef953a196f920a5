#pragma once
// The pinned folders' listings, kept fresh from a background thread: one scan of every pinned
// folder at a time, started when one is due or 5 seconds after the last, its result handed back
// through a slot the UI thread only looks into, so it never waits on the file system.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "home/home_folders.hpp"
#include "quirelet/ui/shell/shell.hpp"

namespace quirelet::gui {

inline constexpr double kFolderScanInterval = 5.0;

struct FolderScanSlot {
  std::mutex mutex;
  std::optional<std::vector<FolderScan>> result;
};

// What the scan thread is handed whole: the folders as they were pinned when the scan started,
// the slot it answers in, and the window to wake once the answer is there.
struct FolderScanJob {
  std::vector<std::string> folders;
  std::shared_ptr<FolderScanSlot> slot;
  std::shared_ptr<ui::shell::UiHandle> wake;
};

// The scan thread's body: lists every folder of the job in order and leaves the lists in its slot.
void scan_pinned_folders(FolderScanJob job);

class FolderScans {
 public:
  // Takes a finished scan in and starts one when it is due; called once per drawn frame.
  void refresh_folder_scans(double now, const std::vector<std::string>& pinned,
                            const std::shared_ptr<ui::shell::UiHandle>& wake);
  // Takes a finished result in, keeping only folders still pinned.
  void collect_folder_scan(const std::vector<std::string>& pinned);
  // A scan must start at the next refresh (a folder was pinned, the settings were restored).
  void mark_due() noexcept { folder_scan_due_ = true; }
  void forget(const std::string& folder);

  [[nodiscard]] const std::vector<FolderScan>& results() const noexcept { return folder_scans_; }
  [[nodiscard]] const FolderScan* find(const std::string& folder) const;
  [[nodiscard]] bool in_flight() const noexcept { return folder_scan_slot_ != nullptr; }

 private:
  std::vector<FolderScan> folder_scans_;
  std::shared_ptr<FolderScanSlot> folder_scan_slot_;
  bool folder_scan_due_ = false;
  std::optional<double> last_folder_scan_;
};

}  // namespace quirelet::gui
