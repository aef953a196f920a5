#pragma once
// The colour a catalogue tool is drawn in, shared by the home screen's tiles and the tools panel.
#include <cstdint>

#include "quirelet/engine/tool_info.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {

// The window reads the catalogue's accent byte by byte from the lowest one up as red, green and
// blue: that is the colour each tool has always been shown in (Redact red, Add comments orange),
// while the catalogue keeps its numbers as they are for every other reader.
[[nodiscard]] inline ui::Rgba tool_accent(const engine::ToolInfo& tool) noexcept {
  return {static_cast<std::uint8_t>(tool.accent), static_cast<std::uint8_t>(tool.accent >> 8),
          static_cast<std::uint8_t>(tool.accent >> 16), 255};
}

}  // namespace quirelet::gui
