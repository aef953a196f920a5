#pragma once
// A number field dragged with the pointer as a person does it: pressed at its middle, moved
// sideways and let go; what the field shows afterwards.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace quirelet::gui {

// The number field labelled `label` (a label beside it may bear the same name), or null.
template <typename Call>
nlohmann::json number_field_named(Call&& ok, const std::string& label) {
  nlohmann::json found = nullptr;
  const nlohmann::json shown = ok(std::vector<std::string>{"inspect", "query=" + label, "limit=5000"});
  for (const nlohmann::json& w : shown["widgets"]) {
    if (w.value("label", "") == label && w.value("role", "") == "TextInput" && w.contains("rect")) found = w;
  }
  return found;
}

// The value the field shows once the pointer has dragged it `by` points to the right.
template <typename Call>
std::string dragged_field_value(Call&& ok, const std::string& label, double by) {
  const nlohmann::json field = number_field_named(ok, label);
  EXPECT_TRUE(field.is_object()) << "no number field " << label;
  if (!field.is_object()) return {};
  const nlohmann::json& r = field["rect"];
  const double x = (r[0].get<double>() + r[2].get<double>()) / 2;
  const double y = (r[1].get<double>() + r[3].get<double>()) / 2;
  ok(std::vector<std::string>{"drag", "from=" + nlohmann::json({x, y}).dump(),
                              "to=" + nlohmann::json({x + by, y}).dump(), "steps=10"});
  // A pause keeps a later click on the field from counting as a double click.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  return number_field_named(ok, label).value("value", "");
}

}  // namespace quirelet::gui
