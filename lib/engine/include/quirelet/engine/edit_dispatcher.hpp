#pragma once
// The one place where an edit operation reaches the feature that carries it out. The dispatcher
// changes the document it is given in place and knows nothing of history or permissions: the
// session edit hands it a private copy and keeps or drops that copy by the result.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "quirelet/cos/document.hpp"
#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/engine/engine_clock.hpp"
#include "quirelet/engine/engine_error.hpp"
#include "quirelet/engine/script_effects.hpp"
#include "quirelet/forms/script_runner.hpp"
#include "quirelet/xfa/template.hpp"

namespace quirelet::engine {

// What one edit shares among its operations (the members of a batch share it too).
struct EditContext {
  // The current time as a PDF date; none when the clock reads a time before 1970.
  std::optional<std::string> now_date;
  // The page count the inspection reported.
  std::uint64_t page_count = 0;
  LocalDate today;
  // State of the generator of identifiers and random bytes.
  std::uint64_t id_seed = 0;
  std::uint64_t id_counter = 0;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> xfa_state;
  bool timed_out = false;
  // The document's script host while scripts may run in this edit; none runs no field script.
  forms::FormScriptRunner* script_runner = nullptr;
  // The form's XFA template while its form scripts may run; none runs no XFA script.
  std::shared_ptr<const xfa::XfaTemplate> script_state;
  // Where XFA scripts of this edit leave what they ask of the window program.
  PendingScriptEffects* script_effects = nullptr;
};

// A fresh name for a new or changed comment, and the author of the edit.
struct AnnotationIdentity {
  std::string name;  // a version-4 UUID in lower-case hexadecimal groups of 8-4-4-4-12
  std::optional<std::string> author;
};

// Draws the name from the context's seed and counter (the counter advances by 2).
[[nodiscard]] AnnotationIdentity next_annotation_identity(EditContext& context);

// Applies `operation` to `document`. Every failure comes back as an EngineError; a feature that
// fails part-way may leave the document half changed, so callers work on a copy.
[[nodiscard]] std::expected<void, EngineError> apply_edit_operation(cos::CosDocument& document,
                                                                    const EditOperation& operation,
                                                                    EditContext& context);

}  // namespace quirelet::engine
