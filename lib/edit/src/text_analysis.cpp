/*
 * Runs content operators through a model of the PDF text state and records where each shown string
 * lands, with its text, font, size and state. analyze_page_text passes the operations in order to
 * Walk::step, which updates the state and calls show for the text-showing operators. The state
 * stack and the font cache belong to the caller and are changed in place, so what one call leaves
 * in them is the starting point of the next call that gets them. The remaining functions read the
 * content streams, and turn a recorded state into a span or its fill operators into a colour.
 */
#include "quirelet/edit/text_analysis.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::edit {
namespace {

using content::ContentOperation;
using content::Matrix;

double number_or(const cos::CosObject* value, double fallback) {
  if (value == nullptr) return fallback;
  return value->as_number().value_or(fallback);
}

const cos::CosObject* first_operand(const ContentOperation& op) {
  return op.operands.empty() ? nullptr : &op.operands.front();
}

// The cache is keyed by resource name alone, so it must serve only one font dictionary: the same
// name in another one would find the earlier font. A missing or unusable entry gives the default
// font, which is cached too, so the result is never null.
fonts::SharedPdfFont lookup_font(const cos::CosDocument& document, const cos::CosDictionary& font_dictionary,
                                 fonts::FontCache& cache, const std::string& name) {
  if (const auto found = cache.find(name); found != cache.end()) return found->second;
  fonts::SharedPdfFont font;
  if (const cos::CosObject* value = font_dictionary.get(name)) {
    const cos::ObjectRef resolved = document.resolve(*value);
    if (const cos::CosDictionary* dict = resolved->dictionary_of())
      font = std::make_shared<const fonts::PdfFont>(fonts::load_pdf_font(document, *dict));
  }
  if (!font) font = std::make_shared<const fonts::PdfFont>(fonts::default_pdf_font());
  cache.emplace(name, font);
  return font;
}

// The box must start inverted, with its minimums at the largest double and its maximums at the
// lowest, so that the first point sets both sides. A coordinate that is not a number is skipped on
// its own axis only.
void update_min_max(Box& box, double x, double y) {
  if (!std::isnan(x)) {
    box[0] = std::min(box[0], x);
    box[2] = std::max(box[2], x);
  }
  if (!std::isnan(y)) {
    box[1] = std::min(box[1], y);
    box[3] = std::max(box[3], y);
  }
}

// Holds references to the document, fonts, cache and stack, so all of them must outlive the walk.
// calls may be null, and then Do operators are not recorded.
struct Walk {
  const cos::CosDocument& document;
  const cos::CosDictionary& fonts_dict;
  fonts::FontCache& cache;
  TextStateStack& stack;
  std::vector<XObjectCall>* calls;
  std::vector<ShownText> shown;
  Matrix text_matrix;
  Matrix line_matrix;
  // The state as the last BT found it, before operators inside the text object changed it. Until
  // the first BT it is the state the walk began with.
  TextState text_object_state;
  std::size_t bt_index = 0;
  // Number of BT operators met so far. Each showing carries it, so that pieces from different text
  // objects can be told apart.
  std::size_t text_objects = 0;

  TextState& state() { return stack.current; }

  // Moves along the y axis of the line matrix, not of the page: with d = 2 and a leading of 12, f
  // drops by 24. The text matrix then restarts at the new line's beginning.
  void next_line() {
    line_matrix.e -= state().leading * line_matrix.c;
    line_matrix.f -= state().leading * line_matrix.d;
    text_matrix = line_matrix;
  }

