#pragma once
// Where this run keeps its recovery copies; the copies themselves are the interface library's.
#include <filesystem>
#include <optional>

#include "quirelet/ui/recovery/recovery_store.hpp"

namespace quirelet::gui {

using ui::RecoveryMeta;
using ui::RecoveryStore;

struct PortableState;
// "Recovery" in the portable data folder, else in the application's data folder
// ($XDG_DATA_HOME/Vellumor, else ~/.local/share/Vellumor); none when neither can be found.
[[nodiscard]] std::optional<std::filesystem::path> recovery_folder(const PortableState& portable);

}  // namespace quirelet::gui
