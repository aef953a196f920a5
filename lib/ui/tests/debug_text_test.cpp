/*
 * Compares the debug text of document ids and of the tools panel's optional tool name with exact
 * strings, in the default and the alternate form.
 */
#include "quirelet/ui/control/debug_text.hpp"

#include <gtest/gtest.h>

namespace quirelet::ui::control {
namespace {

TEST(DebugText, DocumentIdsAndTheToolsPanelPrintInBothForms) {
  struct Case {
    std::string printed;
    std::string expected;
  };
  const Case cases[] = {
      {debug_text(DocId{0}), "DocId(0)"},
      {debug_text(DocId{18446744073709551615ULL}), "DocId(18446744073709551615)"},
      {debug_text(DocId{7}, DebugForm::Alternate), "DocId(\n    7,\n)"},
      {tools_panel_debug_text(std::string("sign.fill")), "Tool(\"sign.fill\")"},
      {tools_panel_debug_text(std::string("a\"b\\c\nd\x01")), "Tool(\"a\\\"b\\\\c\\nd\\u{1}\")"},
      {tools_panel_debug_text(std::string("redact"), DebugForm::Alternate), "Tool(\n    \"redact\",\n)"},
      // A value without data prints its name alone in either form.
      {tools_panel_debug_text(std::nullopt), "AllTools"},
      {tools_panel_debug_text(std::nullopt, DebugForm::Alternate), "AllTools"},
  };
  // EXPECT_EQ lets the remaining rows run after a mismatch.
  for (const Case& c : cases) EXPECT_EQ(c.printed, c.expected);
}

}  // namespace
}  // namespace quirelet::ui::control
