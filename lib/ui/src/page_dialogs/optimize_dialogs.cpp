// The PDF Optimizer dialog (its four tabs of options and its own bottom row) and the Space Audit
// dialog it leads to and back from; OK hands the options to the optimisation job.
#include <imgui.h>

#include "comments/comments_text.hpp"
#include "dialogs/dialog_buttons.hpp"
#include "page_dialogs/optimize_area.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/font_scope.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

// The height of the tallest tab, Discard Objects with its nine boxes.
constexpr float kOptimizerBodyHeight = 300;

void tinted(ui::kit::Ui& ui, std::string_view text, ui::Rgba colour) {
  const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(colour));
  ui::kit::label(ui, text);
}

// One segmented choice per tab, the shown one selected.
void optimizer_tab_bar(ui::kit::Ui& ui, const ui::Palette& palette, OptimizerTab& tab) {
  for (std::size_t i = 0; i < kOptimizerTabLabels.size(); ++i) {
    if (i > 0) ImGui::SameLine(0, 14);
    const bool selected = static_cast<std::size_t>(tab) == i;
    if (ui::kit::choice_button(ui, tr(kOptimizerTabLabels[i]), selected, palette).clicked) {
      tab = static_cast<OptimizerTab>(i);
    }
  }
}

void image_downsampling_row(ui::kit::Ui& ui, std::string_view id, optimize::ImageSettings& settings) {
  const std::string key(id);
  (void)ui::kit::check_box(ui, tr("Bicubic downsampling to"), settings.downsample, {true, key + "-downsample"});
  const ui::kit::WidgetOptions fields{settings.downsample, {}};
  ImGui::SameLine();
  ImGui::SetNextItemWidth(90);
  // One ppi per point dragged.
  const ui::kit::DragSpeed speed{1};
  (void)ui::kit::decimal_field(ui, key + "-ppi", settings.ppi, 9, 2400, "%.0f ppi", speed, fields);
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  ui::kit::label(ui, tr("for images above"));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(90);
  (void)ui::kit::decimal_field(ui, key + "-above", settings.above_ppi, 9, 2400, "%.0f ppi", speed, fields);
}

// The entries of the Compression popup, in the order of kCompressionChoices.
std::vector<std::string> compression_mode_choices() {
  std::vector<std::string> items;
  for (const optimize::ImageCompression mode : kCompressionChoices) {
    const std::string_view text = compression_label(mode);
    // "JPEG" is a format's name and stays as it is.
    items.emplace_back(mode == optimize::ImageCompression::Jpeg ? text : tr(text));
  }
  return items;
}

// The entries of the Quality popup, in the order of kQualityLevels.
std::vector<std::string> quality_level_choices() {
  std::vector<std::string> levels;
  for (const QualityLevel& level : kQualityLevels) levels.emplace_back(tr(level.label));
  return levels;
}

void image_compression_row(ui::kit::Ui& ui, std::string_view id, optimize::ImageSettings& settings) {
  const std::string key(id);
  ImGui::AlignTextToFramePadding();
  ui::kit::label(ui, tr("Compression"));
  ImGui::SameLine();
  const std::vector<std::string> items = compression_mode_choices();
  std::optional<std::size_t> marked;
  for (std::size_t i = 0; i < kCompressionChoices.size(); ++i) {
    if (kCompressionChoices[i] == settings.compression) marked = i;
  }
  std::size_t picked = 0;
  const std::string shown = marked ? items[*marked] : items.front();
  if (ui::kit::choice_box(ui, key + "-compression", shown, items, marked, picked, 150).changed) {
    // Only the mode changes: the stored quality comes back when JPEG is chosen again.
    settings.compression = kCompressionChoices[picked];
  }
  if (settings.compression != optimize::ImageCompression::Jpeg) return;
  ImGui::SameLine(0, 16);
  ImGui::AlignTextToFramePadding();
  ui::kit::label(ui, tr("Quality"));
  ImGui::SameLine();
  const std::vector<std::string> levels = quality_level_choices();
  const std::size_t current = nearest_quality_level(settings.quality);
  if (ui::kit::choice_box(ui, key + "-quality", levels[current], levels, current, picked, 120).changed) {
    settings.quality = kQualityLevels[picked].value;
  }
}