  // Handles one showing in three steps: it adds up widths and gaps in text space, places them on
  // the page through the text matrix and the CTM, then advances the text matrix. Without a font
  // nothing is recorded and the position stays put.
  void show(std::size_t index, std::span<const cos::CosObject> elements) {
    if (!state().font) return;
    const fonts::PdfFont& font = *state().font->second;
    const double size = state().font_size;
    const double th = state().horizontal_scale;
    double w = 0;
    std::string text;
    bool mapped = true;
    // The gaps as advances from the start of the showing; placed on the page once the matrix is.
    std::vector<std::pair<double, double>> gap_advances;
    std::vector<ShownGap> gaps;
    bool after_gap = false;  // no glyph since the last gap: a further number widens it
    for (const cos::CosObject& element : elements) {
      if (const auto n = element.as_number()) {
        // Numbers in a TJ array are thousandths of the font size, and negative ones move forward.
        // At size 12 and scale 1, -250 gives 3, which is over the limit of 2.4 and so counts as a
        // gap.
        const double d = (*n / -1000.0) * size * th;
        if (after_gap) {
          gap_advances.back().second += d;
        } else if (d > 0.2 * size) {
          // The gap covers the space added for it in the text. If the text already ends with a
          // space none is added, and the gap's range is empty.
          const std::size_t end = text.size();
          if (text.empty() || text.back() != ' ') text.push_back(' ');
          gaps.push_back({end, text.size(), 0, 0});
          gap_advances.emplace_back(w, w + d);
          after_gap = true;
        }
        w += d;
      } else if (const cos::CosString* string = element.as_string()) {
        for (const auto& [code, length] : font.split_char_codes(string->bytes)) {
          // A code without a Unicode value adds no text but still takes up its width below, so
          // positions stay right while the text is marked as incomplete.
          if (const auto found = font.to_unicode.find(code); found != font.to_unicode.end() && !found->second.empty())
            text += found->second;
          else
            mapped = false;
          // PDF applies word spacing only to the single-byte code 32; a longer code with the value
          // 32 gets none.
          const double ws = (code == 32 && length == 1) ? state().word_spacing : 0.0;
          // With a glyph width of 0.5, size 10, character spacing 1 and scale 1 the advance is 6.
          // Horizontal scale applies to the spacing as well as to the glyph.
          w += (font.glyph_width(code) * size + state().char_spacing + ws) * th;
          after_gap = false;
        }
      }
    }
    const Matrix& m = text_matrix;
    const Matrix& ctm = state().ctm;
    // The text matrix multiplied by the CTM, so that at() takes a point from text space to the
    // page in one go.
    const double a2 = m.a * ctm.a + m.b * ctm.c;
    const double b2 = m.a * ctm.b + m.b * ctm.d;
    const double c2 = m.c * ctm.a + m.d * ctm.c;
    const double d2 = m.c * ctm.b + m.d * ctm.d;
    const double e2 = m.e * ctm.a + m.f * ctm.c + ctm.e;
    const double f2 = m.e * ctm.b + m.f * ctm.d + ctm.f;
    const auto at = [&](double x, double y) { return std::pair{x * a2 + y * c2 + e2, x * b2 + y * d2 + f2}; };
    const double rise = state().rise;
    const double yb = font.descent * size + rise;
    const double yt = font.ascent * size + rise;
    ShownText record;
    record.bbox = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                   -std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
    // All four corners are needed, because under rotation or skew any of them can be the
    // outermost.
    for (const auto& [x, y] : {at(0, yb), at(w, yb), at(0, yt), at(w, yt)}) update_min_max(record.bbox, x, y);
    const auto [sx, sy] = at(0, rise);
    record.start_x = sx;
    record.baseline_y = sy;
    record.end_x = sx + w * a2;
    for (std::size_t g = 0; g < gaps.size(); ++g) {
      gaps[g].from_x = sx + gap_advances[g].first * a2;
      gaps[g].to_x = sx + gap_advances[g].second * a2;
    }
    record.gaps = std::move(gaps);
    // The size as seen on the page: a font size of 1 under a matrix that scales by 12 gives 12. A
    // zero length falls back to the font size.
    const double y_len = std::sqrt(c2 * c2 + d2 * d2) * state().font_size;
    record.size = y_len > 0 ? y_len : state().font_size;
    // The matrices are stored before the advance below, so the record holds the position where
    // this showing starts.
    record.text_matrix = text_matrix;
    record.line_matrix = line_matrix;
    // The next showing continues where this one ended. line_matrix stays, because Td and T* count
    // from the start of the line.
    text_matrix.e += w * text_matrix.a;
    text_matrix.f += w * text_matrix.b;
    record.state = state();
    record.text_object_state = text_object_state;
    record.text = std::move(text);
    record.font_resource = state().font->first;
    record.base_font = font.name;
    record.op_index = index;
    record.bt_index = bt_index;
    record.text_object = text_objects;
    record.bold = font.bold;
    record.italic = font.italic;
    record.fully_mapped = mapped;
    shown.push_back(std::move(record));
  }

