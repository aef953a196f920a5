// The Format text panel of the tools panel's edit page: family and size, bold, italic and
// alignment, colour, and for a paragraph being edited its underline, line spacing, character
// spacing and horizontal scale. What it answers is applied at once.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "chrome/chrome_widgets.hpp"
#include "forms/field_dialog_view.hpp"
#include "on_page/content_edit_area.hpp"
#include "on_page/format_text_choices.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icon_button.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/shell/font_set.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

using field_dialog::TabContext;

bool style_button(ui::kit::Ui& ui, const ui::Palette& palette, std::string_view id, std::string_view icon,
                  std::string_view hover, bool selected, float size) {
  return glyph_button(ui, palette, {.id = id, .icon = icon, .hover = hover, .size = size, .selected = selected})
      .clicked;
}

// The family and size combo boxes.
void font_choice_row(const TabContext& tab, TextFormat& working) {
  const auto families = font_family_choices();
  const std::size_t family = std::min<std::size_t>(static_cast<std::size_t>(working.family), families.size() - 1);
  std::vector<std::string> family_items(families.begin(), families.end());
  std::size_t picked = 0;
  if (ui::kit::choice_box(tab.ui, ui::tr("Font family"), families[family], family_items, family, picked, 110,
                          tab.options("format-family"))
          .changed) {
    working.family = static_cast<edit::StandardFamily>(picked);
  }
  ImGui::SameLine();
  std::vector<std::string> sizes;
  for (const double size : font_size_choices()) sizes.push_back(font_size_label(size));
  if (ui::kit::choice_box(tab.ui, ui::tr("Font size"), font_size_label(working.size), sizes,
                          listed_font_size(working.size), picked, 70, tab.options("format-size"))
          .changed) {
    working.size = font_size_choices()[picked];
  }
}

// The row's name for the engine's alignment of a text box: one type, so a value passes unchanged.
using TextAlignment = edit::TextAlign;

// Bold, italic and the four alignments of the values the panel owns. The name is the one the
// window chrome gives the row it defines; the panel's own description only refers to it.
void text_format_row(ui::kit::Ui& ui, const ui::Palette& palette, bool& bold, bool& italic, TextAlignment& align) {
  // The interface's faces have no italic: the "I" leans as far as an italic face would.
  constexpr float kItalicSlant = 0.2F;
  if (ui::kit::letter_button(ui, ui::tr("Bold"), "B", {.family = ui::kSemiboldFamily}, 26, bold, palette,
                             {.id = "format-bold"})
          .clicked) {
    bold = !bold;
  }
  ImGui::SameLine(0, 2);
  if (ui::kit::letter_button(ui, ui::tr("Italic"), "I",
                             {.family = ui::shell::kProportionalFamily, .slant = kItalicSlant}, 26, italic, palette,
                             {.id = "format-italic"})
          .clicked) {
    italic = !italic;
  }
  ImGui::SameLine(0, 6);
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  struct Choice {
    const char* id;
    const char* icon;
    const char* hover;
    TextAlignment align;
  };
  constexpr Choice kAlignments[] = {{"format-align-left", "align-left", "Align left", TextAlignment::Left},
                                    {"format-align-center", "align-center", "Centre", TextAlignment::Center},
                                    {"format-align-right", "align-right", "Align right", TextAlignment::Right},
                                    {"format-align-justify", "align-justify", "Justify", TextAlignment::Justify}};
  for (const Choice& choice : kAlignments) {
    ImGui::SameLine(0, 2);
    if (style_button(ui, palette, choice.id, choice.icon, ui::tr(choice.hover), align == choice.align, 26)) {
      align = choice.align;
    }
  }
}

// The panel: a changed copy of `shown`, or nothing when the user changed nothing this frame.
std::optional<TextFormat> format_text_panel(const TabContext& tab, ui::Rgba note_colour, const TextFormat& shown) {
  TextFormat working = shown;
  field_dialog::section_heading(tab, "Format text");
  font_choice_row(tab, working);
  text_format_row(tab.ui, tab.palette, working.bold, working.italic, working.align);
  if (auto colour = field_dialog::colour_swatches(tab, "Text colour", working.color)) working.color = *colour;
  {
    const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(note_colour));
    ui::kit::label(tab.ui, ui::tr("Standard fonts; text outside Windows-1252 isn't supported yet."));
  }
  return format_answer(shown, working);
}

// The paragraph rows answer true when their value is to be applied now (a drag applies when it
// ends).

