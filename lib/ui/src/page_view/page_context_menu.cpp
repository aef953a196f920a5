// The page's right-click menu: in form preparation, lining up, duplicating and deleting the
// selected fields and their properties; for a comment under the pointer, its text, reply, status,
// colour, checkmark, properties and deletion; anywhere else, a sticky note at the clicked point
// and the Comments panel.
#include <imgui.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "comments/comment_tool_logic.hpp"
#include "comments/comment_tools_area.hpp"
#include "comments/comments_area.hpp"
#include "comments/comments_logic.hpp"
#include "comments/comments_panel.hpp"
#include "dialogs/page_files_area.hpp"
#include "forms/field_arrangement.hpp"
#include "forms/field_copies.hpp"
#include "forms/form_page_area.hpp"
#include "page_view/page_links.hpp"
#include "quirelet/base/overloaded.hpp"
#include "quirelet/engine/page_words.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/menus.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

constexpr const char* kMenuId = "page_context_menu";

struct ArrangeEntry {
  const char* label;
  FieldArrangement arrangement;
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

// What the page view hands the menu for one frame: the document's state, what its permissions
// allow, and the two slots the menu's choice goes into, acted on once the menu is drawn.
struct PageContextMenuInputs {
  bool form_preparation = false;
  DocumentTab& tab;
  bool content_changes_allowed = false;
  std::span<const forms::FormField> fields;
  std::optional<FieldDialogRequest>& field_dialog;
  std::optional<PageMenuResult>& result;
  const render::DocumentInspection& inspection;
  std::string_view author;
  bool comment_changes_allowed = false;
};

// One entry; a click closes the menu.
bool menu_entry(ui::kit::Ui& ui, std::string_view label, bool enabled) {
  ui::kit::WidgetOptions options;
  options.enabled = enabled;
  const bool clicked = ui::kit::selectable_label(ui, false, label, options).clicked;
  if (clicked) ImGui::CloseCurrentPopup();
  return clicked;
}

// What every arrangement entry works on: the selection is copied once per frame, before the
// submenus are drawn.
struct ArrangeContext {
  const bool& changes_allowed;
  std::vector<engine::EditOperation>& pending;
  std::span<const forms::FormField> fields;
  FieldWidgetRef primary;
  std::vector<FieldWidgetRef> extra;
};

// One arrangement entry over the selected widgets, the primary one leading.
void context_menu_item(const ArrangeContext& context, ui::kit::Ui& ui, FieldArrangement kind, std::string_view label) {
  if (!menu_entry(ui, ui::tr(label), context.changes_allowed)) return;
  // Queued behind the edits still waiting rather than in their place: those are the
  // user's own changes (a drag, a typed value) and dropping them would lose them.
  if (auto op = arrange_fields(context.fields, context.primary, context.extra, kind)) {
    context.pending.push_back(std::move(*op));
  }
}

void arrangement_entries(const ArrangeContext& context, ui::kit::Ui& ui, std::span<const ArrangeEntry> entries) {
  for (const ArrangeEntry& entry : entries) context_menu_item(context, ui, entry.arrangement, entry.label);
}

void align_fields_menu(const ArrangeContext& context, ui::kit::Ui& ui) {
  arrangement_entries(context, ui, kAlign);
}

void distribute_fields_menu(const ArrangeContext& context, ui::kit::Ui& ui) {
  arrangement_entries(context, ui, kDistribute);
}

void same_size_fields_menu(const ArrangeContext& context, ui::kit::Ui& ui) {
  arrangement_entries(context, ui, kSameSize);
}

// The Align, Distribute and Same Size submenus over the selected widgets.
void arrange_fields_menu_entries(ui::kit::Ui& ui, FormPageDocument& doc, std::span<const forms::FormField> fields,
                                 const FieldWidgetRef& primary, const bool& arrangeable) {
  const ArrangeContext context{arrangeable, doc.deferred_operations, fields, primary, doc.extra};
  using Body = void (*)(const ArrangeContext&, ui::kit::Ui&);
  constexpr std::pair<const char*, Body> kMenus[] = {{"Align", align_fields_menu},
                                                     {"Distribute", distribute_fields_menu},
                                                     {"Set Fields to Same Size", same_size_fields_menu}};
  for (const auto& [title, body] : kMenus) {
    const ui::kit::SubmenuScope submenu(ui, ui::tr(title));
    if (submenu.open()) body(context, ui);
  }
}

}  // namespace

