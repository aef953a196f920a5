#pragma once
// The first clickable widget of an inspected list with exactly that label: where a panel's
// entry is drawn before a rail button or a dialog of the same name.
#include <nlohmann/json.hpp>
#include <string>

namespace quirelet::gui {

inline std::string first_clickable_id(const nlohmann::json& widgets, const std::string& label) {
  for (const nlohmann::json& w : widgets) {
    if (w.value("label", "") == label && w.value("clickable", false)) return w["id"].get<std::string>();
  }
  return {};
}

}  // namespace quirelet::gui
