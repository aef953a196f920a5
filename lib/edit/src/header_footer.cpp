/*
 * Stamps up to six text boxes, three along the top and three along the bottom, on the chosen
 * pages. apply_header_footer checks the page indexes and the options before it changes anything,
 * removes earlier stamps if asked, and then adds one marked content stream to each page.
 * header_footer_body lays the text out in the page's display width and height, and the display
 * matrix of the same page goes into the artifact opening that precedes it. The order of the boxes
 * from header_footer_texts is what decides where each one lands.
 */
#include <algorithm>
#include <cmath>

#include "quirelet/base/utf.hpp"
#include "quirelet/edit/page_stamps.hpp"
#include "quirelet/edit/stamp_resources.hpp"
#include "quirelet/fonts/standard_fonts.hpp"
#include "quirelet/pagetree/page_geometry.hpp"
#include "stamp_text.hpp"

namespace quirelet::edit {
namespace {

// The finite test is needed beside the comparison, since positive infinity would pass `>= 0`. A
// margin of 0 is accepted.
bool valid_margin(double margin) {
  return std::isfinite(margin) && margin >= 0;
}

std::optional<EditError> check_options(const HeaderFooterOptions& options) {
  const auto boxes = header_footer_texts(options);
  // One box with visible text is enough; header_footer_body skips the blank ones with the same
  // trim test.
  if (std::ranges::all_of(boxes, [](std::string_view box) { return base::trim_unicode_white_space(box).empty(); }))
    return EditError::message("type the header or footer text first");
  for (const std::string_view box : boxes) {
    if (auto refused = detail::check_drawable(box)) return refused;
  }
  const bool size_ok = std::isfinite(options.font_size) && options.font_size > 0 && options.font_size <= 200;
  if (!size_ok || !valid_margin(options.margin_top) || !valid_margin(options.margin_bottom) ||
      !valid_margin(options.margin_left) || !valid_margin(options.margin_right))
    return EditError::message("invalid font size or margins");
  return std::nullopt;
}

// The values for one page's tokens: `page` and `bates` move on with each stamped page, `count` is
// the size of the whole document.
struct PageNumbers {
  std::uint32_t page;
  std::uint64_t count;
  std::uint64_t bates;
};

// Baselines for size 10 (pitch 12, ascent 8) on a page 800 high with margins of 20: two header
// lines sit at 772 and 760, going down from the top, and two footer lines at 32 and 20, so a
// footer grows upwards and its last baseline rests on the margin.
std::string header_footer_body(const HeaderFooterOptions& options, double width, double height, PageNumbers numbers,
                               StampDate date) {
  const double size = options.font_size;
  const double pitch = size * 1.2;
  const double ascent = size * 0.8;
  const double under = size * 0.15;
  // The floor of 0.4 takes over below a size of about 6.7, so that small text keeps a visible
  // underline.
  const double thickness = std::max(size * 0.06, 0.4);
  std::string body = "BT\n/QZHelv " + format_pdf_number(size) + " Tf\n" + fill_color_operator(options.color) + "\n";
  // Underlines are gathered here and written after ET, because path operators such as re and f are
  // not allowed inside a text object.
  std::string rectangles;
  const auto boxes = header_footer_texts(options);
  for (std::size_t slot = 0; slot < boxes.size(); ++slot) {
    const std::string_view box = boxes[slot];
    if (base::trim_unicode_white_space(box).empty()) continue;
    const auto lines = detail::stamp_lines(expand_stamp_tokens(box, numbers.page, numbers.count, numbers.bates, date));
    const double n = static_cast<double>(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const double w = fonts::standard_font_text_width(lines[i], size);
      const std::size_t column = slot % 3;
      const double x = column == 0   ? options.margin_left
                       : column == 1 ? (width - w) * 0.5
                                     : (width - options.margin_right) - w;
      const double line = static_cast<double>(i);
      const double y = slot < 3 ? (height - options.margin_top - ascent) - line * pitch
                                : (n - 1 - line) * pitch + options.margin_bottom;
      body += stamp_text_line(x, y, lines[i]);
      if (options.underline) {
        rectangles += format_pdf_number(x) + " " + format_pdf_number(y - under) + " " + format_pdf_number(w) + " " +
                      format_pdf_number(thickness) + " re f\n";
      }
    }
  }
  body += "ET\n";
  if (!rectangles.empty()) body += fill_color_operator(options.color) + "\n" + rectangles;
  return body;
}

}  // namespace

// The order is a contract: header_footer_body takes slot / 3 as header or footer and slot % 3 as
// left, centre or right. The views own no text.
std::array<std::string_view, 6> header_footer_texts(const HeaderFooterOptions& options) {
  return {options.header_left, options.header_center, options.header_right,
          options.footer_left, options.footer_center, options.footer_right};
}

std::expected<void, EditError> apply_header_footer(cos::CosDocument& document, const std::vector<std::uint64_t>& pages,
                                                   const HeaderFooterOptions& options, bool replace, StampDate date) {
  const auto first_entries = pagetree::flatten_page_tree(document);
  for (const std::uint64_t index : pages) {
    if (index >= first_entries.size()) return std::unexpected(EditError::page_out_of_range(index));
  }
  if (auto refused = check_options(options)) return std::unexpected(*refused);
  if (replace) {
    if (auto removed = remove_page_stamps(document, pages, StampKind::HeaderFooter); !removed)
      return std::unexpected(removed.error());
  }
  // Read again because the removal above may have rewritten pages, and the loop needs their
  // present dictionaries.
  const auto entries = pagetree::flatten_page_tree(document);
  const auto boxes = header_footer_texts(options);
  // One start value serves all six boxes; without a Bates token it is 1.
  const std::uint64_t bates_start = parse_bates_token(std::vector<std::string>(boxes.begin(), boxes.end())).value_or(1);
  for (std::size_t k = 0; k < pages.size(); ++k) {
    const pagetree::PageEntry& page = entries[pages[k]];
    const auto [width, height] = pagetree::page_display_size(document, page.dict);
    // Numbering follows the position in `pages`, not the page index: pages {4, 7} with a start
    // number of 10 print 10 and 11.
    const PageNumbers numbers{static_cast<std::uint32_t>(options.start_number + k), entries.size(), bates_start + k};
    const std::string text = open_pagination_artifact(StampKind::HeaderFooter, "Header",
                                                      pagetree::page_display_matrix(document, page.dict)) +
                             header_footer_body(options, width, height, numbers, date) + "EMC\nQ\n";
    // The body selects /QZHelv, so the page's resources have to define that font. An error here or
    // below ends the loop at once, and pages already done keep their stamps.
    if (auto fonts = add_stamp_font_resources(document, page, std::nullopt, std::nullopt); !fonts) return fonts;
    if (auto added = add_marked_content_stream(document, page.id, "HeaderFooter",
                                               std::vector<std::uint8_t>(text.begin(), text.end()), false);
        !added)
      return added;
  }
  return {};
}

}  // namespace quirelet::edit