void PageContextMenu::open(DocumentTab& tab, const engine::DocumentSession& session,
                           std::span<const std::pair<std::uint64_t, PagePlacement>> pages) {
  const ImGuiIO& io = ImGui::GetIO();
  if (!io.MouseClicked[1] || !ImGui::IsWindowHovered()) return;
  const auto& info = session.inspection;
  // The menu belongs to the whole view: beside the pages it opens too, with what was picked
  // before, so the Comments panel stays one right-click away wherever the pointer is.
  ImGui::OpenPopup(kMenuId);
  const auto page =
      std::ranges::find_if(pages, [&](const auto& e) { return e.second.rect.contains(io.MousePos.x, io.MousePos.y); });
  PageViewState& view = tab.view;
  if (page == pages.end() || page->first >= info.pages.size()) {
    // A sticky note offered here would land where an earlier right-click was, not where the
    // user points now.
    view.context_target.reset();
    return;
  }
  view.selected_comment.reset();
  if (const auto hit = comment_at_view_point(info.annotations, page->first, page->second, info.pages[page->first],
                                             io.MousePos.x, io.MousePos.y)) {
    view.selected_comment = std::pair{info.annotations[*hit].page_index, info.annotations[*hit].annot_index};
  }
  view.context_target = std::pair{page->first, screen_to_display(page->second, io.MousePos.x, io.MousePos.y)};
}

