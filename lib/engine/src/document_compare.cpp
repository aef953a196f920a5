// The engine's side of comparing two open documents: collecting their words page by page on the
// calling thread, the report file, and the difference marks as one batch of comments.
#include "quirelet/engine/document_compare.hpp"

#include "quirelet/base/utf.hpp"
#include "quirelet/engine/created_documents.hpp"
#include "quirelet/engine/page_words.hpp"
#include "unicode_text.hpp"

namespace quirelet::engine {
namespace {

// Compares the words of two open documents and delivers the result either as a text report or as
// comments on the new document. document_words reads each side through a freshly opened renderer,
// and compare_session_texts hands both word lists to the compare library; the report and the marks
// both start from that one result. Marks are collected into a single batch edit, so they reach the
// document through apply_session_edit together. The old document is only read, and an unknown id
// ends the work before any text is collected.
struct SessionPair {
  const DocumentSession* old_session = nullptr;
  const DocumentSession* new_session = nullptr;
};

std::expected<SessionPair, EngineError> find_pair(const Engine& engine, std::uint64_t old_id, std::uint64_t new_id) {
  const DocumentSession* old_session = engine.find(old_id);
  if (old_session == nullptr) return std::unexpected(EngineError::NoSuchDocument{});
  const DocumentSession* new_session = engine.find(new_id);
  if (new_session == nullptr) return std::unexpected(EngineError::NoSuchDocument{});
  return SessionPair{old_session, new_session};
}

// Word grouping leaves a drawn space glyph out without ending the word, and the layout never
// flags the character after one; a comparison by words needs "one two" to be two words, so the
// character after a blank on the same line is flagged here.
render::PageText with_blanks_as_breaks(const render::PageText& text) {
  render::PageText marked = text;
  bool after_blank = false;
  // Both lengths bound the loop because the body reads chars and writes space_before at the same
  // index.
  for (std::size_t i = 0; i < marked.chars.size() && i < marked.space_before.size(); ++i) {
    // The character before is the blank itself, so a blank that ends a line leaves the first
    // character of the next line unflagged. Without a line id for this character it counts as not
    // on the same line.
    const bool same_line = i > 0 && i < marked.line_ids.size() && marked.line_ids[i] == marked.line_ids[i - 1];
    if (base::trim_unicode_white_space(marked.chars[i].text).empty()) {
      after_blank = true;
      continue;
    }
    // In "one two" the blank at index 3 sets after_blank, and the "t" at index 4 gets the flag.
    // Several blanks in a row still flag just the one character that follows them.
    if (after_blank && same_line) marked.space_before[i] = true;
    after_blank = false;
  }
  return marked;
}

// The colours are static, so the returned reference stays valid after the call.
const annot::RgbColor& mark_color(compare::ChangeKind kind) {
  static constexpr annot::RgbColor kInserted{0.2, 0.75, 0.3};
  static constexpr annot::RgbColor kDeleted{0.9, 0.25, 0.25};
  static constexpr annot::RgbColor kReplaced{0.2, 0.45, 0.95};
  switch (kind) {
    case compare::ChangeKind::Inserted: return kInserted;
    case compare::ChangeKind::Deleted: return kDeleted;
    case compare::ChangeKind::Replaced: return kReplaced;
  }
  return kReplaced;
}

std::string mark_contents(const compare::TextChange& change) {
  switch (change.kind) {
    case compare::ChangeKind::Inserted: return "Inserted: \"" + change.new_side.text + "\"";
    case compare::ChangeKind::Deleted: return "Deleted: \"" + change.old_side.text + "\"";
    case compare::ChangeKind::Replaced:
      return "Replaced: \"" + change.old_side.text + "\" with \"" + change.new_side.text + "\"";
  }
  return {};
}

// A highlight over the new words, a note at the word after a deletion, or nothing when the new
// document has no words at all.
std::optional<EditOperation> difference_mark(const compare::TextChange& change) {
  // Placement comes from the new side for every kind of change, since the marks go into the new
  // document; a deletion's old text survives only in the comment's contents.
  const compare::ChangeSide& side = change.new_side;
  annot::NewComment comment;
  if (!side.rects.empty()) {
    annot::TextMarkup highlight;
    highlight.style = 0;
    // One quad per word box, corners in the order upper left, upper right, lower left, lower
    // right, with y1 as the upper edge. A change that spans several lines therefore highlights its
    // words and not the area between them.
    for (const compare::WordBox& r : side.rects)
      highlight.quads.push_back({r.x0, r.y1, r.x1, r.y1, r.x0, r.y0, r.x1, r.y0});
    comment.kind = std::move(highlight);
  } else if (side.anchored) {
    comment.kind = annot::StickyNote{annot::NoteIcon::Note, {side.anchor.x0, side.anchor.y1}};
  } else {
    return std::nullopt;
  }
  comment.color = mark_color(change.kind);
  comment.opacity = 1.0;
  comment.width = 1.0;
  comment.contents = mark_contents(change);
  comment.author = "Compare";
  comment.page = static_cast<std::size_t>(side.page);
  return EditOperation::AddComment{std::move(comment)};
}

}  // namespace

render::RenderDocument open_session_render_document(const DocumentSession& session) {
  render::RenderOpenOptions options;
  // The password is copied into a string the options own, so they don't point into the session.
  // Without a stored password the option stays unset.
  if (session.reload_password) options.password = std::make_shared<const std::string>(*session.reload_password);
  return render::RenderDocument::open(session.file_bytes, options);
}

std::vector<compare::DocumentWord> document_words(const DocumentSession& session) {
  // Opened once and reused for all pages, so the cost of opening isn't paid per page.
  render::RenderDocument opened = open_session_render_document(session);
  std::vector<compare::DocumentWord> words;
  const auto& pages = session.inspection.pages;
  for (std::size_t index = 0; index < pages.size(); ++index) {
    render::RenderRequest request;
    request.page = index;
    request.scale = 1.0f;
    request.text = true;
    const render::RenderResult result = opened.run_job(request);
    // A page that yields no text adds no words, but index still counts it: with text on pages 0
    // and 2 only, the words carry 0 and 2.
    if (!result.text) continue;
    for (PageWord& word : page_words(with_blanks_as_breaks(*result.text), render::page_geometry(pages[index]))) {
      words.push_back({std::move(word.text), index, {word.left, word.bottom, word.right, word.top}});
    }
  }
  return words;
}

std::expected<compare::TextComparison, EngineError> compare_session_texts(const Engine& engine, std::uint64_t old_id,
                                                                          std::uint64_t new_id) {
  // The old id is looked up first, and both must resolve before either document is rendered.
  const auto pair = find_pair(engine, old_id, new_id);
  if (!pair) return std::unexpected(pair.error());
  const std::vector<compare::DocumentWord> old_words = document_words(*pair->old_session);
  const std::vector<compare::DocumentWord> new_words = document_words(*pair->new_session);
  return compare::compare_documents(old_words, new_words);
}

std::expected<base::SharedBytes, EngineError> create_compare_report(const Engine& engine, std::uint64_t old_id,
                                                                    std::uint64_t new_id) {
  const auto comparison = compare_session_texts(engine, old_id, new_id);
  if (!comparison) return std::unexpected(comparison.error());
  const std::string report =
      compare::compare_report(*comparison, engine.find(old_id)->display_name, engine.find(new_id)->display_name);
  return create_text_document(engine.clock, "Compare Report", report);
}

std::expected<std::uint64_t, EngineError> mark_differences(Engine& engine, std::uint64_t old_id, std::uint64_t new_id) {
  const auto comparison = compare_session_texts(engine, old_id, new_id);
  if (!comparison) return std::unexpected(comparison.error());
  EditOperation::Batch batch{"Mark differences", {}};
  for (const compare::TextChange& change : comparison->changes) {
    if (auto mark = difference_mark(change)) batch.operations.push_back(std::move(*mark));
  }
  // Zero means there was no difference or none that could be placed; either way no edit is
  // applied.
  if (batch.operations.empty()) return 0;
  // Counted before the batch is moved into the edit, which takes the operations with it. Changes
  // without a mark aren't included: three changes with one unplaceable give 2.
  const std::uint64_t count = batch.operations.size();
  if (auto applied = apply_session_edit(engine, new_id, EditOperation{std::move(batch)}); !applied) {
    return std::unexpected(applied.error());
  }
  return count;
}

}  // namespace quirelet::engine
