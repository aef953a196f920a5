// The link dialog: a new link's or an existing link's look and destination; OK hands the one
// edit to the dialog host, which applies it after drawing.
#include <imgui.h>

#include <algorithm>
#include <cstdlib>

#include "dialogs/dialog_buttons.hpp"
#include "dialogs/document_dialogs_area.hpp"
#include "forms/field_dialog_view.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/option_fields.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"
#include "quirelet/ui/theme/interface_fonts.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

// Position 0 stands for a visible border in link_properties_dialog, so the two entries can't swap
// places.
constexpr const char* kLinkTypes[] = {"Visible Rectangle", "Invisible Rectangle"};
// A picked position is cast straight to annot::LinkHighlight, so the order here has to follow that
// enum's values.
constexpr const char* kHighlights[] = {"None", "Invert", "Outline", "Inset"};
constexpr const char* kThickness[] = {"Thin", "Medium", "Thick"};

}  // namespace

// Fills forms_.link before asking for the modal, because link_properties_dialog closes itself when
// it finds no record. The only refusal is a missing active tab. A rectangle passed along with an
// edit is ignored, since the link brings its own.
bool DocumentDialogsArea::open_link_dialog(std::uint64_t page, std::optional<std::array<double, 4>> rect, bool edit,
                                           std::uint64_t link_index) {
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr) return false;
  std::optional<annot::LinkInfo> link;
  if (edit) {
    const engine::DocumentSession* session = app_.engine().find(tab->document_id);
    if (session != nullptr && session->document) {
      for (const annot::LinkInfo& each : annot::list_links(*session->document)) {
        // An index is a position within one page's annotations, so the page has to match as well.
        // The match is copied, which lets it outlive the list being walked.
        if (each.page == page && each.index == link_index) link = each;
      }
    }
  }
  // An edit whose link is gone opens as a new link, without a rectangle.
  forms_.link = LinkDialogState::for_link(page, edit ? std::nullopt : rect, link ? &*link : nullptr);
  app_.open_dialog(ModalDialog::of(ModalDialog::Kind::LinkProps));
  return true;
}

// The record alone doesn't show that the dialog is up: cancelling sets outcome.close and leaves
// the record filled, so the open modal is tested too.
const LinkDialogState* DocumentDialogsArea::shown_link_dialog() const {
  return app_.dialog_is_open(ModalDialog::Kind::LinkProps) && forms_.link ? &*forms_.link : nullptr;
}

// Widgets change the record in place on each frame, and OK or Cancel only fills in `outcome`. If
// the tab or the record is gone, it asks to close before drawing anything.
void DocumentDialogsArea::link_properties_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  const DocumentTab* tab = app_.active_tab();
  if (!forms_.link || tab == nullptr) {
    outcome.close = true;
    return;
  }
  LinkDialogState& state = *forms_.link;
  const engine::DocumentSession* session = app_.engine().find(tab->document_id);
  // At least 1 even without a session or pages, because std::clamp below needs an upper bound no
  // smaller than its lower bound of 1.
  const std::uint64_t page_count = session != nullptr ? std::max<std::size_t>(session->inspection.pages.size(), 1) : 1;
  const field_dialog::TabContext context{app_.ui(), palette, true};
  {
    ImFont* heading = ui::theme::semibold_font(app_.ui().context(), 18);
    if (heading != nullptr) ImGui::PushFont(heading);
    ui::kit::label(app_.ui(), tr(state.mode == LinkDialogMode::Edit ? "Link Properties" : "Create Link"));
    if (heading != nullptr) ImGui::PopFont();
  }
  ui::kit::space_between(8);
  field_dialog::section_heading(context, "Link Appearance");
  {
    const field_dialog::Grid grid("link-appearance", 120, 8);
    grid.row(context, "Link Type:");
    const std::size_t type = state.visible ? 0 : 1;
    if (const auto chosen = field_dialog::pick(context, "Link Type:", tr(kLinkTypes[type]), kLinkTypes, type, 220)) {
      state.visible = *chosen == 0;
    }
    grid.row(context, "Highlight Style:");
    // A value above 3 is shown as "Inset", which keeps the kHighlights lookup in bounds; the
    // record keeps its own value until an entry is picked.
    const auto highlight =
        static_cast<std::size_t>(std::min<std::uint8_t>(static_cast<std::uint8_t>(state.highlight), 3));
    if (const auto chosen =
            field_dialog::pick(context, "Highlight Style:", tr(kHighlights[highlight]), kHighlights, highlight, 220)) {
      state.highlight = static_cast<annot::LinkHighlight>(*chosen);
    }
    grid.row(context, "Line Thickness:");
    const std::size_t thickness = line_thickness_choice(state.width);
    if (const auto chosen =
            field_dialog::pick(context, "Line Thickness:", tr(kThickness[thickness]), kThickness, thickness, 220)) {
      // Thin, Medium and Thick store 1, 2 and 3. The width is written only on a pick, so a link
      // 1.5 wide keeps that width when OK is pressed without touching this list.
      state.width = static_cast<double>(*chosen + 1);
    }
    grid.row(context, "Line Style:");
    const auto style = static_cast<std::size_t>(link_line_style(state));
    if (const auto chosen =
            field_dialog::pick(context, "Line Style:", tr(line_style_choices[style]), line_style_choices, style, 220)) {
      choose_link_line_style(state, static_cast<LineStyle>(*chosen));
    }
    grid.row(context, "Color:");
    if (const auto picked = field_dialog::colour_swatches(context, "Color:", state.colour)) state.colour = *picked;
  }
  ui::kit::space_between(8);
  field_dialog::section_heading(context, "Link Action");
  if (ui::kit::radio_option(app_.ui(), tr("Open a web page"), state.open_web_page, palette).clicked) {
    state.open_web_page = true;
  }
  ImGui::Indent(24);
  ui::kit::TextFieldOptions entry;
  entry.width = 360;
  entry.hint = "https://www.example.com";
  // Choosing a page view disables the field without clearing the address, and
  // link_dialog_operation reads only the destination that is chosen.
  entry.enabled = state.open_web_page;
  (void)ui::kit::text_field(app_.ui(), tr("Web address"), state.address, entry);
  ImGui::Unindent(24);
  // The address field above has already been drawn with the earlier choice, so it changes on the
  // next frame, while the page field below follows in this one.
  if (ui::kit::radio_option(app_.ui(), tr("Go to a page view"), !state.open_web_page, palette).clicked) {
    state.open_web_page = false;
  }
  ImGui::Indent(24);
  {
    ImGui::AlignTextToFramePadding();
    ui::kit::label(app_.ui(), tr("Page"));
    ImGui::SameLine(0, 8);
    ui::kit::WidgetOptions page_options;
    page_options.enabled = !state.open_web_page;
    // Applied on each frame, also while a web page is chosen. A link to page 12 of a document that
    // has 10 pages is shown, and confirmed, as page 10.
    state.target_page = std::clamp<std::uint64_t>(state.target_page, 1, page_count);
    ImGui::SetNextItemWidth(90);
    (void)ui::kit::number_field(app_.ui(), tr("Target page"), state.target_page, 1, page_count, page_options);
    ImGui::SameLine(0, 8);
    ui::kit::label(app_.ui(), ui::fill_placeholders(tr("of {name}"), {{"name", std::to_string(page_count)}}));
  }
  ImGui::Unindent(24);
  // Read after all the fields are drawn, so the button row gets the result of this frame's typing
  // and choices.
  const bool valid = state.valid();
  if (state.open_web_page && !valid) {
    const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(palette.text_weak));
    ui::kit::label(app_.ui(), tr("Type the web address."));
  }
  ui::kit::space_before_end_row(12);
  const ConfirmAnswer answer = dialog_button_row(app_.ui(), "OK", valid, width, palette);
  // The edit takes its own copies of the address and style, so it stays usable after
  // apply_link_properties drops the record.
  if (answer.confirmed) outcome.link_edit = link_dialog_operation(state);
  if (answer.confirmed || answer.cancelled) outcome.close = true;
}

