// printers, printer_options and doc_print. This program has no printer back-end: the lists are
// empty and a print job is refused by the print layer; the print-ready PDF can be saved.
#include <algorithm>
#include <span>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_decoders.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/session/output_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/print/page_ranges.hpp"
#include "quirelet/print/print_document.hpp"
#include "quirelet/print/printer.hpp"

namespace quirelet::automation {
namespace {

// One entry of a lookup table that ties an argument word to the value it stands for.
template <class T>
struct Word {
  std::string_view text;
  T value;
};

// The value of `key` looked up in `words` (the first is the default when absent).
template <class T, std::size_t N>
ArgResult<T> word_arg(const Json& args, std::string_view key, const Word<T> (&words)[N],
                      std::string_view default_text) {
  // An absent argument is replaced by default_text and then looked up like a given one, so
  // default_text must itself be a word in the table. Matching is exact, including case.
  const auto text = get_str_arg(args, key);
  if (!text) return std::unexpected(text.error());
  const std::string_view given = text->value_or(default_text);
  for (const Word<T>& word : words)
    if (word.text == given) return word.value;
  return std::unexpected(ToolError::invalid_argument("unknown " + std::string(key) + " " + quote_text(given)));
}

constexpr Word<print::PageSubset> kSubsets[] = {
    {"all", print::PageSubset::All}, {"odd", print::PageSubset::Odd}, {"even", print::PageSubset::Even}};
// The layout words cannot map straight to print layouts: fit, actual, shrink and custom are all a
// single-page layout with different scaling, and several layouts need further arguments. The word
// is therefore turned into this enum first, and read_layout builds the layout from it.
enum class LayoutWord : std::uint8_t { Fit, Actual, Shrink, Custom, Multiple, Booklet, Poster };
constexpr Word<LayoutWord> kLayouts[] = {{"fit", LayoutWord::Fit},           {"actual", LayoutWord::Actual},
                                         {"shrink", LayoutWord::Shrink},     {"custom", LayoutWord::Custom},
                                         {"multiple", LayoutWord::Multiple}, {"booklet", LayoutWord::Booklet},
                                         {"poster", LayoutWord::Poster}};
// The word "cut-stack" is also compared as plain text in read_print_options, so renaming it here
// means changing it there as well.
constexpr Word<print::PageOrder> kOrders[] = {{"horizontal", print::PageOrder::Horizontal},
                                              {"horizontal-reversed", print::PageOrder::HorizontalReversed},
                                              {"vertical", print::PageOrder::Vertical},
                                              {"vertical-reversed", print::PageOrder::VerticalReversed},
                                              {"cut-stack", print::PageOrder::CutStack}};
constexpr Word<print::BookletSubset> kBookletSubsets[] = {
    {"both", print::BookletSubset::Both}, {"front", print::BookletSubset::Front}, {"back", print::BookletSubset::Back}};
constexpr Word<print::SheetOrientation> kOrientations[] = {{"auto", print::SheetOrientation::Auto},
                                                           {"portrait", print::SheetOrientation::Portrait},
                                                           {"landscape", print::SheetOrientation::Landscape}};
constexpr Word<print::CommentsForms> kCommentsForms[] = {
    {"document-and-markups", print::CommentsForms::DocumentAndMarkups},
    {"document", print::CommentsForms::Document},
    {"document-and-stamps", print::CommentsForms::DocumentAndStamps},
    {"form-fields-only", print::CommentsForms::FormFieldsOnly}};
// "off" is also compared as plain text in read_multiple, where cut-and-stack order is checked.
constexpr Word<print::Duplex> kDuplex[] = {
    {"off", print::Duplex::Off}, {"long-edge", print::Duplex::LongEdge}, {"short-edge", print::Duplex::ShortEdge}};

// Ignores case and lets the caller leave out a leading "US ": an entry named "US Letter" is found
// by "us letter" and by "LETTER". The first matching entry wins, and no match gives an empty
// optional.
std::optional<print::PaperSize> find_paper_size(std::span<const print::PaperSize> entries, std::string_view text) {
  const std::string wanted = ascii_lower(text);
  for (const print::PaperSize& paper : entries) {
    const std::string name = ascii_lower(paper.name);
    const std::string shortened = name.starts_with("us ") ? name.substr(3) : name;
    if (wanted == name || wanted == shortened) return paper;
  }
  return std::nullopt;
}

// Keeps a value that cannot be read apart from an absent one: the first is an error, the second
// gives the fallback.
ArgResult<bool> flag_arg(const Json& args, std::string_view key, bool fallback) {
  const auto value = get_bool_arg(args, key);
  if (!value) return std::unexpected(value.error());
  return value->value_or(fallback);
}

ArgResult<double> number_arg(const Json& args, std::string_view key, double fallback) {
  const auto value = get_number_arg(args, key);
  if (!value) return std::unexpected(value.error());
  return value->value_or(fallback);
}

// Works out the page indices to print from the range text, the subset and the reverse flag. The
// arguments are checked here; the ranges themselves are interpreted by the print library, whose
// error is passed on as an argument error.
ArgResult<print::PageIndices> read_pages(const Json& args, const engine::DocumentSession& document) {
  const auto subset = word_arg(args, "subset", kSubsets, "all");
  if (!subset) return std::unexpected(subset.error());
  const Json* pages = find_arg(args, "pages");
  if (pages != nullptr && !pages->is_string())
    return std::unexpected(ToolError::invalid_argument("pages must be a string"));
  const Json* reverse = find_arg(args, "reverse");
  if (reverse != nullptr && !reverse->is_boolean())
    return std::unexpected(ToolError::invalid_argument("reverse must be true or false"));
  // One label for each page in document order, blank ones included, because the length of this
  // list is also passed on as the page count. Skipping a page here would shift the others.
  std::vector<std::string> labels;
  for (const auto& page : document.inspection.pages) labels.push_back(page.label);
  // The view points into the string held by args and copies nothing, so it is valid only while
  // args exists. An empty optional means that no range was given.
  const std::optional<std::string_view> text =
      pages != nullptr ? std::optional<std::string_view>(pages->get_ref<const std::string&>()) : std::nullopt;
  auto list =
      print::parse_page_ranges(labels.size(), text, labels, *subset, reverse != nullptr && reverse->get<bool>());
  if (!list) return std::unexpected(ToolError::print_argument(list.error()));
  return std::move(*list);
}

ArgResult<print::PrintLayout> read_multiple(const Json& args) {
  const auto per_sheet = get_int_arg(args, "per_sheet");
  if (!per_sheet) return std::unexpected(per_sheet.error());
  // Out-of-range counts are pulled to the nearest limit: 0 becomes 1 and 1000 becomes 256. Without
  // the argument two pages share a sheet.
  const std::int64_t count = std::clamp<std::int64_t>(per_sheet->value_or(2), 1, 256);
  print::PrintLayout layout = print::PrintLayout::multiple(static_cast<std::uint64_t>(count));
  // A reference into the layout, so the assignments below change the layout that is returned.
  // std::get throws if the layout holds another kind, so this relies on multiple() having made
  // this one.
  auto& grid = std::get<print::PrintLayout::Multiple>(layout.kind);
  const auto order = word_arg(args, "order", kOrders, "horizontal");
  if (!order) return std::unexpected(order.error());
  const auto border = flag_arg(args, "border", false);
  if (!border) return std::unexpected(border.error());
  const auto rotate = flag_arg(args, "auto_rotate", true);
  if (!rotate) return std::unexpected(rotate.error());
  grid.order = *order;
  grid.border = *border;
  grid.auto_rotate = *rotate;
  // Cut-and-stack sheets are single-sided, so a given duplex must be "off". The check sits here
  // because doc_print may only save a file, in which case submit_to_printer never reads duplex.
  if (*order == print::PageOrder::CutStack) {
    const auto duplex = get_str_arg(args, "duplex");
    if (!duplex) return std::unexpected(duplex.error());
    if (*duplex && **duplex != "off")
      return std::unexpected(
          ToolError::invalid_argument("cut-and-stack printing needs duplex off (single-sided sheets)"));
  }
  return layout;
}

// Arguments that belong to one layout are read only in its branch, so a cut_marks value, for
// example, has no effect unless the layout is poster.
ArgResult<print::PrintLayout> read_layout(const Json& args) {
  const auto word = word_arg(args, "layout", kLayouts, "fit");
  if (!word) return std::unexpected(word.error());
  // The single-page layout is only a starting value; each branch below replaces its kind or
  // returns.
  print::PrintLayout layout{print::PrintLayout::Single{}};
  switch (*word) {
    case LayoutWord::Fit: layout.kind = print::PrintLayout::Single{{print::PageScaling::Fit{}}}; break;
    case LayoutWord::Actual: layout.kind = print::PrintLayout::Single{{print::PageScaling::ActualSize{}}}; break;
    case LayoutWord::Shrink: layout.kind = print::PrintLayout::Single{{print::PageScaling::Shrink{}}}; break;
    case LayoutWord::Custom: {
      const auto scale = get_number_arg(args, "scale");
      if (!scale) return std::unexpected(scale.error());
      // Custom is the one layout with a required argument: there is no sensible scale to assume,
      // while poster falls back to 100.
      if (!*scale) return std::unexpected(ToolError::custom_scale_missing());
      layout.kind = print::PrintLayout::Single{{print::PageScaling::Custom{**scale}}};
      break;
    }
    case LayoutWord::Poster: {
      const auto scale = number_arg(args, "scale", 100);
      if (!scale) return std::unexpected(scale.error());
      const auto overlap = number_arg(args, "overlap", 18);
      if (!overlap) return std::unexpected(overlap.error());
      const auto marks = flag_arg(args, "cut_marks", true);
      if (!marks) return std::unexpected(marks.error());
      // The values are filled by position: cut marks first, then scale, then overlap. Scale and
      // overlap are both numbers, so swapping them would still compile.
      layout.kind = print::PrintLayout::Poster{*marks, *scale, *overlap};
      break;
    }
    case LayoutWord::Booklet: {
      const auto subset = word_arg(args, "booklet_subset", kBookletSubsets, "both");
      if (!subset) return std::unexpected(subset.error());
      const auto binding = get_str_arg(args, "binding");
      if (!binding) return std::unexpected(binding.error());
      const bool right = *binding && **binding == "right";
      layout.kind = print::PrintLayout::Booklet{*subset, right ? print::Binding::Right : print::Binding::Left};
      break;
    }
    // Returns directly because read_multiple builds a whole layout of its own, not just the kind.
    case LayoutWord::Multiple: return read_multiple(args);
  }
  return layout;
}

// Collects what shapes the print-ready PDF. Settings that concern only the printer, such as copies
// and collate, are read later in submit_to_printer, so they are not looked at when the PDF is
// saved to a path.
ArgResult<print::PrintOptions> read_print_options(const Json& args, const engine::DocumentSession& document) {
  print::PrintOptions options;
  auto pages = read_pages(args, document);
  if (!pages) return std::unexpected(pages.error());
  options.pages = std::move(*pages);
  auto layout = read_layout(args);
  if (!layout) return std::unexpected(layout.error());
  options.layout = std::move(*layout);
  const auto order = get_str_arg(args, "order");
  if (!order) return std::unexpected(order.error());
  // Only read_multiple uses the page order, so other layouts would drop it without a word. This
  // refuses the one order that would mislead most and must come after the layout is set, as it
  // looks at the kind chosen.
  if (*order && **order == "cut-stack" && !std::holds_alternative<print::PrintLayout::Multiple>(options.layout.kind))
    return std::unexpected(ToolError::invalid_argument("cut-stack order needs layout multiple"));
  const auto orientation = word_arg(args, "orientation", kOrientations, "auto");
  if (!orientation) return std::unexpected(orientation.error());
  options.orientation = *orientation;
  const auto comments = word_arg(args, "comments_forms", kCommentsForms, "document-and-markups");
  if (!comments) return std::unexpected(comments.error());
  options.comments_forms = *comments;
  const auto paper = get_str_arg(args, "paper");
  if (!paper) return std::unexpected(paper.error());
  if (*paper) {
    const auto size = find_paper_size(print::paper_sizes, **paper);
    if (!size)
      return std::unexpected(ToolError::invalid_argument("unknown paper " + quote_text(**paper) +
                                                         " (Letter, Legal, Tabloid, A3, A4, A5)"));
    // Set only when a paper was named; otherwise the options keep their own default. The pair is
    // width first, then height.
    options.paper = std::pair{size->width, size->height};
  }
  return options;
}

print::PageSizes page_sizes_of(const engine::DocumentSession& document) {
  // Prefers the sizes read from the parsed document and falls back to the sizes noted at
  // inspection when no parsed document is held. The fallback keeps page order, so page indices
  // still fit.
  if (document.document) return print::document_page_sizes(*document.document);
  print::PageSizes sizes;
  for (const auto& page : document.inspection.pages) sizes.emplace_back(page.width, page.height);
  return sizes;
}

// No options gives an empty list, not an error. One value that is not a string refuses the whole
// set, and the message names its key, such as "options.tray".
ArgResult<std::vector<std::pair<std::string, std::string>>> collect_printer_options(const Json& args) {
  std::vector<std::pair<std::string, std::string>> options;
  const Json* given = find_arg(args, "options");
  if (given == nullptr) return options;
  if (!given->is_object())
    return std::unexpected(
        ToolError::invalid_argument("options must be an object of option keys and choices from printer_options"));
  for (const auto& [key, value] : given->items()) {
    if (!value.is_string())
      return std::unexpected(
          ToolError::invalid_argument("options." + key + " must be a string (a choice from printer_options)"));
    options.emplace_back(key, value.get<std::string>());
  }
  return options;
}

// Reads the whole job before sending it, so a bad argument never leaves a half-specified job with
// the printer. On success the answer is an empty object, without the counts gathered in doc_print.
std::expected<Json, ToolError> submit_to_printer(ToolSession& session, const Json& args, std::string_view printer,
                                                 const base::SharedBytes& pdf) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  print::PrintJob job;
  // "default" is a reserved word here: the job's printer is left unset rather than given that
  // name.
  if (printer != "default") job.printer = std::string(printer);
  job.title = (*document)->display_name;
  const auto copies = get_int_arg(args, "copies");
  if (!copies) return std::unexpected(copies.error());
  // Copies are held between 1 and 999, so 0 prints one copy and 5000 prints 999. The clamp also
  // makes the cast to an unsigned type harmless for negative input.
  job.copies = static_cast<std::uint32_t>(std::clamp<std::int64_t>(copies->value_or(1), 1, 999));
  const auto collate = flag_arg(args, "collate", true);
  if (!collate) return std::unexpected(collate.error());
  job.collate = *collate;
  const auto duplex = word_arg(args, "duplex", kDuplex, "off");
  if (!duplex) return std::unexpected(duplex.error());
  job.duplex = *duplex;
  const auto grayscale = flag_arg(args, "grayscale", false);
  if (!grayscale) return std::unexpected(grayscale.error());
  job.grayscale = *grayscale;
  auto options = collect_printer_options(args);
  if (!options) return std::unexpected(options.error());
  job.options = std::move(*options);
  if (auto sent = print::print_to_printer(pdf.span(), job); !sent)
    return std::unexpected(ToolError::from_print_error(sent.error()));
  return Json::object();
}

// Reads the options, works out the sheets, builds the print-ready PDF, then either saves it or
// sends it to a printer. Path and printer are read last, after the PDF exists.
std::expected<Json, ToolError> doc_print(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  auto options = read_print_options(args, **document);
  if (!options) return std::unexpected(options.error());
  const auto again = resolve_document(session.engine.sessions, args);
  if (!again) return std::unexpected(again.error());
  // The sheets are worked out before the file is built. That gives the sheet count for the answer
  // and reports a layout that cannot be made as an argument error.
  const auto sheets = print::compute_print_layout(page_sizes_of(**again), *options);
  if (!sheets) return std::unexpected(ToolError::print_argument(sheets.error()));
  const auto pdf = session.engine.build_print_file((*again)->id, *options);
  if (!pdf) return std::unexpected(ToolError::from_engine_error(pdf.error()));
  Json result = Json::object();
  result["bytes"] = pdf->size();
  // Counts the pages selected for printing, which can differ from sheets: 10 pages at two per
  // sheet need 5 sides.
  result["pages"] = options->pages.size();
  result["sheets"] = sheets->size();
  const auto path = get_str_arg(args, "path");
  if (!path) return std::unexpected(path.error());
  const auto printer = get_str_arg(args, "printer");
  if (!printer) return std::unexpected(printer.error());
  // True when both are given or both are missing, so exactly one destination gets through. After
  // the printer branch below, path is therefore known to hold a value.
  if (path->has_value() == printer->has_value())
    return std::unexpected(ToolError::invalid_argument(
        "pass either path (save the print-ready PDF) or printer (a name from printers, or \"default\")"));
  if (*printer) return submit_to_printer(session, args, **printer, *pdf);
  // The last argument is true for a file to be written; the tools that read an input file pass
  // false.
  auto target = resolve_tool_path(session, **path, true);
  if (!target) return std::unexpected(target.error());
  if (auto written = atomic_write(*target, pdf->span()); !written) return std::unexpected(written.error());
  // Reports the resolved path, which can differ from the text the caller passed in.
  result["path"] = convert_path_to_text(*target);
  return result;
}

// Takes no notice of its arguments and gives a fixed answer in the form of a list with its count.
ToolResult printers_tool(ToolSession&, const Json&) {
  return ToolOutputs{Json{{"count", 0}, {"printers", Json::array()}}};
}

// The printer name is required and repeated in the answer, but it is not looked up, so any name
// gets the same empty list.
ToolResult printer_options_tool(ToolSession&, const Json& args) {
  const auto printer = require_str_arg(args, "printer");
  if (!printer) return std::unexpected(printer.error());
  return ToolOutputs{Json{{"count", 0}, {"options", Json::array()}, {"printer", std::string(*printer)}}};
}

ToolResult doc_print_tool(ToolSession& session, const Json& args) {
  return json_output(doc_print(session, args));
}

}  // namespace

// The names here are the ones callers use, while the functions carry a _tool ending because
// doc_print is already the name of the worker. The static table outlives the call, as the returned
// span needs.
std::span<const HandlerRow> print_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"printers", printers_tool},
      {"printer_options", printer_options_tool},
      {"doc_print", doc_print_tool},
  };
  return kRows;
}

}  // namespace quirelet::automation
