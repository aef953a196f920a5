#include "quirelet/edit/export_lines.hpp"

#include <algorithm>
#include <limits>

#include "form_xobjects.hpp"
#include "line_rules.hpp"
#include "object_store.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/fonts/page_font.hpp"
#include "quirelet/pagetree/page_content.hpp"

namespace quirelet::edit {
namespace {

void collect_form_lines(ExportTextContext& context, const cos::CosDictionary& resources,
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
  collect_export_lines(context, operations, form->resources, state, source);
  if (form->id) context.form_path.pop_back();
}

}  // namespace

void collect_export_lines(ExportTextContext& context, const std::vector<content::ContentOperation>& operations,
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
      collect_form_lines(context, resources, xobjects, calls[next_call]);
      walked = true;
    }
    return walked;
  };
  std::optional<detail::LineTail> tail;
  for (const ShownText& run : shown) {
    const bool form_between = walk_forms_before(run.op_index);
    if (tail && !form_between && detail::continues_line(context.lines.back(), run, *tail)) {
      detail::extend_line(context.lines.back(), run, *tail);
    } else {
      context.lines.push_back(detail::start_line(run, source));
    }
    tail = detail::tail_of(run);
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
    collect_export_lines(context, content::parse_content(streams[k].bytes), resources, state, k);
  }
  std::erase_if(context.lines, [](const TextLine& line) { return base::trim_unicode_white_space(line.text).empty(); });
  return group_lines_into_paragraphs(context.lines);
}

}  // namespace quirelet::edit
