/*
 * Turns the choices held in the redaction dialogs' forms into page lists, search ranges and edit
 * operations. A search form becomes a query first, and the matcher works from that query, so
 * normalising happens in one place. Marks are built one operation at a time and then gathered into
 * a single batch. Nothing is kept between calls: the state lives in the records passed in, and the
 * setters and the range keeper change those in place.
 */
#include "review/redaction_rules.hpp"

#include <algorithm>

#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// Tests the six ASCII white space bytes only, so the bytes of a multi-byte UTF-8 character pass
// through as text.
bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The query trimmed, every run of white space inside it read as one space.
std::string normalised_query(std::string_view query) {
  std::string out;
  bool pending_space = false;
  for (const char c : query) {
    if (blank(c)) {
      // A space is owed only once text has been written, which drops leading blanks; it is paid
      // just before the next character, which drops trailing ones. "  a \t b " gives "a b".
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out.push_back(' ');
    pending_space = false;
    out.push_back(c);
  }
  return out;
}

}  // namespace

MarkPageRangeState redact_pages_opening(std::uint64_t current_page, std::uint64_t page_count) {
  MarkPageRangeState form;
  form.redact_from = current_page + 1;
  form.redact_to = std::max<std::uint64_t>(page_count, 1);
  form.redact_current_page = true;
  // Brings a current page past the end back into range: page index 7 of 5 pages starts as 8 and
  // becomes 5.
  keep_redact_range(form, page_count);
  return form;
}

void keep_redact_range(MarkPageRangeState& form, std::uint64_t page_count) {
  const std::uint64_t last = std::max<std::uint64_t>(page_count, 1);
  form.redact_from = std::clamp<std::uint64_t>(form.redact_from, 1, last);
  form.redact_to = std::clamp<std::uint64_t>(form.redact_to, 1, last);
  // Comes after both clamps, so the raised end can't leave the document: 8 to 3 in 5 pages is
  // clamped to 5 to 3, then becomes 5 to 5.
  form.redact_to = std::max(form.redact_to, form.redact_from);
}

std::vector<std::uint64_t> pages_to_redact(const MarkPageRangeState& form, std::uint64_t current_page,
                                           std::uint64_t page_count) {
  if (page_count == 0) return {};
  if (form.redact_current_page) {
    // A current page outside the document marks nothing rather than the nearest page.
    if (current_page >= page_count) return {};
    return {current_page};
  }
  const std::uint64_t first = std::max<std::uint64_t>(form.redact_from, 1);
  // The limits are applied again here, so a form that never went through keep_redact_range still
  // gives valid indices: 4 to 9 in 5 pages gives 3 and 4. A start beyond the end gives an empty
  // list.
  const std::uint64_t last = std::min(form.redact_to, page_count);
  std::vector<std::uint64_t> pages;
  for (std::uint64_t page = first; page <= last; ++page) pages.push_back(page - 1);
  return pages;
}

std::string match_count_text(std::optional<std::uint64_t> count) {
  if (!count) return {};
  if (*count == 0) return std::string(ui::tr("No matches."));
  return ui::fill_placeholders(ui::tr("{n} match(es) marked for redaction."), {{"n", std::to_string(*count)}});
}

engine::RedactionQuery redaction_query(const RedactSearchForm& form) {
  // The typed query stays in the form but is left out here, so the pattern alone decides the
  // search.
  if (form.redact_use_patterns) return {{}, form.redact_pattern};
  return {normalised_query(form.redact_query), std::nullopt};
}

std::vector<std::pair<std::size_t, std::size_t>> redaction_matches(const render::PageText& text,
                                                                   const RedactSearchForm& form) {
  const engine::RedactionQuery query = redaction_query(form);
  if (!query.pattern && query.text.empty()) return {};
  return engine::redaction_ranges(text, query);
}

engine::EditOperation redaction_mark_operation(const RedactionToolSettings& settings, std::uint64_t page,
                                               std::vector<annot::Quad> quads, std::string_view author) {
  annot::NewComment comment;
  comment.interior_color = settings.fill;
  comment.color = {0.89, 0.13, 0.13};
  comment.opacity = 1;
  comment.width = 1;
  comment.author = std::string(author);
  annot::RedactionMark mark;
  // Any negative size is stored as 0, the one value the mark uses for automatic sizing.
  mark.font_size = settings.overlay_font_size > 0 ? settings.overlay_font_size : 0;
  mark.text_color = settings.overlay_colour;
  // Values above the last choice fall back to it, so 7 is stored as 2; the font below is limited
  // the same way.
  mark.alignment = std::min<std::uint8_t>(settings.overlay_alignment, 2);
  mark.font = std::min<std::uint8_t>(settings.overlay_font, 2);
  mark.repeat = settings.repeat_overlay_text ? 1 : 0;
  mark.quads = std::move(quads);
  if (settings.use_overlay_text) mark.overlay_text = settings.overlay_text;
  comment.kind = std::move(mark);
  comment.page = page;
  return engine::EditOperation::AddComment{std::move(comment)};
}

void set_no_fill(RedactionToolSettings& settings, bool no_fill) {
  if (no_fill) {
    settings.fill.reset();
  } else {
    settings.fill = annot::RgbColor{0, 0, 0};
  }
}

void set_auto_font_size(RedactionToolSettings& settings, bool automatic) {
  settings.overlay_font_size = automatic ? 0 : kOverlayFontSizeTyped;
}

std::optional<engine::EditOperation> marks_step(std::vector<engine::EditOperation> marks, std::string label) {
  // An empty batch would be a step that changes nothing, so the caller gets no operation to apply.
  if (marks.empty()) return std::nullopt;
  return engine::EditOperation::Batch{std::move(label), std::move(marks)};
}

}  // namespace quirelet::gui
