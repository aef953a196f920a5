// Layer changes of links and buttons in the engine's codes, without a window.
#include "page_view/link_action_logic.hpp"

#include <gtest/gtest.h>

namespace quirelet::gui {
namespace {

// Both kinds of action must give the same codes: 0 for On, 1 for Off, 2 for Toggle. The layer
// numbers 9, 4, 7 are out of order on purpose, so sorting the changes would fail here.
TEST(LinkActionLogic, LayerChangesKeepTheirOrderAndTheirOperation) {
  render::SetOcgState link;
  link.changes = {
      {render::OcgOperation::Off, {9, 0}}, {render::OcgOperation::Toggle, {4, 1}}, {render::OcgOperation::On, {7, 0}}};
  forms::SetOcgStateAction button;
  button.changes = {{forms::OcgState::Off, {9, 0}}, {forms::OcgState::Toggle, {4, 1}}, {forms::OcgState::On, {7, 0}}};
  // Both layer_changes overloads must return the same type for this list to compile.
  for (const auto& changes : {layer_changes(link), layer_changes(button)}) {
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].action, 1);
    EXPECT_EQ(changes[0].layer.number, 9u);
    EXPECT_EQ(changes[1].action, 2);
    EXPECT_EQ(changes[1].layer.generation, 1);
    EXPECT_EQ(changes[2].action, 0);
    EXPECT_EQ(changes[2].layer.number, 7u);
  }
}

}  // namespace
}  // namespace quirelet::gui
