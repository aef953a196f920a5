#pragma once
// Form filling and form layout on the page: the form commands, the pointer over the fields with
// the Select tool or a field tool, the highlights and outlines it paints, the editor laid over
// the field being filled and the push buttons' actions. It keeps one form state per open
// document and reaches the rest of the window through its context only.
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/area_context.hpp"
#include "forms/form_page_commit.hpp"
#include "forms/form_page_logic.hpp"
#include "forms/form_page_state.hpp"
#include "forms/scripts_area.hpp"
#include "page_view/page_tool.hpp"
#include "panels/panels_area.hpp"
#include "quirelet/forms/field_model.hpp"

namespace quirelet::gui {

class FormPageArea {
 public:
  // Button scripts run through `scripts`, the script host's area; form preparation shows the
  // Fields panel of `panels`.
  FormPageArea(AreaContext& app, ScriptsArea& scripts, PanelsArea& panels)
      : app_(app), scripts_(scripts), panels_(panels) {}

  // Form preparation, the field tools and clearing the form; false when the id is not one of them.
  bool run_command(const engine::CommandSpec& command);
  // The pointer on the pages with the Select tool or a field tool; false when no field took it.
  bool run_tool(const PageToolFrame& frame);
  // The fields' highlights, form preparation's outlines and the editor of the field being filled.
  void paint(const PageToolFrame& frame);
  // Carries out a push button's action, or a link's that acts as one.
  void press_button(const PageToolFrame& frame, const FieldActionRequest& press);

  // The document's state for the form tools, with the edits of the last frame applied and the
  // fields read again when the document changed.
  FormPageDocument& document(DocumentTab& tab, const engine::DocumentSession& session);
  // Whether form fields are being laid out rather than filled: the form tool's page is shown or
  // a field tool is in hand, and the form preview is off.
  [[nodiscard]] bool fields_edited() const;
  [[nodiscard]] bool form_preview() const { return state_.form_preview; }
  // Turning the preview on puts the select tool in hand, so that no field tool stays active.
  void set_form_preview(bool on);
  // The form tool's page in the tools panel: "Preview" tries the active document's form as people
  // filling it in see it, "Edit fields" lays its fields out again; the command that asks for it.
  void draw_tools_toggle(const ui::Palette& palette);
  // The state kept for `document`; null when it has none yet.
  [[nodiscard]] FormPageDocument* find(std::uint64_t document);
  void forget(std::uint64_t document) { state_.documents.erase(document); }
  // Whether a value is being typed into a field of `document`.
  [[nodiscard]] bool typing(std::uint64_t document) const;
  // Whether `document` would change once what is filled in on it is committed: a typed value
  // other than the field's own, or edits waiting in its queue.
  [[nodiscard]] bool holds_input(std::uint64_t document) const;
  // Lets go of the press and the drag of form preparation on `document`.
  void cancel_gestures(std::uint64_t document);
  // Commits the value being typed on `document` after the edits waiting before it; false when it
  // could not be, and its editor stays open with what was typed.
  bool commit_typed(std::uint64_t document);
  // The edits waiting on `document`, the value being typed last, taken out of the queue.
  [[nodiscard]] std::vector<engine::EditOperation> take_waiting_edits(std::uint64_t document);
  // Whether the command gate lets commands of class `kind` act on the active document.
  [[nodiscard]] bool permitted(engine::CommandEnablement kind) const;
  [[nodiscard]] nlohmann::json report(const DocumentTab& tab) const;

 private:
  // Delete and Backspace remove the selected fields of form preparation, Escape lets go of them.
  void follow_selection_keys(PageViewState& view, FormPageDocument& doc);
  bool run_fill_pointer(const PageToolFrame& frame, FormPageDocument& doc);
  void act_on_fill_click(const PageToolFrame& frame, FormPageDocument& doc, const forms::FormField& field,
                         const FieldWidgetRef& ref);
  void draw_field_editor(const PageToolFrame& frame, FormPageDocument& doc);
  bool run_layout_pointer(const PageToolFrame& frame, FormPageDocument& doc, bool adding);
  void finish_layout_drag(const PageToolFrame& frame, FormPageDocument& doc, const DrawnPage& page,
                          const FormLayoutDrag& drag, std::array<float, 2> end, bool adding);
  void add_field(const PageToolFrame& frame, FormPageDocument& doc, std::uint64_t page,
                 const std::array<double, 4>& rect);
  // Puts the value being typed at the end of the waiting edits and closes its editor.
  static void commit_field_entry(FormPageDocument& doc);
  // The window's way of carrying out the waiting edits of `document`.
  [[nodiscard]] FormEditRunner runner(std::uint64_t document);

  AreaContext& app_;
  ScriptsArea& scripts_;
  PanelsArea& panels_;
  FormPageState state_;
};

}  // namespace quirelet::gui
