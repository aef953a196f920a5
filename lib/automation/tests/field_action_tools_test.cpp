// form_set_actions: how each JSON item becomes one action, read back by form_actions.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "quirelet/automation/dispatcher.hpp"

namespace quirelet::automation {
namespace {

// Sets actions on a form field with form_set_actions and reads them back, to show how loosely
// written items are turned into stored actions. The first test gives each item its own session and
// compares the list from form_actions with the expected JSON. The second keeps one session through
// a set, a clear and a refused call, and counts the undo steps: one for each accepted call, none
// for the refusal.
TEST(FieldActionTools, EachItemTakesItsFirstUsableActionMember) {
  // Each pair is the item sent and the item listed afterwards. When both are usable, javascript
  // wins over url; a javascript of 3 isn't text, so url is taken instead. Page 0 is raised to 1. A
  // reset of true or a show that isn't an array becomes an empty list, and hide drops the 4 but
  // keeps "Qty".
  const std::pair<const char*, const char*> cases[] = {
      {R"({"trigger": "mouse_up", "url": "x", "javascript": "y"})", R"({"javascript":"y","trigger":"mouse_up"})"},
      {R"({"trigger": "mouse_up", "javascript": 3, "url": "x"})", R"({"trigger":"mouse_up","url":"x"})"},
      {R"({"trigger": "on_blur", "page": 1})", R"({"page":1,"trigger":"on_blur"})"},
      {R"({"trigger": "on_blur", "page": 0})", R"({"page":1,"trigger":"on_blur"})"},
      {R"({"trigger": "mouse_up", "reset": true})", R"({"reset":[],"trigger":"mouse_up"})"},
      {R"({"trigger": "mouse_up", "show": "Name"})", R"({"show":[],"trigger":"mouse_up"})"},
      {R"({"trigger": "on_focus", "hide": ["Qty", 4]})", R"({"hide":["Qty"],"trigger":"on_focus"})"},
      {R"({"trigger": "mouse_exit", "menu": "Print"})", R"({"menu":"Print","trigger":"mouse_exit"})"},
      {R"({"trigger": "mouse_enter", "submit": "https://example.org/"})",
       R"({"submit":"https://example.org/","trigger":"mouse_enter"})"},
  };
  for (const auto& [item, listed] : cases) {
    // A new session per item keeps the id at 1 and lets the undo count below be exactly 1.
    ToolSession session;
    fixtures::open_in(session, fixtures::form_document());
    const std::string args = std::string(R"({"doc": 1, "field": "Name", "actions": [)") + item + "]}";
    ToolResult result = dispatch_tool(session, "form_set_actions", Json::parse(args));
    ASSERT_TRUE(result) << item << ": " << result.error().text();
    ToolResult read = dispatch_tool(session, "form_actions", Json::parse(R"({"doc": 1, "field": "Name"})"));
    ASSERT_TRUE(read);
    EXPECT_EQ(std::get<Json>(read->front()).at("actions"), Json::array({Json::parse(listed)})) << item;
    EXPECT_EQ(session.engine.sessions.front().undo.size(), 1u);
  }
}

TEST(FieldActionTools, AnEmptyListRemovesEveryActionAndBadItemsComeFirst) {
  ToolSession session;
  fixtures::open_in(session, fixtures::form_document());
  // Gives the next call something to remove, and accounts for the first of the two undo steps.
  ASSERT_TRUE(
      dispatch_tool(session, "form_set_actions",
                    Json::parse(R"({"doc": 1, "field": "Name", "actions": [{"trigger": "mouse_up", "url": "u"}]})")));
  ToolResult cleared =
      dispatch_tool(session, "form_set_actions", Json::parse(R"({"doc": 1, "field": "Name", "actions": []})"));
  ASSERT_TRUE(cleared);
  EXPECT_EQ(std::get<Json>(cleared->front()).at("actions"), Json::array());

  // Both the field and the item are wrong. The item is a bare string with no trigger member, so
  // the trigger reads as empty, and that error is reported before the missing field.
  ToolResult refused = dispatch_tool(session, "form_set_actions",
                                     Json::parse(R"({"doc": 1, "field": "Nobody", "actions": ["mouse_up"]})"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), R"(unknown trigger "")");
  EXPECT_EQ(session.engine.sessions.front().undo.size(), 2u);
}

}  // namespace
}  // namespace quirelet::automation
