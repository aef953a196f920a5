#pragma once
// Writing the fields' current values into an XFA form's data after an edit, so that a viewer
// that reads only the XFA data sees what the user typed; a fault in the data writer fails the
// edit instead of taking the program down.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/engine/engine_error.hpp"

namespace quirelet::engine {

// The datasets stream this edit wrote last (object number, generation); none before its first write.
using XfaDataState = std::optional<std::pair<std::uint32_t, std::uint32_t>>;

struct XfaDataWritten {
  std::vector<std::string> notices;
};
struct XfaDataWriteFailed {
  std::string text;
};
struct XfaDataWriteCrashed {
  std::string message;
};
using XfaDataWriteOutcome = std::variant<XfaDataWritten, XfaDataWriteFailed, XfaDataWriteCrashed>;

// The notices of the write, or the data writer's failure text. `xfa_state` takes the stream
// written, so that a later write in the same edit replaces it instead of adding another.
[[nodiscard]] std::expected<std::vector<std::string>, std::string> write_xfa_field_values(cos::CosDocument& document,
                                                                                          XfaDataState& xfa_state);
[[nodiscard]] XfaDataWriteOutcome guard_xfa_data_write(cos::CosDocument& document, XfaDataState& xfa_state);
// The guarded write as an edit sees it: its notices, or WriteFailed with the failure text or
// the crash's message.
[[nodiscard]] std::expected<std::vector<std::string>, EngineError> write_back_xfa_data(cos::CosDocument& document,
                                                                                       XfaDataState& xfa_state);

}  // namespace quirelet::engine
