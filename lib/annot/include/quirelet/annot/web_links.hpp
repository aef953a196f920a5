#pragma once
// Web addresses written in page text: finding them in a run of characters, and turning found
// addresses into links.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "quirelet/annot/links.hpp"

namespace quirelet::annot {

struct WebAddressMatch {
  std::uint64_t start = 0;
  std::uint64_t end = 0;  // exclusive
  std::string address;    // "http://" put in front of a "www." start
  friend bool operator==(const WebAddressMatch&, const WebAddressMatch&) = default;
};

struct WebLinkPlacement {
  std::uint64_t page = 0;
  std::vector<LinkRect> rects;  // one link per rectangle
  std::string address;
  friend bool operator==(const WebLinkPlacement&, const WebLinkPlacement&) = default;
};

// The addresses in increasing position, never overlapping.
[[nodiscard]] std::vector<WebAddressMatch> find_web_addresses(std::span<const char32_t> characters);

// One web link per rectangle; the number made. Stops at the first failure, keeping the links
// already added.
[[nodiscard]] std::expected<std::uint64_t, AnnotError> create_links_from_web_addresses(
    cos::CosDocument& doc, const std::vector<WebLinkPlacement>& placements, const LinkStyle& style);

}  // namespace quirelet::annot
