/*
 * Turns a link or a bare rectangle into an editable record, and turns that record back into one
 * edit. for_link sets the mode, and link_dialog_operation later picks the kind of edit by it. The
 * record's target page is one-based while links and edits hold it zero-based, so the two
 * conversions must stay in step.
 */
#include "dialogs/link_dialog_state.hpp"

#include "quirelet/base/utf.hpp"

namespace quirelet::gui {

LinkDialogState LinkDialogState::for_link(std::uint64_t page, const std::optional<std::array<double, 4>>& rect,
                                          const annot::LinkInfo* link) {
  LinkDialogState state;
  state.page = page;
  if (link == nullptr) {
    state.rect = rect.value_or(std::array<double, 4>{});
    return state;
  }
  state.mode = LinkDialogMode::Edit;
  state.link_index = link->index;
  state.rect = link->rect;
  state.colour = link->style.color;
  state.width = link->style.width;
  state.highlight = link->style.highlight;
  state.visible = link->style.border;
  state.dashed = link->style.dashed;
  state.underline = link->style.underline;
  if (const auto* uri = std::get_if<annot::LinkTarget::Uri>(&link->target)) {
    state.address = uri->uri;
  } else {
    state.open_web_page = false;
    if (const auto* to = std::get_if<annot::LinkTarget::Page>(&link->target)) state.target_page = to->page + 1;
  }
  return state;
}

bool LinkDialogState::valid() const {
  if (!open_web_page) return true;
  const std::string_view trimmed = base::trim_unicode_white_space(address);
  // The size counts bytes after trimming, so "a.b" with 3 fails and "a.io" with 4 passes; no
  // scheme is asked for.
  return trimmed.size() > 3 && trimmed != "https://";
}

engine::EditOperation link_dialog_operation(const LinkDialogState& state) {
  // A target page of 5 becomes 4 in the edit, and 0 stays 0 because subtracting from it would wrap
  // to the largest unsigned value.
  annot::LinkTarget target =
      state.open_web_page
          ? annot::LinkTarget{annot::LinkTarget::Uri{std::string(base::trim_unicode_white_space(state.address))}}
          : annot::LinkTarget{annot::LinkTarget::Page{state.target_page == 0 ? 0 : state.target_page - 1}};
  const annot::LinkStyle style{state.colour,  state.width,  state.highlight,
                               state.visible, state.dashed, state.underline};
  if (state.mode == LinkDialogMode::Create) {
    const std::array<double, 4>& r = state.rect;
    return {engine::EditOperation::AddLink{std::move(target), style, state.page, {r[0], r[1], r[2], r[3]}}};
  }
  return {
      engine::EditOperation::SetLinkProperties{std::move(target), std::nullopt, style, state.page, state.link_index}};
}

LineStyle link_line_style(const LinkDialogState& state) noexcept {
  // Dashed wins when a link read from the document has both flags set.
  if (state.dashed) return LineStyle::Dashed;
  if (state.underline) return LineStyle::Underline;
  return LineStyle::Solid;
}

void choose_link_line_style(LinkDialogState& state, LineStyle style) noexcept {
  // Both flags are written on each choice, so at most one ends up set and Solid clears both.
  state.dashed = style == LineStyle::Dashed;
  state.underline = style == LineStyle::Underline;
}

}  // namespace quirelet::gui
