#pragma once
// Which of the Print dialog's papers a page was made for.
#include <cstddef>
#include <optional>

namespace quirelet::gui {

// The index in print::paper_sizes of the paper whose size a page of `width` × `height` points
// has, either way round, within 3 points; none for a page of no listed size.
[[nodiscard]] std::optional<std::size_t> paper_for_page(double width, double height) noexcept;

}  // namespace quirelet::gui
