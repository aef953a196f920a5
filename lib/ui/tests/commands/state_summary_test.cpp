// The state report's tool word is the word the quick option takes for the same tool.
#include "commands/state_summary.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quirelet::gui {
namespace {

TEST(StateSummary, ToolWordsAreTheQuickOptionsWords) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "select"},
      {"hand", "hand"},
      {"comment.note", "note"},
      {"measure.area", "measure-area"},
      {"measure.calibrate", "measure-calibrate"},
      {"sign.fill.initials", "fill-initials"},
      {"form.add.signature", "field-signature"},
      {"page.crop", "crop"},
      {"edit.text", "add-text"},
      {"edit.edit_text", "edit-text"},
      {"redact.mark", "redact"},
      {"sign.certify", "certify"},
      {"marquee_zoom", "marquee-zoom"},
      {"stamp-completed", "stamp-completed"},
      {"custom-stamp-3", "custom-stamp-3"},
  };
  for (const auto& [tool, word] : cases) EXPECT_EQ(quick_tool_word(tool), word) << tool;
}

}  // namespace
}  // namespace quirelet::gui
