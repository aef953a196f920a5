/*
 * Condenses a state report into a few top-level words. quick_tool_word tries a table of exact ids,
 * then a table of family prefixes, and otherwise gives the id back. add_state_summary calls it and
 * mode_variant, reads the chrome, panels and comment tools sections and writes its results into
 * the same report, so those sections have to be filled in before it runs.
 */
#include "commands/state_summary.hpp"

#include <array>
#include <string>
#include <utility>

namespace quirelet::gui {
namespace {

using nlohmann::json;

// Every leading repetition of `prefix` goes.
std::string_view without_prefix(std::string_view text, std::string_view prefix) {
  // Any text starts with an empty prefix and removing it takes nothing away, so the loop below
  // would never end.
  if (prefix.empty()) return text;
  while (text.starts_with(prefix)) text.remove_prefix(prefix.size());
  return text;
}

std::string_view mode_variant(std::string_view key) {
  constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kModes = {
      {{"all", "AllTools"}, {"read", "Read"}, {"edit", "Edit"}, {"convert", "Convert"}, {"sign", "Sign"}}};
  for (const auto& [word, variant] : kModes) {
    if (word == key) return variant;
  }
  // An unknown mode word reads as the full tool set rather than failing.
  return "AllTools";
}

}  // namespace

std::string quick_tool_word(std::string_view tool) {
  constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kNamed = {
      {{"page.crop", "crop"},
       {"edit.link", "link"},
       {"redact.mark", "redact"},
       {"edit.text", "add-text"},
       {"edit.edit_text", "edit-text"},
       {"sign.digital", "sign"},
       {"sign.certify", "certify"},
       {"marquee_zoom", "marquee-zoom"},
       {"view.marquee_zoom", "marquee-zoom"}}};
  for (const auto& [id, word] : kNamed) {
    if (id == tool) return std::string(word);
  }
  constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kFamilies = {
      {{"comment.", ""}, {"measure.", "measure-"}, {"sign.fill.", "fill-"}, {"form.add.", "field-"}}};
  for (const auto& [prefix, word] : kFamilies) {
    if (tool.starts_with(prefix)) return std::string(word) + std::string(without_prefix(tool, prefix));
  }
  return tool.empty() ? std::string("select") : std::string(tool);
}

void add_state_summary(json& report, std::string_view tool, std::string_view default_mode, std::string_view language) {
  // These references stay valid while keys are added below, because a json object is a map whose
  // entries don't move. Reading through them as const adds no missing key, so side_panel, find and
  // theme_preference must already be there.
  const json& chrome = report["chrome"];
  const json& panels = report["panels"];
  report["quick_tool"] = quick_tool_word(tool);
  report["mode"] = mode_variant(chrome.value("workspace_mode", "all"));
  report["default_mode"] = default_mode;
  // Stays null while the tools panel is closed, whatever content it last had.
  json left = nullptr;
  if (chrome.value("tools_panel_open", false)) left = chrome.value("tools_panel_content", "AllTools");
  report["left_panel"] = std::move(left);
  const json& side = panels["side_panel"];
  report["right_panel"] = !side.is_string()                ? json(nullptr)
                          : side == "AccessibilityChecker" ? json("Accessibility")
                                                           : side;
  report["theme"] = chrome.value("dark", false) ? "Dark" : "Light";
  report["theme_preference"] = chrome["theme_preference"];
  report["language"] = language;
  json& active = report["active"];
  // Without an active object there is no view to carry the two flags, and they are left out.
  if (active.is_object()) {
    active["find_open"] = panels["find"].is_object();
    active["comment_composer_open"] = report["comment_tools"]["composer"].is_object();
  }
}

}  // namespace quirelet::gui
