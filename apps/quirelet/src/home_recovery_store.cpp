/*
 * Picks the folder for recovery copies: inside the portable data folder if there is one, else
 * beside the settings folder.
 */
#include "home_recovery_store.hpp"

#include "portable.hpp"

namespace quirelet::gui {

std::optional<std::filesystem::path> recovery_folder(const PortableState& portable) {
  if (portable.data_folder) return *portable.data_folder / "Recovery";
  const auto data = settings_folder(portable);
  if (!data) return std::nullopt;
  return data->parent_path() / "Recovery";
}

}  // namespace quirelet::gui
