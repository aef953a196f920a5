// The key material of a protecting edit: fresh for every call, and not a function of what an
// outsider knows (the edit's seed and counter).
#include "../src/edit_random.hpp"

#include <gtest/gtest.h>

namespace quirelet::engine {
namespace {

TEST(EditRandom, BlocksDifferAndTheCounterAdvancesByFour) {
  EditContext context;
  context.id_seed = 42;
  const auto first = edit_random_block(context);
  const auto second = edit_random_block(context);
  EXPECT_NE(first, second);
  EXPECT_EQ(context.id_counter, 8u);
  EXPECT_NE(first, decltype(first){});
}

TEST(EditRandom, TheSameSeedAndCounterDoNotRepeatABlock) {
  EditContext one;
  EditContext two;
  one.id_seed = two.id_seed = 7;
  EXPECT_NE(edit_random_block(one), edit_random_block(two));
}

}  // namespace
}  // namespace quirelet::engine
