#pragma once
// Helpers of the CMap tests: CMap programs written in the test, and a resolver over a table of
// such programs.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/pdf-interpret/cmap.hpp"
#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_interpret::cmap_testing {

// A resolver that answers the names of `programs` with their text, and nothing else.
inline CMapResolver table_resolver(std::map<std::string, std::string> programs) {
  return CMapResolver([programs = std::move(programs)](const CMapName& name) -> std::optional<base::SharedBytes> {
    const auto it = programs.find(std::string(name.bytes.begin(), name.bytes.end()));
    if (it == programs.end()) return std::nullopt;
    return base::SharedBytes(quirelet::testing::byte_vector(it->second));
  });
}

inline CMapResolver no_resolver() {
  return table_resolver({});
}

// `body` wrapped in the usual frame of a CMap file.
inline std::string program(std::string_view body) {
  return "%!PS-Adobe-3.0 Resource-CMap\n/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n" +
         std::string(body) + "\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

inline std::expected<CMap, CMapError> parse(std::string_view text, const CMapResolver& resolver = no_resolver()) {
  return parse_cmap(quirelet::testing::bytes(text), resolver);
}

// The text of a code as UTF-32, or nothing.
inline std::optional<std::u32string> unicode_of(const CMap& cmap, std::uint32_t code, std::size_t length) {
  const auto text = cmap.lookup_unicode(code, length);
  if (!text) return std::nullopt;
  return text->to_u32string();
}

}  // namespace quirelet::pdf_interpret::cmap_testing
