// The accessibility checker options dialog, which edits the options in place and asks for a
// check, and the alternate-text dialog, which keeps drafts until "Save & Close".
#include <imgui.h>

#include <algorithm>
#include <utility>

#include "comments/comments_text.hpp"
#include "dialogs/dialog_buttons.hpp"
#include "quirelet/render/render_document.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icon_button.hpp"
#include "quirelet/ui/kit/multiline_field.hpp"
#include "quirelet/ui/kit/rows.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"
#include "review/a11y_area.hpp"

namespace quirelet::gui {
namespace {

using a11y::AccessibilityRule;
using a11y::RuleCategory;
using ui::tr;

// The box the preview is centred in. figure_preview_tile picks its scale for 360 by 220, so a
// rendered tile normally fits here without being shrunk.
constexpr float kPreviewWidth = 380;
constexpr float kPreviewHeight = 220;

// The current figure's alternate text under its label; all of it disabled for a decorative figure.
void alternate_text_editor(ui::kit::Ui& ui, bool enabled, std::vector<std::string>& texts, std::size_t current) {
  // The guard lives to the end of the function, so it greys the label along with the field. The
  // draft itself is left alone, so text typed before the figure was marked decorative is still
  // there when the mark is removed.
  const ui::kit::DisabledGuard disabled(!enabled);
  ui::kit::label(ui, tr("Alternate text"));
  (void)ui::kit::multiline_field(
      ui, tr("Alternate text"), texts[current],
      {.hint = std::string(tr("Describe the figure")), .enabled = enabled, .width = kPreviewWidth}, 3);
}

// The colour lasts for this one label, since the guard ends with the call.
void tinted(ui::kit::Ui& ui, std::string_view text, ui::Rgba colour) {
  const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(colour));
  ui::kit::label(ui, text);
}

// The options sections use a margin of 10 and the preview a margin of 8; fill and corner radius
// are shared so that the two dialogs look alike.
ui::kit::FrameStyle group_style(const ui::Palette& palette, float margin) {
  ui::kit::FrameStyle style;
  style.fill = ui::kit::to_color(palette.hover);
  style.radius = 6;
  style.inner_margin = margin;
  return style;
}

// A heading over a framed group, then the space before the next section.
template <typename Body>
void section(ui::kit::Ui& ui, const ui::Palette& palette, std::string_view heading, float width, Body body) {
  {
    // The inner braces end the semibold font before the group starts; without them the body would
    // be drawn semibold too.
    const FontScope semibold(ui, ui::kSemiboldFamily, 13);
    ui::kit::label(ui, heading);
  }
  {
    const ui::kit::FrameScope frame(ui, group_style(palette, 10));
    // An empty item stretches the frame to the full width even when the body is narrower. The 20
    // is the inner margin of 10 on both sides: for a width of 400 the item takes 380 and the frame
    // comes out at 400.
    ImGui::Dummy(ImVec2(width - 20, 0));
    body();
  }
  // The frame must be closed before this gap, or the space would be added inside the group.
  ui::kit::space_between(8);
}

// Both radio buttons read the same flag, so exactly one is selected. "From" can exceed "to" for
// the rest of a draw; clamp_page_range lowers it at the next one, and checker_run_options copes
// with the reversed pair if the check is started before that.
void check_page_range_row(ui::kit::Ui& ui, const ui::Palette& palette, CheckerOptions& options, std::uint64_t pages) {
  // Radio buttons as wide as their labels, so both choices and the fields share one row.
  if (ui::kit::inline_radio_option(ui, tr("All pages in document"), options.all_pages, palette).clicked) {
    options.all_pages = true;
  }
  ImGui::SameLine();
  if (ui::kit::inline_radio_option(ui, tr("Pages from"), !options.all_pages, palette).clicked) {
    options.all_pages = false;
  }
  // The page fields are disabled while all pages are chosen, but their numbers are kept for a
  // switch back to the range.
  const ui::kit::WidgetOptions fields{!options.all_pages, {}};
  ImGui::SameLine();
  ImGui::SetNextItemWidth(60);
  (void)ui::kit::number_field(ui, tr("From page"), options.first_page, 1, pages, fields);
  ImGui::SameLine();
  // Moves the plain text down to the baseline of the framed fields beside it.
  ImGui::AlignTextToFramePadding();
  ui::kit::label(ui, tr("to"));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(60);
  (void)ui::kit::number_field(ui, tr("To page"), options.last_page, 1, pages, fields);
}

// The category only decides which rules are listed. options.rules holds the ticked rule numbers of
// all categories together, so switching category loses no ticks.
void checking_options(ui::kit::Ui& ui, const ui::Palette& palette, CheckerOptions& options) {
  ImGui::AlignTextToFramePadding();
  ui::kit::label(ui, tr("Category:"));
  ImGui::SameLine();
  std::vector<std::string> items;
  for (std::uint8_t c = 0; c < a11y::kCategoryCount; ++c) {
    items.emplace_back(tr(a11y::category_title(static_cast<RuleCategory>(c))));
  }
  // The titles were added in numeric order from 0, so a position in the list is also the
  // category's value and a cast converts either way. The stored category must be below
  // kCategoryCount, or items[current] would read past the end.
  const auto current = static_cast<std::size_t>(options.category);
  std::size_t picked = current;
  if (ui::kit::choice_box(ui, tr("Category:"), items[current], items, current, picked, 260).changed) {
    options.category = static_cast<RuleCategory>(picked);
  }
  ui::kit::space_between(4);
  // Runs after the choice box, so a newly picked category shows its rules in the same draw. The
  // list is a separate vector, which makes it fine to insert into and erase from options.rules
  // inside the loop.
  for (const std::uint8_t rule : category_rules(options.category)) {
    bool on = options.rules.contains(rule);
    if (ui::kit::check_box(ui, tr(a11y::rule_description(static_cast<AccessibilityRule>(rule))), on).changed) {
      if (on) {
        options.rules.insert(rule);
      } else {
        options.rules.erase(rule);
      }
    }
  }
  ui::kit::space_between(4);
  // Both buttons act on the shown category alone. The check boxes above are already drawn by now,
  // so their ticks change at the next draw.
  if (ui::kit::text_pill_button(ui, tr("Select All"), false, palette).clicked) {
    set_category_rules(options, options.category, true);
  }
  ImGui::SameLine();
  if (ui::kit::text_pill_button(ui, tr("Clear All"), false, palette).clicked) {
    set_category_rules(options, options.category, false);
  }
}

// The options dialog's footer: "Start Checking" (primary) and "Cancel".
ConfirmAnswer accessibility_checker_buttons(ui::kit::Ui& ui, float width, const ui::Palette& palette) {
  return dialog_button_row(ui, "Start Checking", true, width, palette);
}

}  // namespace

