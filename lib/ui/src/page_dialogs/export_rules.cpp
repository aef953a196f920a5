/*
 * Turns export settings and counts into file names, labels and translated notices, without keeping
 * state or touching the disk. The export job calls the name builders for each file and then nests
 * the notices: a count or an error text first, wrapped by export_final_notice with the folder.
 * Page indexes come in 0-based and are raised by one only where a name is built.
 */
#include "page_dialogs/export_rules.hpp"

#include <cmath>
#include <cstdio>

#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

using ui::fill_placeholders;
using ui::tr;

constexpr std::size_t kImageNumberDigits = 4;

// The singular text is used without filling, so it must spell out its own 1; zero takes the
// plural, as in "Exported 0 images".
std::string counted(std::string_view one, std::string_view many, std::uint64_t n) {
  return n == 1 ? std::string(tr(one)) : fill_placeholders(tr(many), {{"n", std::to_string(n)}});
}

}  // namespace

std::string_view image_format_name(ExportImageKind kind) noexcept {
  switch (kind) {
    case ExportImageKind::Jpeg: return "JPEG";
    case ExportImageKind::Tiff: return "TIFF";
    case ExportImageKind::Png: break;
  }
  return "PNG";
}

std::string_view image_format_extension(ExportImageKind kind) noexcept {
  switch (kind) {
    case ExportImageKind::Jpeg: return "jpg";
    case ExportImageKind::Tiff: return "tif";
    case ExportImageKind::Png: break;
  }
  return "png";
}

// JPEG at 60 chosen again stays at 60, but going to PNG and back gives 85. Other formats carry 85
// as well, so two PNG choices made here compare equal.
PageImageFormat choose_image_format(PageImageFormat current, ExportImageKind kind) noexcept {
  if (kind == ExportImageKind::Jpeg && current.kind == ExportImageKind::Jpeg) return current;
  return {kind, kDefaultJpegQuality};
}

std::string_view export_dialog_title(ExportKind kind) noexcept {
  switch (kind) {
    case ExportKind::Text: return "Export to Text";
    case ExportKind::AllImages: return "Export All Images";
    case ExportKind::Image: break;
  }
  return "Export to Image";
}

std::string resolution_text(double dpi) {
  // A whole resolution reads without decimals (150, not 150.0).
  char number[32];
  // 150 prints as "150" and 72.5 as "72.5"; snprintf cuts off at the buffer's size instead of
  // writing past it.
  std::snprintf(number, sizeof number, std::floor(dpi) == dpi ? "%.0f" : "%g", dpi);
  return fill_placeholders(tr("{dpi} pixels/inch"), {{"dpi", std::string(number)}});
}

std::string minimum_size_text(std::uint32_t pixels) {
  if (pixels == 0) return std::string(tr("No limit"));
  return std::to_string(pixels) + " pixels";
}

// The match is case-sensitive and the lower-case loop runs first: "a.PDF.pdf" becomes "a", while
// "a.pdf.PDF" keeps "a.pdf". A name that is only ".pdf" gives an empty stem.
std::string export_stem(std::string_view name) {
  while (name.ends_with(".pdf")) name.remove_suffix(4);
  while (name.ends_with(".PDF")) name.remove_suffix(4);
  return std::string(name);
}

std::string page_image_file_name(std::string_view stem, std::uint64_t page_index, ExportImageKind kind) {
  return std::string(stem) + "_page_" + std::to_string(page_index + 1) + "." +
         std::string(image_format_extension(kind));
}

std::string placed_image_file_name(std::string_view stem, std::uint64_t page_index, std::uint64_t image_number,
                                   std::string_view extension) {
  std::string number = std::to_string(image_number);
  // Pads 7 to "0007" and leaves 12345 whole; without the size test the unsigned subtraction would
  // wrap for longer numbers.
  if (number.size() < kImageNumberDigits) number.insert(0, kImageNumberDigits - number.size(), '0');
  return std::string(stem) + "_Page_" + std::to_string(page_index + 1) + "_Image_" + number + "." +
         std::string(extension);
}

std::string exported_images_notice(std::uint64_t written, std::uint64_t skipped, std::string_view first_reason) {
  std::string notice = counted("Exported 1 image", "Exported {n} images", written);
  // The added text brings its own leading space, so both parts join into "Exported 3 images (2 not
  // exported: …)".
  if (skipped > 0) {
    notice += fill_placeholders(tr(" ({s} not exported: {first})"),
                                {{"s", std::to_string(skipped)}, {"first", std::string(first_reason)}});
  }
  return notice;
}

std::string exported_text_notice(std::uint64_t pages) {
  return counted("Exported the text of 1 page", "Exported the text of {n} pages", pages);
}

std::string export_stopped_notice(std::string_view error) {
  return fill_placeholders(tr("Export stopped: {e}"), {{"e", std::string(error)}});
}

std::string export_final_notice(std::string_view message, std::string_view folder) {
  return fill_placeholders(tr("{msg} to {dir}"), {{"msg", std::string(message)}, {"dir", std::string(folder)}});
}

std::optional<std::string> export_running_notice(std::uint64_t done, std::uint64_t total) {
  // Covers a total of 0 as well as 1, so a text export over several pages does show a line, at 0
  // of n until it ends.
  if (total < 2) return std::nullopt;
  return fill_placeholders(tr("Exporting\u2026 {d} of {t}"),
                           {{"d", std::to_string(done)}, {"t", std::to_string(total)}});
}

}  // namespace quirelet::gui
