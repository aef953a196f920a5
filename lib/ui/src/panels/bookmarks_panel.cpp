// The Bookmarks panel: the outline as an indented tree that follows its items' pages, filters by
// the search text, renames in place and changes the outline through each row's menu.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>

#include "panels/panels_draw.hpp"
#include "panels/target_flash.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/rows.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

// Outlines from outside can nest without end; rows deeper than this are not drawn.
constexpr std::size_t kDeepest = 64;
constexpr float kRowHeight = 28;
// The chevron's square and the space after it: the title starts this far after the indent.
constexpr float kChevronRoom = 20;
// The chevron and the title stand this far below the row's top.
constexpr float kRowInset = 6;
constexpr float kPageLabelSize = 11;

struct BookmarkTreeContext {
  PanelFrame& frame;
  const BookmarkMatchSet& visible;
  bool filtering = false;
  bool editable = false;
};

// A page label's width on one line, in the rows' label face.
float page_label_width(std::string_view text) {
  return ImGui::GetFont()->CalcTextSizeA(kPageLabelSize, FLT_MAX, 0, text.data(), text.data() + text.size()).x;
}

// Whether a page label fits the 72 points beside the title.
bool fits_page_label_width(std::string_view text) {
  return page_label_width(text) <= 72;
}

// One entry of a row's menu: a click puts its action in the slot and closes the menu.
void bookmark_menu_item(ui::kit::Ui& ui, const std::string& label, bool enabled, const BookmarkAction& action,
                        std::optional<BookmarkAction>& slot) {
  if (ui::kit::selectable_label(ui, false, label, {.enabled = enabled, .id = {}}).clicked) {
    slot = action;
    ImGui::CloseCurrentPopup();
  }
}

std::string path_id(const BookmarkPath& path) {
  std::string id = "bm";
  for (const std::uint64_t i : path) id += "." + std::to_string(i);
  return id;
}

void bookmark_row_menu(BookmarkTreeContext& tree, const BookmarkPath& path, std::uint64_t siblings) {
  ui::kit::Ui& ui = tree.frame.ui;
  const BookmarkMenuRules rules = bookmark_menu_rules(path.back(), siblings, path.size());
  const std::string current = std::to_string(tree.frame.tab.current_page + 1);
  struct Entry {
    std::string label;
    bool enabled;
    BookmarkAction action;
  };
  const Entry entries[] = {
      {std::string(ui::tr("Rename")), true, bookmark_action::StartRename{path}},
      {ui::fill_placeholders(ui::tr("Set to current page ({n})"), {{"n", current}}), true,
       bookmark_action::SetToCurrentPage{path}},
      {std::string(ui::tr("Move up")), rules.move_up, bookmark_action::MoveUp{path}},
      {std::string(ui::tr("Move down")), rules.move_down, bookmark_action::MoveDown{path}},
      {std::string(ui::tr("Indent")), rules.indent, bookmark_action::Indent{path}},
      {std::string(ui::tr("Outdent")), rules.outdent, bookmark_action::Outdent{path}},
      {std::string(ui::tr("Delete")), true, bookmark_action::Delete{path}},
  };
  for (std::size_t i = 0; i < std::size(entries); ++i) {
    if (i == 2 || i == 6) ImGui::Separator();
    bookmark_menu_item(ui, entries[i].label, entries[i].enabled, entries[i].action, tree.frame.area.bookmark_action);
  }
}

void bookmark_rename_editor(BookmarkTreeContext& tree, const render::OutlineItem& item, const BookmarkPath& path,
                            float indent) {
  BookmarkRenameState& rename = *tree.frame.area.bookmark_rename;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + indent + kChevronRoom);
  const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  const auto field = ui::kit::text_field(
      tree.frame.ui, ui::tr("Bookmark title"), rename.text,
      {.hint = {}, .request_focus = !rename.focused, .width = std::max(40.0F, ImGui::GetContentRegionAvail().x - 8)});
  if (field.has_focus) rename.focused = true;
  if (escape && rename.focused) {
    tree.frame.area.bookmark_rename.reset();
    return;
  }
  if (rename.focused && !field.has_focus) {
    const std::string text(base::trim_unicode_white_space(rename.text));
    tree.frame.area.bookmark_rename.reset();
    if (!text.empty() && text != item.title) tree.frame.area.bookmark_action = bookmark_action::Rename{path, text};
  }
}

