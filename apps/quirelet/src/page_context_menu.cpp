// The page's right-click menu: in form preparation, lining up, duplicating and deleting the
// selected fields and their properties; for a comment under the pointer, copying its text and deleting it; anywhere
// else, the Comments panel.
#include <imgui.h>

#include "app.hpp"
#include "field_arrangement.hpp"
#include "field_copies.hpp"
#include "page_links.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/menus.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// OpenPopup and BeginPopup must be given the same id at the same level of ImGui's ID stack, or the
// popup opened by open_page_menu is not found by draw_page_menu.
constexpr const char* kMenuId = "page_context_menu";

// A row of a submenu: the English label, translated only when drawn, and the arrangement handed to
// arrange_fields.
struct ArrangeEntry {
  const char* label;
  FieldArrangement arrangement;
};
// entries only views one of the arrays below; they have static storage, so the span stays valid.
struct ArrangeMenu {
  const char* title;
  std::span<const ArrangeEntry> entries;
};
constexpr ArrangeEntry kAlign[] = {{"Left", FieldArrangement::AlignLeft},
                                   {"Right", FieldArrangement::AlignRight},
                                   {"Top", FieldArrangement::AlignTop},
                                   {"Bottom", FieldArrangement::AlignBottom},
                                   {"Center vertically", FieldArrangement::CenterVertically},
                                   {"Center horizontally", FieldArrangement::CenterHorizontally}};
constexpr ArrangeEntry kDistribute[] = {{"Horizontally", FieldArrangement::DistributeHorizontally},
                                        {"Vertically", FieldArrangement::DistributeVertically}};
constexpr ArrangeEntry kSameSize[] = {{"Height", FieldArrangement::SameHeight},
                                      {"Width", FieldArrangement::SameWidth},
                                      {"Both", FieldArrangement::SameSize}};
// The submenus and their rows appear in the order of these tables.
constexpr ArrangeMenu kArrangeMenus[] = {
    {"Align", kAlign}, {"Distribute", kDistribute}, {"Set Fields to Same Size", kSameSize}};

}  // namespace

// Handles the right click itself: finds the page under the pointer, records the comment hit and
// the point clicked, and opens the popup. draw_page_menu then shows it from that recorded state.
// The hover test applies to the current ImGui window, so this has to be called inside the window
// that shows the pages.
void App::open_page_menu(DocumentTab& tab, const engine::DocumentSession& session,
                         std::span<const std::pair<std::uint64_t, PagePlacement>> pages) {
  const ImGuiIO& io = ImGui::GetIO();
  // Index 1 is the right button, and MouseClicked is set only in the frame of the press, so
  // holding the button does not reopen the menu.
  if (!io.MouseClicked[1] || !ImGui::IsWindowHovered()) return;
  const auto& info = session.inspection;
  const auto page =
      std::ranges::find_if(pages, [&](const auto& e) { return e.second.rect.contains(io.MousePos.x, io.MousePos.y); });
  // The page number of a placement is checked against the inspection before it indexes info.pages.
  if (page == pages.end() || page->first >= info.pages.size()) return;
  PageViewState& view = tab.view;
  // Cleared before the hit test, so a click beside the comments does not leave an earlier comment
  // as the menu's subject.
  view.selected_comment.reset();
  if (const auto hit = comment_at_view_point(info.annotations, page->first, page->second, info.pages[page->first],
                                             io.MousePos.x, io.MousePos.y)) {
    view.selected_comment = std::pair{info.annotations[*hit].page_index, info.annotations[*hit].annot_index};
  }
  // Kept at the time of the click, because the pointer moves on to the menu's rows afterwards.
  view.context_target = std::pair{page->first, screen_to_display(page->second, io.MousePos.x, io.MousePos.y)};
  ImGui::OpenPopup(kMenuId);
}

