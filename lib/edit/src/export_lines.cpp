#include "quirelet/edit/export_lines.hpp"

#include <algorithm>
#include <limits>

#include "form_xobjects.hpp"
#include "line_rules.hpp"
#include "object_store.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/fonts/page_font.hpp"
#include "quirelet/pagetree/page_content.hpp"
#include "quirelet/pagetree/page_geometry.hpp"

namespace quirelet::edit {
namespace {

// A gap between two glyphs of a line wider than this many font sizes parts it: what lies beyond
// is another table cell or a text set at a tab stop, not the next word. The page text layout
// gives every glyph a cell one font size tall, and the export's runs, cut from its lines, parted
// at gaps over two such heights; the same rule in font sizes keeps the cells the export found
// then. A word space is a quarter to a third of a font size, and justified text rarely stretches
// one past a font size, so running text never comes near it.
constexpr double kCellGapInSizes = 2.0;

bool parts_line(double gap, double size) {
  return gap > kCellGapInSizes * std::max(size, 1.0);
}

bool has_wide_gap(const ShownText& shown) {
  return std::ranges::any_of(shown.gaps,
                             [&](const ShownGap& gap) { return parts_line(gap.to_x - gap.from_x, shown.size); });
}

// `shown` cut at its wide gaps, each piece with its text, its extent and its box narrowed to that
// extent; pieces without text are left out. Only for the export's lines: the pieces keep the
// operation and text matrix of the whole showing.
std::vector<ShownText> cells_of(const ShownText& shown) {
  std::vector<ShownText> pieces;
  std::size_t text_begin = 0;
  double begin_x = shown.start_x;
  const auto cut = [&](std::size_t text_end, double end_x) {
    if (text_end <= text_begin) return;
    ShownText& piece = pieces.emplace_back(shown);
    piece.gaps.clear();
    piece.text = shown.text.substr(text_begin, text_end - text_begin);
    piece.start_x = begin_x;
    piece.end_x = end_x;
    piece.bbox[0] = std::max(shown.bbox[0], begin_x);
    piece.bbox[2] = std::min(shown.bbox[2], end_x);
  };
  for (const ShownGap& gap : shown.gaps) {
    if (!parts_line(gap.to_x - gap.from_x, shown.size)) continue;
    cut(gap.text_end, gap.from_x);
    text_begin = gap.text_resume;
    begin_x = gap.to_x;
  }
  cut(shown.text.size(), shown.end_x);
  return pieces;
}

void collect_form_text_lines(ExportTextContext& context, const cos::CosDictionary& resources,
                             const cos::CosDictionary& xobjects, const XObjectCall& call) {
  auto form = detail::load_form_xobject(context.document, resources, xobjects, call.name, call.state.ctm,
                                        context.form_path, context.forms_loaded);
  if (!form) return;
  const std::vector<content::ContentOperation> operations = content::parse_content(form->content);
  TextStateStack state{call.state, {}};
  state.current.ctm = form->matrix;
  const std::size_t source = context.next_source;
  if (context.next_source != std::numeric_limits<std::size_t>::max()) ++context.next_source;
  if (form->id) context.form_path.push_back(*form->id);
  collect_export_text_lines(context, operations, form->resources, state, source);
  if (form->id) context.form_path.pop_back();
}

}  // namespace

void collect_export_text_lines(ExportTextContext& context, const std::vector<content::ContentOperation>& operations,
                               const cos::CosDictionary& resources, TextStateStack& state, std::size_t source) {
  const cos::CosDictionary fonts = detail::dictionary_copy(context.document, resources.get("Font"));
  const cos::CosDictionary xobjects = detail::dictionary_copy(context.document, resources.get("XObject"));
  fonts::FontCache cache;
  std::vector<XObjectCall> calls;
  const std::vector<ShownText> shown = analyze_page_text(context.document, operations, fonts, cache, state, &calls);

  std::size_t next_call = 0;
  // Forms drawn before `op_index` are walked there; true when there was one, which ends the line.
  const auto walk_forms_before = [&](std::size_t op_index) {
    bool walked = false;
    for (; next_call < calls.size() && calls[next_call].op_index < op_index; ++next_call) {
      collect_form_text_lines(context, resources, xobjects, calls[next_call]);
      walked = true;
    }
    return walked;
  };
  std::optional<detail::LineTail> tail;
  const auto take = [&](const ShownText& run) {
    if (tail && !parts_line(run.start_x - tail->end_x, tail->size) &&
        detail::continues_line(context.lines.back(), run, *tail)) {
      detail::extend_line(context.lines.back(), run, *tail);
    } else {
      context.lines.push_back(detail::start_line(run, source));
    }
    tail = detail::tail_of(run);
  };
  for (const ShownText& run : shown) {
    if (walk_forms_before(run.op_index)) tail.reset();
    if (has_wide_gap(run)) {
      for (const ShownText& piece : cells_of(run)) take(piece);
    } else {
      take(run);
    }
  }
  walk_forms_before(std::numeric_limits<std::size_t>::max());
}

std::expected<std::vector<TextParagraph>, EditError> list_paragraphs_for_export(const cos::CosDocument& document,
                                                                                std::uint64_t page_index) {
  const auto page = page_entry_at(document, page_index);
  if (!page) return std::unexpected(page.error());
  const cos::CosDictionary resources = detail::dictionary_copy(document, page->dict.get("Resources"));
  const std::vector<ContentEntry> streams = read_page_content(document, page->dict, pagetree::kContentReadLimit);
  ExportTextContext context(document, streams.size());
  TextStateStack state;
  for (std::size_t k = 0; k < streams.size(); ++k) {
    collect_export_text_lines(context, content::parse_content(streams[k].bytes), resources, state, k);
  }
  std::erase_if(context.lines, [](const TextLine& line) { return base::trim_unicode_white_space(line.text).empty(); });
  // As in the editor's page lines: text moved wholly off the page (hidden steps of slide
  // overlays) is no reader's text of this page, and exported it would run those steps together.
  const pagetree::Rect visible = pagetree::page_visible_box(document, page->dict);
  std::erase_if(context.lines, [&](const TextLine& line) { return detail::outside_box(line.bbox, visible); });
  return group_lines_into_paragraphs(context.lines);
}

}  // namespace quirelet::edit