  void step(const ContentOperation& op, std::size_t index) {
    const std::string& o = op.op;
    const auto& operands = op.operands;
    if (o == "q") {
      stack.saved.push_back(state());
    } else if (o == "Q") {
      // A Q without a matching q is ignored and the current state kept.
      if (!stack.saved.empty()) {
        stack.current = std::move(stack.saved.back());
        stack.saved.pop_back();
      }
    } else if (o == "cm") {
      if (const auto m = content::matrix_from_operands(operands)) state().ctm = Matrix::concat(*m, state().ctm);
    } else if (o == "BT") {
      text_object_state = state();
      bt_index = index;
      ++text_objects;
      // Only the matrices are reset; font, spacing and leading carry over from one text object to
      // the next.
      text_matrix = line_matrix = Matrix{};
    } else if (o == "Tf") {
      // Size and font are set independently, so an unreadable size keeps the old one while the
      // font still changes.
      if (operands.size() >= 2) {
        if (const auto size = operands[1].as_number()) state().font_size = *size;
      }
      if (!operands.empty()) {
        if (const auto name = operands[0].name()) {
          std::string key(*name);
          fonts::SharedPdfFont font = lookup_font(document, fonts_dict, cache, key);
          state().font = std::pair{std::move(key), std::move(font)};
        }
      }
    } else if (o == "Tc") {
      state().char_spacing = number_or(first_operand(op), 0);
    } else if (o == "Tw") {
      state().word_spacing = number_or(first_operand(op), 0);
    } else if (o == "TL") {
      state().leading = number_or(first_operand(op), 0);
    } else if (o == "Ts") {
      state().rise = number_or(first_operand(op), 0);
    } else if (o == "Tz") {
      // The operand is a percentage: 80 is stored as 0.8, and a missing one counts as 100.
      state().horizontal_scale = number_or(first_operand(op), 100) / 100;
    } else if (o == "Td" || o == "TD") {
      // The offset counts from the start of the current line, in the axes of the line matrix, not
      // from where the last text ended. If either operand is not a number, nothing moves.
      if (operands.size() < 2) return;
      const auto tx = operands[operands.size() - 2].as_number();
      const auto ty = operands.back().as_number();
      if (!tx || !ty) return;
      line_matrix.e += *tx * line_matrix.a + *ty * line_matrix.c;
      line_matrix.f += *tx * line_matrix.b + *ty * line_matrix.d;
      text_matrix = line_matrix;
      // The sign is turned because leading counts downwards: "0 -14 TD" sets a leading of 14.
      if (o == "TD") state().leading = -*ty;
    } else if (o == "Tm") {
      // Tm replaces both matrices and does not build on the earlier ones.
      if (const auto m = content::matrix_from_operands(operands)) text_matrix = line_matrix = *m;
    } else if (o == "T*") {
      next_line();
    } else if (o == "Tj") {
      // With a font set, a showing without an operand is still recorded, with empty text and no
      // width.
      if (!operands.empty())
        show(index, std::span(&operands.back(), 1));
      else
        show(index, {});
    } else if (o == "TJ") {
      const cos::CosArray* array = operands.empty() ? nullptr : operands.front().as_array();
      if (array != nullptr)
        show(index, *array);
      else
        show(index, {});
    } else if (o == "'") {
      next_line();
      if (!operands.empty())
        show(index, std::span(&operands.back(), 1));
      else
        show(index, {});
    } else if (o == "\"") {
      // The operands are word spacing, character spacing and the string. Both spacings stay in
      // force afterwards, and must be set before show, which uses them for the widths.
      if (!operands.empty()) {
        if (const auto ws = operands[0].as_number()) state().word_spacing = *ws;
      }
      if (operands.size() >= 2) {
        if (const auto cs = operands[1].as_number()) state().char_spacing = *cs;
      }
      next_line();
      if (!operands.empty())
        show(index, std::span(&operands.back(), 1));
      else
        show(index, {});
    } else if (o == "rg" || o == "g" || o == "k" || o == "cs") {
      // Each of these sets the colour or its space afresh, so what came before no longer matters.
      state().fill_ops = {op};
    } else if (o == "sc" || o == "scn") {
      // Components mean nothing without their colour space, so the cs is kept and only older
      // colours go: cs, scn, scn leaves the cs and the last scn.
      std::erase_if(state().fill_ops, [](const ContentOperation& f) { return f.op != "cs"; });
      state().fill_ops.push_back(op);
    } else if (o == "Do") {
      if (calls != nullptr && !operands.empty()) {
        if (const auto name = operands[0].name()) calls->push_back({std::string(*name), index, state()});
      }
    }
  }
};

cos::CosObject resolved_copy(const cos::CosDocument& document, const cos::CosObject& value) {
  return *document.resolve(value);
}

}  // namespace

