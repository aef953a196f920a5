#pragma once
// Drawing a file that no session holds open, as a command that shows one page does.
#include <optional>
#include <string>

#include "quirelet/base/shared_bytes.hpp"

namespace quirelet::engine {

// The bytes to draw for the file: with the form field appearances its form asks viewers to make
// (as a session's render source has them), or the file's own bytes when it asks for none or
// cannot be read by the object layer. The file's bytes are never changed.
[[nodiscard]] base::SharedBytes display_bytes(const base::SharedBytes& file_bytes,
                                              const std::optional<std::string>& password);

}  // namespace quirelet::engine
