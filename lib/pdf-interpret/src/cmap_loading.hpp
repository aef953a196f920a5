#pragma once
// CMaps that fonts name or embed: a stream decoded whole and parsed, or a name whose data the
// CMap resolver supplies.
#include <cstdint>
#include <memory>
#include <span>

#include "quirelet/pdf-interpret/cmap.hpp"
#include "quirelet/pdf-interpret/font.hpp"

namespace quirelet::pdf_interpret {

// Nothing when the stream does not decode or its bytes are no CMap.
[[nodiscard]] std::shared_ptr<const CMap> load_cmap_stream(const SyntaxStream& stream, const CMapResolver& cmaps);
// Nothing when the resolver has no data for the name or the data is no CMap.
[[nodiscard]] std::shared_ptr<const CMap> load_named_cmap(std::span<const std::uint8_t> name,
                                                          const CMapResolver& cmaps);

}  // namespace quirelet::pdf_interpret
