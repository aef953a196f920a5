#include "quirelet/engine/document_export.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "quirelet/base/utf.hpp"
#include "quirelet/create/image_export.hpp"
#include "quirelet/edit/export_lines.hpp"
#include "quirelet/edit/page_images.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/export/export_writers.hpp"
#include "quirelet/render/render_document.hpp"
#include "url_parse.hpp"

namespace quirelet::engine {
namespace {

bool contains_any(std::string_view text, std::initializer_list<std::string_view> words) {
  return std::ranges::any_of(words, [&](std::string_view word) { return text.find(word) != std::string_view::npos; });
}

// A box of the page's user space on the displayed page, in points from its lower left corner
// with y upward: the page box's origin and the page's turn taken out, as the reader sees it.
std::array<double, 4> displayed_box(double x0, double y0, double x1, double y1, const render::PageGeometry& geometry) {
  const auto& box = geometry.page_box;
  const double width = std::max<double>(box[2] - box[0], 0.001);
  const double height = std::max<double>(box[3] - box[1], 0.001);
  const double across = geometry.display_size[0];
  const double up = geometry.display_size[1];
  std::array<double, 4> corners{};
  const std::array<std::array<double, 2>, 2> points{{{x0, y0}, {x1, y1}}};
  for (std::size_t i = 0; i < 2; ++i) {
    const auto [x, y] = points[i];
    double dx = (x - box[0]) * (across / width);
    double dy = (y - box[1]) * (up / height);
    switch (geometry.rotation) {
      case 90: dx = (y - box[1]) * (across / height), dy = (box[2] - x) * (up / width); break;
      case 180: dx = (box[2] - x) * (across / width), dy = (box[3] - y) * (up / height); break;
      case 270: dx = (box[3] - y) * (across / height), dy = (x - box[0]) * (up / width); break;
      default: break;
    }
    corners[2 * i] = dx;
    corners[2 * i + 1] = dy;
  }
  return {std::min(corners[0], corners[2]), std::min(corners[1], corners[3]), std::max(corners[0], corners[2]),
          std::max(corners[1], corners[3])};
}

// The place where the reader's text first reaches into the box: the index of the first
// character whose centre lies in it, none when no character does.
std::optional<std::size_t> first_character_in(const export_::ExportTextRun& item, const render::PageText& text,
                                              double height) {
  for (std::size_t i = 0; i < text.chars.size(); ++i) {
    const render::TextChar& c = text.chars[i];
    const double x = (static_cast<double>(c.x0) + c.x1) / 2;
    const double y = height - (static_cast<double>(c.y0) + c.y1) / 2;
    if (x >= item.rect.x0 && x <= item.rect.x1 && y >= item.rect.y0 && y <= item.rect.y1) return i;
  }
  return std::nullopt;
}

}  // namespace

void order_as_read(std::vector<export_::ExportTextRun>& texts, const render::PageText& text, double height) {
  std::vector<std::pair<std::size_t, export_::ExportTextRun>> ranked;
  ranked.reserve(texts.size());
  std::size_t rank = 0;
  for (export_::ExportTextRun& item : texts) {
    rank = first_character_in(item, text, height).value_or(rank);
    ranked.emplace_back(rank, std::move(item));
  }
  std::ranges::stable_sort(ranked, {}, &std::pair<std::size_t, export_::ExportTextRun>::first);
  texts.clear();
  for (auto& [place, item] : ranked) texts.push_back(std::move(item));
}

bool export_bold(std::string_view font_name) {
  return contains_any(url::lower_ascii(font_name), {"bold", "black", "heavy"});
}

bool export_italic(std::string_view font_name) {
  return contains_any(url::lower_ascii(font_name), {"italic", "oblique"});
}

std::vector<export_::ExportTextRun> export_page_texts(const cos::CosDocument& document, std::size_t page_index,
                                                      const render::PageGeometry& geometry) {
  std::vector<export_::ExportTextRun> texts;
  // Whole paragraphs rather than single runs: the writers print each item as one block, and a
  // line-by-line split would break every wrapped paragraph into separate short ones.
  const auto paragraphs = edit::list_paragraphs_for_export(document, page_index);
  if (!paragraphs) return texts;
  for (const edit::TextParagraph& paragraph : *paragraphs) {
    if (base::trim_unicode_white_space(paragraph.text).empty()) continue;
    export_::ExportTextRun text;
    text.text = paragraph.text;
    const auto& b = paragraph.bbox;
    // Boxes in the page as shown: on a rotated or offset page the raw content boxes would put
    // the text in the wrong order and place in the exported document.
    const auto [x0, y0, x1, y1] = displayed_box(b[0], b[1], b[2], b[3], geometry);
    text.rect = {x0, y0, x1, y1};
    text.font_size = paragraph.size;
    text.color = {paragraph.color[0], paragraph.color[1], paragraph.color[2]};
    text.bold = export_bold(paragraph.font_name);
    text.italic = export_italic(paragraph.font_name);
    texts.push_back(std::move(text));
  }
  return texts;
}

std::vector<export_::ExportImage> export_page_pictures(const cos::CosDocument& document, std::size_t page_index,
                                                       const render::PageGeometry& geometry) {
  std::vector<export_::ExportImage> pictures;
  const auto placements = edit::list_export_image_placements(document, page_index);
  if (!placements) return pictures;
  for (const edit::ImagePlacement& placement : *placements) {
    if (!placement.object_id) continue;
    auto image = create::extract_image_object(document, *placement.object_id);
    if (!image || image->data.empty()) continue;
    export_::ExportImage picture;
    picture.data = std::move(image->data);
    picture.format = image->extension == "jpg" ? "jpg" : "png";
    const content::Rect& b = placement.bounds;
    const auto [x0, y0, x1, y1] = displayed_box(b.x0, b.y0, b.x1, b.y1, geometry);
    picture.rect = {x0, y0, x1, y1};
    pictures.push_back(std::move(picture));
  }
  return pictures;
}

std::optional<ExportFormat> ExportFormat::from_extension(std::string_view extension) {
  const std::string lower = url::lower_ascii(extension);
  if (lower == "docx") return ExportFormat::Docx;
  if (lower == "html" || lower == "htm") return ExportFormat::Html;
  if (lower == "rtf") return ExportFormat::Rtf;
  return std::nullopt;
}

std::string_view export_format_name(ExportFormat format) {
  switch (format) {
    case ExportFormat::Docx: return "docx";
    case ExportFormat::Html: return "html";
    case ExportFormat::Rtf: return "rtf";
  }
  return "rtf";
}

std::vector<export_::ExportPage> build_export_model(const DocumentSession& session) {
  std::vector<export_::ExportPage> pages;
  if (!session.document) return pages;
  render::RenderDocument opened = render::RenderDocument::open(session.render_source, session.render_options);
  for (std::size_t index = 0; index < session.inspection.pages.size(); ++index) {
    const render::PageInfo& info = session.inspection.pages[index];
    const render::PageGeometry geometry = render::page_geometry(info);
    export_::ExportPage page;
    page.size.width = info.width;
    page.size.height = info.height;
    page.runs = export_page_texts(*session.document, index, geometry);
    render::RenderRequest request;
    request.page = index;
    request.text = true;
    const render::RenderResult read = opened.run_job(request);
    // Content-stream order is often not reading order (columns, headers written last); the
    // renderer's text order is what a reader of the exported file expects.
    if (!read.error && read.text) order_as_read(page.runs, *read.text, geometry.display_size[1]);
    page.images = export_page_pictures(*session.document, index, geometry);
    pages.push_back(std::move(page));
  }
  return pages;
}

std::string export_title(const DocumentSession& session) {
  if (session.inspection.title) return *session.inspection.title;
  // Every trailing ".pdf" goes, compared case for case: "a.pdf.pdf" gives "a", "Report.PDF" keeps
  // its name whole.
  std::string_view name = session.display_name;
  while (name.ends_with(".pdf")) name.remove_suffix(4);
  return std::string(name);
}

std::vector<std::uint8_t> export_document(const DocumentSession& session, ExportFormat format) {
  const std::vector<export_::ExportPage> pages = build_export_model(session);
  switch (format) {
    case ExportFormat::Docx: return export_::export_docx(pages, export_title(session));
    case ExportFormat::Html: {
      const std::string html = export_::export_html(pages, export_title(session));
      return {html.begin(), html.end()};
    }
    case ExportFormat::Rtf: break;
  }
  const std::string rtf = export_::export_rtf(pages);
  return {rtf.begin(), rtf.end()};
}

}  // namespace quirelet::engine
