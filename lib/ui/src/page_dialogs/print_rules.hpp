#pragma once
// What the Print dialog keeps for the whole run and decides without drawing: its settings, how
// an opening prepares them, the options of the print layout built from them, and the name
// proposed for the print-ready PDF.
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quirelet/print/print_options.hpp"

namespace quirelet::gui {

struct PrinterEntry {
  std::string name;
  bool is_default = false;
};

struct PrinterOption {
  std::string key;
  std::string label;
  std::string group;
  std::string default_value;
  std::vector<std::pair<std::string, std::string>> choices;  // value, label
};

enum class PrintPageChoice : std::uint8_t { All = 0, Current = 1, Range = 2, Selected = 3 };
enum class PrintMode : std::uint8_t { Size = 0, Poster = 1, Multiple = 2, Booklet = 3 };
// How a page is sized on its sheet; Custom carries the percentage it was chosen with.
struct SizeMode {
  enum class Kind : std::uint8_t { Fit = 0, Actual = 1, Shrink = 2, Custom = 3 };
  Kind kind = Kind::Fit;
  double percentage = 100;
  friend bool operator==(const SizeMode&, const SizeMode&) = default;
};

inline constexpr double kLowestCustomScale = 1;
inline constexpr double kHighestCustomScale = 1000;
inline constexpr double kLowestTileScale = 10;
inline constexpr double kHighestTileScale = 1000;
inline constexpr double kHighestOverlap = 144;
inline constexpr std::uint32_t kHighestCopies = 999;

// The Print dialog's settings; printer, copies, collate, grayscale, two-sided and the driver
// options describe a job for a printer, which this program does not send anywhere.
struct PrintDialogState {
  std::optional<std::string> printer;  // none = "Save as PDF"
  std::vector<PrinterEntry> printers;
  std::optional<std::pair<std::string, std::vector<PrinterOption>>> printer_options;
  bool show_printer_options = false;
  std::map<std::string, std::string> driver_options;
  std::optional<std::string> preferences_error;
  std::uint32_t copies = 1;
  bool collate = true;
  bool grayscale = false;
  std::uint8_t two_sided = 0;  // Off, Flip on long edge, Flip on short edge
  std::size_t paper = 0;       // index into print::paper_sizes
  PrintPageChoice page_choice = PrintPageChoice::All;
  std::string range_text;
  std::vector<std::uint64_t> selected_pages;  // 0-based, ascending
  std::uint64_t current_page = 0;
  std::uint8_t subset = 0;  // All pages in range, Odd pages only, Even pages only
  bool reverse = false;
  PrintMode mode = PrintMode::Size;
  SizeMode size_mode;
  double custom_scale = 100;
  std::uint64_t per_sheet = 2;
  std::uint8_t order = 0;  // print::PageOrder
  bool border = false;
  bool auto_rotate = true;
  double tile_scale = 200;
  double overlap = 18;
  bool cut_marks = true;
  std::uint8_t booklet_subset = 0;
  std::uint8_t binding = 0;
  std::uint8_t orientation = 0;
  std::uint8_t comments_forms = 1;
  std::size_t preview_sheet = 0;

  // The layout's options for a document of `page_count` pages with these labels, or the text of
  // what is wrong with the settings.
  [[nodiscard]] std::expected<print::PrintOptions, std::string> to_print_options(
      std::uint64_t page_count, const std::vector<std::string>& labels) const;
};

// The state for a new opening: the printer back to "Save as PDF", the tab's selection and
// current page taken, the selection chosen when there is one and "All" instead of a selection
// choice left from before; everything else as it was left.
[[nodiscard]] PrintDialogState reopen_print_state(PrintDialogState old, std::vector<std::uint64_t> selection,
                                                  std::uint64_t current_page);

// "{stem} (print).pdf", the stem losing every trailing ".pdf", then every trailing ".PDF".
[[nodiscard]] std::string print_file_name(std::string_view display_name);

// "8.50 × 11.00 in".
[[nodiscard]] std::string paper_size_text(double width, double height);

// The value of a printer option in force: the one chosen for it, else the option's default.
[[nodiscard]] const std::string& driver_option_value(const std::map<std::string, std::string>& chosen,
                                                     const PrinterOption& option);
// Records `value` for `option`: kept while it differs from the option's default, forgotten when
// it is the default again.
void choose_driver_option(std::map<std::string, std::string>& chosen, const PrinterOption& option,
                          const std::string& value);
// The options cut into runs of consecutive options with the same group text, as [first, end).
[[nodiscard]] std::vector<std::pair<std::size_t, std::size_t>> printer_option_runs(
    const std::vector<PrinterOption>& options);

// Keeps `preview_sheet` on an existing sheet: the last when the list got shorter, 0 when empty.
[[nodiscard]] std::size_t clamp_preview_sheet(std::size_t sheet, std::size_t sheets) noexcept;

}  // namespace quirelet::gui