std::vector<ShownText> analyze_page_text(const cos::CosDocument& document,
                                         const std::vector<ContentOperation>& operations,
                                         const cos::CosDictionary& font_dictionary, fonts::FontCache& cache,
                                         TextStateStack& stack, std::vector<XObjectCall>* calls) {
  Walk walk{document, font_dictionary, cache, stack, calls, {}, {}, {}, stack.current, 0, 0};
  for (std::size_t i = 0; i < operations.size(); ++i) walk.step(operations[i], i);
  return std::move(walk.shown);
}

// Gives one entry per content stream, in order. An entry that is no stream or fails to decode
// keeps its place with empty bytes, so positions still match the Contents array.
std::vector<ContentEntry> read_page_content(const cos::CosDocument& document, const cos::CosDictionary& page,
                                            std::uint64_t limit) {
  const cos::CosObject* contents = page.get("Contents");
  if (contents == nullptr) return {};
  std::vector<cos::CosObject> entries;
  // Resolved only to see whether it is an array. A single stream is stored as the page holds it,
  // so a reference remains a reference.
  const cos::CosObject target = resolved_copy(document, *contents);
  if (const cos::CosArray* array = target.as_array())
    entries = *array;
  else
    entries.push_back(*contents);
  std::vector<ContentEntry> read;
  read.reserve(entries.size());
  for (cos::CosObject& entry : entries) {
    std::vector<std::uint8_t> bytes;
    const cos::ObjectRef object = document.resolve(entry);
    if (const cos::CosStream* stream = object->as_stream()) {
      if (auto decoded = stream->decode(limit)) bytes = std::move(*decoded);
    }
    read.push_back({std::move(entry), std::move(bytes)});
  }
  return read;
}

OperationSpan copy_operation_span(const TextState& state) {
  OperationSpan span;
  span.fill_ops = state.fill_ops;
  if (state.font) {
    const std::string& name = state.font->first;
    span.font_resource = base::utf8_lossy(base::byte_view(name));
  }
  span.font_size = state.font_size;
  span.char_spacing = state.char_spacing;
  span.word_spacing = state.word_spacing;
  span.horizontal_scale = state.horizontal_scale;
  span.leading = state.leading;
  span.rise = state.rise;
  return span;
}

// Searches backwards, so the last rg, g or k wins. Other operators, such as scn, are passed over,
// and black is the result when none of the three is found.
Rgb3 last_fill_color(const std::vector<ContentOperation>& operations) {
  const auto operand = [](const ContentOperation& op, std::size_t i) {
    return i < op.operands.size() ? op.operands[i].as_number().value_or(0.0) : 0.0;
  };
  for (auto it = operations.rbegin(); it != operations.rend(); ++it) {
    if (it->op == "rg")
      return {std::clamp(operand(*it, 0), 0.0, 1.0), std::clamp(operand(*it, 1), 0.0, 1.0),
              std::clamp(operand(*it, 2), 0.0, 1.0)};
    if (it->op == "g") {
      const double v = std::clamp(operand(*it, 0), 0.0, 1.0);
      return {v, v, v};
    }
    if (it->op == "k") {
      const double k = operand(*it, 3);
      // Each ink is reduced by black: cyan 0.2 with black 0.5 gives a red of 0.8 * 0.5 = 0.4.
      return {(1 - operand(*it, 0)) * (1 - k), (1 - operand(*it, 1)) * (1 - k), (1 - operand(*it, 2)) * (1 - k)};
    }
  }
  return {0, 0, 0};
}

}  // namespace quirelet::edit
