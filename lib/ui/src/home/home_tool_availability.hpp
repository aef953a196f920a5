#pragma once
// What the status line says of a command id that only the tool catalogue knows: when, or under
// which condition, it becomes usable.
#include <string>
#include <string_view>

namespace quirelet::gui {

// "`{command}` {when}" with {when} from the first catalogue item that runs `id` ("is available",
// "ships in milestone {m}", "needs an AI provider (off by default)"), else "is not available yet".
[[nodiscard]] std::string catalogue_availability_notice(std::string_view id);

}  // namespace quirelet::gui
