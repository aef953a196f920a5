#pragma once
// The dialogs of the document as a whole: Protect Using Password, Number pages, Set Page Boxes,
// Rotate Pages, Remove hidden information, Sanitize document, Keyboard shortcuts, Document
// Properties and the link dialog. It keeps their forms, opens them from their commands, draws
// them for the dialog host and makes the edits their OK asks for. It reaches the window through
// its context only.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/area_context.hpp"
#include "dialogs/dialog_cleanup_logic.hpp"
#include "dialogs/dialog_page_boxes.hpp"
#include "dialogs/dialog_page_labels.hpp"
#include "dialogs/dialog_password.hpp"
#include "dialogs/dialog_properties_logic.hpp"
#include "dialogs/dialog_rotate.hpp"
#include "dialogs/dialog_state.hpp"
#include "dialogs/link_dialog_state.hpp"

namespace quirelet::gui {

class DocumentDialogsArea {
 public:
  explicit DocumentDialogsArea(AreaContext& app) : app_(app) {}

  // The commands that open these dialogs, and "protect.remove"; false for other ids.
  bool run_command(std::string_view id);
  // The hidden-information rows of the active document (a row chosen when it finds something) and
  // the dialog that removes them.
  void open_remove_hidden();
  // Opens the page boxes dialog on the current page alone, as a double-click with the crop tool
  // asks for.
  void open_page_boxes_for_current_page();
  // Opens the link dialog for a new link over `rect` on `page` (zero-based), or, with `edit`, for
  // the link at `link_index` of the page's annotations; false without an active document.
  bool open_link_dialog(std::uint64_t page, std::optional<std::array<double, 4>> rect, bool edit,
                        std::uint64_t link_index);
  // "edit:{page}:{index}" or "new:{page}:{x0},{y0},{x1},{y1}", pages counted from 1.
  std::expected<void, std::string> open_link_from_option(const std::string& value);
  // The link dialog's form while the dialog is on show; null otherwise.
  [[nodiscard]] const LinkDialogState* shown_link_dialog() const;

  void draw_protect_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void draw_number_pages_dialog(DialogOutcome& outcome, const ui::Palette& palette);
  void draw_page_boxes_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void draw_rotate_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void draw_remove_hidden_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void draw_sanitize_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void draw_shortcuts_dialog(float width);
  void draw_properties_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void link_properties_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);

  // The Document Properties copies follow the open dialog and the active tab's document; the
  // host loads them before each frame's dialog and forgets them when its dialog closes.
  void load_properties_drafts();
  void forget_properties_drafts();

  // What each dialog's OK asks for.
  void apply_protection();
  void rotate_pages_from_dialog();
  void apply_confirmed_cleanup(ModalDialog confirmed);
  void apply_page_boxes();
  void apply_link_properties(const engine::EditOperation& operation);
  void apply_properties();
  // The edits the Document Properties drafts would make; empty when they match the document.
  [[nodiscard]] std::vector<engine::EditOperation> build_properties_edits() const;

 private:
  // The rows of one Document Properties tab, drawn into the properties grid; the Security and
  // Advanced tabs hand their commands and revisions back through `outcome`.
  void DocumentPropertiesDialog(PropertiesTab tab, const engine::DocumentSession& session, const ui::Palette& palette,
                                DialogOutcome& outcome);
  // The page-boxes form for `page` of a `count`-page document, then the preview of that page.
  void page_boxes_dialog_body(PageBoxForm& form, std::uint64_t page, std::uint64_t count, const ui::Palette& palette);
  // The session of the active tab's document; null without one.
  [[nodiscard]] const engine::DocumentSession* active_session() const;

  // The forms whose choices outlive a frame.
  struct Forms {
    PasswordProtectionForm protection;
    PageLabelsDialogState labels;
    PageBoxForm boxes;
    RotateDialogState rotation;
    // The rows of the Remove hidden information dialog, counted when it opened.
    std::vector<HiddenInfoChoice> hidden_info_choices;
    // The page boxes of the document the page-boxes dialog shows, read once per document revision.
    std::vector<organize::PageBoxRects> box_records;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> box_records_of;  // document id, revision
    // The Document Properties edit copies; present only while that dialog is open.
    std::optional<InfoDraft> info_draft;
    std::optional<InitialViewDraft> view_draft;
    // Present while the link dialog is open.
    std::optional<LinkDialogState> link;
  };

  AreaContext& app_;
  Forms forms_;
  // The widest label the Document Properties grid drew in the last frame; the label column
  // takes it in the next one.
  float properties_widest_label_ = 0;
};

}  // namespace quirelet::gui
