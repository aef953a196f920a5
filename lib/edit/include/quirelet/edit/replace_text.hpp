#pragma once
// New text in place of the text of one line of a page, inside the page's own content: the
// line's first show operation is rewritten, its other shows and those of lines drawn over the
// same place are deleted, and only the content streams that changed are stored again. The text
// is drawn in the line's own font when it can encode it, else in a standard font.
#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/content/content.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/edit/edit_error.hpp"
#include "quirelet/edit/text_lines.hpp"
#include "quirelet/fonts/page_font.hpp"
#include "quirelet/fonts/standard_fonts.hpp"

namespace quirelet::edit {

// On success, the standard base font name when a substitute font was added; none when the
// line's own font was kept.
[[nodiscard]] std::expected<std::optional<std::string>, EditError> replace_text_run(cos::CosDocument& document,
                                                                                    std::uint64_t page_index,
                                                                                    std::uint64_t line_index,
                                                                                    std::string_view text);

[[nodiscard]] fonts::FontFamilyClass classify_font_family(std::string_view font_name);

// The operation indices of every line drawn over more than half of one of the rectangles (or
// of the line, when it is the smaller).
[[nodiscard]] std::set<std::size_t> overlapping_line_operations(const std::vector<TextLine>& lines,
                                                                std::span<const Box> rects);

// The size operand of the nearest Tf before `index`, when it is a number.
[[nodiscard]] std::optional<double> last_font_size_before(const std::vector<content::ContentOperation>& operations,
                                                          std::size_t index);

// The new /Contents elements: unchanged entries stay as they were, changed ones become new
// Flate streams keeping the other keys of their dictionary.
[[nodiscard]] std::vector<cos::CosObject> store_page_content_stream_list(
    cos::CosDocument& document, const std::vector<ContentEntry>& entries,
    const std::vector<std::vector<std::uint8_t>>& new_bytes);
// The same as one /Contents value: the only element, or an array of them.
[[nodiscard]] cos::CosObject store_page_content_streams(cos::CosDocument& document,
                                                        const std::vector<ContentEntry>& entries,
                                                        const std::vector<std::vector<std::uint8_t>>& new_bytes);

// Some character other than a tab has no WinAnsi code.
[[nodiscard]] bool has_non_winansi_char(std::string_view text);

// An Integer for whole values below 10^15, else a Real rounded half away from zero to four
// decimals: how the text edits write their numbers.
[[nodiscard]] cos::CosObject number_operand(double value);
// One number_operand per value, in order.
[[nodiscard]] std::vector<cos::CosObject> number_operands(std::span<const double> values);

// The font read from a font dictionary the caller hands over.
[[nodiscard]] fonts::PdfFont load_font_from_dictionary(const cos::CosDocument& document, cos::CosDictionary font);

// The font a font resource names, read from the page's font dictionary; none when the entry is
// missing or not a dictionary.
[[nodiscard]] std::optional<fonts::PdfFont> resource_font(const cos::CosDocument& document,
                                                          const cos::CosDictionary& font_dictionary,
                                                          std::string_view resource);

// A standard Type1 font in WinAnsiEncoding.
[[nodiscard]] cos::CosDictionary substitute_font_dictionary(std::string_view base_font);

// White space between content tokens.
[[nodiscard]] bool is_pdf_space(std::uint8_t c);

// A literal String of the bytes.
[[nodiscard]] cos::CosObject string_operand(const std::vector<std::uint8_t>& bytes);

}  // namespace quirelet::edit
