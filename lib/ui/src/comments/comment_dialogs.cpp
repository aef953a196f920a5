// The comment properties dialog (look, author and subject, lock, review history) and the
// "Summarize Options" dialog; their confirming buttons are carried out after the dialogs are
// drawn (CommentsPanelArea::apply_dialogs).
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "comments/comments_area.hpp"
#include "comments/comments_text.hpp"
#include "dialogs/dialog_buttons.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/colour_swatches.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/label_grid.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/slider.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

// Both tabs' grids are as wide as their labels, 12 points between their columns and 10 between
// their rows.
void grid_label(ui::kit::LabelGrid& grid, std::string_view text) {
  // Callers pass the untranslated text; the lookup happens here, so the labels at the call sites
  // must stay lookup keys.
  grid.label(tr(text));
}

// Draws the look of the comment straight into `p`. Opacity and colour always get a row, while note
// icon, thickness and line endings are optionals that get one only when they hold a value, so a
// comment without line endings shows no such row.
void appearance_tab(ui::kit::Ui& ui, const ui::Palette& palette, annot::CommentProperties& p) {
  if (!p.can_restyle) {
    wrapped_text(ui, tr("This comment's appearance can't be changed yet."), ui::kit::color(palette.text_secondary));
  }
  // The guard lasts until the function returns, so it greys out the whole grid below. The notice
  // above is drawn before it and stays in normal ink.
  const ui::kit::DisabledGuard disabled(!p.can_restyle);
  ui::kit::LabelGrid grid(ui, "comment-appearance");
  if (!grid.open()) return;
  if (p.note_icon) {
    grid_label(grid, "Icon");
    const std::vector<std::string> names(kNoteIconNames.begin(), kNoteIconNames.end());
    // The icon's enum value doubles as its index into kNoteIconNames, and the picked index is cast
    // back the same way. The two must keep the same order.
    const auto current = static_cast<std::size_t>(*p.note_icon);
    std::size_t picked = current;
    if (ui::kit::choice_box(ui, tr("Icon"), names[current], names, current, picked, 188).changed) {
      p.note_icon = annot::NoteIcon(static_cast<std::uint8_t>(picked));
    }
  }
  grid_label(grid, "Colour");
  if (const auto picked = ui::kit::colour_swatches(ui, p.color)) p.color = *picked;
  grid_label(grid, "Opacity");
  // Opacity is kept as a fraction and shown as a percentage: 0.45 gives 45, and moving the slider
  // to 60 stores 0.6. The clamp affects only the shown value, so an out-of-range opacity stays as
  // it is until the slider is moved.
  double percent = std::clamp(p.opacity * 100, 0.0, 100.0);
  if (ui::kit::slider(ui, tr("Opacity"), percent, 0, 100, "%.0f%%", 240).changed) p.opacity = percent / 100;
  if (p.border_width) {
    grid_label(grid, "Thickness");
    // The slider shows the width on its half-point steps; the comment keeps its own width until
    // the slider is moved, so opening the dialog changes nothing by itself.
    double width = snap_thickness(*p.border_width);
    if (ui::kit::slider(ui, tr("Thickness"), width, 0.5, 12, "%.1f pt", 240).changed) {
      *p.border_width = snap_thickness(width);
    }
  }
  if (p.line_endings) {
    grid_label(grid, "Line ending");
    std::vector<std::string> labels;
    for (const std::string_view label : kLineEndingLabels) labels.emplace_back(tr(label));
    // Entry 0 is the start of the line and a later one its end. The id guard carries the index,
    // which keeps the widgets of the two boxes apart.
    for (std::size_t i = 0; i < p.line_endings->size(); ++i) {
      if (i > 0) ImGui::SameLine();
      const ui::kit::IdGuard id(("line-ending" + std::to_string(i)).c_str());
      // As with the icon, the enum value is the index into the labels, so kLineEndingLabels must
      // follow the order of annot::LineEnding. A value past the list makes at() throw.
      const auto current = static_cast<std::size_t>((*p.line_endings)[i]);
      std::size_t picked = current;
      const std::string name = std::string(tr(i == 0 ? "Line start" : "Line end"));
      if (ui::kit::choice_box(ui, name, labels.at(current), labels, current, picked, 188).changed) {
        (*p.line_endings)[i] = static_cast<annot::LineEnding>(picked);
      }
    }
  }
}

// Author and subject are edited in place in `p`; the modification date is only shown, with a dash
// when the comment has none.
void general_tab(ui::kit::Ui& ui, annot::CommentProperties& p) {
  ui::kit::LabelGrid grid(ui, "comment-general");
  if (!grid.open()) return;
  grid_label(grid, "Author");
  (void)ui::kit::text_field(ui, tr("Author"), p.author, field_options({}, 280));
  grid_label(grid, "Subject");
  (void)ui::kit::text_field(ui, tr("Subject"), p.subject, field_options({}, 280));
  grid_label(grid, "Modified");
  (void)ui::kit::label(ui, p.modified ? render::display_pdf_date(*p.modified) : std::string("—"));
}

