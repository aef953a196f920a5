// The Document Properties rules apart from drawing: which edits the copies become, and the
// texts of the read-only rows.
#include <gtest/gtest.h>

#include <cmath>

#include "dialogs/dialog_properties_logic.hpp"

namespace quirelet::gui {
namespace {

using engine::EditOperation;

// Tests the dialog's logic as plain functions, with no window. The edit tests feed stored values
// and drafts to properties_edits, and this helper flattens the resulting variants into short
// strings so that content and order are compared in one step. The view tests change one field of a
// copy at a time, and the row tests compare finished texts, down to the security rows derived from
// permission bits. Info entries keep their key and value, a view edit becomes just "view", and
// another kind becomes "?" so that it cannot pass unnoticed.
std::vector<std::string> described(const std::vector<EditOperation>& edits) {
  std::vector<std::string> out;
  for (const EditOperation& edit : edits) {
    if (const auto* info = std::get_if<EditOperation::SetInfoEntry>(&edit.kind)) {
      out.push_back(info->key + "=" + info->value);
    } else if (std::holds_alternative<EditOperation::SetInitialView>(edit.kind)) {
      out.emplace_back("view");
    } else {
      out.emplace_back("?");
    }
  }
  return out;
}

TEST(PropertiesEdits, OnlyTrimmedDifferencesBecomeEditsInKeyOrderThenTheView) {
  // The four places stand for Title, Author, Subject and Keywords, in that order; the expected
  // edits follow it whichever fields changed.
  const std::array<std::string, 4> stored = {"Report", "Ann", "Sales", "q3"};
  engine::InitialViewSettings view;
  engine::InitialViewSettings continuous;
  continuous.page_layout = organize::InitialPageLayout::OneColumn;
  struct Case {
    std::array<std::string, 4> typed;
    engine::InitialViewSettings draft_view;
    // The info draft below always belongs to document 1, so the value 2 here makes the two drafts
    // disagree about their document.
    std::uint64_t view_document;
    std::vector<std::string> edits;
  };
  // Trimming serves only the comparison, not the value written: "Report " equals "Report" and
  // gives no edit, while " q4 " differs from "q3" and is stored with its spaces. Clearing a field
  // is an edit with an empty value, as "Author=" shows.
  const Case cases[] = {
      {stored, view, 1, {}},
      {{"Report ", "Ann", "Sales", "q3"}, view, 1, {}},
      {{"Report 2", "Ann", "Sales", "q3"}, view, 1, {"Title=Report 2"}},
      {{"Report", "", "Sales", "q3"}, view, 1, {"Author="}},
      {{"Report", "Ann", "Sales 2", " q4 "}, continuous, 1, {"Subject=Sales 2", "Keywords= q4 ", "view"}},
      // A view copy of another document is never compared.
      {stored, continuous, 2, {}},
  };
  for (const Case& c : cases) {
    const InfoDraft info{1, c.typed};
    const InitialViewDraft draft{c.view_document, c.draft_view};
    EXPECT_EQ(described(properties_edits(stored, view, info, &draft)), c.edits) << c.typed[0] << "/" << c.typed[3];
  }
  // A null view draft means there is no view copy to compare, and unchanged texts then give no
  // edits at all.
  EXPECT_TRUE(properties_edits(stored, view, InfoDraft{1, stored}, nullptr).empty());
}

TEST(PropertiesEdits, ViewsDifferByEveryFieldAndByPercentageOnlyForPercentages) {
  using Kind = organize::InitialMagnification::Kind;
  engine::InitialViewSettings base;
  // `base` is captured by reference, so the changes made to it further down apply to later calls.
  // Each call alters a fresh copy, so no change carries over to the next check.
  const auto changed = [&](auto change) {
    engine::InitialViewSettings other = base;
    change(other);
    return initial_views_differ(base, other);
  };
  // The unchanged copy comes first: without it, a comparison that always reported a difference
  // would pass the checks that follow.
  EXPECT_FALSE(changed([](auto&) {}));
  EXPECT_TRUE(changed([](auto& v) { v.hide_toolbar = true; }));
  EXPECT_TRUE(changed([](auto& v) { v.right_to_left = true; }));
  EXPECT_TRUE(changed([](auto& v) { v.open_page = 2; }));
  EXPECT_TRUE(changed([](auto& v) { v.lang = "fr-CA"; }));
  EXPECT_TRUE(changed([](auto& v) { v.page_mode = organize::InitialPageMode::Outlines; }));
  // A leftover percentage of a named magnification is not a difference.
  EXPECT_FALSE(changed([](auto& v) { v.magnification.percent = 125; }));
  // With the kind now Percent the number counts: 125 against 125 is equal, 125 against 150 is not.
  base.magnification = {Kind::Percent, 125};
  EXPECT_FALSE(changed([](auto&) {}));
  EXPECT_TRUE(changed([](auto& v) { v.magnification.percent = 150; }));
  // The copy holds the same NaN as `base`, yet the views differ, because NaN compares unequal even
  // to itself.
  base.magnification.percent = std::nan("");
  EXPECT_TRUE(changed([](auto&) {})) << "a NaN percentage is never equal";
}

TEST(PropertiesRows, SizesFontsAndPercentagesReadAsShown) {
  // Units step by 1024: 512 stays in bytes and so appears twice, 2048 / 1024 gives 2.0 KB, and
  // 1572864 / 1048576 gives 1.5 MB.
  EXPECT_EQ(file_size_text(512), "512 bytes (512 bytes)");
  EXPECT_EQ(file_size_text(2048), "2.0 KB (2048 bytes)");
  EXPECT_EQ(file_size_text(1572864), "1.5 MB (1572864 bytes)");
  // Page sizes come in points, 72 to the inch: 612 / 72 = 8.50 and 792 / 72 = 11.00.
  EXPECT_EQ(page_size_text(612, 792), "8.50 \u00d7 11.00 in");
  struct Font {
    render::FontSummary font;
    const char* text;
  };
  // The font's name is not part of the text. A missing encoding drops its separator as well, and a
  // font that is not embedded reads as substituted.
  const Font fonts[] = {
      {{"Arial", "TrueType", "WinAnsiEncoding", true, true}, "TrueType \u00b7 WinAnsiEncoding \u00b7 Embedded subset"},
      {{"Helvetica", "Type1", std::nullopt, false, false}, "Type1 \u00b7 Not embedded (substituted)"},
      {{"Body", "Type0", "Identity-H", true, false}, "Type0 \u00b7 Identity-H \u00b7 Embedded"},
  };
  for (const Font& f : fonts) EXPECT_EQ(font_description(f.font), f.text);
  EXPECT_EQ(percent_text(125), "125%");
  // Noise from floating-point arithmetic must not reach the text.
  EXPECT_EQ(percent_text(110.0000001), "110%");
}

// The closed Navigation tab box: the page mode's name with two of them spelled out, so only
// "Page Only" and "Pages Panel and Page" match the open list's labels.
TEST(PropertiesRows, TheClosedNavigationTextComesFromThePageModesName) {
  const struct {
    std::size_t mode;
    const char* name;
    const char* closed;
  } cases[] = {{0, "PageOnly", "Page Only"},
               {1, "Bookmarks", "Bookmarks"},
               {2, "Pages", "Pages Panel and Page"},
               {3, "Attachments", "Attachments"},
               {4, "Layers", "Layers"}};
  // Both functions take the same index, so reordering the modes breaks these cases.
  for (const auto& c : cases) {
    EXPECT_EQ(page_mode_name(c.mode), c.name);
    EXPECT_EQ(navigation_closed_text(c.mode), c.closed);
  }
}

TEST(PropertiesRows, SecurityRowsFollowThePermissionBits) {
  using Rows = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(security_rows(std::nullopt),
            (Rows{{"Security method", "No security"}, {"Restrictions", "None \u2014 everything is allowed"}}));
  // 128-bit RC4 opened with the user password, printing only.
  engine::EncryptionInfo user{"RC4, 128-bit", static_cast<std::int32_t>(0xFFFFF0C4), false, false, false};
  // The low bits 0xC4 hold the print bit 0x4 but not 0x8, 0x10 or 0x20, and 0x100 to 0x800 are
  // clear as well. Printing without 0x800 is low resolution, and every other right is refused.
  EXPECT_EQ(security_rows(user), (Rows{{"Security method", "Password security"},
                                       {"Encryption", "RC4, 128-bit"},
                                       {"Opened with", "User password"},
                                       {"Printing", "Low resolution"},
                                       {"Changing the document", "Not allowed"},
                                       {"Document assembly", "Not allowed"},
                                       {"Content copying", "Not allowed"},
                                       {"Content copying for accessibility", "Not allowed"},
                                       {"Commenting", "Not allowed"},
                                       {"Filling of form fields", "Not allowed"}}));
  // The permission bits stay those of `user`, so the changed rows show that owner access overrides
  // them.
  engine::EncryptionInfo owner = user;
  owner.full_access = owner.opened_with_owner = true;
  const Rows as_owner = security_rows(owner);
  EXPECT_EQ(as_owner[2].second, "Owner password (no restrictions apply)");
  EXPECT_EQ(as_owner[3].second, "High resolution");
  // Rows are picked by position from here on: 2 is how the file was opened, 3 is printing, and the
  // individual rights start at 4.
  for (std::size_t i = 4; i < as_owner.size(); ++i) EXPECT_EQ(as_owner[i].second, "Allowed") << as_owner[i].first;
  // Pending protection: fill forms through 0x100 alone, assembly through 0x400 alone.
  engine::EncryptionInfo pending{"AES, 256-bit", static_cast<std::int32_t>(0xFFFFF0C0 | 0x100 | 0x400 | 0x804), false,
                                 false, true};
  // The bits add up to 0xFFFFFDC4. Both 0x4 and 0x800 are set, so printing is high resolution,
  // while 0x8 and 0x20 are clear.
  const Rows rows = security_rows(pending);
  EXPECT_EQ(rows[2].second, "\u2014 (protection is applied when you save)");
  EXPECT_EQ(rows[3].second, "High resolution");
  EXPECT_EQ(rows[4].second, "Not allowed");
  // Assembly is allowed although changing the document is not, so 0x400 is enough without 0x8.
  EXPECT_EQ(rows[5].second, "Allowed");
  // Likewise 0x100 allows filling in forms while commenting, which needs 0x20, stays refused.
  EXPECT_EQ(rows[9].second, "Allowed");
  EXPECT_EQ(rows[8].second, "Not allowed");
}

}  // namespace
}  // namespace quirelet::gui
