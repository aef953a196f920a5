#pragma once
// The one-shot creator the window shell calls once the window exists.
#include <memory>

#include "app.hpp"
#include "launch_options.hpp"

namespace quirelet::gui {

// The environment variable naming a script of synthetic input to replay (tests only).
inline constexpr const char* kScriptVariable = "QUIRELET_UI_SCRIPT";

[[nodiscard]] std::unique_ptr<App> create_app(const LaunchOptions& options, ui::shell::CreationContext& context);

}  // namespace quirelet::gui
