/*
 * Finds an embedded catalog by language code and returns it as a view straight onto the embedded
 * bytes, with no copy. QUIRELET_CATALOG is defined twice: first to declare each catalog's two
 * symbols, then to build its table row, so a new catalog needs an entry in both lists.
 */
#include "text/catalog_texts.hpp"

#include <array>
#include <cstddef>

// Start and end of each catalog, placed by the build's assembler file.
#define QUIRELET_CATALOG(symbol)                     \
  extern "C" const char quirelet_catalog_##symbol[]; \
  extern "C" const char quirelet_catalog_##symbol##_end[];
QUIRELET_CATALOG(ja)
QUIRELET_CATALOG(zh_hans)
QUIRELET_CATALOG(zh_hant)
QUIRELET_CATALOG(cs)
QUIRELET_CATALOG(pt_br)
QUIRELET_CATALOG(de)
QUIRELET_CATALOG(es)
QUIRELET_CATALOG(fr)
QUIRELET_CATALOG(ru)
QUIRELET_CATALOG(bg)
QUIRELET_CATALOG(te)
QUIRELET_CATALOG(hu)
QUIRELET_CATALOG(uk)
#undef QUIRELET_CATALOG

namespace quirelet::ui {
namespace {

struct CompiledCatalog {
  std::string_view code;
  const char* start;
  const char* end;
};

#define QUIRELET_CATALOG(code, symbol)                               \
  CompiledCatalog {                                                  \
    code, quirelet_catalog_##symbol, quirelet_catalog_##symbol##_end \
  }
constexpr std::array kCatalogs = {
    QUIRELET_CATALOG("ja", ja), QUIRELET_CATALOG("zh-hans", zh_hans), QUIRELET_CATALOG("zh-hant", zh_hant),
    QUIRELET_CATALOG("cs", cs), QUIRELET_CATALOG("pt-br", pt_br),     QUIRELET_CATALOG("de", de),
    QUIRELET_CATALOG("es", es), QUIRELET_CATALOG("fr", fr),           QUIRELET_CATALOG("ru", ru),
    QUIRELET_CATALOG("bg", bg), QUIRELET_CATALOG("te", te),           QUIRELET_CATALOG("hu", hu),
    QUIRELET_CATALOG("uk", uk),
};
#undef QUIRELET_CATALOG

}  // namespace

// Codes compare byte for byte, so "pt-BR" finds nothing where "pt-br" does.
std::string_view compiled_catalog_text(std::string_view code) noexcept {
  for (const auto& catalog : kCatalogs) {
    // The length comes from the distance between the two symbols, so the text needs no terminating
    // zero.
    if (catalog.code == code) return {catalog.start, static_cast<std::size_t>(catalog.end - catalog.start)};
  }
  return {};
}

}  // namespace quirelet::ui
