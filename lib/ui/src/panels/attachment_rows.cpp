/*
 * Builds the text of an attachment row and decides from the file name whether the row offers to
 * open it. The detail line starts from the size text and appends the optional parts in a fixed
 * order; nothing here keeps state.
 */
#include "panels/attachment_rows.hpp"

#include <cstdio>
#include <variant>

#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

constexpr std::string_view kSeparator = "  \u00b7  ";

std::string one_decimal(double value, std::string_view unit) {
  char text[48];
  std::snprintf(text, sizeof text, "%.1f", value);
  return std::string(text) + std::string(unit);
}

}  // namespace

std::string attachment_size_text(std::optional<std::int64_t> size) {
  // An unknown or negative size gives empty text; the check must precede the unsigned cast, which
  // would turn -1 into a huge count.
  if (!size || *size < 0) return {};
  const auto bytes = static_cast<std::uint64_t>(*size);
  if (bytes < 1024) return ui::fill_placeholders(ui::tr("{n} bytes"), {{"n", std::to_string(bytes)}});
  // 1536 bytes become 1536 / 1024 = "1.5 KB".
  if (bytes < 1048576) return one_decimal(static_cast<double>(bytes) / 1024.0, " KB");
  return one_decimal(static_cast<double>(bytes) / 1048576.0, " MB");
}

std::string attachment_detail_line(const render::AttachmentSummary& attachment,
                                   std::span<const render::PageInfo> pages) {
  std::string line = attachment_size_text(attachment.size);
  if (const auto* comment = std::get_if<render::AnnotationOrigin>(&attachment.origin)) {
    const std::string label = comment->page_index < pages.size() ? pages[comment->page_index].label : "?";
    line += kSeparator;
    line += ui::fill_placeholders(ui::tr("on page {label}"), {{"label", label}});
  }
  if (attachment.description) {
    line += kSeparator;
    line += *attachment.description;
  }
  return line;
}

bool attachment_opens_in_tab(std::string_view name) noexcept {
  // Shorter names would make size() - 4 wrap and substr throw inside a noexcept function; ".pdf"
  // alone still passes.
  if (name.size() < 4) return false;
  const std::string_view tail = name.substr(name.size() - 4);
  // Folds ASCII letters only, so the result does not depend on the locale.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(tail[0]) == '.' && lower(tail[1]) == 'p' && lower(tail[2]) == 'd' && lower(tail[3]) == 'f';
}

}  // namespace quirelet::gui
