// Form XObjects and images drawn by Do: nesting and invocation limits, groups, optional
// content and the decoded-content budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "interpret_fixture.hpp"
#include "quirelet/pdf-interpret/interpretation_limits.hpp"

namespace quirelet::pdf_interpret {
namespace {

using testing::PageRun;

// The helper counts by prefix because most recorded calls carry geometry, matrix and paint after
// the operation name; the cast only changes the signed result of count_if to an unsigned count.
std::size_t count_prefix(const std::vector<std::string>& calls, std::string_view prefix) {
  return static_cast<std::size_t>(
      std::ranges::count_if(calls, [&](const std::string& call) { return call.starts_with(prefix); }));
}

// Object 4 lists itself as /X in its own resources, so the recursion ends only when the
// interpreter refuses a level. Each level fills once before it invokes the next, which makes the
// number of fills equal to the number of levels that ran.
TEST(InterpreterForms, SelfDrawingFormStopsAfterFiftyLevels) {
  const PageRun run("<< /XObject << /X 4 0 R >> >>", "/X Do 0 0 m 1 1 l S",
                    {"stream:/Type /XObject /Subtype /Form /BBox [0 0 100 100] "
                     "/Resources << /XObject << /X 4 0 R >> >>|0 0 1 1 re f /X Do"});
  ASSERT_TRUE(run.context.has_value());
  EXPECT_EQ(count_prefix(run.device.calls, "fill "), 50u);
  // Every form's BBox clip is closed again and the page goes on after the refused level.
  EXPECT_EQ(count_prefix(run.device.calls, "push_clip"), count_prefix(run.device.calls, "pop_clip"));
  // The page's own stroke has to be the last call, which shows that refusing a level ends neither
  // the forms around it nor the page.
  EXPECT_TRUE(run.device.calls.back().starts_with("stroke "));
  // Depth, box stack and state stack must all be back at their starting sizes, since the context
  // outlives a single form.
  EXPECT_EQ(run.context->depth, 0u);
  EXPECT_TRUE(run.context->bbox_stack.empty()) << "each level takes its box off again";
  EXPECT_EQ(run.context->states.size(), 1u);
}

// The form matrix applies to both the box and the content. The BBox corner (10, 10) becomes 2 * 10
// + 5 = 25 on each axis, so the clip is recorded already transformed, while the fill keeps its
// untransformed path and carries the matrix as its ctm.
TEST(InterpreterForms, MatrixBBoxAndResources) {
  const PageRun run("<< /XObject << /X 4 0 R >> >>", "/X Do",
                    {"stream:/Subtype /Form /BBox [0 0 10 10] /Matrix [2 0 0 2 5 5]|0 0 1 1 re f"});
  EXPECT_EQ(run.device.calls,
            (std::vector<std::string>{"push_clip nz [M 5 5 L 25 5 L 25 25 L 5 25 Z]",
                                      "fill nz [M 0 0 L 1 0 L 1 1 L 0 1 Z] ctm=[2 0 0 2 5 5] gray(0)a1", "pop_clip"}));
}

TEST(InterpreterForms, GroupTakesTheAlphaAndRunsItsContentOpaque) {
  const std::string gs = "<< /ExtGState << /A << /ca 0.5 >> >> /XObject << /G 4 0 R /N 5 0 R >> >>";
  // The trailing f on the page runs after the group has closed. It must again be painted with
  // alpha 0.5, so the reset to 1 holds only inside the group.
  const PageRun group(gs, "/A gs /G Do f",
                      {"stream:/Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency >>|f",
                       "stream:/Subtype /Form /BBox [0 0 100 100]|f"});
  // The order matters here: the group opens before the BBox clip and closes after it, so the two
  // nest properly. The alpha 0.5 is spent once on the whole group, and the fill inside is recorded
  // with alpha 1.
  EXPECT_EQ(group.device.calls,
            (std::vector<std::string>{"push_group 0.5 blend 0", "push_clip nz [M 0 0 L 100 0 L 100 100 L 0 100 Z]",
                                      "fill nz [] ctm=[1 0 0 1 0 0] gray(0)a1", "pop_clip", "pop_group",
                                      "fill nz [] ctm=[1 0 0 1 0 0] gray(0)a0.5"}));
  // Form N has no /Group entry, so there is no group to take the alpha and its fill inherits 0.5
  // directly from the page's state.
  const PageRun plain(gs, "/A gs /N Do",
                      {"stream:/Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency >>|f",
                       "stream:/Subtype /Form /BBox [0 0 100 100]|f"});
  EXPECT_EQ(count_prefix(plain.device.calls, "push_group"), 0u);
  EXPECT_EQ(count_prefix(plain.device.calls, "fill nz [] ctm=[1 0 0 1 0 0] gray(0)a0.5"), 1u);
}

// One Q inside a form leaves the caller's state as it was, so the stroke still has width 3. A
// second Q reaches into the caller's stack and drops the state with width 3, so the stroke falls
// back to width 2 from the outer q. The closing Q Q of the page records nothing, which keeps the
// stroke the last call.
TEST(InterpreterForms, ExtraRestoresInsideAFormRemoveCallerStates) {
  const std::string resources = "<< /XObject << /X 4 0 R /Y 5 0 R >> >>";
  const std::vector<std::string> forms = {"stream:/Subtype /Form /BBox [0 0 1 1]|Q",
                                          "stream:/Subtype /Form /BBox [0 0 1 1]|Q Q"};
  const PageRun balanced(resources, "q 2 w q 3 w /X Do 0 0 m 1 1 l S Q Q", forms);
  const PageRun unbalanced(resources, "q 2 w q 3 w /Y Do 0 0 m 1 1 l S Q Q", forms);
  ASSERT_FALSE(balanced.device.calls.empty());
  ASSERT_FALSE(unbalanced.device.calls.empty());
  EXPECT_NE(balanced.device.calls.back().find(" w=3 "), std::string::npos);
  EXPECT_NE(unbalanced.device.calls.back().find(" w=2 "), std::string::npos);
}

// Three XObjects that cannot be drawn: a /PS subtype, a form without BBox and a name absent from
// the resources. Each is passed over without a device call, and the single recorded fill, with its
// empty path, is the page's own.
TEST(InterpreterForms, UnusableXObjectsAreIgnored) {
  const PageRun run("<< /XObject << /P 4 0 R /B 5 0 R >> >>", "/P Do /B Do /Missing Do f",
                    {"stream:/Subtype /PS|f", "stream:/Subtype /Form|f"});
  EXPECT_EQ(run.device.calls, std::vector<std::string>{"fill nz [] ctm=[1 0 0 1 0 0] gray(0)a1"});
}

// The hex digits 66 decode to the operator f. H draws one fill and N, having no BBox, draws none,
// yet the budget must end at its full starting value after both.
TEST(InterpreterForms, DecodedContentGoesBackToTheBudget) {
  // Hex-encoded content is owned once decoded, so it is charged while the form runs.
  const PageRun run("<< /XObject << /H 4 0 R /N 5 0 R >> >>", "/H Do /N Do",
                    {"stream:/Subtype /Form /BBox [0 0 1 1] /Filter /ASCIIHexDecode|66>",
                     "stream:/Subtype /Form /Filter /ASCIIHexDecode|66>"});
  EXPECT_EQ(count_prefix(run.device.calls, "fill "), 1u);
  ASSERT_TRUE(run.context.has_value());
  EXPECT_EQ(run.context->limits->decoded_content_budget, kDecodedContentBudget);
}

TEST(InterpreterForms, NestedInvocationLimit) {
  const std::string resources = "<< /XObject << /X 4 0 R >> >>";
  const std::vector<std::string> forms = {
      "stream:/Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /Y 5 0 R >> >>|f /Y Do",
      "stream:/Subtype /Form /BBox [0 0 100 100]|0 0 m 1 1 l S"};
  // Every new page context counts afresh: the nested form is drawn.
  PageRun fresh(resources, "/X Do", forms);
  EXPECT_EQ(count_prefix(fresh.device.calls, "stroke "), 1u);
  ASSERT_TRUE(fresh.context.has_value());
  InterpreterContext& context = *fresh.context;
  // Only Y is counted: X is invoked from the page at depth 0 and leaves the counter alone.
  EXPECT_EQ(context.limits->nested_invocations, 1u);

  // With the counter at its limit, forms at depth 0 still run but nested ones do not.
  context.limits->nested_invocations = kMaxNestedInvocations;
  // A second device keeps the calls of the first run out of the counts below.
  testing::RecordingDevice device;
  const auto& page = fresh.document->pages().front();
  // The page is interpreted again through the same context, because a new one would start with the
  // counter at zero.
  interpret_content(*page.content(), page.resources(), context, device);
  EXPECT_EQ(count_prefix(device.calls, "fill "), 1u);
  EXPECT_EQ(count_prefix(device.calls, "stroke "), 0u);
}

// The matrix takes pixel space to the unit square with the first row on top: for 4 by 2 pixels the
// scales are 1/4 and -1/2, so pixel corner (0, 0) lands on (0, 1) and (4, 2) on (1, 0). The image
// mask alone also records the fill paint, as it has no colours of its own.
TEST(InterpreterImages, ImageMapsToTheUnitSquareInAGroup) {
  const PageRun run("<< /XObject << /I 4 0 R /S 5 0 R >> >>", "0.5 g /I Do /S Do",
                    {"stream:/Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8|01234567",
                     "stream:/Subtype /Image /Width 1 /Height 1 /ImageMask true|0"});
  EXPECT_EQ(run.device.calls,
            (std::vector<std::string>{"push_group 1 blend 0", "image 4x2 ctm=[0.25 0 0 -0.5 0 1]", "pop_group",
                                      "push_group 1 blend 0", "image 1x1 ctm=[1 0 0 -1 0 1] stencil gray(0.5)a1",
                                      "pop_group"}));
}

TEST(InterpreterImages, InlineImagesNeedASize) {
  // The second image has width 0 and the third has no /H. Both are dropped, and reading still goes
  // on from one image to the next.
  const testing::BareRun run("BI /W 2 /H 1 /CS /G /BPC 8 ID \x01\x02 EI BI /W 0 /H 1 ID \x01 EI BI /W 1 ID \x01 EI");
  EXPECT_EQ(count_prefix(run.device.calls, "image 2x1"), 1u);
  EXPECT_EQ(count_prefix(run.device.calls, "image"), 1u);
}

}  // namespace
}  // namespace quirelet::pdf_interpret

