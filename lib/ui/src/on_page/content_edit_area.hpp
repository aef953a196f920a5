#pragma once
// Editing what the pages hold: the page's own paragraphs and images edited in place, text boxes
// and pictures added by the program, the commands that choose these tools, the editors and the
// image menu over the pages, and the Format text panel of the tools panel's edit page. It keeps
// the active document's editing state and reaches the rest of the window through its context only.
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/area_context.hpp"
#include "on_page/content_edit_state.hpp"
#include "on_page/format_text_choices.hpp"
#include "page_view/page_tool.hpp"
#include "quirelet/edit/added_items.hpp"
#include "quirelet/engine/edit_payloads.hpp"

namespace quirelet::gui {

namespace field_dialog {
struct TabContext;
}  // namespace field_dialog

class ContentEditArea {
 public:
  explicit ContentEditArea(AreaContext& app) : app_(app) {}

  // "edit.edit_text" and "edit.text"; false when the id is not one of them.
  bool run_command(const engine::CommandSpec& command);
  // The pointer on the pages for the edit and Add Text tools; false for other families.
  bool run_tool(const PageToolFrame& frame);
  // The page's own images and paragraphs being edited, drawn with the tools' own feedback; the
  // added items' outlines come later, over the comment outlines. Both follow the document and
  // its revision whatever the tool, so neither keeps stale boxes.
  void paint_edit_overlays(const PageToolFrame& frame);
  void paint_added_items_overlays(const PageToolFrame& frame);
  // After the page view: the paragraph editor, the text box editor and the image menu, then the
  // edit the tools left applied.
  void draw();
  // The Format text panel of the tools panel's page of tool `tool_id` (the edit page has one).
  void draw_format_section(std::string_view tool_id, const ui::Palette& palette);
  // True when the open text box holds a character the standard fonts cannot draw: it stays
  // open, asks for the keys again and says why.
  bool text_box_blocks();
  // Something typed on the pages of `document` is not part of it yet: a text box or a paragraph
  // whose closing would change it, a box the fonts can't draw, or an edit waiting for this frame.
  [[nodiscard]] bool holds_input(std::uint64_t document) const;
  // Closes the text box and the paragraph editor and applies what they and this frame's tools
  // made; false when a box holds a character the fonts can't draw or the edit was refused.
  bool commit_input();
  // Forgets the press or drag on an image, a paragraph or an added item: the gesture was cancelled.
  void cancel_gestures() {
    state_.gesture.reset();
    state_.item_gesture.reset();
  }
  // A paragraph is open in its editor and takes the keys.
  [[nodiscard]] bool paragraph_open() const { return state_.paragraph_edit.has_value(); }
  [[nodiscard]] nlohmann::json report() const;
  // Asks for a picture that becomes an added image on the active tab's current page.
  void choose_image_to_add();
  // Adds a picture already read as a new added item on the active tab's current page, selected
  // with the Edit image section beside it.
  void add_image_to_current_page(std::string name, base::SharedBytes bytes);

 private:
  // The document's permissions let its page content be changed.
  [[nodiscard]] bool content_changes_allowed(const DocumentTab& tab) const;
  bool run_edit_tool(const PageToolFrame& frame);
  // Added items can be picked, moved and resized while the Add Text tool is active or the tools
  // panel shows the page-editing tools.
  [[nodiscard]] bool added_items_editable() const;
  // `add_text`: the Add Text tool is active, so a click on an empty spot opens a new text box;
  // without it such a click, and the pointer away from any item, are left to the other tools.
  bool run_added_items_tool(const PageToolFrame& frame, bool add_text);
  // Diagonal arrows over a corner of the selected item, the move arrows over an item, else (with
  // `add_text`) the text cursor; true when the pointer is over an item or a corner.
  bool set_added_items_cursor(const DrawnPage& page, const std::vector<const edit::AddedItem*>& items,
                              std::array<float, 2> pointer, bool add_text) const;
  void draw_paragraph_editor();
  void commit_paragraph_edit();
  // The pointer is known and lies beside the active tab's page canvas.
  [[nodiscard]] bool pointer_outside_canvas() const;
  // Applies the paragraph editor's new look at once and goes on editing from the result.
  void apply_paragraph_format();
  void draw_text_box_editor();
  void commit_text_box();
  // Applies the edit this area made; false when the document refused it.
  bool apply_pending_edit();
  void open_text_box(TextBoxEdit box);
  // The picture in `path`, read and added to the page the active tab shows; a file that can't be
  // read leaves its notice.
  void add_image_from_file(App& app, const std::string& path);
  // The Edit image section for the selected added picture; its changes are applied at once.
  void draw_edit_image_section(const ui::Palette& palette, const edit::AddedItem& item);
  // The add-text tool's hint and the look of its next box; `box_on_show` lets a change of that
  // look reach the box being typed on the pages shown.
  void draw_add_text_section(const field_dialog::TabContext& context, ui::Rgba note, bool box_on_show);
  // Asks for a picture file that takes the place of the added picture `ref`.
  void replace_added_image(engine::AddedItemRef ref);
  // The answer of that dialog: the first picked file replaces the picture; none, or an empty
  // first entry, nothing.
  [[nodiscard]] PickerCallback replace_added_image_answer(engine::AddedItemRef ref);
  void replace_added_image_from_file(engine::AddedItemRef ref, const std::string& path);
  // The menu of a page image: turns, flips, a new picture from a file, removal.
  void image_context_menu();
  // Carries out what the image menu asked for this frame: the replace picker or the save dialog.
  void take_image_file_request();
  // Saves the picture's own data to a file the user names.
  void save_picture(ImageSelection target);
  void pick_replacement_image(ImageSelection target);
  // The answer of the replace dialog: the first picked file replaces the image; none, or an
  // empty first entry, nothing.
  [[nodiscard]] PickerCallback replace_page_image_answer(ImageSelection target);
  void replace_page_image_from_file(ImageSelection target, const std::string& path);

  AreaContext& app_;
  ContentEditing state_;
  FormatPanelState format_panel_;
  // The crop percents while a crop field is held: a drag's value builds up over the frames
  // without being applied, so the item's own crop can't be shown meanwhile.
  std::optional<std::array<double, 4>> held_crop_;
};

}  // namespace quirelet::gui