// The controls write straight into state_.options, so by the time either footer button is clicked
// the edits have been made; the buttons only decide whether a check is requested as the dialog
// closes.
void A11yArea::draw_options_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  ui::kit::Ui& ui = app_.ui();
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* session = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
  // Without an open tab or a session the document counts as one page, which keeps the range from 1
  // to pages from being empty.
  const std::uint64_t pages = std::max<std::uint64_t>(session != nullptr ? session->inspection.pages.size() : 1, 1);
  CheckerOptions& options = state_.options;
  // Repeated at each draw and ahead of the fields, because the active document may have changed to
  // a shorter one since the range was entered.
  clamp_page_range(options, pages);
  section(ui, palette, tr("Report Options"), width,
          [&] { (void)ui::kit::check_box(ui, tr("Create accessibility report"), options.create_report); });
  section(ui, palette, tr("Page Range"), width, [&] { check_page_range_row(ui, palette, options, pages); });
  // The count is taken before the check boxes below are drawn, so a tick made in this draw reaches
  // the heading in the next one.
  const std::string heading = ui::fill_placeholders(tr("Checking Options ({on} of 32 in all categories)"),
                                                    {{"on", std::to_string(options.rules.size())}});
  section(ui, palette, heading, width, [&] { checking_options(ui, palette, options); });
  (void)ui::kit::check_box(ui, tr("Show this dialog when the Checker starts"), options.show_on_start);
  ui::kit::space_before_end_row(10);
  const ConfirmAnswer answer = accessibility_checker_buttons(ui, width, palette);
  // Confirming sets both flags, cancelling only the second, and with neither clicked the dialog
  // stays open.
  outcome.check_accessibility = answer.confirmed;
  outcome.close = answer.confirmed || answer.cancelled;
}

