#pragma once
// The copies a whole-file write makes beside its target, as other writes of the same target find
// them: each writer holds a lock on its copy until the copy has taken the target's name, so a
// copy that nobody holds was left by a writer that was killed (where the copy could not be
// written without a name) and is removed by the next write of that target.
#include <filesystem>
#include <string>

#include "quirelet/platform/file_write.hpp"

namespace quirelet::platform {

// The copy's file name around its 16 hexadecimal digits.
struct CopyNameParts {
  std::string before;
  std::string after;
};
[[nodiscard]] CopyNameParts copy_name_parts(const std::filesystem::path& target, CopyName form);

// Takes the writer's lock on its copy, held until the descriptor is closed. A file system
// without locks leaves the copy unlocked, and cleaners leave such copies alone.
void hold_copy(int fd);
// After hold_copy on a copy created under its name: false when a cleaner removed that name in
// the moment between the creation and the lock (the writer then makes another).
[[nodiscard]] bool copy_still_named(int fd);

// Removes from `folder` the copies of earlier writes of `target`, in either naming form, that
// belong to this user and that no writer holds. Failures are ignored: cleaning never stops a write.
void remove_abandoned_copies(const std::filesystem::path& folder, const std::filesystem::path& target);

}  // namespace quirelet::platform
