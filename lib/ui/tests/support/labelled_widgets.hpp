#pragma once
// A window test that finds widgets as a person does, by the text they show and the dialog or
// panel they sit in, and reads back the texts a container shows.
#include <set>
#include <string>
#include <vector>

#include "quirelet/ui/text/catalog.hpp"
#include "window_session.hpp"

namespace quirelet::gui {

// The texts that are an English text with a translation of their own in `catalog` (a text of
// the language that reads like an English one, "Text" or "Name", is no English left behind).
inline std::vector<std::string> english_left_in(const ui::Catalog& catalog, const std::set<std::string>& texts) {
  std::set<std::string> translations;
  for (const auto& [english, text] : catalog.plain) translations.insert(text);
  std::vector<std::string> left;
  for (const std::string& text : texts) {
    const std::string* translated = ui::Catalog::lookup(catalog.plain, text);
    if (translated != nullptr && *translated != text && !translations.contains(text)) left.push_back(text);
  }
  return left;
}

class LabelledWidgets : public WindowSession {
 protected:
  using json = nlohmann::json;

  json widgets() { return ok({"inspect", "limit=5000"})["widgets"]; }
  static bool inside(const json& rect, const json& box) {
    return rect[0].get<double>() >= box[0].get<double>() - 0.5 && rect[1].get<double>() >= box[1].get<double>() - 0.5 &&
           rect[2].get<double>() <= box[2].get<double>() + 0.5 && rect[3].get<double>() <= box[3].get<double>() + 0.5;
  }
  // The rectangle of the container or dialog of that label, or null: the largest of that label,
  // since a dialog may head its body with its own title.
  static json box_of(const json& all, const std::string& container) {
    json box = nullptr;
    double largest = -1;
    for (const json& w : all) {
      if (w.value("label", "") != container || w.value("clickable", false) || !w.contains("rect")) continue;
      const json& r = w["rect"];
      const double area = (r[2].get<double>() - r[0].get<double>()) * (r[3].get<double>() - r[1].get<double>());
      if (area >= largest) {
        largest = area;
        box = r;
      }
    }
    return box;
  }
  // The last clickable widget of that label, inside `container` when one is named: the menu's
  // "Edit" and the workspace bar's share a label, and a dialog is drawn after the panels.
  json widget(const std::string& label, const std::string& container = "") {
    const json all = widgets();
    const json box = container.empty() ? json(nullptr) : box_of(all, container);
    json found = nullptr;
    for (const json& w : all) {
      if (w.value("label", "") != label || !w.contains("rect") || !w.value("clickable", false)) continue;
      if (box.is_array() && !inside(w["rect"], box)) continue;
      found = w;
    }
    return found;
  }
  static std::string centre(const json& w, int axis) {
    const json& r = w["rect"];
    return std::to_string((r[axis].get<double>() + r[axis + 2].get<double>()) / 2);
  }
  void click_on(const json& w) { ok({"click", "x=" + centre(w, 0), "y=" + centre(w, 1)}); }
  void press(const std::string& label, const std::string& container = "") {
    const json w = widget(label, container);
    ASSERT_TRUE(w.is_object()) << "no widget " << label;
    click_on(w);
  }
  void hover(const std::string& label, const std::string& container = "") {
    const json w = widget(label, container);
    ASSERT_TRUE(w.is_object()) << "no widget " << label;
    ok({"move", "x=" + centre(w, 0), "y=" + centre(w, 1)});
  }

  // The labels on screen inside the container or dialog of that label.
  std::set<std::string> labels_in(const std::string& container) {
    const json all = widgets();
    const json box = box_of(all, container);
    EXPECT_TRUE(box.is_array()) << "no " << container << " on screen";
    std::set<std::string> found;
    if (!box.is_array()) return found;
    for (const json& w : all) {
      if (!w.contains("rect") || !w["label"].is_string() || w["label"] == container) continue;
      if (inside(w["rect"], box)) found.insert(w["label"].get<std::string>());
    }
    return found;
  }
};

}  // namespace quirelet::gui