void PageContextMenu::draw(DocumentTab& tab, const engine::DocumentSession& session) {
  if (!ImGui::BeginPopup(kMenuId)) return;
  std::optional<PageMenuResult> result;
  std::optional<FieldDialogRequest> field_dialog;
  FormPageDocument* form = form_page_.find(tab.document_id);
  const PageContextMenuInputs in{
      .form_preparation = form != nullptr && form->preparing,
      .tab = tab,
      .content_changes_allowed = form_page_.permitted(engine::CommandEnablement::ContentEditing),
      .fields = form != nullptr ? std::span<const forms::FormField>(form->fields) : std::span<const forms::FormField>(),
      .field_dialog = field_dialog,
      .result = result,
      .inspection = session.inspection,
      .author = app_.comment_tool_settings().author_name,
      .comment_changes_allowed = comment_tools_.editable(tab)};
  const auto edit = [&in](engine::EditOperation operation) {
    in.result = PageMenuResult{PageMenuResult::ApplyEdit{std::move(operation)}};
  };
  ui::kit::AccessNode node;
  node.id = ImGui::GetID("page_menu");
  node.role = ui::kit::Role::GenericContainer;
  node.label = "Page menu";
  {
    const ui::kit::ContainerScope container(app_.ui(), std::move(node));
    const auto item = [&](std::string_view label, bool enabled) { return menu_entry(app_.ui(), label, enabled); };
    PageViewState& view = in.tab.view;
    const render::CommentSummary* comment = nullptr;
    if (view.selected_comment) {
      for (const render::CommentSummary& c : in.inspection.annotations) {
        if (c.page_index == view.selected_comment->first && c.annot_index == view.selected_comment->second &&
            !c.in_reply_to) {
          comment = &c;
          break;
        }
      }
    }
    if (in.form_preparation && view.primary_field) {
      // Form preparation: the selected widgets lined up with the one that leads the selection.
      FormPageDocument& doc = *form;
      // A lone widget has nothing to line up with: the arrangements come with a second one.
      if (!doc.extra.empty()) {
        arrange_fields_menu_entries(app_.ui(), doc, in.fields, *view.primary_field, in.content_changes_allowed);
        ImGui::Separator();
      }
      if (item(ui::tr("Properties\u2026"), true))
        in.field_dialog = FieldDialogRequest{FieldDialogRequest::Properties{}};
      if (item(ui::tr("Duplicate\u2026"), in.content_changes_allowed)) {
        in.field_dialog = FieldDialogRequest{FieldDialogRequest::Duplicate{view.primary_field->full_name}};
      }
      ImGui::Separator();
      if (item(ui::tr(doc.extra.empty() ? "Delete" : "Delete selected fields"), in.content_changes_allowed)) {
        if (auto op = take_field_selection(view.primary_field, doc.extra))
          doc.deferred_operations.push_back(std::move(*op));
      }
    } else if (comment != nullptr) {
      const render::CommentSummary& c = *comment;
      const bool editable = in.comment_changes_allowed;
      const std::string author(in.author);
      const std::uint64_t page = c.page_index;
      const std::uint64_t index = c.annot_index;
      if (item(ui::tr("Edit text\u2026"), editable)) {
        comment_tools_.open_composer(in.tab, edit_composer_for(c, {c.rect[2], c.rect[3]}));
      }
      if (item(ui::tr("Reply"), editable)) {
        // The Comments panel shows the selected comment's reply field; it scrolls to it and the
        // keyboard goes there.
        comments_.scroll_to_selected(in.tab.document_id);
        in.result = PageMenuResult{PageMenuResult::OpenCommentsPanel{}};
      }
      std::optional<engine::EditOperation> chosen;
      comment_context_submenus(app_.ui(), chosen, author, c, editable);
      if (chosen) edit(std::move(*chosen));
      const bool marked = review_of(in.inspection.annotations, c).marked;
      if (item(ui::tr(marked ? "Remove checkmark" : "Mark with checkmark"), editable)) {
        edit(engine::EditOperation::SetCheckmark{author, page, index, !marked});
      }
      // Copying and taking over the style change nothing in the document: the permissions leave them.
      if (item(ui::tr("Copy text"), true)) ImGui::SetClipboardText(c.contents.value_or("").c_str());
      ImGui::Separator();
      if (item(ui::tr("Delete"), editable && !c.locked)) {
        view.selected_comment.reset();
        edit(engine::EditOperation::DeleteComment{page, index});
      }
      if (item(ui::tr("Properties\u2026"), editable)) {
        in.result = PageMenuResult{PageMenuResult::CommentProperties{page, index}};
      }
      if (item(ui::tr("Make Current Properties Default"), comment_tool_for(c).has_value())) {
        app_.make_comment_style_default(page, index);
      }
    } else {
      if (view.context_target && item(ui::tr("Add a sticky note here"), in.comment_changes_allowed)) {
        CommentComposer composer;
        composer.kind = ComposerKind::StickyNote;
        const auto& [page, at] = *view.context_target;
        composer.page = page;
        if (page < in.inspection.pages.size()) {
          const auto [x, y] = engine::display_to_user(at[0], at[1], render::page_geometry(in.inspection.pages[page]));
          composer.point = {x, y};
          comment_tools_.open_composer(in.tab, std::move(composer));
        }
      }
      if (item(ui::tr("Comments panel"), true)) in.result = PageMenuResult{PageMenuResult::OpenCommentsPanel{}};
    }
  }
  ImGui::EndPopup();
  act_on(std::move(result), std::move(field_dialog));
}

void PageContextMenu::act_on(std::optional<PageMenuResult> result, std::optional<FieldDialogRequest> field_dialog) {
  if (field_dialog) {
    std::visit(
        base::Overloaded{
            [&](const FieldDialogRequest::Properties&) { (void)app_.run_command("form.field.properties"); },
            [&](const FieldDialogRequest::Duplicate& d) { page_files_.open_duplicate_field_dialog(d.full_name); },
        },
        field_dialog->kind);
  }
  if (!result) return;
  std::visit(
      base::Overloaded{
          [&](PageMenuResult::ApplyEdit& e) { (void)app_.apply_edit(e.operation); },
          [&](const PageMenuResult::OpenCommentsPanel&) { (void)app_.run_command("comment.list"); },
          [&](const PageMenuResult::CommentProperties& p) { comments_.open_comment_properties({p.page, p.index}); },
      },
      result->kind);
}

}  // namespace quirelet::gui