// Opens the dialog from text and returns problems as messages. Pages are one-based here and link
// indexes zero-based: "edit:3:0" looks for index 0 on page 2 as counted internally, and
// "new:1:10,20,110,40" draws on the first page.
std::expected<void, std::string> DocumentDialogsArea::open_link_from_option(const std::string& value) {
  // Splits at colons and commas alike. One piece that isn't wholly a number empties the whole
  // list, so the caller's size check catches bad text and a wrong count together.
  const auto numbers = [](std::string_view text) {
    std::vector<double> out;
    std::size_t start = 0;
    // Reaching text.size() still reads a piece, so "2:" ends in an empty one and is rejected
    // instead of passing as "2".
    while (start <= text.size()) {
      const std::size_t end = std::min(text.find_first_of(":,", start), text.size());
      // strtod needs a terminating null, which a slice of a string_view doesn't have, hence the
      // copy.
      const std::string piece(text.substr(start, end - start));
      char* stop = nullptr;
      const double number = std::strtod(piece.c_str(), &stop);
      if (piece.empty() || stop != piece.c_str() + piece.size()) return std::vector<double>{};
      out.push_back(number);
      start = end + 1;
    }
    return out;
  };
  const std::string_view text(value);
  const bool edit = text.starts_with("edit:");
  if (!edit && !text.starts_with("new:"))
    return std::unexpected("link-properties takes edit:PAGE:INDEX or new:PAGE:X0,Y0,X1,Y1");
  const std::vector<double> parts = numbers(text.substr(edit ? 5 : 4));
  // The size is tested before parts[0] is read, since the list may be empty. A page below 1 is
  // refused because 1 is subtracted from it next.
  if (parts.size() != (edit ? 2u : 5u) || parts[0] < 1) return std::unexpected("link-properties: unreadable " + value);
  const auto page = static_cast<std::uint64_t>(parts[0] - 1);
  std::optional<std::array<double, 4>> rect;
  if (!edit) rect = std::array<double, 4>{parts[1], parts[2], parts[3], parts[4]};
  if (!open_link_dialog(page, rect, edit, edit ? static_cast<std::uint64_t>(parts[1]) : 0)) {
    return std::unexpected("`link-properties` needs an open document");
  }
  return {};
}

// Drops the record first, so `operation` must not refer to anything inside forms_.link.
void DocumentDialogsArea::apply_link_properties(const engine::EditOperation& operation) {
  forms_.link.reset();
  (void)app_.apply_edit(operation);
}

}  // namespace quirelet::gui
