#include "app/tab_for_file.hpp"

#include <filesystem>
#include <system_error>

namespace quirelet::gui {

std::optional<std::size_t> tab_for_file(std::span<const DocumentTab> tabs, const engine::Engine& engine,
                                        const std::string& path) {
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    const engine::DocumentSession* session = engine.find(tabs[i].document_id);
    if (session == nullptr || !session->path) continue;
    if (session->path->string() == path) return i;
    std::error_code error;
    if (std::filesystem::equivalent(*session->path, path, error) && !error) return i;
  }
  return std::nullopt;
}

}  // namespace quirelet::gui