void image_class_settings(ui::kit::Ui& ui, std::string_view id, std::string_view heading,
                          optimize::ImageSettings& settings) {
  {
    const ui::kit::FontScope title(ui, ui::kSemiboldFamily, 13);
    ui::kit::label(ui, tr(heading));
  }
  image_downsampling_row(ui, id, settings);
  keep_threshold_above_target(settings);
  image_compression_row(ui, id, settings);
  ImGui::Dummy(ImVec2(0, 8));
}

void discard_category_checkbox(ui::kit::Ui& ui, std::vector<redact::HiddenInfoCategory>& discard,
                               const DiscardBox& box) {
  bool checked = is_discarded(discard, box.category);
  if (ui::kit::check_box(ui, tr(box.label), checked).changed) set_discarded(discard, box.category, checked);
}

// "Audit space usage…" on the left of the closing row, "OK" and "Cancel" on its right.
void optimizer_bottom_row(ui::kit::Ui& ui, const ui::Palette& palette, float width, OptimizerDialog& dialog,
                          DialogOutcome& outcome) {
  bool ok = false;
  bool cancel = false;
  ok_cancel_buttons(ui, ok, cancel, width, palette, [&] {
    if (ui::kit::text_pill_button(ui, tr("Audit space usage\u2026"), false, palette).clicked) {
      dialog.optimizer_audit_requested = true;
    }
  });
  outcome.optimize = ok;
  outcome.close = ok || cancel;
}

// The audit's rows under the headings Description, Bytes and Percentage, numbers right-aligned,
// and the total in the bold face.
void space_audit_table(ui::kit::Ui& ui, const ui::Palette& palette, const std::vector<optimize::SpaceAuditRow>& rows) {
  // 24 points between columns and 4 between rows; the header's text starts where the space after
  // the title ends, so the first row's own padding is taken back.
  const ImVec2 kCellPadding(12, 2);
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() - kCellPadding.y);
  const ui::kit::StyleVarGuard spacing(ImGuiStyleVar_CellPadding, kCellPadding);
  if (ImGui::BeginTable("space-audit", 3, ImGuiTableFlags_RowBg)) {
    ImGui::TableSetupColumn("description", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("bytes", ImGuiTableColumnFlags_WidthFixed, 110);
    ImGui::TableSetupColumn("percentage", ImGuiTableColumnFlags_WidthFixed, 90);
    ImGui::TableNextRow();
    for (const char* heading : {"Description", "Bytes", "Percentage"}) {
      ImGui::TableNextColumn();
      tinted(ui, tr(heading), palette.text_secondary);
    }
    // The numbers stand right-aligned in their columns.
    const auto cells = [&](const AuditLine& line) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ui::kit::label(ui, line.label);
      for (const std::string* text : {&line.bytes, &line.percent}) {
        ImGui::TableNextColumn();
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x -
                             ImGui::CalcTextSize(text->c_str()).x);
        ui::kit::label(ui, *text);
      }
    };
    for (AuditLine& line : audit_lines(rows)) {
      line.label = tr(line.label);
      cells(line);
    }
    AuditLine total = audit_total_line(rows);
    total.label = tr(total.label);
    {
      const FontScope strong(ui, ui::kBoldFamily, ImGui::GetFontSize());
      cells(total);
    }
    ImGui::EndTable();
  }
}

}  // namespace

