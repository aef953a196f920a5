#pragma once
// The predefined CMaps of the PDF standard, compiled into the program: the CJK encoding CMaps,
// Identity-H and Identity-V, and the UCS2 CMaps of the four Adobe character collections
// (Adobe-CNS1-UCS2, Adobe-GB1-UCS2, Adobe-Japan1-UCS2, Adobe-Korea1-UCS2).
#include <optional>
#include <span>
#include <string_view>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-interpret/font.hpp"

namespace quirelet::pdf_interpret {

// Every predefined name, sorted by bytes.
[[nodiscard]] std::span<const std::string_view> predefined_cmap_names() noexcept;

// The built-in data of a predefined name (compared exactly, case-sensitively), in the compact
// form that parse_cmap reads; nothing for any other name. The data of a name is made once and
// then shared by every caller on every thread.
[[nodiscard]] std::optional<base::SharedBytes> predefined_cmap_data(const CMapName& name);

}  // namespace quirelet::pdf_interpret