namespace quirelet::pdf_interpret {
namespace {

// An image record read from `dict_text`, drawn while the state holds a soft mask.
std::vector<std::string> draw_with_state_mask(std::string_view dict_text) {
  const pdf_syntax::SyntaxDict dict = *pdf_syntax::SyntaxReader(quirelet::testing::bytes(dict_text))
                                           .read_dict(pdf_syntax::SyntaxContext::detached(false));
  ImageXObject image;
  // Size and dictionary are set separately, so the /Width in the text plays no part in the size;
  // the tests vary the dictionary for its mask entries.
  image.stream.dict = dict;
  image.width = 1;
  image.height = 1;
  InterpreterContext context = testing::bare_context();
  context.top().soft_mask = std::make_shared<SoftMask>();
  context.top().blend_mode = BlendMode::Multiply;
  testing::RecordingDevice device;
  device.record_state = true;
  context.draw_image(image, device);
  EXPECT_NE(context.top().soft_mask, nullptr);  // the state's own mask is back after the image
  return device.calls;
}

TEST(InterpreterImages, StateSoftMaskMovesIntoTheImageGroup) {
  // The group receives the state's mask and blend mode, and both are then cleared for the image
  // inside so that they take effect once, not twice. The mask is set again only after the group
  // has closed.
  EXPECT_EQ(draw_with_state_mask("<< /Width 1 >>"),
            (std::vector<std::string>{"push_group 1 mask blend 1", "soft_mask none", "blend 0",
                                      "image 1x1 ctm=[1 0 0 -1 0 1]", "pop_group", "soft_mask set"}));
  // An image with a mask entry of its own keeps the state's mask out of push_group. The presence
  // of the key is enough, as /SMaskInData 0 shows, and the blend mode is still passed on.
  for (const char* own : {"<< /SMask 5 0 R >>", "<< /SMaskInData 0 >>", "<< /Mask [0 0] >>"}) {
    SCOPED_TRACE(own);
    EXPECT_EQ(draw_with_state_mask(own).front(), "push_group 1 blend 1");
  }
}

}  // namespace
}  // namespace quirelet::pdf_interpret
