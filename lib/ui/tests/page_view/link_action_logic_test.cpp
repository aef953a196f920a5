// What a click on an action link comes to without a window: the listed link it stands for, the
// notices for actions that are not carried out, and layer changes in the engine's codes.
#include "page_view/link_action_logic.hpp"

#include <gtest/gtest.h>

namespace quirelet::gui {
namespace {

annot::LinkInfo listed(std::uint64_t page, std::uint64_t index, annot::LinkRect rect, annot::LinkTarget target) {
  annot::LinkInfo info;
  info.page = page;
  info.index = index;
  info.rect = rect;
  info.target = std::move(target);
  return info;
}

TEST(LinkActionLogic, TheListedLinkMatchesPageRectangleAndActionType) {
  const std::vector<annot::LinkInfo> links = {
      listed(0, 0, {10, 10, 60, 40}, annot::LinkToPage{2}),
      listed(0, 1, {10, 10, 60, 40}, annot::LinkToOther{"Launch"}),
      listed(0, 2, {10, 10, 60, 40}, annot::LinkToOther{"JavaScript"}),
      listed(1, 0, {10, 10, 60, 40}, annot::LinkToOther{"JavaScript"}),
      listed(1, 3, {10.004, 50, 60, 80}, annot::LinkToOther{"Named"}),
  };
  render::LinkSummary link;
  link.rect = {10, 10, 60, 40};
  const struct {
    const char* name;
    std::uint64_t page;
    render::Rect4 rect;
    const char* type;
    std::optional<std::size_t> found;
  } cases[] = {
      {"the same rectangle with another type is passed over", 0, {10, 10, 60, 40}, "JavaScript", 2},
      {"the page counts", 1, {10, 10, 60, 40}, "JavaScript", 3},
      {"within a hundredth of a point", 1, {10, 50, 60, 80}, "Named", 4},
      {"a page link is never an action", 0, {10, 10, 60, 40}, "GoTo", std::nullopt},
      {"another rectangle", 0, {10, 10, 61, 40}, "Launch", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    link.page_index = c.page;
    link.rect = c.rect;
    EXPECT_EQ(find_listed_link(links, link, c.type), c.found);
  }
}

TEST(LinkActionLogic, RefusedActionsSayWhatWasAskedAndThatNothingRan) {
  const struct {
    const char* type;
    std::optional<std::string> file;
    const char* notice;
  } cases[] = {
      {"Launch", "/usr/bin/xterm",
       "A link in this document asks to open /usr/bin/xterm. Vellumor doesn't open files or start programs from "
       "documents."},
      {"Launch", std::nullopt,
       "A link in this document asks to start a program or open a file. Vellumor doesn't open files or start "
       "programs from documents."},
      {"GoToR", "other.pdf",
       "A link in this document goes to another file, other.pdf, which Vellumor doesn't open from links. Open it "
       "yourself if you trust it."},
      {"GoToE", "",
       "A link in this document goes to another file which Vellumor doesn't open from links. Open it yourself if "
       "you trust it."},
      {"Thread", std::nullopt, "Thread actions run in the JavaScript engine (M6)"},
  };
  for (const auto& c : cases) EXPECT_EQ(unfollowed_link_notice(c.type, c.file), c.notice) << c.type;
}

TEST(LinkActionLogic, LayerChangesKeepTheirOrderAndTheirOperation) {
  render::SetOcgState link;
  link.changes = {
      {render::OcgOperation::Off, {9, 0}}, {render::OcgOperation::Toggle, {4, 1}}, {render::OcgOperation::On, {7, 0}}};
  forms::SetOcgStateAction button;
  button.changes = {{forms::OcgState::Off, {9, 0}}, {forms::OcgState::Toggle, {4, 1}}, {forms::OcgState::On, {7, 0}}};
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
