#pragma once
// Portable mode: a marker file next to the executable keeps all settings and data in a folder
// beside it instead of the user's folders. Decided once per run.
#include <filesystem>
#include <optional>
#include <string>

#include "quirelet/ui/app/start.hpp"

namespace quirelet::gui {

struct PortableState {
  std::optional<std::filesystem::path> data_folder;
  std::optional<PortableFailure> failure;
};

// The warning logged when portable mode was asked for but refused; paths that are not valid
// UTF-8 show U+FFFD where their bytes are not.
[[nodiscard]] std::string portable_notice_text(const PortableModeNotice& failure);

// The state for a program folder (none when the program's folder is unknown), without logging.
[[nodiscard]] PortableState detect_portable(const std::optional<std::filesystem::path>& program_folder);
[[nodiscard]] std::optional<std::filesystem::path> find_portable_marker(const std::filesystem::path& program_folder);
// The process's state, computed on first use from the running executable's folder.
[[nodiscard]] const PortableState& portable_state();

// The portable data folder, or the per-user storage folder of the window program
// ($XDG_DATA_HOME/Vellumor/data, else ~/.local/share/Vellumor/data); none when neither exists.
[[nodiscard]] std::optional<std::filesystem::path> settings_folder(const PortableState& portable);
// "Recovery" in the portable data folder, else in the application's data folder
// ($XDG_DATA_HOME/Vellumor, else ~/.local/share/Vellumor); none when neither can be found.
[[nodiscard]] std::optional<std::filesystem::path> recovery_folder(const PortableState& portable);

}  // namespace quirelet::gui
