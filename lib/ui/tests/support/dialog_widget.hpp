#pragma once
// The widget a test means by a label that the open dialog and the window behind it share: the
// window answers such a label with an error, so the test names the dialog's widget by its id.
#include <nlohmann/json.hpp>
#include <string>

namespace quirelet::gui {

// The id of the enabled clickable widget labelled `label` inside the last dialog drawn, or of
// the only one so labelled when none of them is inside a dialog; empty when there is none.
inline std::string dialog_widget_id(const nlohmann::json& widgets, const std::string& label) {
  const auto inside = [](const nlohmann::json& r, const nlohmann::json& box) {
    return r[0].get<double>() >= box[0].get<double>() - 0.5 && r[1].get<double>() >= box[1].get<double>() - 0.5 &&
           r[2].get<double>() <= box[2].get<double>() + 0.5 && r[3].get<double>() <= box[3].get<double>() + 0.5;
  };
  nlohmann::json dialog = nullptr;
  for (const nlohmann::json& w : widgets) {
    if (w.value("role", "") == "Dialog" && w.contains("rect") && w["rect"][0].is_number()) dialog = w["rect"];
  }
  std::string in_dialog;
  std::string only;
  int count = 0;
  for (const nlohmann::json& w : widgets) {
    if (w.value("label", "") != label || !w.value("clickable", false) || !w.value("enabled", false)) continue;
    ++count;
    only = w["id"].get<std::string>();
    if (dialog.is_array() && w.contains("rect") && w["rect"][0].is_number() && inside(w["rect"], dialog))
      in_dialog = only;
  }
  if (!in_dialog.empty()) return in_dialog;
  return count == 1 ? only : std::string();
}

}  // namespace quirelet::gui
