#pragma once
// The one-shot creator the window shell calls once the window exists.
#include <memory>

#include "app.hpp"
#include "launch_options.hpp"

namespace quirelet::gui {

[[nodiscard]] std::unique_ptr<App> create_app(const LaunchOptions& options, ui::shell::CreationContext& context);

}  // namespace quirelet::gui
