/*
 * Turns laid-out pages into one self-contained HTML string. The blocks are written in the order
 * the layout returns them, and each is dispatched on its kind: text to a paragraph or heading, a
 * table to rows of cells, an image to inline data. Paragraph text and cell text share the same
 * escaping and emphasis step. The style sheet and images are embedded, so the result refers to no
 * other file.
 */
#include <string>

#include "quirelet/export/block_layout.hpp"
#include "quirelet/export/export_writers.hpp"

namespace quirelet::export_ {
namespace {

constexpr std::string_view kStyleSheet =
    "body{max-width:46em;margin:2em auto;font-family:sans-serif;line-height:1.45}img{max-width:100%}"
    "hr{border:0;border-top:1px solid #ccc;margin:2em 0}table{border-collapse:collapse;margin:1em 0}"
    "td,th{border:1px solid #999;padding:2px 6px;vertical-align:top}";

// The style attribute with its leading space, empty for black.
std::string colour_attribute(const Rgb& color) {
  const auto bytes = rgb8(color);
  // Black text carries no attribute and so takes the browser's default text colour, which keeps
  // ordinary paragraphs free of inline styles.
  if (bytes == std::array<std::uint8_t, 3>{0, 0, 0}) return {};
  return " style=\"color:#" + hex_color(bytes) + "\"";
}

std::string emphasised(std::string_view text, bool bold, bool italic) {
  // Escaping has to come before wrapping, or the tags added below would be escaped too. With both
  // flags set the result is <strong><em>text</em></strong>.
  std::string content = escape_xml(text);
  if (italic) content = "<em>" + content + "</em>";
  if (bold) content = "<strong>" + content + "</strong>";
  return content;
}

std::string table_html(const ExportTable& table) {
  std::string out = "<table>\n";
  for (const auto& row : table.rows) {
    out += "<tr>";
    for (const ExportCell& cell : row) {
      out += "<td";
      // A span of 0 or 1 writes no attribute, so the cell takes up one column.
      if (cell.colspan >= 2) out += " colspan=\"" + std::to_string(cell.colspan) + "\"";
      out += colour_attribute(cell.color) + ">" + emphasised(cell.text, cell.bold, cell.italic) + "</td>";
    }
    out += "</tr>\n";
  }
  return out + "</table>\n";
}

}  // namespace

std::string export_html(std::span<const ExportPage> pages, std::string_view title) {
  std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + escape_xml(title) +
                    "</title>\n<style>" + std::string(kStyleSheet) + "</style>\n</head>\n<body>\n";
  for (const ExportBlock& block : layout_export_blocks(pages)) {
    if (const auto* text = std::get_if<ExportBlockKind::Text>(&block)) {
      const ExportTextRun& t = *text->item;
      const std::uint8_t level = text->heading_level;
      // Headings ignore the bold flag because browsers already show them bold. Level 0 gives "p"
      // and level 2 gives "h2".
      const std::string content = emphasised(t.text, level == 0 && t.bold, t.italic);
      const std::string tag = level == 0 ? "p" : "h" + std::to_string(level);
      out += "<" + tag + colour_attribute(t.color) + ">" + content + "</" + tag + ">\n";
    } else if (const auto* table = std::get_if<ExportBlockKind::Table>(&block)) {
      out += table_html(table->table);
    } else if (const auto* image = std::get_if<ExportBlockKind::Image>(&block)) {
      const ExportImage& i = *image->image;
      // Any format other than "jpg" is labelled as PNG.
      out += std::string("<p><img alt=\"\" src=\"data:") + (i.format == "jpg" ? "image/jpeg" : "image/png") +
             ";base64," + base64(i.data) + "\"></p>\n";
    } else {
      out += "<hr>\n";
    }
  }
  return out + "</body>\n</html>\n";
}

}  // namespace quirelet::export_