void OptimizeArea::draw_optimizer_tab(const ui::Palette& palette) {
  ui::kit::Ui& ui = app_.ui();
  OptimizerDialog& dialog = optimizer_;
  optimize::OptimizeOptions& options = dialog.optimize_options;
  switch (dialog.optimizer_tab) {
    case OptimizerTab::Images:
      image_class_settings(ui, "color", "Color Images", options.color);
      image_class_settings(ui, "gray", "Grayscale Images", options.gray);
      (void)ui::kit::small_label(
          ui, tr("Each image is measured where pages draw it; an image is replaced only if the result is smaller."),
          palette.text_secondary);
      return;
    case OptimizerTab::DiscardObjects:
      discard_category_checkbox(ui, dialog.optimize_discard, kDiscardObjectBoxes[0]);
      (void)ui::kit::check_box(ui, tr("Discard alternate images"), options.discard_alternate_images);
      (void)ui::kit::check_box(ui, tr("Discard embedded page thumbnails"), options.discard_thumbnails);
      (void)ui::kit::check_box(ui, tr("Discard document tags"), options.discard_tags);
      (void)ui::kit::check_box(ui, tr("Discard embedded print settings"), options.discard_print_settings);
      for (std::size_t i = 1; i < kDiscardObjectBoxes.size(); ++i) {
        discard_category_checkbox(ui, dialog.optimize_discard, kDiscardObjectBoxes[i]);
      }
      return;
    case OptimizerTab::DiscardUserData:
      for (const DiscardBox& box : kDiscardUserDataBoxes) discard_category_checkbox(ui, dialog.optimize_discard, box);
      return;
    case OptimizerTab::CleanUp: {
      (void)ui::kit::check_box(ui, tr("Use Flate to encode streams that are not encoded"), options.flate_unencoded);
      (void)ui::kit::check_box(ui, tr("Remove invalid links and bookmarks"), options.remove_invalid_links);
      (void)ui::kit::check_box(ui, tr("Remove unreferenced named destinations"), options.remove_unreferenced_dests);
      // The writer always does these two; the boxes only say so.
      bool always = true;
      (void)ui::kit::check_box(ui, tr("Compress document structure (object streams)"), always, {false, {}});
      always = true;
      (void)ui::kit::check_box(ui, tr("Remove unused objects and merge identical ones"), always, {false, {}});
      return;
    }
  }
}

void OptimizeArea::draw_optimize_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  ui::kit::Ui& ui = app_.ui();
  OptimizerDialog& dialog = optimizer_;
  optimizer_tab_bar(ui, palette, dialog.optimizer_tab);
  ImGui::Separator();
  ui::kit::space_between(6);
  // Every tab stands in one body as high as the tallest tab, not one fitted to the tab's rows: a
  // fitted body resizes the centred dialog over the frames after a tab is chosen, which moves the
  // tab row from under the pointer, so the next click on a tab lands beside it.
  const float body_top = ImGui::GetCursorPosY();
  draw_optimizer_tab(palette);
  if (const float used = ImGui::GetCursorPosY() - body_top; used < kOptimizerBodyHeight) {
    ImGui::Dummy(ImVec2(0, kOptimizerBodyHeight - used - ImGui::GetStyle().ItemSpacing.y));
  }
  ui::kit::space_before_end_row(12);
  optimizer_bottom_row(ui, palette, width, dialog, outcome);
  if (!dialog.optimizer_audit_requested) return;
  dialog.optimizer_audit_requested = false;
  take_space_audit();
  outcome.next = ModalDialog::of(ModalDialog::Kind::AuditSpace);
}

void OptimizeArea::take_space_audit() {
  space_audit_.clear();
  if (const DocumentTab* tab = app_.active_tab()) {
    const engine::DocumentSession* session = app_.engine().find(tab->document_id);
    if (session != nullptr && session->document) {
      space_audit_ = optimize::audit_space(*session->document, session->file_bytes.size());
    }
  }
}

void OptimizeArea::draw_audit_space_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  ui::kit::Ui& ui = app_.ui();
  space_audit_table(ui, palette, space_audit_);
  ui::kit::space_before_end_row(12);
  bool ok = false;
  audit_ok_row(ui, ok, width, palette);
  if (ok) outcome.next = ModalDialog::of(ModalDialog::Kind::Optimize);
}

}  // namespace quirelet::gui
