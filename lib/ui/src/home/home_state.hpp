#pragma once
// What the home screen, the preferences and the recovery of unsaved documents keep between
// frames: the settings record they persist, the pinned folders' scans and the recovery copies of
// this run.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "home/home_folder_scans.hpp"
#include "home/home_recovery_store.hpp"
#include "quirelet/engine/signature_images.hpp"
#include "quirelet/ui/settings/settings_record.hpp"

namespace quirelet::gui {

inline constexpr double kAutosaveSeconds = 60;

// The author of new comments before the settings name one: the first of USER, USERNAME and
// LOGNAME that is valid text and not blank (kept untrimmed), else "Guest".
[[nodiscard]] std::string default_author();

// A saved signature or initials picture decoded for the settings reader, or the engine's
// English message of why it no longer reads.
[[nodiscard]] std::expected<ui::SignatureImage, std::string> signature_image_setting(
    std::span<const std::uint8_t> bytes);
// The settings reader's error for a picture that cannot be taken: the engine's English message.
[[nodiscard]] std::string signature_image_setting_error(engine::SignatureImageError error);

struct HomeState {
  ui::GuiSettings settings;
  // The session the settings remembered, until start-up has reopened it (once).
  ui::LastSession session_to_restore;
  FolderScans folders;
  std::vector<std::string> expanded_folders;

  // Where this run keeps its recovery copies and digital IDs, as start-up found it; none when
  // there is no such folder.
  std::optional<std::filesystem::path> recovery_folder;
  std::optional<RecoveryStore> recovery_store;
  std::vector<RecoveryMeta> pending_recovery;
  // The record of a password-protected copy being recovered, until its password prompt is
  // answered: only then does the opened document take the record's path and key.
  std::optional<RecoveryMeta> pending_restored;
  std::map<std::uint64_t, std::string> recovery_keys;
  // The document revision each document's last copy was taken at.
  std::map<std::uint64_t, std::uint64_t> copied_revision;
  double last_recovery_snapshot = 0;
  double autosave_interval = kAutosaveSeconds;
};

}  // namespace quirelet::gui
