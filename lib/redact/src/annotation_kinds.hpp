#pragma once
// Which annotations count as comments for hidden information: the report and the removal must
// agree, so both ask here.
#include <optional>
#include <string_view>

namespace quirelet::redact::detail {

// Everything but links, pop-ups, redaction marks, widgets and file attachments, and also an
// annotation without a subtype.
[[nodiscard]] inline bool is_comment_subtype(std::optional<std::string_view> subtype) noexcept {
  if (!subtype) return true;
  return *subtype != "Link" && *subtype != "Popup" && *subtype != "Redact" && *subtype != "Widget" &&
         *subtype != "FileAttachment";
}

}  // namespace quirelet::redact::detail
