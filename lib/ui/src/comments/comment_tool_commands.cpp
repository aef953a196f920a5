// The commands that choose a comment tool or the Redact tool (marking text already selected at
// once), the file a new attachment carries, and what the control channel reports of the comment
// tools.

#include "app/document_tab.hpp"
#include "comments/comment_page_geometry.hpp"
#include "comments/comment_tools_area.hpp"
#include "quirelet/annot/summaries.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/text/sentence_noun.hpp"

namespace quirelet::gui {
namespace {

const char* composer_name(ComposerKind kind) {
  switch (kind) {
    case ComposerKind::StickyNote: return "sticky_note";
    case ComposerKind::TextBox: return "text_box";
    case ComposerKind::Callout: return "callout";
    case ComposerKind::InsertedText: return "inserted_text";
    case ComposerKind::ReplacementText: return "replacement_text";
    case ComposerKind::EditComment: return "edit_comment";
  }
  return "";
}

// The text marks that act at once on text already selected.
bool marks_selected_text(CommentTool tool) {
  return tool == CommentTool::Highlight || tool == CommentTool::Underline || tool == CommentTool::Strikethrough ||
         tool == CommentTool::Squiggly;
}

// The quadrilaterals of the active tab's text selection, which is let go of once they are taken.
std::optional<SelectedText> take_selected_text(DocumentTab* tab, const engine::Engine& engine) {
  if (tab == nullptr) return std::nullopt;
  const engine::DocumentSession* session = engine.find(tab->document_id);
  if (session == nullptr) return std::nullopt;
  auto selected = selection_quads(tab->view, session->inspection.pages);
  if (selected) tab->view.text_selection.reset();
  return selected;
}

}  // namespace

bool CommentToolsArea::run_command(const engine::CommandSpec& command) {
  if (command.id == "redact.mark") {
    state_.cancel_gestures();
    app_.set_active_tool({ToolFamily::Redact, 0}, std::string(command.id));
    app_.show_tools_page("redact");
    // Text already selected is marked at once; the tool stays chosen for more.
    if (auto selected = take_selected_text(app_.active_tab(), app_.engine())) {
      (void)app_.apply_edit(redaction_.mark(selected->page, std::move(selected->quads)));
    }
    return true;
  }
  const auto tool = CommentTool::from_command_id(command.id);
  if (!tool) return false;
  select_comment_tool(*tool);
  // The comments a tool makes show in their panel, unless the user put that panel away.
  if (!panels_.side_panel && !panels_.comments_panel_closed) panels_.side_panel = SidePanel::Comments;
  if (!marks_selected_text(*tool)) return true;
  // The tool's own style, as when the text is selected after choosing it: one colour per tool
  // however the text came to be marked.
  if (auto selected = take_selected_text(app_.active_tab(), app_.engine())) {
    (void)app_.apply_edit(text_markup_operation(selected->page, state_.comment_tool_settings,
                                                state_.comment_tool_settings.author_name, *tool,
                                                std::move(selected->quads)));
  }
  return true;
}

void CommentToolsArea::select_comment_tool(CommentTool tool) {
  state_.cancel_gestures();
  state_.comment_tool_settings.remember_group_tool(tool);
  app_.set_active_tool({ToolFamily::Comment, static_cast<std::uint8_t>(tool)},
                       std::string(CommentTool::command_id(tool)));
}

void CommentToolsArea::attach_file_at(std::uint64_t page, annot::Point at) {
  platform::FileDialogSpec request;
  request.title = std::string(ui::tr("Attach a file"));
  app_.request_file_dialog(
      platform::FileDialogKind::OpenFile, std::move(request), DocumentBinding::of_active_tab(app_),
      [this, page, at](App&, std::vector<std::string> paths) { attach_picked_file(page, at, paths); });
}

void CommentToolsArea::attach_picked_file(std::uint64_t page, annot::Point at, const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  const std::string& path = paths.front();
  // Read whole, however large: the file is embedded as it is.
  auto data = read_file_bytes(path);
  if (!data) {
    app_.set_status(ui::fill_placeholders(ui::tr("Couldn't read {name}: {e}"), {{"name", path}, {"e", data.error()}}));
    return;
  }
  add_attachment_comment(page, at, display_file_name(path), std::move(*data));
}

void CommentToolsArea::add_attachment_comment(std::uint64_t page, annot::Point at, std::string name,
                                              std::vector<std::uint8_t> bytes) {
  annot::FileAttachment attachment;
  attachment.position = at;
  attachment.file_name = std::move(name);
  attachment.data = std::move(bytes);
  const bool added = app_.apply_edit(styled_comment_operation(page, state_.comment_tool_settings,
                                                              state_.comment_tool_settings.author_name,
                                                              CommentTool::AttachFile, std::move(attachment), {}));
  if (added && !state_.comment_tool_settings.keep_tool_selected) app_.set_active_tool({}, {});
}

void CommentToolsArea::make_style_default(std::uint64_t page, std::uint64_t index) {
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* session = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
  if (session == nullptr || !session->document) return;
  const render::CommentSummary* comment = find_comment(session->inspection.annotations, page, index);
  if (comment == nullptr) return;
  const auto tool = comment_tool_for(*comment);
  if (!tool) return;
  const auto properties = annot::read_comment_properties(*session->document, page, index);
  if (!properties) return;
  std::optional<annot::RgbColor> colour;
  if (properties->color)
    colour = annot::RgbColor{(*properties->color)[0], (*properties->color)[1], (*properties->color)[2]};
  take_comment_style(state_.comment_tool_settings, *tool, colour, properties->border_width, properties->opacity);
  const std::string name = ui::noun_in_sentence(ui::tr(comment_tool_style_name(*tool)));
  app_.set_status(ui::fill_placeholders(ui::tr("New {tool} comments will look like this one"), {{"tool", name}}));
}

nlohmann::json CommentToolsArea::report() const {
  const CommentToolsState& st = state_;
  nlohmann::json drawing = nullptr;
  if (st.drawing) {
    nlohmann::json points = nlohmann::json::array();
    for (const annot::Point& p : st.drawing->points) points.push_back({p.x, p.y});
    drawing = {{"page", st.drawing->page + 1},
               {"tool", CommentTool::command_id(st.drawing->tool)},
               {"points", std::move(points)}};
  }
  nlohmann::json composer = nullptr;
  if (st.composer) {
    composer = {{"kind", composer_name(st.composer->kind)},
                {"page", st.composer->page + 1},
                {"point", {st.composer->point.x, st.composer->point.y}},
                {"text", st.composer->text}};
  }
  nlohmann::json selected = nullptr;
  if (const DocumentTab* tab = app_.active_tab(); tab != nullptr && tab->view.selected_comment) {
    selected = {{"page", tab->view.selected_comment->first + 1}, {"index", tab->view.selected_comment->second}};
  }
  // The page drawn without the selected signature: whether it is in, and whether an applied move
  // still shows over the page.
  nlohmann::json backdrop = nullptr;
  if (st.backdrop) {
    backdrop = {{"page", st.backdrop->page + 1},
                {"index", st.backdrop->index},
                {"ready", st.backdrop->texture.has_value()},
                {"carried", st.backdrop->carrying || st.backdrop->keep_showing}};
  }
  // The look each tool gives its next comment, by the tool's command id.
  nlohmann::json styles = nlohmann::json::object();
  for (const CommentToolStyle& entry : st.comment_tool_settings.comment_tool_styles) {
    const CommentStyle& style = entry.style;
    styles[std::string(CommentTool::command_id(entry.tool))] = {
        {"colour", {style.colour.r, style.colour.g, style.colour.b}},
        {"opacity", style.opacity},
        {"line_thickness", style.line_thickness}};
  }
  nlohmann::json groups = nlohmann::json::array();
  for (const CommentTool tool : st.comment_tool_settings.rail_comment_tools)
    groups.push_back(CommentTool::command_id(tool));
  return {{"drawing", std::move(drawing)},
          {"backdrop", std::move(backdrop)},
          {"group_tools", std::move(groups)},
          {"dragging", st.drag ? nlohmann::json(st.drag->mode == CommentDrag::Mode::Moving ? "move" : "resize")
                               : nlohmann::json(nullptr)},
          {"marking_area", st.area.has_value()},
          {"composer", std::move(composer)},
          {"selected_comment", std::move(selected)},
          {"keep_tool_selected", st.comment_tool_settings.keep_tool_selected},
          {"styles", std::move(styles)}};
}

}  // namespace quirelet::gui
