#pragma once
// A font resource of a page as text editing and redaction read it: how shown strings split into
// character codes, the width and the Unicode text of every code, a few style facts and the
// vertical metrics. No glyph program is ever opened.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/fonts/standard_widths.hpp"

namespace quirelet::fonts {

// Which built-in metrics measure a simple font without widths; Symbol also stands for
// ZapfDingbats.
enum class StandardFontKind : std::uint8_t { Helvetica = 0, Times = 1, Courier = 2, Symbol = 3 };

enum class CodespaceKind : std::uint8_t { OneByte, TwoByte, Ranges };

struct CodespaceRange {
  std::vector<std::uint8_t> low;
  std::vector<std::uint8_t> high;
  std::size_t byte_count = 0;
};

struct CidRange {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  std::uint32_t first_cid = 0;
};

struct WidthRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  double width = 0;
};

struct PdfFont {
  std::string name = "Helvetica";
  bool composite = false;
  bool subset = false;
  bool bold = false;
  bool italic = false;
  std::optional<StandardFontKind> standard_kind;
  // A bold or italic face's own metrics by glyph name: it advances wider or narrower than the
  // regular face, and a box measured with the regular widths would not cover the text drawn.
  std::optional<StandardCodeWidths> standard_widths;
  std::uint32_t first_char = 0;
  std::vector<double> widths;
  std::map<std::uint32_t, double> cid_widths;
  std::vector<WidthRange> width_ranges;
  double default_width = 500;
  double scale = 0.001;
  double ascent = 0.9;
  double descent = -0.25;
  CodespaceKind codespace = CodespaceKind::OneByte;
  std::vector<CodespaceRange> ranges;  // sorted by byte count, shortest first, when Ranges
  std::size_t max_code_len = 1;
  std::vector<CidRange> cid_ranges;
  std::map<std::uint32_t, std::string> to_unicode;

  // (code, byte length) for each code of a shown string; the lengths add up to its size.
  [[nodiscard]] std::vector<std::pair<std::uint32_t, std::size_t>> split_char_codes(
      std::span<const std::uint8_t> bytes) const;
  // The advance of a code in text space at font size 1.
  [[nodiscard]] double glyph_width(std::uint32_t code) const;
  // The bytes that show `text` (UTF-8) in this font, or none when a character has no usable code.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> encode_text(std::string_view text) const;

 private:
  [[nodiscard]] std::uint32_t cid_of(std::uint32_t code) const noexcept;
  [[nodiscard]] bool usable_code(std::uint32_t code) const;
};

using SharedPdfFont = std::shared_ptr<const PdfFont>;

// Helvetica with ASCII codes 32 to 126 mapped to themselves: the font of a resource that cannot
// be read.
[[nodiscard]] PdfFont default_pdf_font();

// Reads a font dictionary (a stream's dictionary is accepted as well). Never fails: what is
// missing or malformed keeps its default.
[[nodiscard]] PdfFont load_pdf_font(const cos::CosDocument& document, const cos::CosDictionary& font);

// Font resource name (as the content's Tf names it) to the font read for it, for one analysis.
using FontCache = std::map<std::string, SharedPdfFont, std::less<>>;

}  // namespace quirelet::fonts
