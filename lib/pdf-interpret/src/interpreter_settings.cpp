/*
 * Builds default settings that discard warnings and hold an empty, non-null list of layer
 * overrides, so the document's own layer configuration applies unchanged.
 */
#include "quirelet/pdf-interpret/interpreter_settings.hpp"

namespace quirelet::pdf_interpret {

InterpreterSettings InterpreterSettings::make_default() {
  InterpreterSettings settings;
  settings.font_resolver = FontResolver();
  settings.cmap_resolver = CMapResolver();
  settings.warning_sink = std::make_shared<const WarningSink>([](std::string_view) {});
  settings.ocg_overrides = std::make_shared<const std::vector<LayerOverride>>();
  return settings;
}

}  // namespace quirelet::pdf_interpret