void bookmark_row(BookmarkTreeContext& tree, const render::OutlineItem& item, BookmarkPath& path,
                  std::uint64_t siblings) {
  if (tree.filtering && !tree.visible.contains(path)) return;
  PanelFrame& frame = tree.frame;
  const std::string id = path_id(path);
  const ui::kit::IdGuard scope(id.c_str());
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID open_key = ImGui::GetID("open");
  const bool default_open = path.size() == 1 || item.open;
  if (frame.area.expand_request) storage->SetBool(open_key, path.size() - 1 < frame.area.expand_request->level);
  // Without a filter a row follows its own state only: "Collapse all bookmarks" closes the branch
  // of the selected bookmark as well; the search keeps that bookmark shown through the match set.
  const bool open = tree.filtering || storage->GetBool(open_key, default_open);
  const float indent = static_cast<float>(path.size() - 1) * 16;
  const bool renaming = frame.area.bookmark_rename && frame.area.bookmark_rename->path == path;
  if (renaming) {
    bookmark_rename_editor(tree, item, path, indent);
  } else {
    // The row spans the tree from its left edge at every depth; the chevron and the title stand
    // at the indent inside it.
    const ImVec2 start = ImGui::GetCursorPos();
    const float width = std::max(60.0F, ImGui::GetContentRegionAvail().x);
    const bool selected = frame.area.selected_bookmark == path;
    ImFont* label_face = ImGui::GetFont();
    std::string label;
    if (item.destination && item.destination->page_index < frame.session.inspection.pages.size()) {
      label = fit_page_label(frame.session.inspection.pages[item.destination->page_index].label, fits_page_label_width);
    }
    const float label_width = label.empty() ? 0 : page_label_width(label);
    // A long title wraps and makes its row taller; top-level titles are set in the medium face,
    // which arrives a frame after it is first asked for.
    ImFont* medium = path.size() == 1 ? frame.ui.context().font(ui::kMediumFamily, ImGui::GetFontSize()) : nullptr;
    ImFont* face = medium != nullptr ? medium : ImGui::GetFont();
    // A face is baked at its size in pixels; text is set at the interface's size in points.
    const float text_size = ImGui::GetFontSize();
    const float title_left = indent + kChevronRoom;
    const float wrap = std::max(60.0F, width - title_left - label_width - 12);
    const ImVec2 title = face->CalcTextSizeA(text_size, FLT_MAX, wrap, item.title.c_str(), nullptr);
    const float height = std::max(kRowHeight, title.y + 12);
    // The chevron's button comes first, so that a click on it opens or closes the branch, not the
    // row; under a filter every shown row is open and the chevron only shows it.
    if (!item.children.empty() && !tree.filtering) {
      ImGui::SetCursorPos(ImVec2(start.x + indent, start.y + kRowInset));
      // A 16-point square of its own with the chevron drawn at 14 points inside it.
      const auto chevron = ui::kit::custom_widget(
          frame.ui, {.id = id + ".chevron", .size = {16, 16}, .label = ui::tr(open ? "Collapse" : "Expand")});
      if (chevron.clicked) storage->SetBool(open_key, !open);
      ImGui::SetCursorPos(start);
    }
    const auto row = ui::kit::row_button(frame.ui, item.title, ImVec2(width, height), selected, {.id = id});
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 min(static_cast<float>(row.rect.x0), static_cast<float>(row.rect.y0));
    const ImVec2 max(static_cast<float>(row.rect.x1), static_cast<float>(row.rect.y1));
    if (row.hovered || selected) {
      list->AddRectFilled(min, max, colour(selected ? frame.palette.selection : frame.palette.hover), 6);
    }
    // Painted over the row's fill: a hovered or selected row keeps its chevron.
    if (!item.children.empty()) {
      const ImVec2 corner(min.x + indent, min.y + kRowInset);
      ui::kit::paint_icon(frame.ui, corner, ImVec2(corner.x + 16, corner.y + 16),
                          open ? "chevron-down" : "chevron-right", 14, frame.palette.text_secondary);
    }
    list->AddText(face, text_size, ImVec2(min.x + title_left, min.y + kRowInset), colour(frame.palette.text),
                  item.title.c_str(), nullptr, wrap);
    // The page label ends at the row's right edge, centred on the first line's middle.
    if (!label.empty()) {
      const float label_height = label_face->CalcTextSizeA(kPageLabelSize, FLT_MAX, 0, label.c_str()).y;
      list->AddText(label_face, kPageLabelSize, ImVec2(max.x - label_width, min.y + 14 - label_height / 2),
                    colour(frame.palette.text_weak), label.c_str());
    }
    if (row.clicked && item.destination) {
      frame.area.selected_bookmark = path;
      frame.area.goto_page_request = NavigationRequest{item.destination->page_index, *item.destination};
      // Only a destination that frames an area has one to outline.
      if (const auto* fit = std::get_if<render::DestFitR>(&item.destination->view)) {
        frame.tab.view.highlight = TargetFlash{item.destination->page_index,
                                               {std::min(fit->left, fit->right), std::min(fit->bottom, fit->top),
                                                std::max(fit->left, fit->right), std::max(fit->bottom, fit->top)}};
      }
    }
    if (tree.editable) {
      if (row.double_clicked) frame.area.bookmark_action = bookmark_action::StartRename{path};
      if (row.secondary_clicked) ImGui::OpenPopup("bookmark_row_menu");
      if (ImGui::BeginPopup("bookmark_row_menu")) {
        bookmark_row_menu(tree, path, siblings);
        ImGui::EndPopup();
      }
    }
  }
  if (!open || path.size() >= kDeepest) return;
  for (std::size_t c = 0; c < item.children.size(); ++c) {
    path.push_back(c);
    bookmark_row(tree, item.children[c], path, item.children.size());
    path.pop_back();
  }
}

}  // namespace

void draw_bookmarks(PanelFrame& frame) {
  const auto& outline = frame.session.inspection.outline;
  if (outline.empty()) return panel_empty_state(frame, "bookmark", "This document has no bookmarks.");
  const std::string query = bookmark_query(frame.area.bookmark_search);
  BookmarkMatchSet visible = bookmark_matches(outline, query, frame.area.selected_bookmark);
  if (!query.empty() && visible.empty()) {
    ui::kit::label(frame.ui, ui::tr("No matches."));
    return;
  }
  // The row being renamed stays shown while filtering.
  if (frame.area.bookmark_rename && !query.empty()) {
    const BookmarkPath& renamed = frame.area.bookmark_rename->path;
    for (std::size_t n = 1; n <= renamed.size(); ++n) {
      visible.insert(BookmarkPath(renamed.begin(), renamed.begin() + static_cast<std::ptrdiff_t>(n)));
    }
  }
  BookmarkTreeContext tree{frame, visible, !query.empty(), outline_editable(frame)};
  BookmarkPath path;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    path.assign(1, i);
    bookmark_row(tree, outline[i], path, outline.size());
  }
}

}  // namespace quirelet::gui
