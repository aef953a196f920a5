#pragma once
// The one-shot creator the window shell calls once the window exists.
#include <memory>

#include "launch_options.hpp"
#include "quirelet/ui/shell/shell.hpp"

namespace quirelet::gui {

[[nodiscard]] std::unique_ptr<ui::shell::Application> create_app(const LaunchOptions& options,
                                                                 ui::shell::CreationContext& context);

}  // namespace quirelet::gui
