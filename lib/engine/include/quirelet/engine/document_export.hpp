#pragma once
// Export of a document's page content to DOCX, HTML or RTF: the export model is built from the
// paragraphs of each page's text and its pictures, and one of the export library's writers
// prints it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/export/export_model.hpp"
#include "quirelet/render/page_text.hpp"

namespace quirelet::engine {

struct DocumentSession;

// A class around the enumeration, so that reading a format from a file extension is the type's
// own `ExportFormat::from_extension`; the formats still read `ExportFormat::Docx` and switch like
// an enumeration.
class ExportFormat {
 public:
  enum Kind : std::uint8_t { Docx = 0, Html = 1, Rtf = 2 };

  constexpr ExportFormat() noexcept = default;
  constexpr ExportFormat(Kind kind) noexcept : kind_(kind) {}  // NOLINT(google-explicit-constructor)
  constexpr operator Kind() const noexcept { return kind_; }   // NOLINT(google-explicit-constructor)

  // "docx"; "html" or "htm"; "rtf" (ASCII case ignored); nothing else.
  [[nodiscard]] static std::optional<ExportFormat> from_extension(std::string_view extension);

 private:
  Kind kind_ = Docx;
};
// "docx", "html" or "rtf".
[[nodiscard]] std::string_view export_format_name(ExportFormat format);

// Bold: the font name holds "bold", "black" or "heavy"; italic: "italic" or "oblique" (ASCII
// case ignored).
[[nodiscard]] bool export_bold(std::string_view font_name);
[[nodiscard]] bool export_italic(std::string_view font_name);

// One item per paragraph of the page's text, text in form XObjects included, each with its
// paragraph's font size, fill colour and the weight and slant of its font name, in the order the
// page draws them (see order_as_read); boxes on the displayed page (points, y upward from its lower left corner).
// A page whose text cannot be read has none.
[[nodiscard]] std::vector<export_::ExportTextRun> export_page_texts(const cos::CosDocument& document,
                                                                    std::size_t page_index,
                                                                    const render::PageGeometry& geometry);

// Puts the texts of a page into the reading order of its extracted text (that of the text
// command, which knows columns and turned lines): each where the reader first reaches into its box
// (a character's centre inside it, `height` being the displayed page's); one the reader never
// reaches stays after the text it follows in the page's drawing order.
void order_as_read(std::vector<export_::ExportTextRun>& texts, const render::PageText& text, double height);

// The pictures a page paints, also inside forms, each as an image file placed at its box on the
// displayed page; an image that cannot be exported is left out.
[[nodiscard]] std::vector<export_::ExportImage> export_page_pictures(const cos::CosDocument& document,
                                                                     std::size_t page_index,
                                                                     const render::PageGeometry& geometry);

// One page per page of the document, with its texts in reading order and its pictures.
[[nodiscard]] std::vector<export_::ExportPage> build_export_model(const DocumentSession& session);

// The document's Info title when present (even empty), else its display name without its
// trailing ".pdf" and ".PDF" suffixes.
[[nodiscard]] std::string export_title(const DocumentSession& session);

// The bytes of the exported file.
[[nodiscard]] std::vector<std::uint8_t> export_document(const DocumentSession& session, ExportFormat format);

}  // namespace quirelet::engine
