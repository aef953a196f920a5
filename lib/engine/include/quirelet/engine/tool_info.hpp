#pragma once
// The window program's catalogue of tools ("All tools"): each entry a family of commands in
// groups, with its status, icon and accent colour. Constant; the engine answers lookups so that
// every panel that shows a tool finds the same entry.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quirelet::engine {

struct ToolStatus {
  enum class Kind : std::uint8_t { Available, Planned, Optional };
  Kind kind = Kind::Available;
  // The milestone a planned tool or item is expected in ("M7").
  std::optional<std::string_view> milestone;

  [[nodiscard]] static ToolStatus available() { return {}; }
  [[nodiscard]] static ToolStatus planned(std::string_view milestone) { return {Kind::Planned, milestone}; }
  [[nodiscard]] static ToolStatus optional() { return {Kind::Optional, std::nullopt}; }
};

struct ToolItem {
  ToolStatus status;
  std::string_view label;
  std::string_view icon;
  // The id of the command-table row the item runs.
  std::string_view command;
};

struct ToolGroup {
  std::string_view title;
  std::vector<ToolItem> items;
};

struct ToolInfo {
  ToolStatus status;
  std::string_view id;
  std::string_view title;
  std::string_view icon;
  std::vector<ToolGroup> groups;
  std::optional<std::string_view> badge;
  std::uint32_t accent = 0;  // 0xRRGGBB
};

// The entries in catalogue order, built once.
[[nodiscard]] std::span<const ToolInfo> tool_infos();
// The entry with exactly this id (no case folding, no trimming), or null.
[[nodiscard]] const ToolInfo* find_tool(std::string_view id);

}  // namespace quirelet::engine
