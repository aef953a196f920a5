/*
 * Stamps a background on each listed page: a placed picture, or else a filled rectangle of the
 * page's displayed size. Page numbers are checked first, old backgrounds are then removed if
 * asked, and each page gets its resources and one marked content stream.
 */
#include <algorithm>
#include <cmath>

#include "quirelet/edit/page_stamps.hpp"
#include "quirelet/edit/stamp_resources.hpp"
#include "quirelet/pagetree/page_geometry.hpp"

namespace quirelet::edit {

std::expected<void, EditError> apply_background(cos::CosDocument& document, const std::vector<std::uint64_t>& pages,
                                                const BackgroundOptions& options, bool replace) {
  const auto entries = pagetree::flatten_page_tree(document);
  // Checking every index before the first change means that a bad one leaves the document as it
  // was.
  for (const std::uint64_t index : pages) {
    if (index >= entries.size()) return std::unexpected(EditError::page_out_of_range(index));
  }
  if (replace) {
    if (auto removed = remove_page_stamps(document, pages, StampKind::Background); !removed)
      return std::unexpected(removed.error());
  }
  // An infinite or NaN opacity counts as fully opaque; other values are held between 0 and 1.
  const double opacity = std::isfinite(options.opacity) ? std::clamp(options.opacity, 0.0, 1.0) : 1.0;
  const std::string state = "/QZGS" + std::to_string(opacity_percent(opacity)) + " gs\n";
  for (const std::uint64_t index : pages) {
    // The page tree is read again because removing old stamps or an earlier round may have changed
    // it since `entries` was made.
    const pagetree::PageEntry page = pagetree::flatten_page_tree(document).at(index);
    const auto [width, height] = pagetree::page_display_size(document, page.dict);
    std::string text = open_pagination_artifact(StampKind::Background, "Background",
                                                pagetree::page_display_matrix(document, page.dict)) +
                       state;
    if (options.picture) {
      text += place_stamp_picture(*options.picture, width, height, options.scale, 0, 0, 0);
    } else {
      text += fill_color_operator(options.color) + "\n0 0 " + format_pdf_number(width) + " " +
              format_pdf_number(height) + " re f\n";
    }
    text += "EMC\nQ\n";
    if (auto fonts = add_stamp_font_resources(document, page, opacity, std::nullopt); !fonts) return fonts;
    if (options.picture) {
      if (auto picture = add_picture_resource(document, page.id, options.picture->object); !picture) return picture;
    }
    if (auto added = add_marked_content_stream(document, page.id, "Background",
                                               std::vector<std::uint8_t>(text.begin(), text.end()), true);
        !added)
      return added;
  }
  return {};
}

}  // namespace quirelet::edit
