/*
 * Fills the link dialog's form and turns the finished form into an edit operation for the engine.
 * Pages in links count from 0 and the form's target page counts from 1, so one function adds 1 and
 * the other takes it off again.
 */
#include "link_dialog.hpp"

#include <algorithm>

#include "quirelet/engine/link_address.hpp"

namespace quirelet::gui {

LinkDialog open_link_dialog_form(std::span<const annot::LinkInfo> links, std::uint64_t page,
                                 const std::optional<engine::PdfRect>& rect, bool existing, std::uint64_t index) {
  LinkDialog form;
  if (existing) {
    const auto found =
        std::ranges::find_if(links, [&](const annot::LinkInfo& l) { return l.page == page && l.index == index; });
    // A link that is no longer in the list falls through to a form for a new link.
    if (found != links.end()) {
      form.mode = LinkDialogMode::ExistingLink;
      form.link_index = index;
      form.page = page;
      form.style = found->style;
      form.rect = {found->rect[0], found->rect[1], found->rect[2], found->rect[3]};
      const auto* uri = std::get_if<annot::LinkToUri>(&found->target);
      const auto* to_page = std::get_if<annot::LinkToPage>(&found->target);
      // The side the link doesn't use gets a starting value, so switching the action in the dialog
      // doesn't begin from an empty field. A link to page 4 shows as 5.
      form.web_address = uri != nullptr ? uri->uri : "https://";
      form.target_page = to_page != nullptr ? to_page->page + 1 : 1;
      form.web_action = uri != nullptr;
      return form;
    }
  }
  form.mode = LinkDialogMode::NewLink;
  form.page = page;
  form.rect = rect.value_or(engine::PdfRect{});
  return form;
}

std::expected<engine::EditOperation, std::string> link_dialog_edit(const LinkDialog& form, std::uint64_t page_count) {
  if (form.mode == LinkDialogMode::Closed) return std::unexpected(std::string("The link dialog is closed."));
  engine::LinkTarget target;
  if (form.web_action) {
    // Only addresses the page view would later agree to open are written.
    auto checked = engine::check_link_address(form.web_address);
    if (!checked) return std::unexpected("This address can't be used: " + checked.error().describe() + ".");
    target = annot::LinkToUri{*checked};
  } else {
    // The lower bound also protects the subtraction below, where an unsigned 0 would wrap to a
    // huge page number. With a page count of 0 every page is refused.
    if (form.target_page < 1 || form.target_page > page_count) {
      return std::unexpected("Choose a page from 1 to " + std::to_string(page_count) + ".");
    }
    target = annot::LinkToPage{form.target_page - 1};
  }
  // A new link is placed by page and rectangle, while an existing one is found by page and index,
  // which must still be those the form was opened with.
  if (form.mode == LinkDialogMode::NewLink) {
    return engine::EditOperation{engine::EditOperation::AddLink{target, form.style, form.page, form.rect}};
  }
  return engine::EditOperation{
      engine::EditOperation::SetLinkProperties{target, std::nullopt, std::nullopt, form.page, form.link_index}};
}

}  // namespace quirelet::gui
