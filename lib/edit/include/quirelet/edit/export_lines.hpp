#pragma once
// A page's text as the export sees it: the lines of each content stream in /Contents order, the
// text state carried from one stream into the next as a viewer carries it, and the text of every
// form XObject drawn, walked where it is drawn with the state in force at its Do. Each line keeps
// its font, size, style and colour, so text stamped or imported as a form exports styled.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <vector>

#include "quirelet/content/content.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/edit/edit_error.hpp"
#include "quirelet/edit/text_analysis.hpp"
#include "quirelet/edit/text_lines.hpp"

namespace quirelet::edit {

// What the walk of one page builds and shares between its streams and forms.
struct ExportTextContext {
  explicit ExportTextContext(const cos::CosDocument& walked, std::size_t content_streams)
      : document(walked), next_source(content_streams) {}

  const cos::CosDocument& document;
  std::vector<TextLine> lines;           // in drawing order
  std::vector<cos::ObjectId> form_path;  // the forms being walked, outermost first
  // The source number the next form walked takes as the `stream_index` of its lines: the page's
  // streams are 0 to n - 1, so a form's lines never join or group with lines drawn outside it.
  std::size_t next_source;
  std::size_t forms_loaded = 0;  // for the whole page
};

// Appends the lines that `operations` (one content stream, or a form's content) draw, each with
// `source` as its stream index, walking the forms they draw in between; `state` is left as the
// operations end it, while a form is walked on a copy of the state at its Do. Never fails.
void collect_export_text_lines(ExportTextContext& context, const std::vector<content::ContentOperation>& operations,
                               const cos::CosDictionary& resources, TextStateStack& state, std::size_t source);

// The page's paragraphs for export: its lines as above, those that are only white space left out,
// grouped as the text editor groups them. Only a page past the last fails (PageOutOfRange).
[[nodiscard]] std::expected<std::vector<TextParagraph>, EditError> list_paragraphs_for_export(
    const cos::CosDocument& document, std::uint64_t page_index);

}  // namespace quirelet::edit
