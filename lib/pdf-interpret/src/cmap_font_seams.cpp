// Where the CMap parser meets the font model: the interpreter settings' CMap resolver answers
// usecmap, and a CMap's CIDSystemInfo becomes a character collection.
#include <utility>

#include "cmap_program.hpp"
#include "quirelet/pdf-interpret/cmap.hpp"
#include "quirelet/pdf-interpret/font.hpp"

namespace quirelet::pdf_interpret {

std::expected<CMap, CMapError> parse_cmap(std::span<const std::uint8_t> data, const CMapResolver& used_cmaps) {
  return read_cmap_data(data, [&used_cmaps](std::span<const std::uint8_t> name) {
    return used_cmaps(CMapName{{name.begin(), name.end()}});
  });
}

std::optional<CharacterCollection> CMap::collection() const {
  if (!system_info_) return std::nullopt;
  return CharacterCollection::from_parts(system_info_->registry, system_info_->ordering, system_info_->supplement);
}

}  // namespace quirelet::pdf_interpret
