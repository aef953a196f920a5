#pragma once
// Export of a document's page content to DOCX, HTML or RTF: the export model is built from the
// page text the renderer extracts, and one of the export library's writers prints it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/edit/text_lines.hpp"
#include "quirelet/export/export_model.hpp"
#include "quirelet/render/page_text.hpp"

namespace quirelet::engine {

struct DocumentSession;

enum class ExportFormat : std::uint8_t { Docx = 0, Html = 1, Rtf = 2 };

// "docx"; "html" or "htm"; "rtf" (ASCII case ignored); nothing else.
[[nodiscard]] std::optional<ExportFormat> export_format_from_extension(std::string_view extension);
// "docx", "html" or "rtf".
[[nodiscard]] std::string_view export_format_name(ExportFormat format);

// The runs of one page's extracted text, in the model's coordinates (points, y upward) for a
// displayed page of `width` × `height`: each line's text split where a gap wider than twice its
// font size separates words (so table cells stay apart), and single-piece lines that follow each
// other closely at one size and overlapping edges joined into paragraphs when the line before is
// at least twelve font sizes wide; a word hyphenated across two joined lines is made whole.
// Runs that are empty after trimming are left out. The renderer's text carries no font names or
// colours: every run comes out black, neither bold nor italic, and its size is the median height
// of its characters; `style_export_runs` then gives it the style of the page's own text.
[[nodiscard]] std::vector<export_::ExportText> export_text_runs(const render::PageText& text, double width,
                                                                double height);

// Each run takes the bold and italic of the font name (bold: "bold", "black" or "heavy"; italic:
// "italic" or "oblique", case ignored) and the fill colour of the page's text line that covers
// most of it; a run no line covers keeps its style. `lines` are those of the page's own content.
void style_export_runs(std::vector<export_::ExportText>& runs, const std::vector<edit::TextLine>& lines,
                       const render::PageGeometry& geometry);

// The pictures a page paints, also inside forms, each as an image file placed at its box; an
// image that cannot be exported is left out.
[[nodiscard]] std::vector<export_::ExportImage> export_page_pictures(const cos::CosDocument& document,
                                                                     std::size_t page_index);

// One page per page of the document, with the runs of its text and its pictures; a page whose
// text cannot be extracted has no runs.
[[nodiscard]] std::vector<export_::ExportPage> build_export_model(const DocumentSession& session);

// The document's Info title when present (even empty), else its display name without its
// trailing ".pdf" and ".PDF" suffixes.
[[nodiscard]] std::string export_title(const DocumentSession& session);

// The bytes of the exported file.
[[nodiscard]] std::vector<std::uint8_t> export_document(const DocumentSession& session, ExportFormat format);

}  // namespace quirelet::engine