// Chooses one of three menus, in this order: the selected fields during form preparation, the
// selected comment, or the Comments panel entry.
void App::draw_page_menu(DocumentTab& tab, const engine::DocumentSession& session) {
  // EndPopup may only follow a BeginPopup that returned true, hence the early return.
  if (!ImGui::BeginPopup(kMenuId)) return;
  ui::kit::AccessNode node;
  node.id = ImGui::GetID("page_menu");
  node.role = ui::kit::Role::GenericContainer;
  node.label = "Page menu";
  {
    const ui::kit::ContainerScope container(ui_, std::move(node));
    // Draws one row and tells whether it was clicked, closing the popup if so. Callers act on the
    // result in the same frame.
    const auto item = [&](std::string_view label, bool enabled) {
      ui::kit::WidgetOptions options;
      options.enabled = enabled;
      const bool clicked = ui::kit::selectable_label(ui_, false, label, options).clicked;
      if (clicked) ImGui::CloseCurrentPopup();
      return clicked;
    };
    PageViewState& view = tab.view;
    const render::CommentSummary* comment = nullptr;
    if (view.selected_comment) {
      for (const render::CommentSummary& c : session.inspection.annotations) {
        // The selection is a pair of page and annotation index, looked up again each frame.
        // Replies are passed over; if nothing matches, comment stays null and the Comments panel
        // entry is offered.
        if (c.page_index == view.selected_comment->first && c.annot_index == view.selected_comment->second &&
            !c.in_reply_to) {
          comment = &c;
          break;
        }
      }
    }
    const auto preparing = form_page_.documents.find(tab.document_id);
    // With a primary field selected in form preparation, the field menu wins even if a comment was
    // also hit.
    if (preparing != form_page_.documents.end() && preparing->second.preparing && view.primary_field) {
      // Form preparation: the selected widgets lined up with the one that leads the selection.
      FormPageDocument& doc = preparing->second;
      const bool changeable = form_page_permitted(engine::EnablementClass::ContentEditing);
      // doc.extra holds the selected fields besides the primary one. Without any there is nothing
      // to line up, so the three submenus are left out.
      if (!doc.extra.empty()) {
        for (const ArrangeMenu& menu : kArrangeMenus) {
          const ui::kit::SubmenuScope submenu(ui_, ui::tr(menu.title));
          if (!submenu.open()) continue;
          for (const ArrangeEntry& entry : menu.entries) {
            if (!item(ui::tr(entry.label), changeable)) continue;
            // arrange_fields may return no operation, and then nothing is queued. Field edits go
            // to doc.pending, whereas deleting a comment calls apply_edit at once.
            if (auto op = arrange_fields(doc.fields, *view.primary_field, doc.extra, entry.arrangement)) {
              doc.pending.push_back(std::move(*op));
            }
          }
        }
        ImGui::Separator();
      }
      if (item(ui::tr("Properties\u2026"), true)) (void)dispatch_command("form.field.properties");
      if (item(ui::tr("Duplicate\u2026"), changeable)) open_duplicate_field_dialog(view.primary_field->full_name);
      ImGui::Separator();
      if (item(ui::tr(doc.extra.empty() ? "Delete" : "Delete selected fields"), changeable)) {
        if (auto op = take_field_selection(view.primary_field, doc.extra)) doc.pending.push_back(std::move(*op));
      }
    } else if (comment != nullptr) {
      engine::CommandSpec commenting;
      // Only the enablement kind is set; the spec serves to ask the engine whether commenting is
      // available for this document.
      commenting.enablement.kind = engine::EnablementClass::Commenting;
      const bool editable = engine_.command_available(commenting, tab.document_id);
      // A comment without contents copies an empty text. The temporary string lives until the call
      // has returned.
      if (item("Copy text", true)) ImGui::SetClipboardText(comment->contents.value_or("").c_str());
      ImGui::Separator();
      if (item("Delete", editable && !comment->locked)) {
        // Both indices are copied first, because comment points into the session's annotations and
        // should not be relied on once the edit is applied.
        const engine::EditOperation::DeleteComment remove{comment->page_index, comment->annot_index};
        view.selected_comment.reset();
        apply_edit(remove);
      }
    } else if (item("Comments panel", true)) {
      (void)dispatch_command("comment.list");
    }
  }
  ImGui::EndPopup();
}

}  // namespace quirelet::gui
