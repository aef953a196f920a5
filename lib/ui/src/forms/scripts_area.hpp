#pragma once
// The JavaScript console, the Document JavaScripts dialog, what scripts ask of the window and
// the custom stamps: the console runs what is typed in the engine's sandboxed script host and
// keeps the transcript, script effects (printing, going to a page, opening an address after the
// user's confirmation, Save As) are carried out through the window's context, and custom stamps
// are made from a file, kept in the settings and placed by the stamp tool.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/area_context.hpp"
#include "dialogs/dialog_state.hpp"
#include "forms/scripts_state.hpp"
#include "page_view/page_tool.hpp"
#include "quirelet/engine/script_host.hpp"

namespace quirelet::gui {

class ScriptsArea {
 public:
  explicit ScriptsArea(AreaContext& app) : app_(app) {}

  // "tools.js_console" and "tools.document_js"; false for other ids.
  bool run_command(const engine::CommandSpec& command);
  void draw_console_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void draw_document_scripts_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void draw_create_stamp_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  // OK of Create Custom Stamp: the pending stamp joins the list and is armed at once.
  void add_pending_custom_stamp();

  // A push button's JavaScript, run as its Mouse Up script; false when the engine refused it.
  bool run_button_script(std::uint64_t document, const std::string& field, const std::string& script);
  // Carries out what a script run on `document` asked of the window.
  void apply_script_effects(std::uint64_t document, const engine::PendingScriptEffects& effects);
  // After the page view, every frame: the effects field scripts of earlier edits left in the
  // engine, and the stamp placed this frame.
  void after_page_view();

  // The "Custom" section of the stamps list.
  void custom_stamp_section(const ui::Palette& palette);
  // Makes custom stamp `index` the one the stamp tool places and chooses that tool; false when
  // there is no such stamp.
  bool arm_custom_stamp(std::size_t index);
  // The stamp tool while it places a custom stamp.
  bool run_custom_stamp_tool(const PageToolFrame& frame);
  [[nodiscard]] nlohmann::json report() const;

  // The stamp file's answer: read, then as begin_custom_stamp; an unreadable file says so.
  void add_custom_stamp_from_file(const std::string& path);
  // Runs the console's input against the active document and adds what came back to the
  // transcript.
  void run_console_script();

 private:
  // Fills the Create Custom Stamp dialog from a picked file and opens it; a file too large says so.
  void begin_custom_stamp(std::string file, base::SharedBytes data);
  void pick_custom_stamp_file();
  // The picker's answer: the first chosen file becomes a stamp; a cancelled dialog leaves nothing.
  void on_stamp_file_picked(const std::vector<std::string>& paths);

  AreaContext& app_;
  ScriptsState state_;
};

}  // namespace quirelet::gui
