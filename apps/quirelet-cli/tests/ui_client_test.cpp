// How `Vellumor-cli ui` turns its words into the call it sends.
#include "ui_client.hpp"

#include <gtest/gtest.h>

namespace quirelet::cli {
namespace {

using nlohmann::json;

TEST(UiCallWords, MethodAndParameters) {
  // The first word gets "ui." in front unless it has it already. The others split at their first
  // "=", so text=a=b keeps "a=b", and a repeated key takes its last value. Values are read as JSON
  // where possible: 10 is a number and true a boolean, Open stays text, and quotes keep "12" a
  // string.
  const struct {
    std::vector<std::string> words;
    std::string method;
    json params;
  } cases[] = {
      {{"state"}, "ui.state", json::object()},
      {{"ui.click"}, "ui.click", json::object()},
      {{"click", "x=10", "y=20"}, "ui.click", {{"x", 10}, {"y", 20}}},
      {{"click", "label=Open"}, "ui.click", {{"label", "Open"}}},
      {{"set", "key=x", "value=true"}, "ui.set", {{"key", "x"}, {"value", true}}},
      {{"type", "text=\"12\""}, "ui.type", {{"text", "12"}}},
      {{"type", "text=a=b"}, "ui.type", {{"text", "a=b"}}},
      {{"move", "x=1", "x=2"}, "ui.move", {{"x", 2}}},
      {{"screenshot", "region=[0,0,10,10]"}, "ui.screenshot", {{"region", {0, 0, 10, 10}}}},
      {{"type", "text="}, "ui.type", {{"text", ""}}},
  };
  for (const auto& c : cases) {
    // Names the failing case by its first word; several cases share "click" or "type".
    SCOPED_TRACE(c.words.front());
    const auto call = ui_call_from_words(c.words);
    ASSERT_TRUE(call.has_value()) << call.error();
    EXPECT_EQ(call->method, c.method);
    EXPECT_EQ(call->params, c.params);
  }
  // Errors come back as values, worded for the user, and an empty call lists the methods.
  EXPECT_EQ(ui_call_from_words({"click", "foo"}).error(), "ui: expected key=value, got foo");
  EXPECT_EQ(ui_call_from_words({}).error(),
            "ui: missing method (state, inspect, click, drag, type, key, command, commands, set, open, screenshot)");
}

}  // namespace
}  // namespace quirelet::cli
