/*
 * Stores a font's bytes under its name, replacing any earlier entry, and keeps their owner beside
 * them.
 */
#include "quirelet/ui/shell/font_set.hpp"

namespace quirelet::ui::shell {

void register_font(FontSet& set, std::string name, std::span<const std::uint8_t> bytes,
                   std::shared_ptr<const std::vector<std::uint8_t>> owner) {
  set.fonts.insert_or_assign(std::move(name), FontData{bytes, 0, std::move(owner)});
}

}  // namespace quirelet::ui::shell