// Underline and line spacing.
bool underline_spacing_row(const TabContext& tab, bool& underline, double& line_spacing) {
  bool apply = false;
  if (style_button(tab.ui, tab.palette, "format-underline", "underline", ui::tr("Underline"), underline, 26)) {
    underline = !underline;
    apply = true;
  }
  ImGui::SameLine();
  const std::string closed = line_spacing == 0 ? std::string(ui::tr("Line spacing")) : line_spacing_label(line_spacing);
  std::vector<std::string> spacings;
  std::optional<std::size_t> marked;
  for (const double spacing : line_spacing_choices()) {
    if (spacing == line_spacing) marked = spacings.size();
    spacings.push_back(line_spacing_label(spacing));
  }
  std::size_t picked = 0;
  if (ui::kit::choice_box(tab.ui, ui::tr("Line spacing"), closed, spacings, marked, picked, 110,
                          tab.options("format-line-spacing"))
          .changed) {
    line_spacing = line_spacing_choices()[picked];
    apply = true;
  }
  return apply;
}

struct NumberRow {
  const char* name;
  double low;
  double high;
  const char* shown;
  float per_point;
};

bool number_row(const TabContext& tab, const NumberRow& row, double& value) {
  ImGui::AlignTextToFramePadding();
  ui::kit::label(tab.ui, ui::tr(row.name));
  ImGui::SameLine(130);
  ImGui::SetNextItemWidth(110);
  const ui::kit::Response r = ui::kit::decimal_field(tab.ui, ui::tr(row.name), value, row.low, row.high, row.shown,
                                                     ui::kit::DragSpeed{row.per_point}, tab.options());
  // Applying hands the keys back to the paragraph. Done while the field is still held, it would
  // end a drag under way, and in the field's text mode it would take the keys after the first
  // digit, so that the rest of a typed number went into the paragraph: the value applies once
  // the field lets go (the button released, Enter, Tab or a click elsewhere).
  return ImGui::IsItemDeactivatedAfterEdit() || (r.changed && !ImGui::IsItemActive());
}

bool character_spacing_row(const TabContext& tab, double& spacing) {
  const bool apply = number_row(tab, {"Character spacing", -5, 50, "%.1f pt", 0.1F}, spacing);
  spacing = held_char_spacing(spacing);
  return apply;
}

bool horizontal_scale_row(const TabContext& tab, double& scale) {
  const bool apply = number_row(tab, {"Horizontal scale", 10, 400, "%.0f %%", 1.0F}, scale);
  scale = held_horizontal_scale(scale);
  return apply;
}

// A line under the edit section divides it from the tool's commands below it.
void section_end() {
  ui::kit::space_between(6);
  ImGui::Separator();
}

bool paragraph_rows(const TabContext& tab, ParagraphAttributes& attributes) {
  bool apply = underline_spacing_row(tab, attributes.underline, attributes.line_spacing);
  apply = character_spacing_row(tab, attributes.char_spacing) || apply;
  apply = horizontal_scale_row(tab, attributes.horizontal_scale) || apply;
  return apply;
}

}  // namespace

