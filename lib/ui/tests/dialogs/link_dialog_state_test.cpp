// The link dialog's record: what may be confirmed, the edit confirming makes, and a link read
// back for editing.
#include "dialogs/link_dialog_state.hpp"

#include <gtest/gtest.h>

namespace quirelet::gui {
namespace {

using engine::EditOperation;

TEST(LinkDialogRecord, AWebAddressMustBeMoreThanTheSchemeAlone) {
  const std::pair<const char*, bool> addresses[] = {
      {"https://", false}, {"  https://  ", false},     {"http://", true}, {"abc", false},
      {"abcd", true},      {"https://a.example", true}, {"", false},
  };
  for (const auto& [address, valid] : addresses) {
    LinkDialogState state;
    state.address = address;
    EXPECT_EQ(state.valid(), valid) << address;
    // The address stays as it was, so the refused ones show that it no longer matters once a page
    // is the destination.
    state.open_web_page = false;
    EXPECT_TRUE(state.valid()) << "a page destination can always be confirmed";
  }
}

TEST(LinkDialogRecord, ConfirmingMakesOneEdit) {
  LinkDialogState created = LinkDialogState::for_link(2, std::array<double, 4>{10, 20, 110, 40}, nullptr);
  created.address = "  https://a.example/x ";
  const EditOperation add = link_dialog_operation(created);
  const auto* link = add.get_if<EditOperation::AddLink>();
  // A different kind of edit gives a null pointer here, and the assertion ends the test before the
  // reads below.
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->page, 2u);
  EXPECT_EQ(link->rect, (engine::PdfRect{10, 20, 110, 40}));
  EXPECT_EQ(link->target, annot::LinkTarget(annot::LinkTarget::Uri{"https://a.example/x"}));
  EXPECT_EQ(link->style, annot::LinkStyle{});

  annot::LinkInfo stored;
  stored.page = 0;
  stored.index = 3;
  stored.rect = {1, 2, 3, 4};
  stored.target = annot::LinkTarget::Page{4};
  stored.style.width = 1.5;
  stored.style.border = true;
  LinkDialogState edited = LinkDialogState::for_link(0, std::nullopt, &stored);
  EXPECT_EQ(edited.mode, LinkDialogMode::Edit);
  EXPECT_FALSE(edited.open_web_page);
  // Stored pages count from 0 and the dialog's from 1: page 4 is shown as 5, and the 1 entered
  // below goes back as 0.
  EXPECT_EQ(edited.target_page, 5u);
  EXPECT_EQ(edited.address, "https://");
  edited.target_page = 1;
  const EditOperation set = link_dialog_operation(edited);
  const auto* change = set.get_if<EditOperation::SetLinkProperties>();
  ASSERT_NE(change, nullptr);
  EXPECT_EQ(change->index, 3u);
  // No rectangle was passed to for_link, so the edit carries none.
  EXPECT_FALSE(change->rect.has_value());
  EXPECT_EQ(change->target, std::optional<annot::LinkTarget>(annot::LinkTarget::Page{0}));
  EXPECT_EQ(change->style, std::optional<annot::LinkStyle>(stored.style));

  // A target that is neither a web address nor a page number opens as a page destination, at page
  // 1.
  stored.target = annot::LinkTarget::Other{"named destination"};
  const LinkDialogState named = LinkDialogState::for_link(0, std::nullopt, &stored);
  EXPECT_FALSE(named.open_web_page);
  EXPECT_EQ(named.target_page, 1u);
}

TEST(LinkDialogRecord, DashedAndUnderlineExcludeEachOther) {
  LinkDialogState state;
  choose_link_line_style(state, LineStyle::Underline);
  // Underline is chosen first so that Dashed has a flag to clear.
  choose_link_line_style(state, LineStyle::Dashed);
  EXPECT_TRUE(state.dashed);
  EXPECT_FALSE(state.underline);
  EXPECT_EQ(link_line_style(state), LineStyle::Dashed);
  choose_link_line_style(state, LineStyle::Solid);
  EXPECT_EQ(link_line_style(state), LineStyle::Solid);
}

}  // namespace
}  // namespace quirelet::gui
