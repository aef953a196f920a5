// The JavaScript console and the Document JavaScripts dialog: the console hands what is typed to
// the engine's sandboxed script host and keeps the transcript; the scripts dialog lists the
// document-level scripts and saves or deletes one as an edit of the document.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <utility>

#include "comments/comments_text.hpp"
#include "dialogs/dialog_buttons.hpp"
#include "forms/scripts_area.hpp"
#include "forms/scripts_logic.hpp"
#include "quirelet/forms/script_storage.hpp"
#include "quirelet/ui/kit/code_field.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/shell/font_set.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

constexpr float kTranscriptMin = 160;
constexpr float kTranscriptMax = 220;
constexpr float kScriptListMax = 120;

void dialog_heading(ui::kit::Ui& ui, std::string_view text) {
  const FontScope heading(ui, ui::kSemiboldFamily, 18);
  ui::kit::label(ui, tr(text));
}

// The transcript: at least 160 points high, growing with the lines up to 220, then scrolling;
// it follows the newest line while it is scrolled to the end.
void console_output_area(ui::kit::Ui& ui, const std::vector<std::string>& lines, const ui::Palette& palette,
                         float width) {
  // The lines are drawn in the monospace face and inside the area's margins, so the area is sized
  // by those: measured in the body face without the margins it scrolled well before its full height.
  // A line longer than the area wraps and takes the room of each row it wraps to.
  const ImGuiStyle& style = ImGui::GetStyle();
  float drawn = 0;
  {
    const FontScope mono(ui, ui::shell::kMonospaceFamily, ImGui::GetFontSize());
    const float wrap = std::max(1.0F, width - 2 * style.WindowPadding.x);
    for (const std::string& text : lines) {
      drawn += ImGui::CalcTextSize(text.c_str(), nullptr, false, wrap).y + style.ItemSpacing.y;
    }
    if (!lines.empty()) drawn -= style.ItemSpacing.y;
  }
  const float content = std::max(kTranscriptMin, drawn + 2 * style.WindowPadding.y);
  const float height = std::min(kTranscriptMax, content);
  const ui::kit::StyleColorGuard fill(ImGuiCol_ChildBg, ui::kit::color(palette.field));
  const bool shown = ImGui::BeginChild("console-output", ImVec2(width, height), true);
  const ImVec2 at = ImGui::GetWindowPos();
  ui::kit::AccessNode node;
  node.id = ImGui::GetID("##console-output");
  node.role = ui::kit::Role::GenericContainer;
  node.label = std::string("console_output");
  node.bounds = ui::kit::Bounds{at.x, at.y, at.x + width, at.y + height};
  const ui::kit::ContainerScope scope(ui, std::move(node));
  if (shown) {
    const bool at_end = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1;
    if (lines.empty()) {
      const ui::kit::StyleColorGuard muted(ImGuiCol_Text, ui::kit::color(palette.text_secondary));
      ui::kit::label(ui, tr("Output appears here."));
    } else {
      const FontScope mono(ui, ui::shell::kMonospaceFamily, ImGui::GetFontSize());
      for (const std::string& text : lines) ui::kit::label(ui, text);
    }
    if (at_end) ImGui::SetScrollHereY(1.0F);
  }
  ImGui::EndChild();
}

void script_name_row(ui::kit::Ui& ui, std::string& name) {
  ImGui::AlignTextToFramePadding();
  ui::kit::label(ui, tr("Script Name:"));
  ImGui::SameLine();
  ui::kit::TextFieldOptions field;
  field.width = 240;
  (void)ui::kit::text_field(ui, ui::tr("Script Name:"), name, field);
}

// The scrolling area of the document's scripts: as tall as its rows, at most 120 points.
template <class Rows>
void document_script_list_area(float width, std::size_t rows, Rows&& draw_rows) {
  const float line = ImGui::GetTextLineHeightWithSpacing();
  const float height = std::min(kScriptListMax, line * static_cast<float>(std::max<std::size_t>(rows, 1)) +
                                                    2 * ImGui::GetStyle().WindowPadding.y);
  if (ImGui::BeginChild("document-scripts", ImVec2(width, height), false)) draw_rows();
  ImGui::EndChild();
}

}  // namespace

bool ScriptsArea::run_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  if (id == "tools.js_console") {
    const DocumentTab* tab = app_.active_tab();
    const engine::DocumentSession* session = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
    if (session != nullptr && session->document) app_.open_dialog(ModalDialog::of(ModalDialog::Kind::JsConsole));
  } else if (id == "tools.document_js") {
    state_.script_name.clear();
    state_.script_source.clear();
    app_.open_dialog(ModalDialog::of(ModalDialog::Kind::DocumentJs));
  } else {
    return false;
  }
  return true;
}

