#include "home/home_folder_scans.hpp"

#include <algorithm>

#include "quirelet/platform/thread.hpp"

namespace quirelet::gui {

void FolderScans::refresh(double now, const std::vector<std::string>& pinned,
                          const std::shared_ptr<ui::shell::UiHandle>& wake) {
  collect(pinned);
  if (slot_) return;
  if (pinned.empty()) {
    scans_.clear();
    return;
  }
  if (!due_ && last_start_ && *last_start_ <= now && now - *last_start_ < kFolderScanInterval) return;
  due_ = false;
  last_start_ = now;
  auto slot = std::make_shared<FolderScanSlot>();
  auto started =
      platform::Thread::spawn("Quirelet-folders", platform::Thread::kDefaultStackSize, [folders = pinned, slot, wake] {
        std::vector<FolderScan> result;
        result.reserve(folders.size());
        for (const std::string& folder : folders) result.push_back(scan_folder(folder));
        {
          const std::lock_guard lock(slot->mutex);
          slot->result = std::move(result);
        }
        if (wake) wake->request_repaint();
      });
  // A thread that cannot start is tried again after the interval.
  if (!started) return;
  started->detach();
  slot_ = std::move(slot);
  collect(pinned);
}

void FolderScans::collect(const std::vector<std::string>& pinned) {
  if (!slot_) return;
  std::optional<std::vector<FolderScan>> taken;
  {
    const std::lock_guard lock(slot_->mutex);
    taken = std::exchange(slot_->result, std::nullopt);
  }
  if (!taken) {
    // The thread ended without a result: free the slot so a later refresh can scan again.
    if (slot_.use_count() == 1) slot_.reset();
    return;
  }
  slot_.reset();
  std::erase_if(*taken, [&](const FolderScan& scan) { return std::ranges::find(pinned, scan.path) == pinned.end(); });
  scans_ = std::move(*taken);
}

void FolderScans::forget(const std::string& folder) {
  std::erase_if(scans_, [&](const FolderScan& scan) { return scan.path == folder; });
}

const FolderScan* FolderScans::find(const std::string& folder) const {
  const auto found = std::ranges::find(scans_, folder, &FolderScan::path);
  return found == scans_.end() ? nullptr : &*found;
}

}  // namespace quirelet::gui
