// Layer switches from link actions: toggles, radio-button groups and unknown layers.
#include "quirelet/engine/layer_states.hpp"

#include <gtest/gtest.h>

#include "quirelet/engine/engine.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

// Layers 4, 5 and 6; 4 and 5 form a radio-button group and only 4 starts visible.
std::string layered() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add(
      "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [4 0 R 5 0 R 6 0 R] "
      "/D << /Order [4 0 R 5 0 R 6 0 R] /OFF [5 0 R] /RBGroups [[4 0 R 5 0 R]] >> >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  pdf.add("<< /Type /OCG /Name (A) >>");
  pdf.add("<< /Type /OCG /Name (B) >>");
  pdf.add("<< /Type /OCG /Name (C) >>");
  return pdf.build("/Root 1 0 R");
}

std::vector<bool> visibility(const Engine& engine, std::uint64_t id) {
  std::vector<bool> shown;
  for (const render::LayerState& layer : engine.find(id)->inspection.layers) shown.push_back(layer.visible);
  return shown;
}

TEST(LayerStates, TogglesFollowRadioGroupsWhenAsked) {
  struct Case {
    std::vector<LayerStateChange> changes;
    bool preserve;
    bool changed;
    std::vector<bool> after;
  };
  const Case cases[] = {
      {{{2, {5, 0}}}, true, true, {false, true, true}},
      {{{2, {5, 0}}}, false, true, {true, true, true}},
      {{{2, {4, 0}}}, true, true, {false, false, true}},
      {{{0, {5, 0}}}, true, true, {false, true, true}},
      {{{1, {6, 0}}, {0, {6, 0}}}, true, false, {true, false, true}},
      {{{0, {40, 0}}, {1, {41, 0}}}, true, false, {true, false, true}},
  };
  for (const Case& c : cases) {
    Engine engine;
    const auto id =
        engine.open_bytes("layers.pdf", base::SharedBytes(quirelet::testing::byte_vector(layered())), std::nullopt);
    ASSERT_TRUE(id);
    ASSERT_EQ(visibility(engine, *id), (std::vector<bool>{true, false, true}));
    const std::uint64_t revision = engine.find(*id)->revision;
    EXPECT_EQ(engine.apply_layer_states(*id, c.changes, c.preserve), c.changed);
    EXPECT_EQ(visibility(engine, *id), c.after);
    EXPECT_EQ(engine.find(*id)->revision, revision);
    EXPECT_FALSE(engine.apply_layer_states(*id + 1, c.changes, c.preserve));
  }
}

}  // namespace
}  // namespace quirelet::engine
