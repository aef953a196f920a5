/*
 * Writes a document's comments as plain text and can turn that text into a new document. Top-level
 * comments are numbered first and sorted afterwards, so a number stays with its comment in every
 * order. Each is then printed with its contents and the replies that name it, found by scanning
 * the full list again. The name lookups serve both the sorting by type and the printed subject,
 * which keeps the two in agreement.
 */
#include "quirelet/engine/comment_summary.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "quirelet/annot/new_comment.hpp"
#include "quirelet/engine/created_documents.hpp"

namespace quirelet::engine {
namespace {

// Points into the caller's list, which must not change while the summary is being built.
struct Numbered {
  const render::CommentSummary* comment;
  std::uint64_t number;
};

// Absent sorts first; present texts compare byte by byte.
bool text_before(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (!a || !b) return !a && b;
  return *a < *b;
}

std::string_view or_empty(const std::optional<std::string>& text) {
  return text ? std::string_view(*text) : std::string_view();
}

// Indents each line by four spaces and ends it with a line feed: "a\r\nb" gives "    a\n    b\n".
// A final line feed in the text adds no empty line after it, and a carriage return is dropped only
// in front of a line feed.
void write_reply_lines(std::string& out, std::string_view contents) {
  while (!contents.empty()) {
    const std::size_t end = contents.find('\n');
    std::string_view line = contents.substr(0, end);
    if (!line.empty() && line.back() == '\r' && end != std::string_view::npos) line.remove_suffix(1);
    out += "    ";
    out += line;
    out += '\n';
    if (end == std::string_view::npos) break;
    contents.remove_prefix(end + 1);
  }
}

}  // namespace

std::optional<SummaryOrder> comment_sort_order_from_name(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, SummaryOrder>, 4> kNames{{
      {"page", SummaryOrder::Page},
      {"author", SummaryOrder::Author},
      {"date", SummaryOrder::Date},
      {"type", SummaryOrder::Kind},
  }};
  // Only ASCII letters are lowered, so "Type" and "TYPE" both give Kind, whatever the locale.
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const auto& [word, order] : kNames) {
    if (lower == word) return order;
  }
  return std::nullopt;
}

// A subtype outside the table is returned as it came, as a view of the caller's text, so the
// result may not outlive the argument.
std::string_view annotation_kind_name(std::string_view subtype) noexcept {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kNames{{
      {"Ink", "Pencil"},
      {"Text", "Sticky Note"},
      {"Line", "Line"},
      {"Stamp", "Stamp"},
      {"Caret", "Inserted Text"},
      {"Sound", "Sound"},
      {"Square", "Rectangle"},
      {"Circle", "Oval"},
      {"Redact", "Redaction"},
      {"Polygon", "Polygon"},
      {"FreeText", "Text Box"},
      {"Squiggly", "Squiggly"},
      {"PolyLine", "Polygonal Line"},
      {"Highlight", "Highlight"},
      {"Underline", "Underline"},
      {"StrikeOut", "Strikethrough"},
      {"FileAttachment", "File Attachment"},
  }};
  for (const auto& [name, shown] : kNames) {
    if (name == subtype) return shown;
  }
  return subtype;
}

// The intent goes before the subtype because it is more specific: a FreeText comment is a
// "Callout" or "Typewriter" by its intent and a "Text Box" otherwise.
std::string_view comment_display_kind(const render::CommentSummary& comment) noexcept {
  if (comment.intent == "FreeTextCallout") return "Callout";
  if (comment.intent && annot::is_typewriter_intent(*comment.intent)) return "Typewriter";
  if (comment.intent == "PolygonCloud") return "Cloud";
  return annotation_kind_name(comment.subtype);
}

std::string comments_summary(std::string_view title, const std::vector<render::CommentSummary>& comments,
                             SummaryOrder order) {
  std::vector<Numbered> numbered;
  for (const render::CommentSummary& comment : comments) {
    // Replies and state entries take no number; leaving them out here also keeps them from
    // splitting a page's count.
    if (comment.in_reply_to || comment.state) continue;
    const bool same_page = !numbered.empty() && numbered.back().comment->page_index == comment.page_index;
    // The count starts again at 1 when the page differs from that of the last numbered comment, so
    // pages 0, 0, 1 give 1, 2, 1. This relies on the list coming grouped by page.
    numbered.push_back({&comment, same_page ? numbered.back().number + 1 : 1});
  }
  const auto by = [&](auto key) {
    // A stable sort, so comments with equal keys keep the order of the list.
    std::stable_sort(numbered.begin(), numbered.end(), [&](const Numbered& a, const Numbered& b) { return key(a, b); });
  };
  switch (order) {
    case SummaryOrder::Author:
      by([](const Numbered& a, const Numbered& b) { return text_before(a.comment->author, b.comment->author); });
      break;
    // Compares the stored date texts as they are, without reading them as dates; comments without
    // a date come first.
    case SummaryOrder::Date:
      by([](const Numbered& a, const Numbered& b) { return text_before(a.comment->modified, b.comment->modified); });
      break;
    case SummaryOrder::Kind:
      by([](const Numbered& a, const Numbered& b) {
        // Sorts by the shown name, so a "Callout" stands well before a "Text Box" although both
        // can be FreeText.
        return comment_display_kind(*a.comment) < comment_display_kind(*b.comment);
      });
      break;
    // Nothing to sort: the list's own order is taken as page order.
    case SummaryOrder::Page: break;
  }

  std::string out = "Summary of Comments on ";
  out += title;
  out += "\n\n";
  if (numbered.empty()) return out + "This document has no comments.\n";
  std::optional<std::uint64_t> last_page;
  for (const Numbered& item : numbered) {
    const render::CommentSummary& comment = *item.comment;
    const std::string page = std::to_string(comment.page_index + 1);
    // Page order gets a heading whenever the page changes; the other orders mix pages, so there
    // each entry carries its page number instead. Both count from 1.
    if (order == SummaryOrder::Page && last_page != comment.page_index) out += "Page: " + page + "\n";
    last_page = comment.page_index;
    out += "Number: " + std::to_string(item.number) + "  Author: ";
    out += or_empty(comment.author);
    out += "  Subject: ";
    out += comment_display_kind(comment);
    if (order != SummaryOrder::Page) out += "  Page: " + page;
    out += "  Date: ";
    out += or_empty(comment.modified);
    out += '\n';
    if (comment.contents && !comment.contents->empty()) out += *comment.contents + "\n";
    if (comment.name) {
      // Replies follow in list order, whatever order was asked for the comments. Only those naming
      // this comment directly are taken, and state entries are passed over.
      for (const render::CommentSummary& reply : comments) {
        if (!reply.in_reply_to || reply.state || reply.in_reply_to != comment.name) continue;
        out += "    Author: ";
        out += or_empty(reply.author);
        out += "  Subject: Reply  Date: ";
        out += or_empty(reply.modified);
        out += '\n';
        write_reply_lines(out, or_empty(reply.contents));
      }
    }
    out += '\n';
  }
  return out;
}

// The title is also the heading that comments_summary() writes at the top of the text, so a change
// to the wording has to be made in both places.
std::expected<base::SharedBytes, EngineError> Engine::create_comments_summary_document(std::uint64_t id,
                                                                                       SummaryOrder order) const {
  const DocumentSession* session = find(id);
  if (session == nullptr) return std::unexpected(EngineError::NoSuchDocument{});
  const std::string title = "Summary of Comments on " + session->display_name;
  const std::string text = comments_summary(session->display_name, session->inspection.annotations, order);
  return create_text_document(clock, title, text);
}

}  // namespace quirelet::engine
