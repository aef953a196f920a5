#pragma once
// What the interpreter's user hands in: the resolvers for fonts and CMaps, the warning sink, an
// optional cancellation flag, the user's optional-content choices and two option flags. Every
// field but the flags is a shared handle, so the record is copied into every derived context
// cheaply and all of them call the same callables.
#include <atomic>
#include <memory>
#include <vector>

#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/pdf-interpret/image_header.hpp"
#include "quirelet/pdf-interpret/optional_content.hpp"
#include "quirelet/pdf-interpret/standard_fonts.hpp"

namespace quirelet::pdf_interpret {

struct InterpreterSettings {
  FontResolver font_resolver;
  CMapResolver cmap_resolver;
  SharedWarningSink warning_sink;  // null: every warning ignored
  // Set by another thread to stop the run; the operator loop reads it before every operation.
  std::shared_ptr<const std::atomic<bool>> cancel_flag;
  std::shared_ptr<const std::vector<LayerOverride>> ocg_overrides;
  // Carried unchanged into derived contexts; the interpreter itself never reads them. The page
  // renderer draws annotations when the first is set, and then only links and widgets when the
  // second is.
  bool render_annotations = true;
  bool links_and_widgets_only = false;

  // The built-in font and CMap resolvers, a sink that ignores warnings, no cancellation flag,
  // no overrides, annotations drawn and not only links and widgets. (Not `default`: that is a
  // keyword.)
  [[nodiscard]] static InterpreterSettings make_default();

  [[nodiscard]] bool cancelled() const noexcept { return cancel_flag && cancel_flag->load(std::memory_order_relaxed); }
};

}  // namespace quirelet::pdf_interpret
