// Marked content and optional content: what BMC, BDC and EMC do to the visibility stack and
// what hidden content skips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpret_fixture.hpp"

namespace quirelet::pdf_interpret {
namespace {

using testing::PageRun;

// Object 4 is an optional-content group that the document's default configuration turns off.
const std::string kHiddenGroup = "/OCProperties << /OCGs [4 0 R] /D << /OFF [4 0 R] >> >>";
// PageRun numbers these from 4, so the group is 4 0 R and the form 5 0 R. In a "stream:" entry the
// text before the first bar goes into the stream's dictionary and the rest is its data, here a
// single fill.
const std::vector<std::string> kGroup = {"<< /Type /OCG /Name (hidden) >>",
                                         "stream:/Subtype /Form /BBox [0 0 10 10] /OC 4 0 R|f"};

PageRun run_with_group(std::string_view resources, std::string_view content) {
  return PageRun(resources, content, kGroup, InterpreterSettings::make_default(), kHiddenGroup);
}

// The hidden S must still use up its path. If it were kept, the stroke after EMC would start with
// both lines and not match the closing bracket after the first. The unfinished-looking q Q pair
// inside the sequence adds no device call.
TEST(InterpreterMarkedContent, HiddenGroupSkipsPaintingUntilItsEnd) {
  const PageRun run =
      run_with_group("<< /Properties << /H 4 0 R >> >>", "/OC /H BDC 0 0 m 1 1 l S 1 w q Q EMC 0 0 m 1 1 l S");
  ASSERT_EQ(run.device.calls.size(), 1u);
  EXPECT_TRUE(run.device.calls[0].starts_with("stroke [M 0 0 L 1 1]"));
}

TEST(InterpreterMarkedContent, PropertiesMustReferToTheGroup) {
  // The OFF list names the group by its reference 4 0 R, so only content that reaches the group
  // through that reference is hidden. A dictionary written in place has no object number to match
  // and is shown. Each count is the number of strokes that must reach the device.
  const struct {
    const char* name;
    const char* resources;
    const char* content;
    std::size_t strokes;
  } cases[] = {
      {"direct dictionary in Properties is shown", "<< /Properties << /H << /Type /OCG >> >> >>",
       "/OC /H BDC 0 0 m 1 1 l S EMC", 1},
      {"inline properties with a referenced OC hide", "<< >>", "/OC << /OC 4 0 R >> BDC 0 0 m 1 1 l S EMC", 0},
      {"inline properties with a direct OC are shown", "<< >>", "/OC << /OC << /Type /OCG >> >> BDC 0 0 m 1 1 l S EMC",
       1},
      {"unknown properties name is shown", "<< /Properties << >> >>", "/OC /Nope BDC 0 0 m 1 1 l S EMC", 1},
      {"hidden state is inherited by BMC", "<< /Properties << /H 4 0 R >> >>",
       "/OC /H BDC /Span BMC 0 0 m 1 1 l S EMC EMC", 0},
      {"EMC with an empty stack does nothing", "<< >>", "EMC EMC 0 0 m 1 1 l S", 1},
      {"form with a hidden OC entry is not drawn", "<< /XObject << /F 5 0 R >> >>", "/F Do 0 0 m 1 1 l S", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PageRun run = run_with_group(c.resources, c.content);
    std::size_t strokes = 0;
    // Only strokes are counted, so clip or fill calls cannot disturb the comparison; the form case
    // adds its own check on the full list.
    for (const std::string& call : run.device.calls) strokes += call.starts_with("stroke") ? 1 : 0;
    EXPECT_EQ(strokes, c.strokes);
    if (std::string_view(c.name).starts_with("form")) {
      EXPECT_EQ(run.device.calls.size(), 1u);  // neither the form's clip nor its fill
    }
  }
}

// The form hidden by its /OC entry must leave nothing behind on the visibility stack. The second
// form opens a sequence with BMC and ends without EMC; that entry outlives the form and the page's
// stream, and is true because nothing around it was hidden.
TEST(InterpreterMarkedContent, OpenSequenceOfAFormStaysOpen) {
  const PageRun run = run_with_group("<< /XObject << /F 5 0 R >> >>", "/F Do");
  ASSERT_TRUE(run.context.has_value());
  EXPECT_TRUE(run.context->visibility.empty());
  const PageRun open("<< /XObject << /F 4 0 R >> >>", "/F Do", {"stream:/Subtype /Form /BBox [0 0 1 1]|/Tag BMC"});
  ASSERT_TRUE(open.context.has_value());
  EXPECT_EQ(open.context->visibility, VisibilityStack{true});
}

TEST(InterpreterMarkedContent, UserOverridesShowAHiddenGroup) {
  InterpreterSettings settings = InterpreterSettings::make_default();
  // The 4 and 0 correspond to the group's reference 4 0 R, and true shows it although the default
  // configuration lists it under OFF.
  settings.ocg_overrides = std::make_shared<const std::vector<LayerOverride>>(std::vector<LayerOverride>{{4, 0, true}});
  const PageRun run("<< /Properties << /H 4 0 R >> >>", "/OC /H BDC 0 0 m 1 1 l S EMC", kGroup, settings, kHiddenGroup);
  // The single call is the stroke inside the sequence, which the same content without the override
  // would not produce.
  ASSERT_EQ(run.device.calls.size(), 1u);
}

}  // namespace
}  // namespace quirelet::pdf_interpret