// Renders just the part of the page that holds the current figure and keeps the image until
// another figure is chosen. An attempt that gives no image leaves the preview empty, so the next
// draw tries again.
void A11yArea::refresh_alt_text_preview(AltTextState& state) {
  if (state.preview && state.preview_figure == state.current) return;
  const engine::DocumentSession* session = app_.engine().find(state.document);
  if (session == nullptr) return;
  // Dropped before the early returns below, so a figure that can't be rendered shows "No preview"
  // and not the image of the figure before it.
  state.preview.reset();
  state.preview_figure = state.current;
  std::vector<render::PageGeometry> pages;
  // Geometry is gathered for all pages because figure_preview_tile looks the page up by its index
  // in this list.
  for (const render::PageInfo& page : session->inspection.pages) pages.push_back(render::page_geometry(page));
  const auto tile = figure_preview_tile(state.figures[state.current], pages);
  if (!tile || session->render_source.size() == 0) return;
  render::RenderRequest request;
  // The page index can be read without a test here: figure_preview_tile returns no tile for a
  // figure that lacks one.
  request.page = *state.figures[state.current].page_index;
  request.mode = render::RenderMode::Tile;
  request.tile = tile->tile;
  request.scale = tile->scale;
  auto document = render::RenderDocument::open(session->render_source, session->render_options);
  const render::RenderResult result = document.run_job(request);
  // The dialog divides by the image's width and height to scale it, so an empty image must not be
  // stored.
  if (result.error || result.width == 0 || result.height == 0) return;
  state.preview.emplace(result.pixels, result.width, result.height, "alt-figure");
}