void ContentEditArea::draw_format_section(std::string_view tool_id, const ui::Palette& palette) {
  format_panel_.pressed_on_panel = false;
  if (tool_id != "edit") return;
  // The paragraph or box being typed holds the keys and is drawn after the panel, so a press on
  // the panel would reach that field alone: the panel takes the focus first, and the press.
  constexpr ImGuiHoveredFlags kOver = ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem;
  if (ImGui::IsWindowHovered(kOver) && ImGui::IsMouseClicked(ImGuiMouseButton_Left) && ImGui::IsAnyItemActive()) {
    ImGui::SetWindowFocus();
  }
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* session = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
  const TabContext context{app_.ui(), palette, true};
  const ui::Rgba note = palette.text_weak;
  const ui::kit::IdGuard scope("format-text");
  const ToolFamily family = app_.active_tool().family;
  if (session == nullptr) {
    // With no document on show (Home, the combine screen) the add-text tool still chooses the
    // look its next box will have.
    if (family == ToolFamily::AddedItems) draw_add_text_section(context, note, false);
    return;
  }
  ContentEditing& state = state_;
  if (family == ToolFamily::EditContent && state.paragraph_edit && state.document_id == tab->document_id) {
    ParagraphEdit& edit = *state.paragraph_edit;
    bool apply = false;
    if (auto answer = format_text_panel(context, note, paragraph_panel_format(edit))) {
      take_panel_format(edit, *answer);
      apply = true;
    }
    apply = paragraph_rows(context, edit.attributes) || apply;
    if (apply) apply_paragraph_format();
    section_end();
  } else if (added_items_editable() && state.document_id == tab->document_id) {
    // An added item is selected, outlined and edited only under its own tool or beside the editing
    // page: elsewhere its section would change an item the page no longer shows as selected.
    // The panel is drawn before the pages: after an edit of the last frame it reads the items first.
    if (state.items_revision != session->revision && session->document) {
      state.items = edit::read_added_items(*session->document);
      state.items_revision = session->revision;
    }
    const auto& items = state.items;
    const edit::AddedItemKind::Text* selected = nullptr;
    const edit::AddedItem* picture = nullptr;
    if (state.selected_item) {
      const auto on_page = page_added_items(items, state.selected_item->first);
      if (state.selected_item->second < on_page.size()) {
        const edit::AddedItem& item = *on_page[state.selected_item->second];
        selected = std::get_if<edit::AddedItemKind::Text>(&item.kind);
        if (std::holds_alternative<edit::AddedItemKind::Image>(item.kind)) picture = &item;
      }
    }
    if (picture != nullptr) {
      draw_edit_image_section(palette, *picture);
      section_end();
    } else if (selected != nullptr) {
      if (auto answer = format_text_panel(context, note, *selected)) {
        if (auto op =
                text_box_format_operation(items, state.selected_item->first, state.selected_item->second, *answer)) {
          (void)app_.apply_edit(*op);
        }
        // The next box takes the look chosen here, whether or not this box could take it.
        format_panel_.new_box_format = new_box_format_from(*answer);
      }
      section_end();
    } else if (family == ToolFamily::AddedItems) {
      // Only the add-text tool starts a box on a click; under another tool the hint would promise
      // what a click does not do.
      draw_add_text_section(context, note, true);
    }
  }
  // A press on the panel, or one of its lists open (which takes the keys), must not close the
  // editor whose look is being chosen.
  format_panel_.pressed_on_panel = (ImGui::IsWindowHovered(kOver) && ImGui::IsMouseDown(ImGuiMouseButton_Left)) ||
                                   ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

void ContentEditArea::draw_add_text_section(const TabContext& context, ui::Rgba note, bool box_on_show) {
  {
    const ui::kit::StyleColorGuard muted(ImGuiCol_Text, ui::kit::color(note));
    ui::kit::label(app_.ui(),
                   ui::tr("Click on the page to add text; each click starts a new box, and \u2713 finishes. "
                          "Drag items to move them, drag a corner to resize, double-click text to edit it."));
  }
  if (auto answer = format_text_panel(context, note, format_panel_.new_box_format)) {
    format_panel_.new_box_format = new_box_format_from(*answer);
    // The box being typed takes the look it will be written with; a box of a document not on
    // show is left as it is.
    ContentEditing& state = state_;
    if (box_on_show && state.text_box && !state.text_box->existing) {
      const content::Rect box = state.text_box->format.rect;
      state.text_box->format = format_panel_.new_box_format;
      state.text_box->format.rect = box;
      state.text_box->focus_requested = true;
    }
  }
  section_end();
}

void ContentEditArea::apply_paragraph_format() {
  ContentEditing& state = state_;
  if (!state.paragraph_edit) return;
  ParagraphEdit& edit = *state.paragraph_edit;
  const auto op = paragraph_edit_operation(edit);
  if (!op) return;
  // A refused change stays in the fields: the next change sends it again with everything else
  // not yet applied, and the user's choice is not silently taken back.
  if (!app_.apply_edit(*op)) return;
  const engine::DocumentSession* session = app_.engine().find(state.document_id);
  if (session == nullptr || !session->document) {
    state.paragraph_edit.reset();
    return;
  }
  // The edit goes on from what the document now holds: the new text and look, and the box the
  // paragraph takes after being laid out again.
  state.seen_revision = session->revision;
  edit.mark_applied();
  edit.focus_request = true;
  if (const auto paragraphs = session->page_paragraphs(edit.page); edit.paragraph < paragraphs.size()) {
    const auto& b = paragraphs[edit.paragraph].bbox;
    edit.bounds = {static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2]),
                   static_cast<float>(b[3])};
    edit.fixed_width = paragraphs[edit.paragraph].line_indices.size() >= 2;
  }
}

}  // namespace quirelet::gui
