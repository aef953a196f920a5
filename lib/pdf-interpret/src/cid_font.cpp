// Type 0 fonts and ToUnicode maps are not read yet: a Type 0 dictionary does not load
// (RenderFont::load then draws with the default font) and no ToUnicode map is attached. The
// predefined CMaps they will use are served already.
#include "quirelet/pdf-interpret/cmap_predefined.hpp"
#include "quirelet/pdf-interpret/font.hpp"

namespace quirelet::pdf_interpret {

std::optional<base::SharedBytes> default_cmap_resolver(const CMapName& name) { return predefined_cmap_data(name); }

std::shared_ptr<const CMap> load_to_unicode(const SyntaxDict&, const CMapResolver&) {
  return nullptr;
}

std::optional<Type0Font> load_cid_font(const SyntaxDict&, const FontResolver&, const CMapResolver&) {
  return std::nullopt;
}

}  // namespace quirelet::pdf_interpret
