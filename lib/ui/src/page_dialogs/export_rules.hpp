#pragma once
// What the export dialog and its job decide without drawing: the image formats and their file
// extensions, the choices the dialog offers, the stem and names of the written files, and the
// notices the job ends with.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dialogs/dialog_kinds.hpp"
#include "page_dialogs/page_range_choice.hpp"

namespace quirelet::gui {

enum class ExportImageKind : std::uint8_t { Png = 0, Jpeg = 1, Tiff = 2 };

// The file format of page images; the quality counts only for JPEG. Named as the export module
// that all its users share names it (the export dialog alone calls it ExportImageFormat).
struct PageImageFormat {
  ExportImageKind kind = ExportImageKind::Png;
  std::uint8_t quality = 85;  // 10 … 100
  friend bool operator==(const PageImageFormat&, const PageImageFormat&) = default;
};

inline constexpr std::uint8_t kDefaultJpegQuality = 85;
inline constexpr std::uint8_t kLowestJpegQuality = 10;
inline constexpr std::uint8_t kHighestJpegQuality = 100;
inline constexpr std::array<double, 5> kExportResolutions = {72, 96, 150, 300, 600};
inline constexpr std::array<std::uint32_t, 6> kExportMinimumSizes = {0, 16, 32, 64, 128, 256};

// The export dialog's settings, kept for the whole run and shared by its three kinds.
struct ExportSettings {
  double export_resolution = 150;  // pixels per inch
  PageImageFormat export_image_format;
  std::uint32_t export_min_image_size = 0;  // pixels; 0 = no limit
  PageRangeChoice export_pages;
};

// "PNG", "JPEG", "TIFF".
[[nodiscard]] std::string_view image_format_name(ExportImageKind kind) noexcept;
// "png", "jpg", "tif".
[[nodiscard]] std::string_view image_format_extension(ExportImageKind kind) noexcept;
// The format after choosing `kind` in the Format box: JPEG keeps its quality only while JPEG
// stays chosen, otherwise it starts at 85.
[[nodiscard]] PageImageFormat choose_image_format(PageImageFormat current, ExportImageKind kind) noexcept;

// "Export to Image", "Export to Text", "Export All Images".
[[nodiscard]] std::string_view export_dialog_title(ExportKind kind) noexcept;
// "{dpi} pixels/inch" translated, the resolution written as a plain number.
[[nodiscard]] std::string resolution_text(double dpi);
// "No limit" translated, else "64 pixels".
[[nodiscard]] std::string minimum_size_text(std::uint32_t pixels);

// The name without every trailing ".pdf", then every trailing ".PDF"; other spellings stay.
[[nodiscard]] std::string export_stem(std::string_view display_name);
// "{stem}_page_{n}.{ext}", n counted from 1.
[[nodiscard]] std::string page_image_file_name(std::string_view stem, std::uint64_t page_index, ExportImageKind kind);
// "{stem}_Page_{n}_Image_{k}.{ext}", k counted from 1 over the whole export, at least 4 digits.
[[nodiscard]] std::string placed_image_file_name(std::string_view stem, std::uint64_t page_index,
                                                 std::uint64_t image_number, std::string_view extension);

// "Exported 1 image" / "Exported {n} images", with the skipped images' count and first reason.
[[nodiscard]] std::string exported_images_notice(std::uint64_t written, std::uint64_t skipped,
                                                 std::string_view first_reason);
// "Exported the text of 1 page" / "Exported the text of {n} pages".
[[nodiscard]] std::string exported_text_notice(std::uint64_t pages);
// "Export stopped: {e}".
[[nodiscard]] std::string export_stopped_notice(std::string_view error);
// "{msg} to {dir}".
[[nodiscard]] std::string export_final_notice(std::string_view message, std::string_view folder);

// What the status line shows for an export in progress: "Exporting… {d} of {t}" while it runs
// over two pages or more, nothing while a shorter one runs.
[[nodiscard]] std::optional<std::string> export_running_notice(std::uint64_t done, std::uint64_t total);

}  // namespace quirelet::gui
