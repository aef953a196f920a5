// The measuring page of the tools panel: the measuring kind, how to measure, the reading of the
// measurement being placed or chosen, the label and snapping settings, the drawing scale of the
// current page (typed, or calibrated from two points) written as a measurement viewport, the
// saved measurements and their export. What was chosen is carried out after drawing.
#include <imgui.h>

#include <algorithm>
#include <optional>
#include <span>

#include "on_page/measure_area.hpp"
#include "on_page/measure_session.hpp"
#include "on_page/measure_state.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/slider.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

// Notices and read errors are drawn in this red; the count of skipped measurements uses the orange
// below, as the rest of the list is still usable.
constexpr ImU32 kNoticeColour = IM_COL32(190, 50, 50, 255);
constexpr ImU32 kUnsupportedColour = IM_COL32(190, 120, 30, 255);
// Upper bound for the height of the saved list; a shorter list takes only the height of its rows.
constexpr float kListHeight = 140;

// The guard puts the former text colour back when the function returns, so only this one label is
// tinted.
void coloured_label(ui::kit::Ui& ui, ImU32 colour, std::string_view text) {
  const ui::kit::StyleColorGuard ink(ImGuiCol_Text, colour);
  (void)ui::kit::label(ui, text);
}

// A short text with the next widget on its right.
void inline_label(ui::kit::Ui& ui, std::string_view text) {
  // Lowers the text to the baseline of a framed widget, because the field that follows shares the
  // line.
  ImGui::AlignTextToFramePadding();
  (void)ui::kit::label(ui, text);
  ImGui::SameLine();
}

// An owned copy of the translation, for hints and for joining with numbers or format text.
std::string word(std::string_view english) {
  return std::string(tr(english));
}

// "Distance", "Perimeter" and "Area"; the current kind is selected while the measuring tool is
// on. A click fills `picked`.
void measure_kind_buttons(ui::kit::Ui& ui, const ActiveTool& tool, std::optional<MeasureTool>& picked) {
  // The kind byte has a meaning only within its own family. Without this test a tool of another
  // family whose kind happened to be 1 would light up "Perimeter".
  const bool measuring = tool.family == ToolFamily::Measure;
  const std::pair<MeasureTool, const char*> kinds[] = {
      {MeasureTool::Distance, "Distance"}, {MeasureTool::Perimeter, "Perimeter"}, {MeasureTool::Area, "Area"}};
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    if (i > 0) ImGui::SameLine();
    const bool current = measuring && tool.kind == static_cast<std::uint8_t>(kinds[i].first);
    // The id comes from the index, so it stays the same when the visible word is translated.
    if (ui::kit::selectable_label(ui, current, tr(kinds[i].second), {.id = "measure_kind_" + std::to_string(i)})
            .clicked) {
      picked = kinds[i].first;
    }
  }
}

// Edits the state's label in place. finish_measurement copies it when the measurement ends, so
// text typed after the first vertex still counts.
void measure_label_field(ui::kit::Ui& ui, std::string& label) {
  inline_label(ui, tr("Label"));
  (void)ui::kit::text_field(ui, tr("Label"), label, {.hint = word("Label"), .char_limit = 128, .width = 130});
}

// The four switches write straight into the state's snap options, two to a line.
void snap_option_rows(ui::kit::Ui& ui, measure::SnapOptions& snap) {
  (void)ui::kit::check_box(ui, tr("Endpoints"), snap.endpoints);
  ImGui::SameLine();
  (void)ui::kit::check_box(ui, tr("Midpoints"), snap.midpoints);
  (void)ui::kit::check_box(ui, tr("Intersections"), snap.intersections);
  ImGui::SameLine();
  (void)ui::kit::check_box(ui, tr("Paths"), snap.paths);
}

// The page length "=" the real length.
void scale_ratio_fields(ui::kit::Ui& ui, double& page_length, double& real_length) {
  // The width holds for the next widget only, which is why it is set again before the second
  // field.
  ImGui::SetNextItemWidth(100);
  (void)ui::kit::decimal_field(ui, "Page length", page_length, 1e-6, 1e9, "pt %.6g");
  ImGui::SameLine();
  ImGui::TextUnformatted("=");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(100);
  (void)ui::kit::decimal_field(ui, "Real length", real_length, 1e-6, 1e12, "%.6g");
}

// `decimals` is a double because the field edits doubles; scale_operation rounds and clamps it
// before narrowing it to a byte.
void scale_unit_fields(ui::kit::Ui& ui, std::string& unit, double& decimals) {
  inline_label(ui, tr("Unit"));
  (void)ui::kit::text_field(ui, tr("Unit"), unit, {.hint = word("Unit"), .char_limit = 12, .width = 64});
  ImGui::SameLine();
  // The word is part of the number's format, so the field names itself: in English the value 2
  // reads "Decimals 2".
  const std::string format = word("Decimals") + " %.0f";
  ImGui::SetNextItemWidth(110);
  (void)ui::kit::decimal_field(ui, tr("Decimals"), decimals, 0, 6, format.c_str());
}

