/*
 * Turns the dialog's settings into the print library's options and answers the smaller questions
 * the dialog has while it draws. to_print_options is the main path: it refuses a conflicting
 * combination, resolves the pages, then builds the layout, and hands back the first error as text.
 * Numeric choices are clamped before they are cast to the library's enums, so one out of range
 * becomes the highest allowed. The driver option functions share a map in which a missing key
 * means the option's default.
 */
#include "page_dialogs/print_rules.hpp"

#include <algorithm>
#include <cstdio>

#include "page_dialogs/export_rules.hpp"
#include "quirelet/print/page_ranges.hpp"

namespace quirelet::gui {
namespace {

constexpr std::string_view kCutAndStackConflict = "Cut and stack needs Two-sided: Off. Print single-sided sheets.";
// The highest page order: chosen_layout clamps to it and to_print_options tests with >=, so a
// larger number counts as cut and stack in both.
constexpr std::uint8_t kCutAndStack = 4;

std::expected<std::vector<std::uint64_t>, print::PrintError> chosen_pages(const PrintDialogState& state,
                                                                          std::uint64_t page_count,
                                                                          const std::vector<std::string>& labels) {
  const auto subset = static_cast<print::PageSubset>(std::min<std::uint8_t>(state.subset, 2));
  switch (state.page_choice) {
    case PrintPageChoice::Current: {
      // current_page counts from 0 and the range text from 1, so index 6 is parsed as "7". Going
      // through the parser applies subset and reverse as for a typed range.
      const std::string page = std::to_string(state.current_page + 1);
      return print::parse_page_ranges(page_count, page, labels, subset, state.reverse);
    }
    case PrintPageChoice::Range:
      return print::parse_page_ranges(page_count, state.range_text, labels, subset, state.reverse);
    case PrintPageChoice::Selected:
      return print::select_page_indices(page_count, state.selected_pages, subset, state.reverse);
    case PrintPageChoice::All: break;
  }
  return print::parse_page_ranges(page_count, std::nullopt, labels, subset, state.reverse);
}

print::PrintLayout chosen_layout(const PrintDialogState& state) {
  switch (state.mode) {
    case PrintMode::Poster: return {print::PrintLayout::Poster{state.cut_marks, state.tile_scale, state.overlap}};
    case PrintMode::Multiple: {
      print::PrintLayout layout = print::PrintLayout::multiple(state.per_sheet);
      // Relies on multiple() returning the Multiple kind; with another kind std::get would throw
      // std::bad_variant_access.
      auto& grid = std::get<print::PrintLayout::Multiple>(layout.kind);
      grid.order = static_cast<print::PageOrder>(std::min(state.order, kCutAndStack));
      grid.border = state.border;
      grid.auto_rotate = state.auto_rotate;
      return layout;
    }
    case PrintMode::Booklet:
      return {print::PrintLayout::Booklet{
          static_cast<print::BookletSubset>(std::min<std::uint8_t>(state.booklet_subset, 2)),
          state.binding == 0 ? print::Binding::Left : print::Binding::Right}};
    case PrintMode::Size: break;
  }
  print::PageScaling scaling;
  switch (state.size_mode.kind) {
    case SizeMode::Kind::Actual: scaling.mode = print::PageScaling::ActualSize{}; break;
    case SizeMode::Kind::Shrink: scaling.mode = print::PageScaling::Shrink{}; break;
    // The percentage is always the field's, also when it changed after "Custom scale:" was chosen.
    case SizeMode::Kind::Custom: scaling.mode = print::PageScaling::Custom{state.custom_scale}; break;
    // Fit keeps the mode a new PageScaling starts with, so that default has to be the fitting one.
    case SizeMode::Kind::Fit: break;
  }
  return {print::PrintLayout::Single{scaling}};
}

}  // namespace

PrintDialogState reopen_print_state(PrintDialogState old, std::vector<std::uint64_t> selection,
                                    std::uint64_t current_page) {
  PrintDialogState state = std::move(old);
  state.printers.clear();
  state.printer.reset();
  // The state promises ascending pages, so the selection is sorted whatever order it comes in;
  // duplicates stay.
  std::ranges::sort(selection);
  state.selected_pages = std::move(selection);
  state.current_page = current_page;
  state.preview_sheet = 0;
  // A selection also replaces a Range or Current choice left from before, but range_text is kept
  // for when Range is chosen again.
  if (!state.selected_pages.empty()) {
    state.page_choice = PrintPageChoice::Selected;
  } else if (state.page_choice == PrintPageChoice::Selected) {
    state.page_choice = PrintPageChoice::All;
  }
  return state;
}

std::expected<print::PrintOptions, std::string> PrintDialogState::to_print_options(
    std::uint64_t page_count, const std::vector<std::string>& labels) const {
  const PrintDialogState& state = *this;
  // Tested before the pages are parsed, so this conflict is the one reported when the range text
  // is wrong as well.
  if (state.mode == PrintMode::Multiple && state.order >= kCutAndStack && state.two_sided != 0) {
    return std::unexpected(std::string(kCutAndStackConflict));
  }
  auto pages = chosen_pages(state, page_count, labels);
  if (!pages) return std::unexpected(pages.error().fmt());
  print::PrintOptions options;
  options.pages = std::move(*pages);
  options.layout = chosen_layout(state);
  // An index past the end picks the last paper; the subtraction needs a table with at least one
  // entry.
  const print::PaperSize& paper = print::paper_sizes[std::min<std::size_t>(state.paper, print::paper_sizes.size() - 1)];
  options.paper = {paper.width, paper.height};
  options.orientation = static_cast<print::SheetOrientation>(std::min<std::uint8_t>(state.orientation, 2));
  options.comments_forms = static_cast<print::CommentsForms>(std::min<std::uint8_t>(state.comments_forms, 3));
  return options;
}

std::string print_file_name(std::string_view display_name) {
  return export_stem(display_name) + " (print).pdf";
}

std::string paper_size_text(double width, double height) {
  char text[64];
  // A point is 1/72 inch, so 612 × 792 gives 8.50 × 11.00. Text too long for the buffer is cut
  // off, not written past its end.
  std::snprintf(text, sizeof text, "%.2f \u00d7 %.2f in", width / 72.0, height / 72.0);
  return text;
}

std::size_t clamp_preview_sheet(std::size_t sheet, std::size_t sheets) noexcept {
  // No sheets are handled apart because sheets - 1 would wrap. With 3 sheets, index 5 becomes 2
  // and index 1 stays.
  return sheets == 0 ? 0 : std::min(sheet, sheets - 1);
}

// The result refers into `chosen` or `option`, so it must not be used once that entry is erased or
// either object is gone.
const std::string& driver_option_value(const std::map<std::string, std::string>& chosen, const PrinterOption& option) {
  const auto found = chosen.find(option.key);
  return found != chosen.end() ? found->second : option.default_value;
}

void choose_driver_option(std::map<std::string, std::string>& chosen, const PrinterOption& option,
                          const std::string& value) {
  // Because defaults are not stored, an empty map means that nothing was changed; the properties
  // panel enables its reset button by that.
  if (value == option.default_value) {
    chosen.erase(option.key);
  } else {
    chosen.insert_or_assign(option.key, value);
  }
}

std::vector<std::pair<std::size_t, std::size_t>> printer_option_runs(const std::vector<PrinterOption>& options) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  for (std::size_t i = 0; i < options.size(); ++i) {
    // A run starts empty as (i, i) and the next line extends it over option i. Groups A, A, B, A
    // give [0, 2), [2, 3) and [3, 4): a group that comes back later starts a run of its own.
    if (runs.empty() || options[i].group != options[runs.back().first].group) runs.emplace_back(i, i);
    runs.back().second = i + 1;
  }
  return runs;
}

}  // namespace quirelet::gui
