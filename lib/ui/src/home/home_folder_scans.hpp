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

class FolderScans {
 public:
  // Takes a finished scan in and starts one when it is due; called once per drawn frame.
  void refresh(double now, const std::vector<std::string>& pinned, const std::shared_ptr<ui::shell::UiHandle>& wake);
  // Takes a finished result in, keeping only folders still pinned.
  void collect(const std::vector<std::string>& pinned);
  // A scan must start at the next refresh (a folder was pinned, the settings were restored).
  void mark_due() noexcept { due_ = true; }
  void forget(const std::string& folder);

  [[nodiscard]] const std::vector<FolderScan>& results() const noexcept { return scans_; }
  [[nodiscard]] const FolderScan* find(const std::string& folder) const;
  [[nodiscard]] bool in_flight() const noexcept { return slot_ != nullptr; }

 private:
  std::vector<FolderScan> scans_;
  std::shared_ptr<FolderScanSlot> slot_;
  bool due_ = false;
  std::optional<double> last_start_;
};

}  // namespace quirelet::gui
