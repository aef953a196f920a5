/*
 * Stamps a text or picture watermark on the chosen pages. apply_watermark checks page numbers,
 * text and settings before it changes the document, then builds one content stream per listed page
 * and adds the resources that stream names. Text is laid out by text_watermark and pictures by
 * place_stamp_picture. Both draw between the same opening and closing operators, in a space sized
 * as the page is displayed.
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

std::string text_watermark(const WatermarkOptions& options, const std::vector<std::string>& lines, double width,
                           double height, std::int64_t percent) {
  // The small floor keeps the division below from hitting zero when no line has any width.
  double longest = 0.01;
  for (const std::string& line : lines) longest = std::max(longest, fonts::standard_font_text_width(line, 1));
  const double size = options.font_size > 0
                          ? options.font_size
                          : std::clamp(std::sqrt(width * width + height * height) * 0.5 / longest, 6.0, 300.0);
  const double theta = options.rotation * 0.017453292519943295;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  std::string text = "/QZGS" + std::to_string(percent) + " gs\n";
  // Turns the text around the page centre, shifted by the offsets. The origin moves there too, so
  // the line positions below are relative to it.
  for (const double n : {c, s, -s, c, width * 0.5 + options.offset_x, height * 0.5 + options.offset_y})
    text += format_pdf_number(n) + " ";
  text += "cm\nBT\n/QZHelv " + format_pdf_number(size) + " Tf\n" + fill_color_operator(options.color) + "\n";
  const double pitch = size * 1.15;
  const double top = (static_cast<double>(lines.size()) - 1) * pitch * 0.5;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const double x = -0.5 * fonts::standard_font_text_width(lines[i], size);
    // Baselines spread evenly around the centre, then drop by 0.35 of the size because letters
    // stand above their baseline. Two lines at size 100 land at 22.5 and -92.5.
    const double y = top - static_cast<double>(i) * pitch - size * 0.35;
    text += stamp_text_line(x, y, lines[i]);
  }
  return text + "ET\n";
}

}  // namespace

std::expected<void, EditError> apply_watermark(cos::CosDocument& document, const std::vector<std::uint64_t>& pages,
                                               const WatermarkOptions& options, bool replace) {
  const auto entries = pagetree::flatten_page_tree(document);
  for (const std::uint64_t index : pages) {
    if (index >= entries.size()) return std::unexpected(EditError::page_out_of_range(index));
  }
  const std::string_view trimmed = base::trim_unicode_white_space(options.text);
  if (!options.picture) {
    if (trimmed.empty()) return std::unexpected(EditError::message("type the watermark text first"));
    if (auto refused = detail::check_drawable(trimmed)) return std::unexpected(*refused);
  }
  // std::clamp would let a NaN opacity through, so it has to be refused here.
  if (!std::isfinite(options.opacity) || !std::isfinite(options.rotation) || !std::isfinite(options.font_size) ||
      options.font_size < 0)
    return std::unexpected(EditError::message("invalid watermark settings"));
  if (replace) {
    // Runs after the checks above, so refused settings leave the old watermarks in place.
    if (auto removed = remove_page_stamps(document, pages, StampKind::Watermark); !removed)
      return std::unexpected(removed.error());
  }
  const auto lines = detail::stamp_lines(trimmed);
  const double opacity = std::clamp(options.opacity, 0.0, 1.0);
  const std::int64_t percent = opacity_percent(opacity);
  for (const std::uint64_t index : pages) {
    // Looked up again for each page, because the round before has changed the document.
    const pagetree::PageEntry page = pagetree::flatten_page_tree(document).at(index);
    const auto [width, height] = pagetree::page_display_size(document, page.dict);
    std::string text =
        open_pagination_artifact(StampKind::Watermark, "Watermark", pagetree::page_display_matrix(document, page.dict));
    if (options.picture) {
      text += "/QZGS" + std::to_string(percent) + " gs\n";
      text += place_stamp_picture(*options.picture, width, height, options.scale, options.rotation, options.offset_x,
                                  options.offset_y);
    } else {
      text += text_watermark(options, lines, width, height, percent);
    }
    text += "EMC\nQ\n";
    if (auto fonts = add_stamp_font_resources(document, page, opacity, std::nullopt); !fonts) return fonts;
    if (options.picture) {
      if (auto picture = add_picture_resource(document, page.id, options.picture->object); !picture) return picture;
    }
    if (auto added = add_marked_content_stream(document, page.id, "Watermark",
                                               std::vector<std::uint8_t>(text.begin(), text.end()), options.behind);
        !added)
      return added;
  }
  return {};
}

}  // namespace quirelet::edit
