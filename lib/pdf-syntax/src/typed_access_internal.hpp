#pragma once
// Pieces of typed access shared between its source files.
#include <cstddef>
#include <cstdint>
#include <span>

#include "quirelet/pdf-syntax/typed_access.hpp"

namespace quirelet::pdf_syntax {

class SyntaxXref;

// Member `index` of the object stream numbered `stream` read with the slot's reader; the
// object-stream road of a resolve (no header, no id check, never a repair).
bool read_object_stream_member(const SyntaxXref& xref, SyntaxObjectId id, std::uint32_t stream, std::uint64_t index,
                               const SyntaxContext& working, const detail::ValueSlot& slot);

}  // namespace quirelet::pdf_syntax
