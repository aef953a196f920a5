#pragma once
// The toolkit's font definitions: font programs by name, and families as ordered lists of font
// names in which a glyph missing from one font is looked up in the next.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quirelet::ui::shell {

// The families every text style falls back to.
inline constexpr std::string_view kProportionalFamily = "proportional";
inline constexpr std::string_view kMonospaceFamily = "monospace";
// The toolkit's own font, which has no program bytes of ours.
inline constexpr std::string_view kToolkitDefaultFont = "toolkit-default";

struct FontData {
  std::span<const std::uint8_t> bytes;  // empty for the toolkit's own font
  int face_index = 0;
  // Holds bytes read at run time; compiled-in programs need no owner.
  std::shared_ptr<const std::vector<std::uint8_t>> owner;
};

struct FontSet {
  std::map<std::string, FontData, std::less<>> fonts;
  std::map<std::string, std::vector<std::string>, std::less<>> families;
};

// Adds `bytes` under `name` with face index 0, replacing data of the same name.
void register_font(FontSet& set, std::string name, std::span<const std::uint8_t> bytes,
                   std::shared_ptr<const std::vector<std::uint8_t>> owner = {});

}  // namespace quirelet::ui::shell
