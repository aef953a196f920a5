// The rules of the action editor and the stored form of own actions: names trimmed and unique
// against the built-in and the other own actions, edits replacing their action in place, and a
// saved action read back from the settings text as it was.
#include "combine/action_editor.hpp"

#include <gtest/gtest.h>

#include "quirelet/ui/settings/settings_io.hpp"

namespace quirelet::gui {
namespace {

using engine::ActionStepKind;

// The single default step keeps a test action from being refused for having no steps, so cases
// that are about names need not spell one out.
ActionDefinition own(std::string name, std::vector<engine::ActionStep> steps = {{ActionStepKind::Sanitize, ""}}) {
  return {std::move(name), "", std::move(steps), false};
}

TEST(ActionEditorRules, NamesAreTrimmedExactAndUniqueAndSavingKeepsPlaces) {
  std::vector<ActionDefinition> mine = {own("Stamp"), own("Shrink")};
  // `editing` holds the stored name of the action being changed, or nullopt for a new one. `taken`
  // and `savable` are separate because a free name is not enough: a blank name or an empty step
  // list clashes with nothing and still can't be saved.
  struct Case {
    const char* name;
    std::optional<std::string> editing;
    std::vector<engine::ActionStep> steps;
    bool taken;
    bool savable;
  };
  // Matching is case-sensitive, so "add page numbers" is free while "Add Page Numbers" is taken.
  // An action never clashes with itself: "Stamp" may keep its name while being edited, but may not
  // become "Shrink".
  const std::vector<Case> cases = {
      {"  Fresh  ", std::nullopt, {{ActionStepKind::SetTitle, "T"}}, false, true},
      {"Add Page Numbers", std::nullopt, {{ActionStepKind::Sanitize, ""}}, true, false},
      {"add page numbers", std::nullopt, {{ActionStepKind::Sanitize, ""}}, false, true},
      {"Stamp", std::nullopt, {{ActionStepKind::Sanitize, ""}}, true, false},
      {"Stamp", std::string("Stamp"), {{ActionStepKind::Sanitize, ""}}, false, true},
      {"Shrink", std::string("Stamp"), {{ActionStepKind::Sanitize, ""}}, true, false},
      {"   ", std::nullopt, {{ActionStepKind::Sanitize, ""}}, false, false},
      {"No steps", std::nullopt, {}, false, false},
  };
  for (const Case& c : cases) {
    const ActionEditor editor{c.editing, {c.name, "", c.steps, false}};
    EXPECT_EQ(action_name_taken(mine, editor), c.taken) << c.name;
    EXPECT_EQ(action_can_be_saved(mine, editor), c.savable) << c.name;
  }
  // These saves change `mine`, so they come after the table, which expects the two starting names.
  // The new action is appended, giving Stamp, Shrink, Fresh; the edit then replaces index 0,
  // giving Stamped, Shrink, Fresh.
  EXPECT_EQ(save_edited_action(mine, {std::nullopt, own("  Fresh  ")}), "Fresh");
  EXPECT_EQ(save_edited_action(mine, {std::string("Stamp"), own("Stamped", {{ActionStepKind::AddWatermark, "X"}})}),
            "Stamped");
  ASSERT_EQ(mine.size(), 3u);
  EXPECT_EQ(mine[0].name, "Stamped");
  EXPECT_EQ(mine[0].steps[0].text, "X");
  EXPECT_EQ(mine[2].name, "Fresh");
}

TEST(ActionEditorRules, OwnActionsRoundTripThroughTheSettingsText) {
  // "Empty" has no steps, which the editor would refuse to save, yet storage must still keep it.
  const std::vector<ActionDefinition> mine = {
      {"Draft copies",
       "Marked and titled",
       {{ActionStepKind::AddWatermark, "DRAFT"},
        {ActionStepKind::SetTitle, "Draft"},
        {ActionStepKind::FlattenComments, ""}},
       false},
      {"Empty", "", {}, false},
  };
  ui::GuiSettings settings;
  settings.actions = saved_actions(mine);
  const std::string text = ui::SettingsWriter{settings}.text();
  // A separate object, so whatever it holds beyond its defaults came from the text.
  ui::GuiSettings read;
  const auto restored = ui::SettingsReader{ui::default_settings_services()}.restore(read, text);
  ASSERT_TRUE(restored.read);
  const auto back = own_actions_from(read.actions);
  ASSERT_EQ(back.size(), mine.size());
  for (std::size_t i = 0; i < mine.size(); ++i) {
    EXPECT_EQ(back[i].name, mine[i].name);
    EXPECT_EQ(back[i].description, mine[i].description);
    EXPECT_FALSE(back[i].built_in);
    // Stops before the inner loop could index past a shorter list; for "Empty" this is the whole
    // step check.
    ASSERT_EQ(back[i].steps.size(), mine[i].steps.size());
    for (std::size_t s = 0; s < mine[i].steps.size(); ++s) {
      EXPECT_EQ(back[i].steps[s].kind, mine[i].steps[s].kind);
      EXPECT_EQ(back[i].steps[s].text, mine[i].steps[s].text);
    }
  }
}

}  // namespace
}  // namespace quirelet::gui
