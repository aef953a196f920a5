#pragma once
// Links: where a link leads and how it looks, reading every link of a document, and adding,
// changing, deleting and removing links. Pages and links are addressed by zero-based page index
// and position in the page's /Annots array, as the listing reports them.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "quirelet/annot/annot_error.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::annot {

// Where a link leads, in this order: Page, Uri, Other; named through LinkTarget as
// LinkTarget::Page and so on.
struct LinkTargetAlternatives {
  struct Page {
    std::uint64_t page = 0;
    friend bool operator==(const Page&, const Page&) = default;
  };
  struct Uri {
    std::string uri;
    friend bool operator==(const Uri&, const Uri&) = default;
  };
  // A target shown but never written: "named destination", "no action" or an action's type name.
  struct Other {
    std::string what;
    friend bool operator==(const Other&, const Other&) = default;
  };
  using Variant = std::variant<Page, Uri, Other>;
};
struct LinkTarget : LinkTargetAlternatives, LinkTargetAlternatives::Variant {
  using Variant::Variant;
  using Variant::operator=;
};

enum class LinkHighlight : std::uint8_t { None = 0, Invert = 1, Outline = 2, Push = 3 };

struct LinkStyle {
  std::array<double, 3> color{0, 0, 1};
  double width = 1;
  LinkHighlight highlight = LinkHighlight::Invert;
  bool border = false;
  bool dashed = false;
  bool underline = false;
  friend bool operator==(const LinkStyle&, const LinkStyle&) = default;
};

using LinkRect = std::array<double, 4>;

struct LinkInfo {
  std::uint64_t page = 0;
  std::uint64_t index = 0;              // position in the page's /Annots, counting every entry
  LinkRect rect{};                      // x1 <= x2, y1 <= y2
  std::optional<cos::ObjectId> object;  // absent for a link written inline in /Annots
  LinkTarget target;
  LinkStyle style;
};

// Every link in page order, then /Annots order; empty when the page tree cannot be read.
[[nodiscard]] std::vector<LinkInfo> list_links(const cos::CosDocument& doc);

// Corners in any order; a NaN on one axis gives way to the other value of that axis.
[[nodiscard]] LinkRect normalize_link_rect(const LinkRect& corners) noexcept;

// The position of the new link in the page's /Annots.
[[nodiscard]] std::expected<std::uint64_t, AnnotError> add_link(cos::CosDocument& doc, std::uint64_t page,
                                                                const LinkRect& rect, const LinkTarget& target,
                                                                const LinkStyle& style);
[[nodiscard]] std::expected<void, AnnotError> set_link_properties(cos::CosDocument& doc, std::uint64_t page,
                                                                  std::uint64_t position,
                                                                  const std::optional<LinkRect>& rect,
                                                                  const std::optional<LinkTarget>& target,
                                                                  const std::optional<LinkStyle>& style);
// Takes the link out of /Annots; its object stays, unreferenced.
[[nodiscard]] std::expected<void, AnnotError> delete_link(cos::CosDocument& doc, std::uint64_t page,
                                                          std::uint64_t position);
// Drops every link, inline ones too, of the listed pages (all pages when none are listed); the
// number dropped.
[[nodiscard]] std::expected<std::uint64_t, AnnotError> remove_all_links(
    cos::CosDocument& doc, const std::optional<std::vector<std::uint64_t>>& pages = std::nullopt);

}  // namespace quirelet::annot
