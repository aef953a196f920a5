// The Number pages dialog: the page range, style, prefix and start number with a preview of the
// labels; OK hands the page-label edit rebuilt this frame to the hub.
#include <imgui.h>

#include "dialogs/dialog_buttons.hpp"
#include "dialogs/document_dialogs_area.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/label_grid.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"
#include "quirelet/ui/theme/interface_fonts.hpp"

namespace quirelet::gui {

void DocumentDialogsArea::draw_number_pages_dialog(DialogOutcome& outcome, const ui::Palette& palette) {
  {
    // The title heads the body in the semibold face at 18 points.
    ImFont* heading = ui::theme::semibold_font(app_.ui().context(), 18);
    if (heading != nullptr) ImGui::PushFont(heading);
    ui::kit::label(app_.ui(), ui::tr("Number pages"));
    if (heading != nullptr) ImGui::PopFont();
  }
  ui::kit::space_between(8);
  const DocumentTab* tab = app_.active_tab();
  // Without a document only the title stands; the frame's own Escape and backdrop still close it.
  if (tab == nullptr) return;
  const engine::DocumentSession* session = app_.engine().find(tab->document_id);
  const std::uint64_t pages = session != nullptr ? std::max<std::size_t>(session->inspection.pages.size(), 1) : 1;
  PageLabelsDialogState& form = forms_.labels;
  form.clamp(pages);
  const auto secondary = ui::kit::to_color(palette.text_weak);
  // Cells 12 points apart across and 8 down.
  const ui::kit::StyleVarGuard cells(ImGuiStyleVar_CellPadding, ImVec2(6, 4));
  if (ImGui::BeginTable("number-pages", 2)) {
    ImGui::TableSetupColumn("labels", ImGuiTableColumnFlags_WidthFixed, 110);
    ImGui::TableSetupColumn("controls", ImGuiTableColumnFlags_WidthStretch);
    ui::kit::control_row_label(app_.ui(), ui::tr("Pages"));
    page_range_fields(app_.ui(), form.label_first_page, form.label_last_page, pages, true, palette.text_weak);
    ui::kit::control_row_label(app_.ui(), ui::tr("Style"));
    std::vector<std::string> styles;
    std::optional<std::size_t> current;
    for (std::size_t i = 0; i < kLabelStyleChoices.size(); ++i) {
      const LabelStyleChoice& choice = kLabelStyleChoices[i];
      styles.emplace_back(choice.translated ? ui::tr(choice.text) : std::string_view(choice.text));
      if (choice.style == form.label_style) current = i;
    }
    std::size_t picked = 0;
    if (ui::kit::choice_box(app_.ui(), ui::tr("Style"), current ? styles[*current] : std::string(), styles, current,
                            picked, 200)
            .changed) {
      form.label_style = kLabelStyleChoices[picked].style;
    }
    ui::kit::control_row_label(app_.ui(), ui::tr("Prefix"));
    ui::kit::TextFieldOptions entry;
    entry.width = 160;
    {
      // The prefix field keeps its own frame: a 1-point edge with corners rounded at 5.
      const ui::kit::StyleVarGuard edge(ImGuiStyleVar_FrameBorderSize, 1.0F);
      const ui::kit::StyleVarGuard corners(ImGuiStyleVar_FrameRounding, 5.0F);
      (void)ui::kit::text_field(app_.ui(), ui::tr("Prefix"), form.label_prefix, entry);
    }
    ui::kit::control_row_label(app_.ui(), ui::tr("Start"));
    std::uint64_t start = form.label_start;
    (void)ui::kit::number_field(app_.ui(), ui::tr("Start"), start, 1, kLargestLabelStart);
    form.label_start = static_cast<std::uint32_t>(start);
    ImGui::EndTable();
  }
  form.keep_order();
  ui::kit::space_between(8);
  {
    const ui::kit::StyleColorGuard muted(ImGuiCol_Text, secondary);
    ui::kit::label(app_.ui(), ui::fill_placeholders(ui::tr("Labels: {preview}. Later pages keep their labels."),
                                                    {{"preview", form.preview()}}));
  }
  outcome.number_pages_edit = engine::EditOperation{form.to_operation()};
}

}  // namespace quirelet::gui
