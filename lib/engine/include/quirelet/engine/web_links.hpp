#pragma once
// Link areas proposed for the web addresses written in a document's text, leaving out the parts
// that existing links already cover.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "quirelet/annot/links.hpp"
#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/render/page_text.hpp"

namespace quirelet::engine {

struct LinkCandidate {
  std::vector<annot::LinkRect> rects;  // PDF user space, one per line the address covers
  std::uint64_t page = 0;
  std::string url;
  friend bool operator==(const LinkCandidate&, const LinkCandidate&) = default;
};

// The addresses of one page's text, in the order they appear; a box that overlaps one of
// `existing` (PDF user-space rectangles of links on this page) is left out, and an address
// left without boxes is dropped.
[[nodiscard]] std::vector<LinkCandidate> page_link_candidates(const render::PageText& text,
                                                              const render::PageGeometry& geometry, std::uint64_t page,
                                                              std::span<const annot::LinkRect> existing);

// The edit that makes one link of the default look per candidate, naming each page once.
[[nodiscard]] EditOperation::CreateLinksFromText links_from_candidates(std::span<const LinkCandidate> candidates);

}  // namespace quirelet::engine
