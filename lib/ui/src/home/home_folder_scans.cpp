/*
 * Keeps the pinned folders' listings current: each refresh takes in a result left in the shared
 * slot, then starts a detached thread if a scan is due and none is under way. Holding a slot means
 * a scan is in flight. The slot's mutex guards only the result; the cached listings and timing
 * fields have no lock, so calls on them belong on one thread.
 */
#include "home/home_folder_scans.hpp"

#include <algorithm>
#include <utility>

#include "quirelet/platform/thread.hpp"

namespace quirelet::gui {

void scan_pinned_folders(FolderScanJob job) {
  std::vector<FolderScan> result;
  result.reserve(job.folders.size());
  for (const std::string& folder : job.folders) result.push_back(scan_folder(folder));
  if (job.slot) {
    const std::lock_guard lock(job.slot->mutex);
    job.slot->result = std::move(result);
  }
  if (job.wake) job.wake->request_repaint();
}

void FolderScans::refresh_folder_scans(double now, const std::vector<std::string>& pinned,
                                       const std::shared_ptr<ui::shell::UiHandle>& wake) {
  collect_folder_scan(pinned);
  if (folder_scan_slot_) return;
  if (pinned.empty()) {
    folder_scans_.clear();
    return;
  }
  // Counted from the last start: after one at 10.0, a refresh at 14.9 returns and one at 15.0
  // scans.
  if (!folder_scan_due_ && last_folder_scan_ && *last_folder_scan_ <= now &&
      now - *last_folder_scan_ < kFolderScanInterval)
    return;
  // Cleared at the start, not at the end, so a folder pinned during this scan still makes the next
  // one due.
  folder_scan_due_ = false;
  last_folder_scan_ = now;
  auto slot = std::make_shared<FolderScanSlot>();
  auto started = platform::Thread::spawn(
      "Quirelet-folders", platform::Thread::kDefaultStackSize,
      [job = FolderScanJob{pinned, slot, wake}]() mutable { scan_pinned_folders(std::move(job)); });
  // A thread that cannot start is tried again after the interval.
  if (!started) return;
  started->detach();
  folder_scan_slot_ = std::move(slot);
  collect_folder_scan(pinned);
}

void FolderScans::collect_folder_scan(const std::vector<std::string>& pinned) {
  if (!folder_scan_slot_) return;
  std::optional<std::vector<FolderScan>> taken;
  {
    const std::lock_guard lock(folder_scan_slot_->mutex);
    taken = std::exchange(folder_scan_slot_->result, std::nullopt);
  }
  if (!taken) {
    // The thread ended without a result: free the slot so a later refresh can scan again.
    if (folder_scan_slot_.use_count() == 1) folder_scan_slot_.reset();
    return;
  }
  folder_scan_slot_.reset();
  // The thread worked from the list as it was at the start, so a folder unpinned since then must
  // not come back.
  std::erase_if(*taken, [&](const FolderScan& scan) { return std::ranges::find(pinned, scan.path) == pinned.end(); });
  folder_scans_ = std::move(*taken);
}

void FolderScans::forget(const std::string& folder) {
  std::erase_if(folder_scans_, [&](const FolderScan& scan) { return scan.path == folder; });
}

const FolderScan* FolderScans::find(const std::string& folder) const {
  const auto found = std::ranges::find(folder_scans_, folder, &FolderScan::path);
  return found == folder_scans_.end() ? nullptr : &*found;
}

}  // namespace quirelet::gui
