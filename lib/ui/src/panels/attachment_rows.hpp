#pragma once
// What one row of the Attachments panel says of an attached file, and what its buttons ask for.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quirelet/render/inspection.hpp"

namespace quirelet::gui {

enum class AttachmentActionKind : std::uint8_t { Save = 0, OpenInNewTab = 1 };

// A row's button clicked this frame: the attachment's index in the document's list.
struct AttachmentAction {
  std::size_t index = 0;
  AttachmentActionKind kind = AttachmentActionKind::Save;
  friend bool operator==(const AttachmentAction&, const AttachmentAction&) = default;
};

// "{n} bytes" below 1024, "{x.y} KB" below 1048576, else "{x.y} MB"; empty when unknown.
[[nodiscard]] std::string attachment_size_text(std::optional<std::int64_t> size);
// The size, then "on page {label}" for a comment's file (the page's label, "?" past the list),
// then the description, each after "  ·  ".
[[nodiscard]] std::string attachment_detail_line(const render::AttachmentSummary& attachment,
                                                 std::span<const render::PageInfo> pages);
// Whether the name ends in ".pdf", in any case: such a file can be opened in a tab.
[[nodiscard]] bool attachment_opens_in_tab(std::string_view name) noexcept;

}  // namespace quirelet::gui
