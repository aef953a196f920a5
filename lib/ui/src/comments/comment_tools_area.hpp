#pragma once
// The comment tools and the Redact tool on the pages: the commands that choose them, the pointer
// while one of them (or Select, over the comments) is chosen, what they paint over the pages, the
// composer in which a new comment's text is typed, the quick properties of the chosen tool, the
// looks the tools give their next comments, and what ui.state tells about them. It reaches the
// rest of the window through its context, the side panels' state and the redaction area only.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/area_context.hpp"
#include "comments/comment_tools_state.hpp"
#include "page_view/page_tool.hpp"
#include "panels/panels_area.hpp"
#include "review/redaction_area.hpp"

namespace quirelet::gui {

class CommentToolsArea {
 public:
  // The Redact tool's marks take the look `redaction` keeps; choosing a tool may show the
  // Comments panel of `panels`.
  CommentToolsArea(AreaContext& app, PanelsArea& panels, RedactionArea& redaction)
      : app_(app), panels_(panels), redaction_(redaction) {}

  // The commands that choose a comment tool, and "redact.mark"; false for other ids.
  bool run_command(const engine::CommandSpec& command);
  // Makes `tool` the current tool and the one its rail group remembers, and nothing else: the
  // start-up and control option takes this way, the commands add the panel and the marking.
  void select_comment_tool(CommentTool tool);
  // The pointer on the pages while a comment tool is chosen.
  bool run_tool(const PageToolFrame& frame);
  // The pointer on the pages while the Redact tool is chosen.
  bool run_redact_tool(const PageToolFrame& frame);
  // With the Select tool: the comments of the pages answer the pointer before the text does.
  bool run_selection(const PageToolFrame& frame);
  void paint_overlays(const PageToolFrame& frame);
  // Fills the hover tip, when no link took it, with the author and text of the comment under the
  // pointer; every tool shows it but the ones that draw freehand or erase.
  void note_tip(const PageToolFrame& frame);
  // The composer, the Delete key on the selected comment and the edit the tools made this frame.
  void draw_windows();
  [[nodiscard]] bool composer_open() const noexcept { return state_.composer.has_value(); }
  // The quick properties of `tool` that the tool rail shows under its buttons.
  void comment_tool_bar(CommentTool tool);
  // Opens `composer` for a comment of the tab's document (the page menu's Edit text and sticky
  // note); it replaces a composer open on another document.
  void open_composer(const DocumentTab& tab, CommentComposer composer);
  // Whether the command gate lets the tab's comments be changed.
  [[nodiscard]] bool editable(const DocumentTab& tab) const;
  // Makes the look of the comment (page, annotation index) of the active document the default of
  // the tool that makes such comments, and says so on the status line; silent when no tool makes it.
  void make_style_default(std::uint64_t page, std::uint64_t index);
  // Lets go of what is being drawn, dragged or marked.
  void cancel_gestures() { state_.cancel_gestures(); }
  // Something is being drawn or dragged on the pages; Escape lets go of it.
  [[nodiscard]] bool gesture_under_way() const noexcept {
    return state_.drawing.has_value() || state_.drag.has_value() || state_.area.has_value();
  }
  // The tools' styles, their groups' last choices and whether a tool stays chosen.
  [[nodiscard]] const CommentToolSettings& comment_tool_settings() const { return state_.comment_tool_settings; }
  [[nodiscard]] CommentToolSettings& comment_tool_settings() { return state_.comment_tool_settings; }
  [[nodiscard]] nlohmann::json report() const;
  // Asks for the file a new attachment comment at `at` of `page` carries, then adds it.
  void attach_file_at(std::uint64_t page, annot::Point at);
  // A file-attachment comment carrying `bytes` under `name`, in the attach-file tool's look.
  void add_attachment_comment(std::uint64_t page, annot::Point at, std::string name, std::vector<std::uint8_t> bytes);

 private:
  // Another active document drops the gestures of the last one and parks its composer, which
  // comes back with its tab.
  void follow_document(const DocumentTab& tab);
  // Shared by every tool: Escape drops what is being drawn or dragged.
  bool escape(const PageToolFrame& frame);
  // Highlight and the Redact tool mark an area dragged off the text.
  bool run_area_mark(const PageToolFrame& frame, bool redact);
  // Whether the pointer is on a link of the page: text selection gives way there.
  [[nodiscard]] bool over_link();
  void paint_preview(const PageToolFrame& frame, const DrawnPage& page);
  // The file dialog's answer: the first path chosen becomes the attachment; none adds nothing.
  void attach_picked_file(std::uint64_t page, annot::Point at, const std::vector<std::string>& paths);
  void comment_composer(const DocumentTab& tab);
  void delete_selected_on_key();

  AreaContext& app_;
  PanelsArea& panels_;
  RedactionArea& redaction_;
  CommentToolsState state_;
};

}  // namespace quirelet::gui
