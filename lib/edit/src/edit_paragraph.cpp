/*
 * Rewrites one paragraph of a page by laying its text out anew and replacing the operations that
 * drew it. The page's lines are grouped into paragraphs, a font is chosen, and the text is wrapped
 * and placed in the first line's text space. The result becomes a block of operations, which is
 * spliced into the page's content while the old text operations are cut out. Measuring a fit runs
 * this same path on a copy of the document, so its figures match the edit.
 */
#include "quirelet/edit/edit_paragraph.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "object_store.hpp"
#include "quirelet/edit/paragraph_fit.hpp"
#include "quirelet/edit/replace_text.hpp"
#include "quirelet/edit/text_lines.hpp"
#include "quirelet/pagetree/page_geometry.hpp"

namespace quirelet::edit {

bool ParagraphChanges::eq(const ParagraphChanges& other) const {
  return size == other.size && color == other.color && line_spacing == other.line_spacing &&
         char_spacing == other.char_spacing && horizontal_scale == other.horizontal_scale && move_by == other.move_by &&
         width == other.width && font == other.font && bold == other.bold && underline == other.underline &&
         align == other.align;
}
namespace {

using content::ContentOperation;
using content::Matrix;
using Operations = std::vector<ContentOperation>;
using TextEncoder = std::function<std::optional<std::vector<std::uint8_t>>(std::string_view)>;

ContentOperation op_with_numbers(std::string name, std::initializer_list<double> values) {
  return ContentOperation::make(std::move(name), number_operands(values));
}

ContentOperation matrix_op(std::string name, const Matrix& m) {
  return op_with_numbers(std::move(name), {m.a, m.b, m.c, m.d, m.e, m.f});
}

// The stroking twin of each fill colour operation, so the underline has the text's colour; one
// for each, and SCN for any operator that is not one of the five plain fill operators.
Operations stroke_color_operations(const Operations& fill) {
  static constexpr std::pair<std::string_view, std::string_view> kTwins[] = {
      {"k", "K"}, {"g", "G"}, {"rg", "RG"}, {"sc", "SC"}, {"cs", "CS"}};
  Operations out;
  out.reserve(fill.size());
  for (const ContentOperation& op : fill) {
    std::string_view stroke_name = "SCN";
    for (const auto& [fill_name, twin] : kTwins) {
      if (op.op == fill_name) stroke_name = twin;
    }
    // Operands and order are kept, so a colour space operator still comes before the colour that
    // depends on it.
    out.push_back(ContentOperation::make(std::string(stroke_name), op.operands));
  }
  return out;
}

// The four PDF operators that paint text; the two quote forms also move to the next line first.
bool is_text_show(const ContentOperation& op) {
  return op.op == "Tj" || op.op == "TJ" || op.op == "'" || op.op == "\"";
}

// The font for the new text. `encode` turns a line into the bytes for its "Tj" and is empty-handed
// when it can't. `reused` says the page's own font stays, so the font resources need no new entry.
// `result` names a font the caller didn't pick and has to be told about.
struct ChosenFont {
  std::string resource;
  TextEncoder encode;
  std::optional<FallbackFont> fallback;
  fonts::FontFamilyClass family = fonts::FontFamilyClass::Sans;
  bool bold = false;
  bool reused = false;
  std::optional<std::string> result;
};

std::expected<ChosenFont, EditError> choose_font(cos::CosDocument& document, cos::CosDictionary& font_resources,
                                                 const TextParagraph& paragraph, const OperationSpan& span,
                                                 const std::optional<fonts::PdfFont>& page_font,
                                                 const std::string& text, const ParagraphChanges& changes) {
  ChosenFont chosen;
  // The page's own font is kept when neither font nor weight is to change and it can encode the
  // whole text; one character it lacks sends the entire paragraph to another font.
  if (!changes.font && !changes.bold && page_font && page_font->encode_text(text)) {
    chosen.reused = true;
    chosen.resource = *span.font_resource;
    // The closure holds its own copy of the font, so it stays usable after this function returns.
    chosen.encode = [font = *page_font](std::string_view t) { return font.encode_text(t); };
    chosen.family = classify_font_family(paragraph.font_name);
    chosen.bold = paragraph.bold;
    return chosen;
  }
  FontChoice choice =
      changes.font.value_or(FontChoice{classify_font_family(paragraph.font_name), paragraph.bold, paragraph.italic});
  // A separate bold setting wins over the weight in the chosen font as well as over the
  // paragraph's own.
  if (changes.bold) choice.bold = *changes.bold;
  chosen.family = choice.family;
  chosen.bold = choice.bold;
  // Glyphs are gathered from the whole text before wrapping, so each wrapped line can later be
  // encoded from the same table.
  if (!text.empty() && has_non_winansi_char(text)) {
    auto fallback = replace_text_with_fallback_font(document, font_resources, text, choice.family, choice.bold);
    if (!fallback) return std::unexpected(fallback.error());
    chosen.resource = fallback->resource_name;
    chosen.encode = [glyphs = fallback->glyphs](std::string_view t) { return encode_text_with_table(glyphs, t); };
    chosen.result = std::string(fallback->face_name) + " Type3";
    chosen.fallback = std::move(*fallback);
    return chosen;
  }
  const std::string base(fonts::standard_font_base_name(choice.family, choice.bold, choice.italic));
  // A font the caller asked for is named after its base font without hyphens, so "Helvetica-Bold"
  // gives "QZEdHelveticaBold".
  chosen.resource = changes.font ? "QZEd" + strip_ascii_char(base, '-') : std::string("QZEdHelv");
  font_resources.set(chosen.resource, cos::CosObject(substitute_font_dictionary(base)));
  chosen.encode = [](std::string_view t) { return std::optional(fonts::encode_single_byte_text(t)); };
  if (!changes.font) chosen.result = base;
  return chosen;
}

// Keeps the scale usable as a divisor. Zero, negative values and NaN all fail the comparison and
// give the small floor.
double floor_y_scale(double y_scale) {
  return y_scale >= 0.000001 ? y_scale : 0.000001;
}

// How far right of the paragraph's left edge its first line starts, along the text: a first-line
// indent, or a paragraph that begins part-way along its first line. Measured in the first line's
// text space, where the new lines are placed; 0 when that space cannot be inverted.
double first_line_indent(const std::vector<const TextLine*>& lines) {
  const TextLine& first = *lines.front();
  const auto inverse = content::invert(Matrix::concat(first.text_matrix, first.ctm));
  if (!inverse) return 0;
  const auto along = [&](const TextLine& line) {
    // The x coordinate of the line's start once taken from page space back to the first line's
    // text space, so the indent is also right for rotated or scaled text.
    return inverse->a * line.start_x + inverse->c * line.baseline_y + inverse->e;
  };
  const double start = along(first);
  // Starting from the first line itself means the difference can't be negative. A first line at 92
  // with others at 72 gives 20; a first line at 72 with others at 92 gives 0.
  double left = start;
  for (const TextLine* line : lines) left = std::min(left, along(*line));
  const double indent = start - left;
  return std::isfinite(indent) && indent > 0 ? indent : 0;
}

// A point exactly on the edge counts as inside, and `tolerance` widens the box on all four sides.
bool inside(const content::Rect& box, double x, double y, double tolerance) {
  return x >= box.x0 - tolerance && x <= box.x1 + tolerance && y >= box.y0 - tolerance && y <= box.y1 + tolerance;
}

// Whether the paragraph starts on the page but its last line, `back` left of the first line's
// start and `drop` below it (text space), would start off it once moved by (dx, dy).
bool last_line_off_page(const TextLine& first, double back, double drop, double dx, double dy,
                        const content::Rect& visible) {
  // A paragraph whose first line already starts off the page isn't refused, so it can still be
  // edited.
  if (!inside(visible, first.start_x + dx, first.baseline_y + dy, 0)) return false;
  const Matrix m = Matrix::concat(first.text_matrix, first.ctm);
  // Maps the text-space point (-back, -drop) to the page and then adds the move. With an unscaled
  // matrix at (72, 700), back 0 and drop 28 give (72, 672). Half a unit of tolerance absorbs
  // rounding.
  return !inside(visible, m.a * -back + m.c * -drop + m.e + dx, m.b * -back + m.d * -drop + m.f + dy, 0.5);
}

}  // namespace

// Writes out the full text state rather than a difference, so the result doesn't depend on what
// was set before. "Tz" takes a percentage while the span holds a factor, hence the 100: a factor
// of 0.9 is written as 90.
Operations text_state_operations(const OperationSpan& span) {
  Operations ops;
  if (span.font_resource)
    ops.push_back(
        ContentOperation::make("Tf", {cos::CosObject::new_name(*span.font_resource), number_operand(span.font_size)}));
  ops.push_back(op_with_numbers("Tc", {span.char_spacing}));
  ops.push_back(op_with_numbers("Tw", {span.word_spacing}));
  ops.push_back(op_with_numbers("Tz", {span.horizontal_scale * 100}));
  ops.push_back(op_with_numbers("TL", {span.leading}));
  ops.push_back(op_with_numbers("Ts", {span.rise}));
  ops.insert(ops.end(), span.fill_ops.begin(), span.fill_ops.end());
  return ops;
}

// Appends the operations that restore a span's text state; a "Tf" is left out when the span names
// no font, since no resource name could stand in it.
void append_span_operations(Operations& out, Operations operations, const OperationSpan& span) {
  for (ContentOperation& operation : operations) {
    if (!span.font_resource && operation.op == "Tf") continue;
    out.push_back(std::move(operation));
  }
}

// Looks at the operations from `first` up to but not including `end`; a reversed range or one past
// the last operation gives false.
bool shows_unremoved_text(const Operations& operations, std::size_t first, std::size_t end,
                          const std::set<std::size_t>& removed) {
  if (end < first || end > operations.size()) return false;
  for (std::size_t i = first; i < end; ++i) {
    if (is_text_show(operations[i]) && !removed.contains(i)) return true;
  }
  return false;
}

std::vector<std::vector<std::uint8_t>> paragraph_line_edits(const JoinedLines& joined, const Operations& operations,
                                                            std::size_t insertion, const Operations& block,
                                                            const std::set<std::size_t>& removed) {
  // Edits are collected in the order of the operations, which gives apply_line_edits the rising
  // offsets it needs.
  std::vector<LineEdit> edits;
  for (std::size_t i = 0; i < operations.size(); ++i) {
    const ContentOperation& op = operations[i];
    if (i == insertion) {
      // If the operation at the insertion point is itself removed, the block takes its place;
      // otherwise the edit has no length and the block goes in just before it.
      LineEdit edit{op.start, removed.contains(i) ? op.end : op.start, {}};
      // Without a blank in front, the block's first operator could fuse with the token before it.
      if (op.start != 0 && op.start <= joined.text.size() && !is_pdf_space(joined.text[op.start - 1]))
        edit.replacement.push_back('\n');
      for (const ContentOperation& made : block) made.write(edit.replacement);
      edits.push_back(std::move(edit));
    } else if (removed.contains(i)) {
      edits.push_back({op.start, op.end, {}});
    }
  }
  return apply_line_edits(joined, std::move(edits));
}

namespace {

// The edit, measuring into `fit` when it is given. Text taller than the box runs on below it;
// text whose last line would start off the page is refused, as those words would be lost.
std::expected<std::optional<std::string>, EditError> rewrite_paragraph(
    cos::CosDocument& document, std::uint64_t page_index, std::uint64_t paragraph_index,
    const std::optional<std::string>& new_text, const ParagraphChanges& changes, ParagraphFit* fit) {
  // Does all its reading, font choice and layout first and stores the new content last. It works
  // in the first line's text space, so sizes and distances given in page units are divided by
  // `y_scale` on the way in.
  const auto lines = analyze_page_lines(document, page_index);
  if (!lines) return std::unexpected(lines.error());
  const std::vector<TextParagraph> paragraphs = group_lines_into_paragraphs(*lines);
  if (paragraph_index >= paragraphs.size())
    return std::unexpected(EditError::message("page " + std::to_string(page_index + 1) + " has no paragraph " +
                                              std::to_string(paragraph_index + 1)));
  const TextParagraph& paragraph = paragraphs[paragraph_index];
  std::vector<const TextLine*> own_lines;
  for (const std::size_t i : paragraph.line_indices) {
    if (i < lines->size()) own_lines.push_back(&(*lines)[i]);
  }
  if (own_lines.empty()) return std::unexpected(EditError::message("the page's content changed"));
  const TextLine& first = *own_lines.front();
  auto read = read_page_text_content(document, page_index);
  if (!read) return std::unexpected(read.error());

  // Without new text the paragraph's own words are laid out again, which is how a change of size,
  // colour or width alone takes effect.
  const std::string text = normalise_paragraph_text(new_text.value_or(paragraph.text));
  if (!first.span.font_resource) return std::unexpected(EditError::message("the paragraph has no font"));
  const double y_scale = floor_y_scale(first.y_scale);
  OperationSpan state = first.span;
  if (changes.size) {
    // A size of 12 on the page with a scale of 2 needs a font size of 6. NaN is tested for
    // separately because std::max would return it here.
    const double size = *changes.size / y_scale;
    state.font_size = std::isnan(size) ? 0.1 : std::max(size, 0.1);
  }
  if (changes.char_spacing) state.char_spacing = *changes.char_spacing / y_scale;
  // Percent becomes a factor held between 0.1 and 10, so 150 gives 1.5. The order of the arguments
  // matters: with 0.1 first, std::max turns NaN into 0.1.
  if (changes.horizontal_scale) state.horizontal_scale = std::min(10.0, std::max(0.1, *changes.horizontal_scale / 100));

  const std::optional<fonts::PdfFont> page_font = resource_font(document, read->fonts, *first.span.font_resource);
  // May add an entry to `read->fonts`, which reaches the page only when the resources are stored
  // at the end. The choice must come before measuring, since line widths depend on it.
  auto chosen = choose_font(document, read->fonts, paragraph, first.span, page_font, text, changes);
  if (!chosen) return std::unexpected(chosen.error());

  const auto [dx, dy] = changes.move_by.value_or(std::pair{0.0, 0.0});
  if (!std::isfinite(dx) || !std::isfinite(dy))
    return std::unexpected(EditError::message("the paragraph can't be moved that far"));
  if (changes.width && !std::isfinite(*changes.width))
    return std::unexpected(EditError::message("the paragraph's width must be a number"));

  const LineMeasure measure{page_font,
                            chosen->reused,
                            state.font_size,
                            state.char_spacing,
                            first.span.word_spacing,
                            state.horizontal_scale,
                            chosen->fallback,
                            chosen->family,
                            chosen->bold,
                            y_scale};
  const content::Rect visible = pagetree::page_visible_box(document, read->page.dict);
  const double wrap =
      paragraph_wrap_width(changes.width, state.font_size, y_scale, paragraph.bbox, own_lines.size(), dx, visible);
  // A single line has no second baseline, so the first one stands in for it, and the line count
  // passed along tells the two cases apart.
  const double second_baseline = own_lines.size() > 1 ? own_lines[1]->baseline_y : first.baseline_y;
  const double leading = paragraph_leading(changes.line_spacing, state.font_size, own_lines.size(), first.span.leading,
                                           first.span.font_size, first.baseline_y, second_baseline, y_scale);
  const ParagraphAlign align = changes.align;
  // "Tw" acts on the single-byte code 32, so it can't stretch the spaces of a composite font with
  // longer codes. Text kept in such a font isn't justified.
  const bool justify = align == ParagraphAlign::Justify && !(chosen->reused && page_font->composite);
  // The new lines stand in the paragraph's box: later lines start at its left edge, not under
  // the first line's start, and the first keeps its indent.
  const double indent = first_line_indent(own_lines) * y_scale;
  const std::vector<std::string> wrapped = wrap_paragraph_words(text, wrap, measure, indent);
  if (fit != nullptr) {
    // The paragraph's own words laid out the same way set the floor, so width estimates never
    // count a plain re-flow as too tall.
    const double own_leading =
        paragraph_leading(std::nullopt, first.span.font_size, own_lines.size(), first.span.leading,
                          first.span.font_size, first.baseline_y, second_baseline, y_scale);
    fit->lines = wrapped.size();
    // If the box has room for 2 lines at the new leading but the old words wrap to 3, the room is
    // 3, and a new text of 3 lines raises no warning.
    fit->room = std::max(paragraph_line_capacity(own_lines.size(), own_leading, leading),
                         wrap_paragraph_words(normalise_paragraph_text(paragraph.text), wrap, measure, indent).size());
  }
  // Lines that would start past the page's edge are words nobody sees.
  if (last_line_off_page(first, indent / y_scale, static_cast<double>(wrapped.size() - 1) * leading, dx, dy, visible))
    return std::unexpected(EditError::message("the new text needs " + std::to_string(wrapped.size()) +
                                              " lines and runs off the page: shorten the text, make it smaller or "
                                              "give the paragraph a width"));
  const std::vector<LaidOutLine> laid = place_paragraph_lines(wrapped, wrap, align, justify, leading, measure, indent);

  // The outer "q" and the matching "Q" keep the move, the new font and the new colour from
  // reaching the rest of the page.
  Operations block{ContentOperation::make("q", {})};
  if (dx != 0 || dy != 0) {
    // A move is a direction, not a point, so the translation is left out before inverting. It
    // turns page distances into the units "cm" works in: under a scale of 2, a move of 10 is
    // written as 5.
    const auto inverse = content::invert(Matrix{first.ctm.a, first.ctm.b, first.ctm.c, first.ctm.d, 0, 0});
    if (!inverse) return std::unexpected(EditError::message("the paragraph is drawn in a space it can't be moved in"));
    block.push_back(ContentOperation::make(
        "cm", {cos::CosObject(std::int64_t{1}), cos::CosObject(std::int64_t{0}), cos::CosObject(std::int64_t{0}),
               cos::CosObject(std::int64_t{1}), number_operand(inverse->a * dx + inverse->c * dy),
               number_operand(inverse->b * dx + inverse->d * dy)}));
  }
  block.push_back(ContentOperation::make("BT", {}));
  // The state operations thus write "Tw" 0, which matches `written_spacing` below; from there on
  // "Tw" is written only when a line's spacing differs from the last.
  state.word_spacing = 0;
  state.font_resource = chosen->resource;
  // A new colour replaces all the old fill operations, including any colour space they selected.
  // The underline takes its colour from the same list.
  if (changes.color) {
    const auto& [r, g, b] = *changes.color;
    state.fill_ops = {op_with_numbers("rg", {r, g, b})};
  }
  const Operations state_ops = text_state_operations(state);
  block.insert(block.end(), state_ops.begin(), state_ops.end());
  block.push_back(matrix_op("Tm", first.text_matrix));
  double previous_offset = 0;
  double written_spacing = 0;
  for (std::size_t i = 0; i < laid.size(); ++i) {
    const LaidOutLine& line = laid[i];
    // "Td" counts from the start of the previous line, so the difference between offsets is
    // written. With offsets 20, 0, 0 and a leading of 14 the moves are (20, 0), (-20, -14) and (0,
    // -14).
    if (i > 0 || line.offset != 0)
      block.push_back(op_with_numbers("Td", {line.offset - previous_offset, i == 0 ? 0 : -leading}));
    previous_offset = line.offset;
    if (line.word_spacing != written_spacing) {
      block.push_back(op_with_numbers("Tw", {line.word_spacing}));
      written_spacing = line.word_spacing;
    }
    block.push_back(ContentOperation::make(
        "Tj", {string_operand(chosen->encode(line.text).value_or(std::vector<std::uint8_t>{}))}));
  }
  block.push_back(ContentOperation::make("ET", {}));
  // Paths can't be drawn inside a text object, so the underlines follow "ET". Applying the first
  // line's text matrix with "cm" puts them in the same space as the laid-out lines. A font size of
  // 12 gives a stroke 0.72 wide.
  if (changes.underline) {
    block.push_back(ContentOperation::make("q", {}));
    block.push_back(matrix_op("cm", first.text_matrix));
    const Operations strokes = stroke_color_operations(state.fill_ops);
    block.insert(block.end(), strokes.begin(), strokes.end());
    block.push_back(op_with_numbers("w", {0.06 * state.font_size}));
    for (const LaidOutLine& line : laid) {
      block.push_back(op_with_numbers("m", {line.underline_x0, line.underline_y}));
      block.push_back(op_with_numbers("l", {line.underline_x1, line.underline_y}));
    }
    block.push_back(ContentOperation::make("S", {}));
    block.push_back(ContentOperation::make("Q", {}));
  }
  block.push_back(ContentOperation::make("Q", {}));

  std::vector<Box> boxes;
  std::set<std::size_t> removed;
  for (const TextLine* line : own_lines) {
    boxes.push_back(line->bbox);
    removed.insert(line->op_indices.begin(), line->op_indices.end());
  }
  // Adds the operations reported for the boxes of the paragraph's lines to its own; the set drops
  // duplicates.
  removed.merge(overlapping_line_operations(*lines, boxes));
  const std::size_t first_op = first.op_indices.empty() ? first.bt_index : first.op_indices.front();
  // Checks whether text that stays is shown between the start of the text object and the
  // paragraph's first operation. If so, the block must go inside that object, after this text; if
  // not, it can go in front of "BT".
  const bool other_text = shows_unremoved_text(read->operations, first.bt_index, first_op, removed);
  // The state written after the block has to suit the place it goes in: that of the paragraph's
  // first line within the object, or that of the text object's start before "BT".
  const OperationSpan& restored = other_text ? first.span : first.text_object_span;
  append_span_operations(block, text_state_operations(restored), restored);
  if (other_text) {
    // Text objects can't be nested, so the open one is closed ahead of the block and a new one
    // opened after it. The new "BT" resets the text matrix, and "Tm" with the old line matrix puts
    // it back, so that later relative moves start from the right place.
    block.insert(block.begin(), ContentOperation::make("ET", {}));
    block.push_back(ContentOperation::make("BT", {}));
    block.push_back(matrix_op("Tm", first.line_matrix));
  }
  const std::size_t insertion = other_text ? first_op : first.bt_index;

  const auto buffers = paragraph_line_edits(read->joined, read->operations, insertion, block, removed);
  cos::CosObject contents = store_page_content_streams(document, read->entries, buffers);
  // A reused font leaves the page's resources as they were; otherwise the font dictionary with its
  // new entry is put back, and the same condition is passed on when the page is stored.
  if (!chosen->reused) read->resources.set("Font", cos::CosObject(read->fonts.clone()));
  auto rewritten =
      detail::set_page_content(document, read->page.id, read->resources, std::move(contents), !chosen->reused);
  if (!rewritten) return std::unexpected(rewritten.error());
  return chosen->result;
}

}  // namespace

std::expected<std::optional<std::string>, EditError> edit_paragraph(cos::CosDocument& document,
                                                                    std::uint64_t page_index,
                                                                    std::uint64_t paragraph_index,
                                                                    const std::optional<std::string>& new_text,
                                                                    const ParagraphChanges& changes) {
  return rewrite_paragraph(document, page_index, paragraph_index, new_text, changes, nullptr);
}

std::expected<ParagraphFit, EditError> paragraph_fit(const cos::CosDocument& document, std::uint64_t page_index,
                                                     std::uint64_t paragraph_index,
                                                     const std::optional<std::string>& new_text,
                                                     const ParagraphChanges& changes) {
  // The edit itself on a scratch copy: the same font choice and layout, nothing kept.
  cos::CosDocument scratch = document.clone();
  // Filled in part-way through the rewrite, as soon as the text is wrapped. A later failure is
  // returned as an error and the figures are dropped.
  ParagraphFit fit;
  const auto rewritten = rewrite_paragraph(scratch, page_index, paragraph_index, new_text, changes, &fit);
  if (!rewritten) return std::unexpected(rewritten.error());
  return fit;
}

// A text that exactly fills the box gives no warning: 4 lines with room for 4 pass, 5 lines do
// not.
std::optional<std::string> paragraph_overflow_warning(const ParagraphFit& fit) {
  if (fit.lines <= fit.room) return std::nullopt;
  return "the new text needs " + std::to_string(fit.lines) + " lines but the paragraph's box holds " +
         std::to_string(fit.room) + ": it runs on below the box, over whatever stands there";
}

}  // namespace quirelet::edit
