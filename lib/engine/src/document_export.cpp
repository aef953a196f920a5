#include "quirelet/engine/document_export.hpp"

#include <algorithm>
#include <cmath>

#include "quirelet/base/utf.hpp"
#include "quirelet/create/image_export.hpp"
#include "quirelet/edit/page_images.hpp"
#include "quirelet/edit/text_lines.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/page_words.hpp"
#include "quirelet/export/export_writers.hpp"
#include "quirelet/render/render_document.hpp"
#include "unicode_text.hpp"

namespace quirelet::engine {
namespace {

// A gap between two characters of a line wider than this many font sizes separates runs.
constexpr double kRunGapInSizes = 2.0;
// Lines join a paragraph when the space between them is at most this many font sizes and their
// sizes differ by at most this ratio.
constexpr double kLineGapInSizes = 0.8;
constexpr double kSizeRatio = 1.2;
// Only a line at least this many font sizes wide is taken to run on into the next one: the
// short lines of a column of table cells stay apart, each a cell of its own.
constexpr double kRunOnWidthInSizes = 12.0;

// A run under construction, in display space (y downward).
struct DisplayRun {
  std::string text;
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  std::vector<double> heights;
  double size = 0;
  bool alone_on_line = false;
  double last_line_width = 0;

  void add(const render::TextChar& c, bool space) {
    if (space && !text.empty()) text += ' ';
    text += c.text;
    if (std::isfinite(c.x0) && std::isfinite(c.y0) && std::isfinite(c.x1) && std::isfinite(c.y1)) {
      x0 = std::min<double>(x0, c.x0);
      y0 = std::min<double>(y0, c.y0);
      x1 = std::max<double>(x1, c.x1);
      y1 = std::max<double>(y1, c.y1);
      if (!base::trim_unicode_white_space(c.text).empty()) heights.push_back(c.y1 - c.y0);
    }
  }

  void settle() {
    if (heights.empty()) return;
    std::ranges::nth_element(heights, heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2));
    size = heights[heights.size() / 2];
  }

