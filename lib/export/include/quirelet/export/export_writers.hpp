#pragma once
// The three writers of the export model. Each lays the pages out itself and never fails:
// unusable values are bounded, characters a format cannot carry are escaped or dropped.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/export/export_model.hpp"

namespace quirelet::export_ {

[[nodiscard]] std::vector<std::uint8_t> export_docx(std::span<const ExportPage> pages, std::string_view title);
[[nodiscard]] std::string export_rtf(std::span<const ExportPage> pages);
[[nodiscard]] std::string export_html(std::span<const ExportPage> pages, std::string_view title);

// One `w:r` element and one `w:tbl` element of the DOCX body.
[[nodiscard]] std::string docx_run_xml(std::string_view text, double font_size, bool bold, bool italic,
                                       const Rgb& color);
[[nodiscard]] std::string docx_table_xml(const ExportTable& table);

// Shared by the writers.
[[nodiscard]] std::uint8_t rgb8_from_color(double component) noexcept;
[[nodiscard]] std::string hex_color(const std::array<std::uint8_t, 3>& bytes);
[[nodiscard]] std::array<std::uint8_t, 3> rgb8(const Rgb& color) noexcept;
[[nodiscard]] std::string escape_xml(std::string_view text);
[[nodiscard]] std::string escape_rtf(std::string_view text);
[[nodiscard]] std::string base64(std::span<const std::uint8_t> data);

}  // namespace quirelet::export_
