// text_lines, text_paragraphs and text_edit: the lines and paragraphs of a page as the text
// editor sees them, numbered from 1, and replacing the text of a line or rewriting a paragraph
// as one undo step.
#include <algorithm>
#include <cmath>
#include <utility>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_decoders.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/records/listing_records.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/edit/edit_paragraph.hpp"
#include "quirelet/edit/paragraph_fit.hpp"
#include "quirelet/edit/text_lines.hpp"

namespace quirelet::automation {
namespace {

using Op = engine::EditOperation;

// One reading of a page, which the listings print and the edits use to check a number. It does not
// follow later changes, so an edit reads the page again for its result.
struct PageText {
  // Counted from 0; the records and messages add 1.
  std::size_t page = 0;
  std::vector<edit::TextLine> lines;
  // Built from the lines above, so a page without lines has no paragraphs either.
  std::vector<edit::TextParagraph> paragraphs;
  render::PageGeometry geometry;
};

// A page the editor cannot analyse has no lines; that is no error here.
ArgResult<PageText> page_text(ToolSession& session, const Json& args) {
  const auto page = resolve_page(session.engine.sessions, args);
  if (!page) return std::unexpected(page.error());
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  PageText text;
  text.page = *page;
  const engine::DocumentSession& open = **document;
  // A page missing from the inspection keeps the default geometry instead of being read out of
  // range.
  if (*page < open.inspection.pages.size()) text.geometry = render::page_geometry(open.inspection.pages[*page]);
  if (open.document) {
    // A failed analysis is dropped on purpose and leaves the list empty. A listing then shows a
    // count of 0, and an edit fails on its line or paragraph number.
    if (auto lines = edit::analyze_page_lines(*open.document, *page)) text.lines = std::move(*lines);
  }
  // Has to follow the analysis, since it groups whatever lines were found.
  text.paragraphs = edit::group_lines_into_paragraphs(text.lines);
  return text;
}

std::expected<Json, ToolError> list_lines(ToolSession& session, const Json& args) {
  const auto text = page_text(session, args);
  if (!text) return std::unexpected(text.error());
  return Json{{"count", text->lines.size()},
              {"lines", describe_text_lines(text->lines, 0, text->geometry)},
              {"page", text->page + 1}};
}

std::expected<Json, ToolError> list_paragraphs(ToolSession& session, const Json& args) {
  const auto text = page_text(session, args);
  if (!text) return std::unexpected(text.error());
  return Json{{"count", text->paragraphs.size()},
              {"page", text->page + 1},
              {"paragraphs", describe_text_paragraphs(text->paragraphs, 0, text->geometry)}};
}

ArgResult<std::size_t> numbered_item(const Json& args, std::string_view key, std::string_view plural, std::size_t page,
                                     std::size_t count) {
  const auto number = require_int_arg(args, key);
  if (!number) return std::unexpected(number.error());
  // The test for less than 1 comes first, so the cast to unsigned only sees positive values.
  if (*number < 1 || static_cast<std::uint64_t>(*number) > count)
    return std::unexpected(ToolError::invalid_argument(std::string(key) + " " + std::to_string(*number) +
                                                       " is out of range: page " + std::to_string(page + 1) + " has " +
                                                       std::to_string(count) + " " + std::string(plural)));
  return static_cast<std::size_t>(*number - 1);
}

std::expected<Json, ToolError> edit_line(ToolSession& session, const Json& args, const PageText& before) {
  const auto index = numbered_item(args, "line", "lines", before.page, before.lines.size());
  if (!index) return std::unexpected(index.error());
  const auto text = require_str_arg(args, "text");
  if (!text) return std::unexpected(text.error());
  // The index counts lines as the earlier reading found them, so nothing may change the page
  // between that reading and this edit.
  auto summary = apply_document_edit(session, args, Op(Op::ReplaceText{std::string(*text), before.page, *index}));
  if (!summary) return std::unexpected(summary.error());
  const auto after = page_text(session, args);
  // The edit has already succeeded here, so a page that cannot be read again, or now has fewer
  // lines, only leaves out the "line" entry and raises no error.
  if (after && *index < after->lines.size())
    (*summary)["line"] = Json{{"font", after->lines[*index].base_font}, {"text", after->lines[*index].text}};
  return summary;
}

// Reads an optional argument into a field of the changes; the first failing reader wins.
template <typename Value, typename Reader>
std::expected<void, ToolError> read_into(std::optional<Value>& field, const Json& args, std::string_view key,
                                         Reader reader) {
  const auto value = reader(args, key);
  if (!value) return std::unexpected(value.error());
  // Writes only when the argument is present, so the field otherwise keeps what it held. The cast
  // brings the value to the type of the field.
  if (*value) field = static_cast<Value>(**value);
  return {};
}

// No font argument means no choice at all, and bold and italic are then not read here. With a
// font, a missing bold or italic counts as false: "times" with bold gives the bold upright serif
// face.
ArgResult<std::optional<edit::FontChoice>> font_choice(const Json& args) {
  const auto name = get_str_arg(args, "font");
  if (!name) return std::unexpected(name.error());
  if (!*name) return std::optional<edit::FontChoice>{};
  static constexpr std::pair<std::string_view, fonts::FontFamilyClass> kFamilies[] = {
      {"helvetica", fonts::FontFamilyClass::Sans},
      {"times", fonts::FontFamilyClass::Serif},
      {"courier", fonts::FontFamilyClass::Monospace}};
  // Names are compared exactly, so "Times" with a capital is refused.
  const auto family = std::ranges::find(kFamilies, **name, &std::pair<std::string_view, fonts::FontFamilyClass>::first);
  if (family == std::end(kFamilies))
    return std::unexpected(
        ToolError::invalid_argument("unknown font " + std::string(**name) + " (helvetica, times, courier)"));
  const auto bold = get_bool_arg(args, "bold");
  if (!bold) return std::unexpected(bold.error());
  const auto italic = get_bool_arg(args, "italic");
  if (!italic) return std::unexpected(italic.error());
  return edit::FontChoice{family->second, bold->value_or(false), italic->value_or(false)};
}

ArgResult<std::optional<edit::ParagraphAlign>> paragraph_align(const Json& args) {
  const auto align = get_str_arg(args, "align");
  if (!align) return std::unexpected(align.error());
  // An absent argument gives an empty optional, which is kept apart from an unknown word, which is
  // an error.
  if (!*align) return std::optional<edit::ParagraphAlign>{};
  static constexpr std::pair<std::string_view, edit::ParagraphAlign> kAligns[] = {
      {"left", edit::ParagraphAlign::Left},
      {"center", edit::ParagraphAlign::Center},
      {"right", edit::ParagraphAlign::Right},
      {"justify", edit::ParagraphAlign::Justify}};
  const auto found = std::ranges::find(kAligns, **align, &std::pair<std::string_view, edit::ParagraphAlign>::first);
  if (found == std::end(kAligns))
    return std::unexpected(ToolError::invalid_argument("unknown align " + std::string(**align)));
  return found->second;
}

// The formatting arguments in the order they are read; absent ones leave the paragraph as it is.
ArgResult<edit::ParagraphChanges> paragraph_changes(const Json& args) {
  edit::ParagraphChanges changes;
  std::optional<double> dx, dy;
  std::optional<bool> underline;
  // All nine readers run while the list is built, in the order written, and the loop then looks at
  // their results. With both a bad size and a bad width, the error about the size is returned.
  for (const auto& read : {
           read_into(changes.bold, args, "bold", get_bool_arg),
           read_into(changes.size, args, "size", get_number_arg),
           read_into(underline, args, "underline", get_bool_arg),
           read_into(changes.line_spacing, args, "line_spacing", get_number_arg),
           read_into(changes.char_spacing, args, "char_spacing", get_number_arg),
           read_into(changes.horizontal_scale, args, "scale", get_number_arg),
           read_into(changes.width, args, "width", get_number_arg),
           read_into(dx, args, "dx", get_number_arg),
           read_into(dy, args, "dy", get_number_arg),
       }) {
    if (!read) return std::unexpected(read.error());
  }
  changes.underline = underline.value_or(false);
  // One of the two is enough for a move, and the other counts as 0: dx 10 alone moves by (10, 0).
  // With neither, no move is set.
  if (dx || dy) changes.move_by = std::pair{dx.value_or(0), dy.value_or(0)};
  auto font = font_choice(args);
  if (!font) return std::unexpected(font.error());
  changes.font = *font;
  const auto colour = get_str_arg(args, "color");
  if (!colour) return std::unexpected(colour.error());
  if (*colour) {
    // The colour is parsed here, so a malformed one is refused before the edit begins.
    const auto parsed = parse_colour(**colour);
    if (!parsed) return std::unexpected(parsed.error());
    changes.color = *parsed;
  }
  const auto align = paragraph_align(args);
  if (!align) return std::unexpected(align.error());
  changes.align = align->value_or(edit::ParagraphAlign::Left);
  return changes;
}

std::expected<Json, ToolError> edit_paragraph(ToolSession& session, const Json& args, const PageText& before) {
  const auto index = numbered_item(args, "paragraph", "paragraphs", before.page, before.paragraphs.size());
  if (!index) return std::unexpected(index.error());
  const auto text = get_str_arg(args, "text");
  if (!text) return std::unexpected(text.error());
  auto changes = paragraph_changes(args);
  if (!changes) return std::unexpected(changes.error());
  Op::EditParagraph op;
  // Text is optional for a paragraph, unlike for a line: without it the present text is used
  // again, so that the formatting can be changed alone.
  op.text = *text ? std::string(**text) : before.paragraphs[*index].text;
  op.page = before.page;
  op.paragraph = *index;
  op.edit = std::move(*changes);
  // The summary says when the new text runs on below the paragraph's box: the edit still succeeds,
  // but it then prints over whatever stands there, and a bare success would hide that. Measured
  // before the edit, on the page as the paragraph number knows it; a failure here is the edit's
  // own and is left for it to report.
  std::optional<std::string> warning;
  // Must stay ahead of the edit for another reason too: the operation is moved into it, and its
  // text and changes would no longer be there to measure.
  if (const auto document = resolve_document(session.engine.sessions, args); document && (*document)->document) {
    if (const auto fit = edit::paragraph_fit(*(*document)->document, op.page, op.paragraph, op.text, op.edit))
      warning = edit::paragraph_overflow_warning(*fit);
  }
  auto summary = apply_document_edit(session, args, Op(std::move(op)));
  if (!summary) return std::unexpected(summary.error());
  // Added only after the edit has succeeded; a failed edit returns its error without the warning.
  if (warning) (*summary)["warning"] = std::move(*warning);
  const auto after = page_text(session, args);
  // Numbers may shift when the paragraphs are grouped anew, so the index is checked again. The
  // entry describes the paragraph that now has this number, with its new count of lines.
  if (after && *index < after->paragraphs.size()) {
    const edit::TextParagraph& paragraph = after->paragraphs[*index];
    (*summary)["paragraph"] =
        Json{{"font", paragraph.font_name}, {"lines", paragraph.line_indices.size()}, {"text", paragraph.text}};
  }
  return summary;
}

// Reads the page once and hands that reading to the chosen edit, which checks the number against
// it. A paragraph argument takes precedence over a line argument, and a null paragraph counts as
// absent and leads to the line edit.
std::expected<Json, ToolError> edit_text(ToolSession& session, const Json& args) {
  const auto before = page_text(session, args);
  if (!before) return std::unexpected(before.error());
  const Json* paragraph = find_arg(args, "paragraph");
  if (paragraph != nullptr && !paragraph->is_null()) return edit_paragraph(session, args, *before);
  return edit_line(session, args, *before);
}

ToolResult handle_text_lines(ToolSession& session, const Json& args) {
  return json_output(list_lines(session, args));
}

ToolResult handle_text_paragraphs(ToolSession& session, const Json& args) {
  return json_output(list_paragraphs(session, args));
}

ToolResult handle_text_edit(ToolSession& session, const Json& args) {
  return json_output(edit_text(session, args));
}

}  // namespace

std::span<const HandlerRow> text_handler_rows() {
  // Static for the sake of the returned span, which refers to these rows after the call ends.
  static constexpr HandlerRow kRows[] = {
      {"text_lines", handle_text_lines},
      {"text_paragraphs", handle_text_paragraphs},
      {"text_edit", handle_text_edit},
  };
  return kRows;
}

}  // namespace quirelet::automation