// Finds the comment by its key, then lists those of its replies that carry a state. With no such
// comment, or no such reply, a single notice replaces the list.
void history_tab(ui::kit::Ui& ui, const ui::Palette& palette, const std::vector<render::CommentSummary>& comments,
                 CommentKey key) {
  const render::CommentSummary* owner = nullptr;
  for (const render::CommentSummary& c : comments) {
    if (key_of(c) == key) owner = &c;
  }
  std::vector<const render::CommentSummary*> entries;
  // A reply's own replies are not its review history: states are set on top-level comments.
  if (owner != nullptr && !owner->in_reply_to) {
    // Replies are looked up by the owner's name, not by its key. Ordinary text replies have no
    // state and are passed over.
    for (const render::CommentSummary* reply : comment_replies(comments, owner->name)) {
      if (reply->state) entries.push_back(reply);
    }
  }
  if (entries.empty()) {
    wrapped_text(ui, tr("No status has been set."), ui::kit::color(palette.text_secondary));
    return;
  }
  // The entries point into `comments`, so that list must stay unchanged while they are drawn.
  for (const render::CommentSummary* e : entries) {
    (void)ui::kit::label(ui,
                         std::string(tr(*e->state)) + " — " + e->author.value_or("") + "  " + e->modified.value_or(""));
  }
}

}  // namespace

// The tabs and the lock box write to `dialog.edited`, which lives in the panel's state, so entries
// survive a change of tab and the next frame. Here nothing reaches the document: the buttons only
// set flags in `outcome`.
void CommentsPanelArea::draw_properties_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  ui::kit::Ui& kit_ui = app_.ui();
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* session = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
  // Without an active tab the session is null too, so this one test also covers a document closed
  // while the dialog was open. It must come before `state_.properties` is dereferenced.
  if (!state_.properties || session == nullptr) {
    outcome.close = true;
    return;
  }
  CommentPropertiesDialog& dialog = *state_.properties;
  {
    const FontScope heading(kit_ui, ui::kSemiboldFamily, 18);
    (void)ui::kit::label(kit_ui, ui::fill_placeholders(tr("{kind} Properties"),
                                                       {{"kind", tr(subtype_display_name(dialog.edited.kind))}}));
  }
  ui::kit::space_between(6);
  static constexpr std::string_view kTabs[] = {"Appearance", "General", "Review History"};
  // The position in kTabs is cast to and from CommentPropertiesTab, so the labels must keep the
  // enum's order.
  for (std::size_t i = 0; i < std::size(kTabs); ++i) {
    if (i > 0) ImGui::SameLine();
    const bool on = static_cast<std::size_t>(dialog.tab) == i;
    if (ui::kit::choice_button(kit_ui, tr(kTabs[i]), on, palette,
                               widget_options(true, "comment-tab" + std::to_string(i)))
            .clicked) {
      dialog.tab = static_cast<CommentPropertiesTab>(i);
    }
  }
  ImGui::Separator();
  ui::kit::space_between(6);
  // Runs after the tab buttons, so a click on one shows its page in the same frame.
  switch (dialog.tab) {
    case CommentPropertiesTab::Appearance: appearance_tab(kit_ui, palette, dialog.edited); break;
    case CommentPropertiesTab::General: general_tab(kit_ui, dialog.edited); break;
    case CommentPropertiesTab::ReviewHistory:
      history_tab(kit_ui, palette, session->inspection.annotations, dialog.key);
      break;
  }
  ui::kit::space_between(12);
  (void)ui::kit::check_box(kit_ui, tr("Locked"), dialog.edited.locked);
  ImGui::Dummy(ImVec2(0, 8));
  const ConfirmAnswer answer = dialog_button_row(kit_ui, "OK", true, width, palette);
  // Confirming sets both flags, cancelling only `close`; `comment_props` is what tells the two
  // apart afterwards.
  if (answer.confirmed) outcome.comment_props = true;
  if (answer.confirmed || answer.cancelled) outcome.close = true;
}

namespace {

// The summary's list offers the first four orders only: the engine sorts a summary by no other.
std::vector<std::string> summary_sort_choices() {
  std::vector<std::string> choices;
  for (std::size_t i = 0; i < 4; ++i) choices.emplace_back(tr(kSortKeyLabels[i]));
  return choices;
}

// "Sort comments by:" and its list of the four orders.
void summary_sort_row(ui::kit::Ui& ui, CommentSortKey& summary_sort) {
  ImGui::AlignTextToFramePadding();
  (void)ui::kit::label(ui, tr("Sort comments by:"));
  ImGui::SameLine();
  const std::vector<std::string> choices = summary_sort_choices();
  // The sort key is the index into the four choices, so `summary_sort` must be one of the first
  // four keys: at() throws for a later one.
  const auto current = static_cast<std::size_t>(summary_sort);
  std::size_t picked = current;
  if (ui::kit::choice_box(ui, tr("Sort comments by:"), choices.at(current), choices, current, picked, 160).changed) {
    summary_sort = static_cast<CommentSortKey>(picked);
  }
}

}  // namespace

// A newly picked order goes into `state_.summary_sort` at once, before any button is pressed. The
// buttons report through `outcome.summarize` and `outcome.close`.
void CommentsPanelArea::draw_summarize_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  ui::kit::Ui& kit_ui = app_.ui();
  {
    const FontScope heading(kit_ui, ui::kSemiboldFamily, 18);
    (void)ui::kit::label(kit_ui, tr("Summarize Options"));
  }
  ui::kit::space_between(8);
  (void)ui::kit::label(kit_ui, tr("Choose a layout:"));
  // The only layout there is, so it always stands chosen (a checked round option).
  (void)ui::kit::radio_option(kit_ui, tr("Comments only"), true, palette);
  ui::kit::space_between(6);
  summary_sort_row(kit_ui, state_.summary_sort);
  ui::kit::space_before_end_row(12);
  summary_dialog_buttons(kit_ui, outcome.summarize, outcome.close, width, palette);
}

}  // namespace quirelet::gui
