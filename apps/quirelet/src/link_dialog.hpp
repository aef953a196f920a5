#pragma once
// The link dialog's form: what it starts with for a link just drawn or for an existing link, and
// the edit its OK makes. The dialog itself only draws this record and hands its choice back.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "quirelet/annot/links.hpp"
#include "quirelet/engine/edit_operation.hpp"

namespace quirelet::gui {

enum class LinkDialogMode : std::uint8_t { NewLink = 0, ExistingLink = 1, Closed = 2 };

struct LinkDialog {
  LinkDialogMode mode = LinkDialogMode::Closed;
  std::uint64_t link_index = 0;
  std::string web_address = "https://";
  annot::LinkStyle style;
  std::uint64_t page = 0;
  engine::PdfRect rect;
  std::uint64_t target_page = 1;  // counted from 1
  bool web_action = true;
};

// The form for a new link drawn on `page` (all zeros without a rectangle), or for link `index`
// of `page` when `existing` is set and the list has it; otherwise the new-link form.
[[nodiscard]] LinkDialog open_link_dialog_form(std::span<const annot::LinkInfo> links, std::uint64_t page,
                                               const std::optional<engine::PdfRect>& rect, bool existing,
                                               std::uint64_t index);

// The edit OK makes in a document of `page_count` pages: a new link, or the existing link's new
// target; the reason when the form cannot be used (the text shown under the form).
[[nodiscard]] std::expected<engine::EditOperation, std::string> link_dialog_edit(const LinkDialog& form,
                                                                                 std::uint64_t page_count);

}  // namespace quirelet::gui