void ScriptsArea::draw_console_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  dialog_heading(app_.ui(), "JavaScript Console");
  ui::kit::space_between(6);
  if (app_.engine().javascript_off) {
    const ui::kit::StyleColorGuard muted(ImGuiCol_Text, ui::kit::color(palette.text_secondary));
    ui::kit::label(app_.ui(), tr("JavaScript is turned off (Preferences ▸ JavaScript)."));
  }
  console_output_area(app_.ui(), state_.console_log, palette, width);
  ui::kit::space_between(6);
  bool typed_run = false;
  {
    const FontScope mono(app_.ui(), ui::shell::kMonospaceFamily, ImGui::GetFontSize());
    ui::kit::CodeFieldOptions field;
    field.width = width;
    field.rows = 4;
    field.hint = std::string(tr("JavaScript, e.g. getField(\"total\").value"));
    field.hint_color = ui::kit::color(palette.text_secondary);
    field.request_focus = std::exchange(state_.console_entry_refocus, false);
    const ui::kit::Response input = ui::kit::code_field(app_.ui(), tr("Console input"), state_.console_entry, field);
    // The field gives up the keys on Ctrl+Enter; the press of that frame runs the script.
    const ImGuiIO& io = ImGui::GetIO();
    typed_run = (input.has_focus || ImGui::IsItemDeactivated()) && (io.KeyCtrl || io.KeySuper) &&
                ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false);
    if (typed_run) state_.console_entry_refocus = true;
  }
  ui::kit::space_before_end_row(8);
  constexpr std::array<std::string_view, 2> kConsoleSecondary{"Close", "Clear"};
  const std::optional<std::string_view> clicked =
      dialog_action_row(app_.ui(), "Run", std::span<const std::string_view>(kConsoleSecondary), width, palette);
  if (clicked == "Clear") {
    state_.console_log.clear();
  } else if (clicked == "Run" || typed_run) {
    run_console_script();
  } else if (clicked == "Close") {
    outcome.close = true;
  }
}

void ScriptsArea::draw_document_scripts_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  dialog_heading(app_.ui(), "Document JavaScripts");
  ui::kit::space_between(6);
  script_name_row(app_.ui(), state_.script_name);
  ui::kit::space_between(4);
  std::vector<forms::DocumentScript> scripts;
  if (const DocumentTab* tab = app_.active_tab()) {
    if (const engine::DocumentSession* session = app_.engine().find(tab->document_id); session && session->document)
      scripts = forms::list_document_scripts(*session->document);
  }
  document_script_list_area(width, scripts.size(), [&] {
    if (scripts.empty()) {
      const ui::kit::StyleColorGuard muted(ImGuiCol_Text, ui::kit::color(palette.text_secondary));
      ui::kit::label(app_.ui(), tr("This document has no document-level scripts."));
    }
    for (std::size_t i = 0; i < scripts.size(); ++i) {
      const forms::DocumentScript& script = scripts[i];
      if (ui::kit::selectable_label(app_.ui(), script.name == state_.script_name, script.name,
                                    {.id = "document-script-" + std::to_string(i)})
              .clicked) {
        // A field being typed in would write its own text back over the loaded one.
        ImGui::ClearActiveID();
        state_.script_name = script.name;
        state_.script_source = script.source;
      }
    }
  });
  ui::kit::space_between(6);
  {
    const FontScope mono(app_.ui(), ui::shell::kMonospaceFamily, ImGui::GetFontSize());
    ui::kit::CodeFieldOptions editor;
    editor.width = width;
    editor.rows = 8;
    (void)ui::kit::code_field(app_.ui(), "Script source", state_.script_source, editor);
  }
  ui::kit::space_before_end_row(8);
  constexpr std::array<std::string_view, 2> kEditorSecondary{"Close", "Delete"};
  const std::optional<std::string_view> clicked =
      dialog_action_row(app_.ui(), "Save", std::span<const std::string_view>(kEditorSecondary), width, palette);
  if (clicked == "Save") {
    if (auto edit = save_document_script(state_.script_name, state_.script_source)) (void)app_.apply_edit(*edit);
  } else if (clicked == "Delete") {
    // The fields empty only once the script is really gone: after a refused delete the name and
    // the source, possibly edited, are still the user's only copy.
    if (auto edit = delete_document_script(state_.script_name, scripts); edit && app_.apply_edit(*edit)) {
      ImGui::ClearActiveID();
      state_.script_name.clear();
      state_.script_source.clear();
    }
  } else if (clicked == "Close") {
    outcome.close = true;
  }
}

}  // namespace quirelet::gui