  [[nodiscard]] bool has_box() const { return x0 <= x1 && y0 <= y1; }
};

bool continues_paragraph(const DisplayRun& paragraph, const DisplayRun& line) {
  if (!paragraph.alone_on_line || !line.alone_on_line || !paragraph.has_box() || !line.has_box()) return false;
  if (paragraph.size <= 0 || line.size <= 0) return false;
  const double ratio = std::max(paragraph.size, line.size) / std::min(paragraph.size, line.size);
  if (ratio > kSizeRatio) return false;
  if (paragraph.last_line_width < kRunOnWidthInSizes * paragraph.size) return false;
  const double gap = line.y0 - paragraph.y1;
  const bool below = line.y0 > paragraph.y0 && gap <= kLineGapInSizes * line.size;
  return below && line.x0 < paragraph.x1 && line.x1 > paragraph.x0;
}

// A word broken at the end of a line ("pu-" then "rus"): a hyphen after a letter, and a
// lower-case ASCII letter starting the next line.
bool broken_word(std::string_view before, std::string_view after) {
  const auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  return before.size() >= 2 && before.back() == '-' && is_letter(before[before.size() - 2]) && !after.empty() &&
         after.front() >= 'a' && after.front() <= 'z';
}

void merge_line(DisplayRun& paragraph, DisplayRun&& line) {
  if (broken_word(paragraph.text, line.text)) {
    paragraph.text.pop_back();
  } else {
    paragraph.text += ' ';
  }
  paragraph.text += line.text;
  paragraph.x0 = std::min(paragraph.x0, line.x0);
  paragraph.y0 = std::min(paragraph.y0, line.y0);
  paragraph.x1 = std::max(paragraph.x1, line.x1);
  paragraph.y1 = std::max(paragraph.y1, line.y1);
  paragraph.last_line_width = line.last_line_width;
  paragraph.heights.insert(paragraph.heights.end(), line.heights.begin(), line.heights.end());
  paragraph.settle();
}

// The runs of each line, in the layout's reading order.
std::vector<std::vector<DisplayRun>> line_runs(const render::PageText& text) {
  std::vector<std::vector<DisplayRun>> lines;
  for (std::size_t i = 0; i < text.chars.size(); ++i) {
    const render::TextChar& c = text.chars[i];
    const bool new_line = i == 0 || text.line_ids[i] != text.line_ids[i - 1];
    if (new_line) lines.emplace_back(1);
    std::vector<DisplayRun>& runs = lines.back();
    DisplayRun& last = runs.back();
    const double size = last.heights.empty() ? 0 : last.heights.back();
    const bool wide_gap = !new_line && last.has_box() && size > 0 && c.x0 - last.x1 > kRunGapInSizes * size;
    if (wide_gap) runs.emplace_back();
    runs.back().add(c, !new_line && !wide_gap && text.space_before[i]);
  }
  for (auto& runs : lines) {
    std::erase_if(
        runs, [](const DisplayRun& run) { return base::trim_unicode_white_space(run.text).empty() || !run.has_box(); });
    for (DisplayRun& run : runs) {
      run.settle();
      run.alone_on_line = runs.size() == 1;
      run.last_line_width = run.x1 - run.x0;
    }
  }
  return lines;
}

bool contains_any(std::string_view text, std::initializer_list<std::string_view> words) {
  return std::ranges::any_of(words, [&](std::string_view word) { return text.find(word) != std::string_view::npos; });
}

double overlap(const edit::Box& a, const edit::Box& b) {
  const double w = std::min(a[2], b[2]) - std::max(a[0], b[0]);
  const double h = std::min(a[3], b[3]) - std::max(a[1], b[1]);
  return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

void style_export_runs(std::vector<export_::ExportText>& runs, const std::vector<edit::TextLine>& lines,
                       const render::PageGeometry& geometry) {
  // Lines by their lower edge, so that a run looks only at the lines that can reach it.
  std::vector<const edit::TextLine*> by_bottom;
  double tallest = 0;
  for (const edit::TextLine& line : lines) {
    if (!(line.bbox[3] > line.bbox[1]) || !(line.bbox[2] > line.bbox[0])) continue;
    by_bottom.push_back(&line);
    tallest = std::max(tallest, line.bbox[3] - line.bbox[1]);
  }
  std::ranges::sort(by_bottom, {}, [](const edit::TextLine* line) { return line->bbox[1]; });
  const double height = geometry.display_size[1];
  for (export_::ExportText& run : runs) {
    const auto [ax, ay] = display_to_user(static_cast<float>(run.x0), static_cast<float>(height - run.y1), geometry);
    const auto [bx, by] = display_to_user(static_cast<float>(run.x1), static_cast<float>(height - run.y0), geometry);
    const edit::Box box{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
    const auto first = std::ranges::lower_bound(by_bottom, box[1] - tallest, {},
                                                [](const edit::TextLine* line) { return line->bbox[1]; });
    const edit::TextLine* best = nullptr;
    double best_overlap = 0;
    for (auto it = first; it != by_bottom.end() && (*it)->bbox[1] < box[3]; ++it) {
      if (const double area = overlap(box, (*it)->bbox); area > best_overlap) {
        best = *it;
        best_overlap = area;
      }
    }
    if (best == nullptr) continue;
    std::string font;
    std::ranges::transform(best->base_font, std::back_inserter(font),
                           [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    run.bold = contains_any(font, {"bold", "black", "heavy"});
    run.italic = contains_any(font, {"italic", "oblique"});
    run.color = {best->color[0], best->color[1], best->color[2]};
  }
}

std::vector<export_::ExportImage> export_page_pictures(const cos::CosDocument& document, std::size_t page_index) {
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
    picture.x0 = placement.bounds.x0;
    picture.y0 = placement.bounds.y0;
    picture.x1 = placement.bounds.x1;
    picture.y1 = placement.bounds.y1;
    pictures.push_back(std::move(picture));
  }
  return pictures;
}

std::optional<ExportFormat> export_format_from_extension(std::string_view extension) {
  std::string lower(extension);
  std::ranges::transform(lower, lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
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

std::vector<export_::ExportText> export_text_runs(const render::PageText& text, double /*width*/, double height) {
  std::vector<DisplayRun> paragraphs;
  for (auto& runs : line_runs(text)) {
    for (DisplayRun& run : runs) {
      if (!paragraphs.empty() && continues_paragraph(paragraphs.back(), run)) {
        merge_line(paragraphs.back(), std::move(run));
      } else {
        paragraphs.push_back(std::move(run));
      }
    }
  }
  std::vector<export_::ExportText> result;
  result.reserve(paragraphs.size());
  for (DisplayRun& run : paragraphs) {
    export_::ExportText item;
    item.text = std::move(run.text);
    item.x0 = run.x0;
    item.x1 = run.x1;
    item.y0 = height - run.y1;
    item.y1 = height - run.y0;
    item.font_size = run.size;
    result.push_back(std::move(item));
  }
  return result;
}

std::vector<export_::ExportPage> build_export_model(const DocumentSession& session) {
  std::vector<export_::ExportPage> pages;
  if (!session.document) return pages;
  render::RenderDocument opened = render::RenderDocument::open(session.render_source, session.render_options);
  for (std::size_t index = 0; index < session.inspection.pages.size(); ++index) {
    const render::PageInfo& info = session.inspection.pages[index];
    export_::ExportPage page;
    page.width = info.width;
    page.height = info.height;
    render::RenderRequest request;
    request.page = index;
    request.text = true;
    const render::RenderResult result = opened.run_job(request);
    if (!result.error && result.text) page.texts = export_text_runs(*result.text, page.width, page.height);
    if (auto lines = edit::analyze_page_lines(*session.document, index)) {
      style_export_runs(page.texts, *lines, render::page_geometry(info));
    }
    page.images = export_page_pictures(*session.document, index);
    pages.push_back(std::move(page));
  }
  return pages;
}

std::string export_title(const DocumentSession& session) {
  if (session.inspection.title) return *session.inspection.title;
  std::string_view name = session.display_name;
  while (name.ends_with(".pdf")) name.remove_suffix(4);
  while (name.ends_with(".PDF")) name.remove_suffix(4);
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