// This name is handed over as the name of the viewport when "Apply scale" builds its operation.
void viewport_name_field(ui::kit::Ui& ui, std::string& name) {
  inline_label(ui, tr("Viewport"));
  (void)ui::kit::text_field(ui, tr("Viewport"), name, {.hint = word("Viewport"), .char_limit = 128, .width = 130});
}

// What the clicks of one frame asked for. `saved` points into the list cached in the state, so it
// is good only while that list stands and must not be kept for a later frame.
struct Choices {
  std::optional<MeasureTool> kind;
  bool apply_scale = false;
  bool export_csv = false;
  const measure::MeasurementRecord* saved = nullptr;
};

// The list's body: one button per saved measurement, the selected one in the selection colour;
// the one clicked, if any.
const measure::MeasurementRecord* measurement_list_rows(ui::kit::Ui& kit_ui,
                                                        std::span<const measure::MeasurementRecord> records,
                                                        const std::optional<measure::MeasurementRecord>& selected,
                                                        ImU32 selection) {
  const measure::MeasurementRecord* clicked = nullptr;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const measure::MeasurementRecord& record = records[i];
    // Compared by page and index, not by address: `selected` is a copy and the list is read anew
    // with each revision of the document.
    const bool chosen = selected && selected->page == record.page && selected->index == record.index;
    // A colour is pushed for each row, the ordinary one when the row is not chosen, so the guard's
    // push and pop balance without a branch.
    const ui::kit::StyleColorGuard fill(ImGuiCol_Button, chosen ? selection : ImGui::GetColorU32(ImGuiCol_Button));
    if (ui::kit::button(kit_ui, saved_measurement_row(record, ui::tr("Page")),
                        {.id = "measurement_" + std::to_string(i)})
            .clicked) {
      // The address of the caller's element, not of a copy; the records must outlive the use of
      // the result.
      clicked = &record;
    }
  }
  return clicked;
}

}  // namespace

