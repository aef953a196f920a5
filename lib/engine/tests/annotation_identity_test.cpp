// The names an edit gives new comments: fixed by the edit's seed and counter, version-4 UUIDs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "quirelet/engine/edit_dispatcher.hpp"

namespace quirelet::engine {
namespace {

struct IdentityCase {
  std::uint64_t seed;
  std::vector<std::string> names;  // the first draws of one edit, in order
};

TEST(AnnotationIdentity, SeedAndCounterFixTheNames) {
  // Seed 0 starts with SplitMix64's well-known first outputs 0xe220a8397b1dcdaf and
  // 0x6e789e6aa1b965f4 for the two halves.
  const std::vector<IdentityCase> cases = {
      {0,
       {"e220a839-7b1d-4daf-ae78-9e6aa1b965f4", "06c45d18-8009-454f-b88b-b8a8724c81ec",
        "1b39896a-51a8-449b-93cb-9f0c747ea2ea"}},
      {0x0123456789ABCDEFULL,
       {"157a3807-a48f-4a9d-9573-529b34a1d093", "2f90b72e-996d-4cbe-a2d4-19334c4667ec",
        "01404ce9-1493-4008-94bc-574c2a2b4c72"}},
  };
  for (const IdentityCase& c : cases) {
    EditContext context;
    context.id_seed = c.seed;
    for (std::size_t k = 0; k < c.names.size(); ++k) {
      const AnnotationIdentity identity = next_annotation_identity(context);
      EXPECT_EQ(identity.name, c.names[k]) << c.seed << " draw " << k;
      EXPECT_FALSE(identity.author.has_value());
      EXPECT_EQ(context.id_counter, 2 * (k + 1));
    }
  }
}

TEST(AnnotationIdentity, NamesAreVersionFourUuids) {
  EditContext context;
  context.id_seed = 0xFEEDFACECAFEBEEFULL;
  std::vector<std::string> seen;
  for (int k = 0; k < 64; ++k) {
    const std::string name = next_annotation_identity(context).name;
    ASSERT_EQ(name.size(), 36U) << name;
    for (std::size_t i = 0; i < name.size(); ++i) {
      const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
      EXPECT_EQ(name[i] == '-', dash) << name;
      if (!dash) {
        EXPECT_NE(std::string("0123456789abcdef").find(name[i]), std::string::npos) << name;
      }
    }
    EXPECT_EQ(name[14], '4') << name;
    EXPECT_NE(std::string("89ab").find(name[19]), std::string::npos) << name;
    EXPECT_EQ(std::ranges::find(seen, name), seen.end()) << name;
    seen.push_back(name);
  }
}

}  // namespace
}  // namespace quirelet::engine
