// Finding web addresses in page text: the page's characters as one search text, the finder's
// matches mapped back onto character boxes in PDF user space.
#include "quirelet/engine/web_links.hpp"

#include <algorithm>

#include "quirelet/annot/web_links.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/render/page_text_queries.hpp"
#include "quirelet/render/render_document.hpp"

namespace quirelet::engine {
namespace {

// The search text in code points, and for each one the character it came from.
struct SearchText {
  std::vector<char32_t> text;
  std::vector<std::size_t> source;

  void append(char32_t c, std::size_t from) {
    text.push_back(c);
    source.push_back(from);
  }
};

SearchText search_text(const render::PageText& page) {
  SearchText search;
  for (std::size_t i = 0; i < page.size(); ++i) {
    const bool breaks = i > 0 && (page.space_before[i] || page.line_ids[i] != page.line_ids[i - 1]);
    if (breaks && !search.text.empty() && search.text.back() != U' ') search.append(U' ', i);
    base::for_each_code_point(page.chars[i].text,
                              [&](char32_t c) { search.append(base::is_unicode_white_space(c) ? U' ' : c, i); });
  }
  return search;
}

// Open intervals: boxes that only touch do not overlap.
bool overlaps(const annot::LinkRect& box, const annot::LinkRect& link) {
  return box[2] > link[0] && link[2] > box[0] && box[3] > link[1] && link[3] > box[1];
}

annot::LinkRect bounding_box(const render::Quadrilateral& quad) {
  annot::LinkRect box{quad[0], quad[1], quad[0], quad[1]};
  for (std::size_t k = 2; k < quad.size(); k += 2) {
    box[0] = std::min(box[0], quad[k]);
    box[1] = std::min(box[1], quad[k + 1]);
    box[2] = std::max(box[2], quad[k]);
    box[3] = std::max(box[3], quad[k + 1]);
  }
  return box;
}

}  // namespace

std::vector<LinkCandidate> page_link_candidates(const render::PageText& text, const render::PageGeometry& geometry,
                                                std::uint64_t page, std::span<const annot::LinkRect> existing) {
  std::vector<LinkCandidate> candidates;
  const SearchText search = search_text(text);
  for (const annot::WebAddressMatch& match : annot::find_web_addresses(search.text)) {
    if (match.start >= match.end || match.end > search.text.size()) continue;
    const std::size_t first = search.source[match.start];
    const std::size_t last = search.source[match.end - 1];
    LinkCandidate candidate{{}, page, match.address};
    for (const render::TextRect& rect : text.selection_rects(first, last + 1)) {
      const annot::LinkRect box = bounding_box(render::display_rect_to_quad(geometry, rect));
      if (std::ranges::none_of(existing, [&](const annot::LinkRect& link) { return overlaps(box, link); })) {
        candidate.rects.push_back(box);
      }
    }
    if (!candidate.rects.empty()) candidates.push_back(std::move(candidate));
  }
  return candidates;
}

std::vector<LinkCandidate> Engine::find_web_links(std::uint64_t document_id) const {
  const DocumentSession* session = find(document_id);
  if (session == nullptr) return {};
  render::RenderOpenOptions options;
  if (session->reload_password) options.password = std::make_shared<const std::string>(*session->reload_password);
  render::RenderDocument opened = render::RenderDocument::open(session->file_bytes, options);
  std::vector<LinkCandidate> candidates;
  const auto& pages = session->inspection.pages;
  for (std::size_t index = 0; index < pages.size(); ++index) {
    render::RenderRequest request;
    request.page = index;
    request.scale = 1.0f;
    request.text = true;
    const render::RenderResult result = opened.run_job(request);
    if (!result.text || result.text->empty()) continue;
    std::vector<annot::LinkRect> existing;
    for (const render::LinkSummary& link : session->inspection.links) {
      if (link.page_index != index) continue;
      existing.push_back(annot::normalize_link_rect({link.rect[0], link.rect[1], link.rect[2], link.rect[3]}));
    }
    std::vector<LinkCandidate> found =
        page_link_candidates(*result.text, render::page_geometry(pages[index]), index, existing);
    std::ranges::move(found, std::back_inserter(candidates));
  }
  return candidates;
}

EditOperation::CreateLinksFromText links_from_candidates(std::span<const LinkCandidate> candidates) {
  EditOperation::CreateLinksFromText operation;
  for (const LinkCandidate& candidate : candidates) {
    if (std::ranges::find(operation.pages, candidate.page) == operation.pages.end()) {
      operation.pages.push_back(candidate.page);
    }
    operation.placements.push_back({candidate.page, candidate.rects, candidate.url});
  }
  return operation;
}

}  // namespace quirelet::engine
