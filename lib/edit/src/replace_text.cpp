/*
 * Replaces the text of one line on a page by editing its content stream, and holds the font,
 * number and stream helpers this takes. replace_text_run finds the line, then tries three ways to
 * show the new text: the line's own font, a standard font, and a fallback font with its own glyph
 * table. The new operators take the place of the line's first operation, and the other operations
 * under the line's box are cut. Streams whose bytes changed are stored as new objects before the
 * page is pointed at them. The analysed lines and the operations read afterwards must come from
 * the same state of the document, as one indexes the other.
 */
#include "quirelet/edit/replace_text.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "object_store.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/edit/content_edits.hpp"
#include "quirelet/edit/text_fallback.hpp"

namespace quirelet::edit {
namespace {

using content::ContentOperation;

// Each break byte becomes a space of its own, so "\r\n" leaves two.
std::string normalised(std::string_view text) {
  std::string out(text);
  std::ranges::replace(out, '\n', ' ');
  std::ranges::replace(out, '\r', ' ');
  return out;
}

// Replays the effects a quote operator has besides showing its string.
void quote_effects(const ContentOperation& run, std::vector<ContentOperation>& ops) {
  // The operands of this operator are word spacing, character spacing and the string. Both
  // spacings stay in force for later text, so they're replayed, with 0 for a missing one.
  if (run.op == "\"") {
    ops.push_back(
        ContentOperation::make("Tw", {run.operands.size() >= 1 ? run.operands[0] : cos::CosObject(std::int64_t{0})}));
    ops.push_back(
        ContentOperation::make("Tc", {run.operands.size() >= 2 ? run.operands[1] : cos::CosObject(std::int64_t{0})}));
    ops.push_back(ContentOperation::make("T*", {}));
  } else if (run.op == "'") {
    ops.push_back(ContentOperation::make("T*", {}));
  }
}

double area(const Box& b) {
  return std::max(0.0, (b[3] - b[1]) * (b[2] - b[0]));
}

double give_way(double line_value, double rect_value) {
  return std::isnan(line_value) ? rect_value : line_value;
}

}  // namespace

bool is_pdf_space(std::uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

cos::CosObject string_operand(const std::vector<std::uint8_t>& bytes) {
  return cos::CosObject(cos::CosString{bytes, false});
}

// Empty when the resource is absent or isn't a dictionary; replace_text_run then goes on to a
// substitute font.
std::optional<fonts::PdfFont> resource_font(const cos::CosDocument& document, const cos::CosDictionary& font_dictionary,
                                            std::string_view resource) {
  const cos::CosObject* value = font_dictionary.get(resource);
  if (value == nullptr) return std::nullopt;
  const cos::ObjectRef resolved = document.resolve(*value);
  const cos::CosDictionary* dict = resolved->dictionary_of();
  if (dict == nullptr) return std::nullopt;
  return load_font_from_dictionary(document, *dict);
}

fonts::PdfFont load_font_from_dictionary(const cos::CosDocument& document, cos::CosDictionary font) {
  return fonts::load_pdf_font(document, font);
}

// No widths or font file are given, so base_font has to name a standard font that the viewer
// supplies itself.
cos::CosDictionary substitute_font_dictionary(std::string_view base_font) {
  cos::CosDictionary dict;
  dict.set("Type", cos::CosObject::new_name("Font"));
  dict.set("Subtype", cos::CosObject::new_name("Type1"));
  dict.set("BaseFont", cos::CosObject::new_name(base_font));
  dict.set("Encoding", cos::CosObject::new_name("WinAnsiEncoding"));
  return dict;
}

// Whole values are written as integers, and the 1e15 limit keeps the cast in range. Others keep
// four decimals: 12.34567 gives 12.3457.
cos::CosObject number_operand(double value) {
  if (std::isfinite(value) && std::abs(value) < 1e15 && value == std::trunc(value))
    return cos::CosObject(static_cast<std::int64_t>(value));
  // Content streams have no notation for infinity or NaN; rounding would keep one and write a
  // number no reader can parse.
  if (!std::isfinite(value)) return cos::CosObject(0.0);
  return cos::CosObject(std::round(value * 10000.0) / 10000.0);
}

std::vector<cos::CosObject> number_operands(std::span<const double> values) {
  std::vector<cos::CosObject> operands;
  operands.reserve(values.size());
  for (const double v : values) operands.push_back(number_operand(v));
  return operands;
}

fonts::FontFamilyClass classify_font_family(std::string_view font_name) {
  std::string lowered(font_name);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const auto has = [&](std::initializer_list<std::string_view> words) {
    return std::ranges::any_of(words, [&](std::string_view w) { return lowered.find(w) != std::string::npos; });
  };
  // The order of the tests matters. "DejaVuSansMono" has to meet "mono" before "sans", and a name
  // holding "sansserif" has to meet "sans" before "serif". A name that matches nothing counts as
  // Sans.
  if (has({"courier", "mono", "consolas", "menlo", "monaco", "lucida console"}))
    return fonts::FontFamilyClass::Monospace;
  if (has({"sans"})) return fonts::FontFamilyClass::Sans;
  if (has({"times", "serif", "roman", "mincho", "cambria", "georgia", "palatino", "garamond"}))
    return fonts::FontFamilyClass::Serif;
  return fonts::FontFamilyClass::Sans;
}

std::set<std::size_t> overlapping_line_operations(const std::vector<TextLine>& lines, std::span<const Box> rects) {
  std::set<std::size_t> found;
  for (const TextLine& line : lines) {
    const double line_area = area(line.bbox);
    for (const Box& rect : rects) {
      // A box without area can't overlap anything and would divide by zero below.
      const double m = std::min(line_area, area(rect));
      if (!(m > 0)) continue;
      const double width =
          std::min(give_way(line.bbox[2], rect[2]), rect[2]) - std::max(give_way(line.bbox[0], rect[0]), rect[0]);
      const double height =
          std::min(give_way(line.bbox[3], rect[3]), rect[3]) - std::max(give_way(line.bbox[1], rect[1]), rect[1]);
      // More than half of the smaller area must be shared, so a small rectangle inside a long line
      // counts too. A line of 100 by 10 with 60 of its width under a taller, wider rectangle gives
      // 600 / 1000 = 0.6, and all its operations are taken.
      if (std::max(0.0, width) * std::max(0.0, height) / m > 0.5) {
        found.insert(line.op_indices.begin(), line.op_indices.end());
        break;
      }
    }
  }
  return found;
}

std::optional<double> last_font_size_before(const std::vector<ContentOperation>& operations, std::size_t index) {
  // Searches backwards and leaves out index itself. The nearest Tf decides: if it lacks a size
  // operand the answer is empty, not an earlier size.
  for (std::size_t i = std::min(index, operations.size()); i-- > 0;) {
    if (operations[i].op != "Tf") continue;
    if (operations[i].operands.size() >= 2) return operations[i].operands[1].as_number();
    return std::nullopt;
  }
  return std::nullopt;
}

std::vector<cos::CosObject> store_page_content_stream_list(cos::CosDocument& document,
                                                           const std::vector<ContentEntry>& entries,
                                                           const std::vector<std::vector<std::uint8_t>>& new_bytes) {
  std::vector<cos::CosObject> elements;
  const std::size_t pairs = std::min(entries.size(), new_bytes.size());
  for (std::size_t i = 0; i < pairs; ++i) {
    // The two vectors run in parallel. An unchanged stream keeps its entry; a changed one becomes
    // a new object and the old one is left as it was, since other pages may refer to it.
    if (new_bytes[i] == entries[i].bytes) {
      elements.push_back(entries[i].entry);
      continue;
    }
    const cos::ObjectRef resolved = document.resolve(entries[i].entry);
    cos::CosDictionary dict;
    // The clone carries over the stream's other keys, such as a stamp mark. The old Length is
    // dropped because it counted the former bytes.
    if (const cos::CosStream* stream = resolved->as_stream()) dict = stream->dict.clone();
    (void)dict.remove("Length");
    const std::uint32_t number =
        detail::add_object(document, cos::CosObject(cos::CosStream::new_flate(std::move(dict), new_bytes[i])));
    elements.emplace_back(cos::ObjectId{number, 0});
  }
  return elements;
}

cos::CosObject store_page_content_streams(cos::CosDocument& document, const std::vector<ContentEntry>& entries,
                                          const std::vector<std::vector<std::uint8_t>>& new_bytes) {
  std::vector<cos::CosObject> elements = store_page_content_stream_list(document, entries, new_bytes);
  // One stream is stored without an array around it; no streams at all give an empty array.
  if (elements.size() == 1) return std::move(elements.front());
  return cos::CosObject(cos::CosArray(std::move(elements)));
}

// Decides in replace_text_run between a standard font and the fallback. A tab doesn't count as
// missing.
bool has_non_winansi_char(std::string_view text) {
  bool found = false;
  base::for_each_code_point(text, [&](char32_t c) {
    if (c != U'\t' && !fonts::winansi_code_for_char(c)) found = true;
  });
  return found;
}

// The result is empty when the line's own font can show the text, otherwise it names the font used
// instead.
std::expected<std::optional<std::string>, EditError> replace_text_run(cos::CosDocument& document,
                                                                      std::uint64_t page_index,
                                                                      std::uint64_t line_index, std::string_view text) {
  const std::string new_text = normalised(text);
  auto lines = analyze_page_lines(document, page_index);
  if (!lines) return std::unexpected(lines.error());
  // Indices count from 0 but the message counts from 1, so page_index 0 is reported as page 1.
  if (line_index >= lines->size())
    return std::unexpected(EditError::message("page " + std::to_string(page_index + 1) + " has no line " +
                                              std::to_string(line_index + 1)));
  const TextLine& line = (*lines)[line_index];
  auto read = read_page_text_content(document, page_index);
  if (!read) return std::unexpected(read.error());
  // The indices come from a separate analysis of the page, so they're checked against the
  // operations read here before one is used.
  if (line.op_indices.empty() || line.op_indices.front() >= read->operations.size())
    return std::unexpected(EditError::message("the page's content changed"));
  const std::size_t run_index = line.op_indices.front();
  const ContentOperation& run = read->operations[run_index];

  std::vector<ContentOperation> ops;
  // The run is replaced by a plain Tj, so the line move and spacings of a quote operator must be
  // written first, or the text would land on the line above.
  quote_effects(run, ops);
  std::optional<std::string> result;
  bool fonts_changed = false;
  const auto size_operand = [&] {
    // The size written in the stream is preferred, because the same value also restores the line's
    // font afterwards. line.size stands in when no usable Tf comes before the run.
    return number_operand(last_font_size_before(read->operations, run_index).value_or(line.size));
  };
  const auto own = resource_font(document, read->fonts, line.font_resource);
  const auto own_bytes = own ? own->encode_text(new_text) : std::nullopt;
  // The line's font is still selected at this point, so no Tf is written and the resources stay
  // unchanged.
  if (own_bytes) {
    ops.push_back(ContentOperation::make("Tj", {string_operand(*own_bytes)}));
  } else if (!has_non_winansi_char(new_text)) {
    const fonts::FontFamilyClass family = classify_font_family(line.base_font);
    const std::string base_font(fonts::standard_font_base_name(family, line.bold, line.italic));
    // A base font called "Helvetica-Bold" gives "QZEdHelveticaBold", so later edits with that font
    // set the same entry again and don't add another.
    const std::string resource = "QZEd" + strip_ascii_char(base_font, '-');
    ops.push_back(ContentOperation::make("Tf", {cos::CosObject::new_name(resource), size_operand()}));
    ops.push_back(ContentOperation::make("Tj", {string_operand(fonts::encode_single_byte_text(new_text))}));
    // Operators after this run still count on the line's own font, so it's selected again.
    ops.push_back(ContentOperation::make("Tf", {cos::CosObject::new_name(line.font_resource), size_operand()}));
    read->fonts.set(resource, cos::CosObject(substitute_font_dictionary(base_font)));
    fonts_changed = true;
    result = base_font;
  } else {
    const fonts::FontFamilyClass family = classify_font_family(line.base_font);
    auto fallback = replace_text_with_fallback_font(document, read->fonts, new_text, family, line.bold);
    if (!fallback) return std::unexpected(fallback.error());
    // The glyph table may lack a character of the text; that ends the edit before the page's
    // content is touched.
    const auto bytes = encode_text_with_table(fallback->glyphs, new_text);
    if (!bytes)
      return std::unexpected(EditError::message("\"" + new_text + "\" can't be shown by the Japanese fallback"));
    ops.push_back(ContentOperation::make("Tf", {cos::CosObject::new_name(fallback->resource_name), size_operand()}));
    ops.push_back(ContentOperation::make("Tj", {string_operand(*bytes)}));
    ops.push_back(ContentOperation::make("Tf", {cos::CosObject::new_name(line.font_resource), size_operand()}));
    fonts_changed = true;
    result = std::string(fallback->face_name) + " Type3";
  }

  const Box rect = line.bbox;
  // A box with area overlaps itself fully, so the line's remaining operations are found here,
  // along with those of other lines lying mostly on it, such as a second copy drawn to thicken the
  // text.
  const std::set<std::size_t> overlap = overlapping_line_operations(*lines, std::span(&rect, 1));
  std::vector<LineEdit> edits;
  for (std::size_t i = 0; i < read->operations.size(); ++i) {
    const ContentOperation& op = read->operations[i];
    if (i == run_index) {
      LineEdit edit{op.start, op.end, {}};
      // Without a separator, a replacement that starts with a number or a letter could run into
      // the token before it.
      if (op.start != 0 && !is_pdf_space(read->joined.text[op.start - 1])) edit.replacement.push_back('\n');
      for (const ContentOperation& made : ops) made.write(edit.replacement);
      edits.push_back(std::move(edit));
    } else if (overlap.contains(i)) {
      edits.push_back({op.start, op.end, {}});
    }
  }
  const auto buffers = apply_line_edits(read->joined, std::move(edits));
  cos::CosObject contents = store_page_content_streams(document, read->entries, buffers);
  // set_page_content is handed read->resources, so the new font has to be in there before the
  // call.
  if (fonts_changed) read->resources.set("Font", cos::CosObject(read->fonts.clone()));
  auto rewritten =
      detail::set_page_content(document, read->page.id, read->resources, std::move(contents), fonts_changed);
  if (!rewritten) return std::unexpected(rewritten.error());
  return result;
}

}  // namespace quirelet::edit
