/*
 * Proposes form fields for pages of an open document and, on request, adds them. Detection reads
 * three things for each page: its text lines from a render job, its rules and boxes from the
 * document, and the widgets already on it. The names in use are carried from page to page. The
 * edit function runs the same detection first, then turns the candidates into one batch of add
 * operations.
 */
#include "quirelet/engine/field_detection.hpp"

#include <algorithm>

#include "quirelet/engine/document_compare.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/page_words.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/field_detection.hpp"
#include "quirelet/render/render_document.hpp"

namespace quirelet::engine {
namespace {

std::vector<forms::PageTextLine> page_text_lines(render::RenderDocument& opened, const render::PageInfo& page,
                                                 std::uint64_t index) {
  render::RenderRequest request;
  request.page = index;
  request.text = true;
  // A job that yields no text gives an empty list rather than an error, so detection still goes on
  // with the page's rules and boxes.
  const render::RenderResult result = opened.run_job(request);
  std::vector<forms::PageTextLine> lines;
  if (!result.text) return lines;
  for (PageWord& piece : page_line_pieces(*result.text, render::page_geometry(page))) {
    lines.push_back({std::move(piece.text), {piece.left, piece.bottom, piece.right, piece.top}});
  }
  return lines;
}

}  // namespace

// An empty page list means the whole document, but a list whose pages are all out of range finds
// nothing. An unknown id or a session without a document also gives an empty result, so the caller
// can't tell these cases from a page with no candidates.
std::vector<DetectedField> detect_fields_on_pages(const Engine& engine, std::uint64_t id,
                                                  std::span<const std::uint64_t> pages) {
  const DocumentSession* session = engine.find(id);
  if (session == nullptr || !session->document) return {};
  const std::size_t count = session->inspection.pages.size();
  std::vector<std::uint64_t> scanned;
  if (pages.empty()) {
    for (std::uint64_t index = 0; index < count; ++index) scanned.push_back(index);
  } else {
    std::ranges::copy_if(pages, std::back_inserter(scanned), [&](std::uint64_t index) { return index < count; });
  }
  if (scanned.empty()) return {};

  const std::vector<forms::FormField> fields = forms::collect_fields(*session->document);
  std::vector<std::string> names_in_use;
  for (const forms::FormField& field : fields) names_in_use.push_back(field.name);
  // Opened once and used for every scanned page.
  render::RenderDocument opened = open_session_render_document(*session);

  std::vector<DetectedField> candidates;
  for (const std::uint64_t index : scanned) {
    // Widgets are gathered anew for each page, since their rectangles carry no page number once
    // they are passed on.
    std::vector<forms::Rect> widgets;
    for (const forms::FormField& field : fields) {
      for (const forms::FieldWidget& widget : field.widgets) {
        if (widget.page == index) widgets.push_back({widget.rect[0], widget.rect[1], widget.rect[2], widget.rect[3]});
      }
    }
    const std::vector<forms::PageTextLine> lines = page_text_lines(opened, session->inspection.pages[index], index);
    const forms::PageLineArt art = forms::collect_page_rules_and_boxes(*session->document, index);
    for (forms::DetectedField& found : forms::detect_form_fields(lines, art, widgets, names_in_use)) {
      // The name is copied here before the next statement moves it away. Adding it lets the
      // detector see names given on earlier pages as well as those of existing fields.
      names_in_use.push_back(found.name);
      candidates.push_back({index,
                            std::move(found.name),
                            {found.rect.x0, found.rect.y0, found.rect.x1, found.rect.y1},
                            found.kind == forms::DetectedFieldKind::CheckBox});
    }
  }
  return candidates;
}

std::expected<std::vector<std::string>, EngineError> detect_form_fields_edit(Engine& engine, std::uint64_t id,
                                                                             std::span<const std::uint64_t> pages) {
  std::vector<DetectedField> candidates = detect_fields_on_pages(engine, id, pages);
  std::vector<std::string> names;
  // With no candidates the session is left untouched, and the empty list counts as success.
  if (candidates.empty()) return names;
  std::vector<EditOperation> additions;
  for (DetectedField& candidate : candidates) {
    // Copied now because the name is moved into the operation below. The list reaches the caller
    // only if the batch is applied.
    names.push_back(candidate.name);
    NewFieldSpec kind = forms::NewFieldKind::CheckBox{};
    // The flag is set for boxes more than 30 high: y from 700 to 724 gives 24 and false, from 700
    // to 740 gives 40 and true. A height of exactly 30 gives false.
    if (!candidate.check_box) kind = forms::NewFieldKind::Text{candidate.rect.y1 - candidate.rect.y0 > 30};
    additions.emplace_back(
        EditOperation::AddField{std::move(candidate.name), std::move(kind), candidate.page, candidate.rect});
  }
  const auto applied = apply_session_edit(engine, id, EditOperation::Batch{"Detect form fields", std::move(additions)});
  if (!applied) return std::unexpected(applied.error());
  return names;
}

}  // namespace quirelet::engine