// Draws the panel from the active tab's MeasureState, whose settings the fields edit in place.
// Buttons only fill `choices`; the end of the routine acts on them in a fixed order: scale, saved
// row, tool, export. Early returns leave the state untouched.
void MeasureArea::measure_panel() {
  ui::kit::Ui& kit_ui = app_.ui();
  DocumentTab* active = app_.active_tab();
  if (active == nullptr) {
    (void)ui::kit::label(kit_ui, tr("Open a PDF to measure it."));
    return;
  }
  DocumentTab& tab = *active;
  // A tab whose document the engine does not hold has nothing to measure: the panel stays empty.
  const engine::DocumentSession* session = app_.engine().find(tab.document_id);
  if (session == nullptr) return;
  MeasureState& state = states_.of(tab.document_id);
  Choices choices;
  measure_kind_buttons(kit_ui, app_.active_tool(), choices.kind);
  const std::uint64_t page = tab.current_page;
  // The tab's page can lie outside the inspected ones: with no pages, 0 < 0 is false, and a click
  // on "Apply scale" then does nothing.
  const bool page_known = page < session->inspection.pages.size();
  // Has to come before the list is drawn below. It returns at once while the revision is
  // unchanged, so calling it every frame costs little.
  refresh_saved_measurements(state, *session);
  // The fields are refilled once per change of page; doing it every frame would overwrite what the
  // user is typing. The page is noted even when it yields no scale, so the lookup is not repeated
  // and the typed values stay. The cache starts empty, so the first drawing counts as a change.
  if (state.scale_cache_page != page) {
    state.scale_cache_page = page;
    if (const auto fields = scale_fields_of_page(*session, page)) {
      state.page_distance = fields->page_distance;
      state.real_distance = fields->real_distance;
      state.unit = fields->unit;
      state.decimals = fields->decimals;
    }
  }

  (void)ui::kit::label(kit_ui, tr("Click vertices. Enter or double-click finishes a perimeter or area. Click the first "
                                  "point to close an area."));
  (void)ui::kit::label(kit_ui, tr("Shift constrains to 45 degrees. Backspace removes a vertex. Escape cancels."));
  ImGui::Separator();

  (void)ui::kit::label(kit_ui, tr("Measurement information"));
  // `live` is the reading of the measurement being placed or, after a click in the list below,
  // that of a saved one.
  if (state.live) {
    const auto lines = measurement_info_lines(*state.live, tr("Angle"));
    {
      ImFont* bold = kit_ui.context().font("semibold", ImGui::GetFontSize());
      // The font may be missing. One flag decides both calls, so a pop never happens without its
      // push.
      const bool pushed = bold != nullptr;
      if (pushed) ImGui::PushFont(bold);
      (void)ui::kit::label(kit_ui, lines[0]);
      if (pushed) ImGui::PopFont();
    }
    (void)ui::kit::label(kit_ui, lines[1]);
    (void)ui::kit::label(kit_ui, lines[2]);
    if (state.scale) (void)ui::kit::label(kit_ui, state.scale->ratio);
  } else {
    (void)ui::kit::label(kit_ui, tr("Click the first point to begin."));
  }
  measure_label_field(kit_ui, state.label);
  ImGui::Separator();

  (void)ui::kit::check_box(kit_ui, tr("Snap to drawing"), state.snap_to_drawing);
  // Hidden settings keep their values and come back as they were when snapping is switched on
  // again.
  if (state.snap_to_drawing) {
    snap_option_rows(kit_ui, state.snap);
    (void)ui::kit::slider(kit_ui, tr("Sensitivity"), state.sensitivity, 1, 20, "%.0f", 140);
    ImGui::SameLine();
    (void)ui::kit::label(kit_ui, tr("Sensitivity"));
  }
  ImGui::Separator();

  (void)ui::kit::label(kit_ui, tr("Drawing scale"));
  {
    // The tighter spacing ends with this block, before the calibration button.
    const ui::kit::StyleVarGuard gap(ImGuiStyleVar_ItemSpacing, ImVec2(6, 4));
    scale_ratio_fields(kit_ui, state.page_distance, state.real_distance);
    scale_unit_fields(kit_ui, state.unit, state.decimals);
  }
  // Uses the same slot as the kind buttons, so calibration is armed by the same choose_tool call
  // at the end.
  if (ui::kit::button(kit_ui, tr("Calibrate from two points")).clicked) choices.kind = MeasureTool::Calibrate;
  (void)ui::kit::check_box(kit_ui, tr("Entire page"), state.entire_page);
  if (!state.entire_page) {
    (void)ui::kit::label(kit_ui, tr("Viewport rectangle in page points (x, y, width, height)"));
    const char* names[] = {"X", "Y", "Width", "Height"};
    for (std::size_t i = 0; i < 4; ++i) {
      // Each field carries its name in its format: in English an x of 0.5 reads "X: 0.50".
      const std::string format = word(names[i]) + ": %.2f";
      (void)ui::kit::decimal_field(kit_ui, tr(names[i]), state.viewport[i], 0, 1e9, format.c_str());
    }
  }
  viewport_name_field(kit_ui, state.viewport_name);
  // Greyed out unless the document is loaded and lets comments be added.
  if (ui::kit::button(kit_ui, tr("Apply scale"), {.enabled = allowed(*session), .id = {}}).clicked) {
    choices.apply_scale = true;
  }
  if (state.notice) coloured_label(kit_ui, kNoticeColour, *state.notice);
  ImGui::Separator();

  if (state.saved) {
    // The cache holds either the list or the text of why reading failed; that text is kept in
    // English and translated here.
    if (const auto* error = std::get_if<std::string>(&state.saved->list)) {
      coloured_label(kit_ui, kNoticeColour, tr(*error));
    } else {
      const auto& list = std::get<measure::MeasurementList>(state.saved->list);
      (void)ui::kit::label(kit_ui, word("Saved measurements") + ": " + std::to_string(list.measurements.size()));
      if (!list.skipped.empty()) {
        const ui::kit::StyleColorGuard ink(ImGuiCol_Text, kUnsupportedColour);
        const ui::kit::Response count =
            ui::kit::label(kit_ui, word("Unsupported measurements") + ": " + std::to_string(list.skipped.size()));
        // The panel shows only the count; the reason for each skipped measurement appears on
        // hover.
        ui::kit::hover_text(kit_ui, count, unsupported_lines(list, tr("Page")));
      }
      if (!list.measurements.empty()) {
        const float row = ImGui::GetFrameHeightWithSpacing();
        // With rows of 23, three records take 23 * 3 + 4 = 73, while six would take 142 and are
        // held to 140; the rest is reached by scrolling.
        const float height = std::min(kListHeight, row * static_cast<float>(list.measurements.size()) + 4);
        const ui::kit::ChildGuard rows("measurement-list", ImVec2(0, height), false, 0);
        if (const measure::MeasurementRecord* clicked = measurement_list_rows(
                kit_ui, list.measurements, state.selected, ui::kit::to_color(app_.palette().selection))) {
          choices.saved = clicked;
        }
      }
    }
  }
  if (ui::kit::button(kit_ui, tr("Export measurements as CSV")).clicked) choices.export_csv = true;

  if (choices.apply_scale && page_known) {
    // Built from the state as edited in this very frame, so a value typed just before the click is
    // included. On failure the text becomes the notice, which is drawn from the next frame on.
    auto op = scale_operation(*session, page, state);
    if (op) {
      (void)app_.apply_edit(std::move(*op));
    } else {
      state.notice = std::move(op.error());
    }
  }
  if (choices.saved != nullptr) {
    // A copy, so that the steps below do not depend on the cached list the pointer leads into.
    const measure::MeasurementRecord record = *choices.saved;
    state.selected = record;
    tab.go_to_page(record.page);
    // Page and index together name the measurement's comment in the page view.
    tab.view.selected_comment = std::pair{record.page, record.index};
    // The saved reading and scale go into the fields that a measurement being placed uses, so the
    // information section shows them without a case of its own. The next choose_tool clears both.
    state.live = record.reading;
    state.scale = record.scale;
    app_.set_active_tool({}, {});
  }
  // Arming resets the measurement being placed, including its reading, so it waits until the whole
  // panel is drawn.
  if (choices.kind) choose_tool(*choices.kind);
  if (choices.export_csv) export_measurements_to_file();
}

}  // namespace quirelet::gui