// Works on drafts and decorative marks held in state_.alt_text, which outlive a single draw and
// are only reported as ready to save through the outcome. The checks come first, in order: wrong
// document, then no figures, then the editor.
void A11yArea::draw_alt_text_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  ui::kit::Ui& ui = app_.ui();
  const DocumentTab* tab = app_.active_tab();
  const std::optional<std::uint64_t> active_document = tab != nullptr ? std::optional(tab->document_id) : std::nullopt;
  // The figures belong to the document they were listed from; without it the dialog has nothing.
  if (state_.alt_text && active_document != state_.alt_text->document) {
    outcome.close = true;
    return;
  }
  // Besides showing the message, this return guarantees at least one figure below, where count - 1
  // would otherwise wrap around.
  if (!state_.alt_text || state_.alt_text->figures.empty()) {
    tinted(ui, tr("This document has no tagged figures."), palette.text_secondary);
    ImGui::Dummy(ImVec2(0, 10));
    const RowButton close[] = {{tr("Close"), true, true}};
    if (right_to_left_buttons(ui, close, width, palette) == 0) outcome.close = true;
    return;
  }
  AltTextState& state = *state_.alt_text;
  const std::size_t count = state.figures.size();
  state.current = std::min(state.current, count - 1);
  // A step to another figure is taken at the end of a draw, so its image is rendered here at the
  // start of the next.
  refresh_alt_text_preview(state);
  const a11y::FigureInfo& figure = state.figures[state.current];
  std::string page;
  // The index counts from 0, so index 4 reads " on page 5". A figure without a page leaves the
  // text empty and the placeholder vanishes from the title.
  if (figure.page_index) {
    page = ui::fill_placeholders(tr(" on page {p}"), {{"p", std::to_string(*figure.page_index + 1)}});
  }
  tinted(
      ui,
      ui::fill_placeholders(tr("Figure {i} of {n}{page}"),
                            {{"i", std::to_string(state.current + 1)}, {"n", std::to_string(count)}, {"page", page}}),
      palette.text_secondary);
  ui::kit::space_between(6);
  {
    const ui::kit::FrameScope frame(ui, group_style(palette, 8));
    const ImVec2 min = ImGui::GetCursorScreenPos();
    // Reserves the whole box first; the image or note is then painted over it through the draw
    // list, which doesn't move the layout. The dialog thus keeps its size from figure to figure.
    ImGui::Dummy(ImVec2(kPreviewWidth, kPreviewHeight));
    ImDrawList* list = ImGui::GetWindowDrawList();
    if (state.preview) {
      const auto w = static_cast<float>(state.preview->width());
      const auto h = static_cast<float>(state.preview->height());
      // Fits the image in the box but enlarges it at most twice. A 100 by 50 image allows 3.8 and
      // 4.4, so 2 wins; it is drawn 200 by 100, starting 90 from the left and 60 from the top.
      const float s = std::min({kPreviewWidth / w, kPreviewHeight / h, 2.0F});
      const ImVec2 at(min.x + (kPreviewWidth - w * s) / 2, min.y + (kPreviewHeight - h * s) / 2);
      list->AddImage(state.preview->handle(), at, ImVec2(at.x + w * s, at.y + h * s));
    } else {
      const FontScope note(ui, ui::kInterFont, 13);
      const std::string_view none = tr("No preview");
      // The end pointer is passed because a string view need not end in a null character.
      const ImVec2 size = ImGui::CalcTextSize(none.data(), none.data() + none.size());
      list->AddText(ImVec2(min.x + (kPreviewWidth - size.x) / 2, min.y + (kPreviewHeight - size.y) / 2),
                    ui::kit::to_color(palette.text_secondary), none.data(), none.data() + none.size());
    }
  }
  ui::kit::space_between(8);
  // The marks are stored as numbers, while the check box needs a bool to edit. The text field is
  // drawn before the box, so a click enables or disables it at the next draw.
  bool decorative = state.decorative[state.current] != 0;
  {
    // A field of its own per figure: the toolkit keeps the text being typed under the field's
    // id, and one shared id would carry it over to the next figure.
    const ui::kit::IdGuard figure_id(static_cast<int>(state.current));
    alternate_text_editor(ui, !decorative, state.drafts, state.current);
  }
  if (ui::kit::check_box(ui, tr("Decorative figure"), decorative).changed) {
    state.decorative[state.current] = decorative ? 1 : 0;
  }
  ui::kit::space_before_end_row(10);
  // The figure steps open the closing row, level with "Cancel" and "Save & Close".
  const std::size_t shown = state.current;
  const auto figure_steps = [&] {
    const auto previous =
        ui::kit::icon_button(ui, tr("Previous figure"), "chevron-left", 28, false, palette, {shown > 0, {}});
    if (previous.clicked && shown > 0) state.current = shown - 1;
    ImGui::SameLine();
    const bool has_next = shown + 1 < count;
    const auto next = ui::kit::icon_button(ui, tr("Next figure"), "chevron-right", 28, false, palette, {has_next, {}});
    if (next.clicked && has_next) state.current = shown + 1;
  };
  const RowButton buttons[] = {{tr("Save & Close"), true, true}, {tr("Cancel"), false, true}};
  // The result is the index in buttons: 0 saves and 1 cancels, and any other value leaves the
  // dialog open. Reordering the array means changing the two tests below.
  const int clicked = right_to_left_buttons(ui, buttons, width, palette, figure_steps);
  outcome.alt_text = clicked == 0;
  outcome.close = clicked == 0 || clicked == 1;
}

}  // namespace quirelet::gui
