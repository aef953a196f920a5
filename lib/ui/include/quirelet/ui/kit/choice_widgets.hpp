#pragma once
// Widgets for choosing among options and for whole numbers: a radio option drawn as one
// clickable row, a drop-down list, numeric drag fields and a heading that folds what follows.
#include <imgui.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/response.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::ui::kit {

// The height of a round option's row; its label is centred in it.
inline constexpr float kRadioOptionHeight = 26;

// One option of a group: a 220 x 26 point row with a circle (filled with the accent and a white
// dot when selected, a ring otherwise) and the label. Clicked when chosen.
Response radio_option(Ui& ui, std::string_view label, bool selected, const Palette& palette,
                      const WidgetOptions& options = {});
// The same option only as wide as its circle and label, for several options side by side on one
// row.
Response inline_radio_option(Ui& ui, std::string_view label, bool selected, const Palette& palette,
                             const WidgetOptions& options = {});

// A drop-down list whose closed box shows `preview` (which need not be one of the items) and
// whose label is only its accessible name (the dialog's grid shows it beside the box). `marked`
// is the item drawn as current, if any; the result's `changed` is set with `picked` when an
// item was chosen. `item_hovers`, when given, holds each item's hover text in the open list.
Response choice_box(Ui& ui, std::string_view label, std::string_view preview, std::span<const std::string> items,
                    std::optional<std::size_t> marked, std::size_t& picked, float width,
                    const WidgetOptions& options = {}, std::span<const std::string_view> item_hovers = {});

// A drop-down whose open list the caller draws, one line at a time: `choice_box` is one over a
// list of texts. The closed box shows `preview`; `label` is only its accessible name. The list
// and its accessible container end with the object.
class ChoiceList {
 public:
  ChoiceList(Ui& ui, std::string_view label, std::string_view preview, float width, const WidgetOptions& options = {});
  ~ChoiceList();
  ChoiceList(const ChoiceList&) = delete;
  ChoiceList& operator=(const ChoiceList&) = delete;

  [[nodiscard]] bool open() const noexcept { return combo_ && combo_->open(); }
  // One line of the open list, drawn selected when `marked`, with its hover text if any; true
  // when it was chosen. A chosen line closes the list, unless `keep_open`: then the caller
  // closes it with `close` once the choice has been taken.
  bool line(std::string_view text, bool marked, std::string_view hover = {}, bool keep_open = false);
  // Closes the open list; called while drawing its lines.
  static void close();
  // The box's place and id, with `changed` set once a line was chosen.
  [[nodiscard]] const Response& response() const noexcept { return response_; }

 private:
  Ui& ui_;
  std::string toolkit_;
  DisabledGuard disabled_;
  std::optional<ComboGuard> combo_;
  Response response_;
  int next_line_ = 0;
};

// A whole number dragged or typed (a click from the accessibility layer opens the typing), kept
// in `low` … `high`; `changed` is set when the value changed. `name` is its accessible name.
Response number_field(Ui& ui, std::string_view name, std::uint64_t& value, std::uint64_t low, std::uint64_t high,
                      const WidgetOptions& options = {});

// A number with decimals, dragged or typed like `number_field`, kept in `low` … `high` and shown
// with `format` (printf style, e.g. "%.2f").
Response decimal_field(Ui& ui, std::string_view name, double& value, double low, double high, const char* format,
                       const WidgetOptions& options = {});

// How far a drag field's value moves per point of pointer movement; the fields above move 0.2.
struct DragSpeed {
  float per_point = 0.2F;
};
// `decimal_field` at its own drag speed.
Response decimal_field(Ui& ui, std::string_view name, double& value, double low, double high, const char* format,
                       DragSpeed speed, const WidgetOptions& options = {});

// A heading that shows or hides what follows it; the toolkit keeps whether it is open. Returns
// true while open.
bool collapsible_heading(Ui& ui, std::string_view label);

[[nodiscard]] ImU32 to_color(Rgba colour) noexcept;

}  // namespace quirelet::ui::kit
