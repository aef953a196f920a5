#include "quirelet/ui/shell/font_atlas.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui_freetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>

namespace quirelet::ui::shell {
namespace {

// Latin with its extensions, IPA and spacing marks, combining marks, Greek, Cyrillic, general
// punctuation, super- and subscripts, currency, letter-like symbols, arrows, mathematical
// operators, technical symbols, box drawing, geometric shapes, miscellaneous symbols and dingbats.
constexpr std::array<ImWchar, 17> kBaseRanges{0x0020, 0x036F, 0x0370, 0x052F, 0x1E00, 0x1FFF, 0x2000, 0x206F, 0x2070,
                                              0x20CF, 0x2100, 0x23FF, 0x2500, 0x27BF, 0xFFFD, 0xFFFD, 0};

const std::vector<std::string>* family_of(const FontSet& set, std::string_view family) {
  auto found = set.families.find(family);
  if (found == set.families.end()) found = set.families.find(kProportionalFamily);
  return found == set.families.end() ? nullptr : &found->second;
}

// The toolkit's FreeType builder asks for a font's size as its ascender minus descender (a
// "real dimension" request), not as its em. Faces with taller or shorter line metrics than the
// first font of a family would then draw their letters larger or smaller than the text beside
// them; each merged face is instead given the size at which its em equals the first font's.
class EmHeights {
 public:
  EmHeights() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  EmHeights(const EmHeights&) = delete;
  EmHeights& operator=(const EmHeights&) = delete;
  ~EmHeights() {
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }

  // (ascender − descender) / units per em of the font, as the builder's request reads them;
  // none for the toolkit's own font or a program FreeType refuses.
  std::optional<double> of(const std::string& name, const FontData& data) {
    const auto [found, added] = known_.try_emplace(name);
    if (added) found->second = measure(data);
    return found->second;
  }

 private:
  std::optional<double> measure(const FontData& data) const {
    if (library_ == nullptr || data.bytes.empty()) return std::nullopt;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library_, data.bytes.data(), static_cast<FT_Long>(data.bytes.size()), data.face_index,
                           &face) != 0) {
      return std::nullopt;
    }
    std::optional<double> ratio;
    const int height = face->ascender - face->descender;
    if (FT_IS_SCALABLE(face) && face->units_per_EM > 0 && height > 0) {
      ratio = static_cast<double>(height) / face->units_per_EM;
    }
    FT_Done_Face(face);
    return ratio;
  }

  FT_Library library_ = nullptr;
  std::map<std::string, std::optional<double>, std::less<>> known_;
};

// The toolkit copies every font program it is given, once for each font and size: a dozen sizes
// of a family behind which stand four Japanese faces held hundreds of megabytes of copies. The
// set's programs outlive every bake, so the atlas borrows them instead, added by the same steps
// as the toolkit's own but for the copy.
ImFont* add_borrowed_font(ImFontAtlas& atlas, ImFontConfig config, std::span<const std::uint8_t> program) {
  if (config.MergeMode && atlas.Fonts.empty()) return nullptr;
  // The atlas reads the program but never writes or frees it.
  config.FontData = const_cast<std::uint8_t*>(program.data());
  config.FontDataSize = static_cast<int>(program.size());
  config.FontDataOwnedByAtlas = false;
  if (!config.MergeMode) atlas.Fonts.push_back(IM_NEW(ImFont));
  config.DstFont = atlas.Fonts.back();
  if (config.DstFont->EllipsisChar == static_cast<ImWchar>(-1)) config.DstFont->EllipsisChar = config.EllipsisChar;
  atlas.ConfigData.push_back(config);
  atlas.ClearTexData();
  return config.DstFont;
}

}  // namespace

std::vector<ImWchar> glyph_ranges(const std::set<char32_t>& extra) {
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(kBaseRanges.data());
  for (const char32_t c : extra) {
    if (c > 0 && c <= 0xFFFF) builder.AddChar(static_cast<ImWchar>(c));
  }
  ImVector<ImWchar> built;
  builder.BuildRanges(&built);
  return {built.begin(), built.end()};
}

std::vector<ImFont*> bake_fonts(ImFontAtlas& atlas, const FontSet& set, std::span<const FontRequest> requests,
                                const std::vector<ImWchar>& ranges, float pixels_per_point) {
  atlas.Clear();
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  // CJK glyphs for a few sizes outgrow a narrow atlas quickly; a wide one packs them in fewer rows.
  atlas.TexDesiredWidth = 2048;
  EmHeights em_heights;
  std::vector<ImFont*> fonts;
  for (const FontRequest& request : requests) {
    ImFont* baked = nullptr;
    std::optional<double> first_height;
    if (const std::vector<std::string>* names = family_of(set, request.family)) {
      for (const std::string& name : *names) {
        const auto data = set.fonts.find(name);
        if (data == set.fonts.end()) continue;
        const std::optional<double> height = em_heights.of(name, data->second);
        if (baked == nullptr) first_height = height;
        ImFontConfig config;
        config.SizePixels = request.size * pixels_per_point;
        if (baked != nullptr && first_height && height) {
          config.SizePixels = static_cast<float>(config.SizePixels * *height / *first_height);
        }
        config.MergeMode = baked != nullptr;
        config.GlyphRanges = ranges.data();
        config.FontNo = static_cast<unsigned>(data->second.face_index);
        config.FontDataOwnedByAtlas = false;
        ImFont* added = nullptr;
        if (data->second.bytes.empty()) {
          added = atlas.AddFontDefault(&config);
        } else {
          added = add_borrowed_font(atlas, config, data->second.bytes);
        }
        if (baked == nullptr) baked = added;
      }
    }
    fonts.push_back(baked);
  }
  if (atlas.Build()) return fonts;
  // A program FreeType refuses fails the whole atlas; the toolkit's own font still draws text.
  atlas.Clear();
  ImFontConfig config;
  config.SizePixels = 13 * pixels_per_point;
  ImFont* fallback = atlas.AddFontDefault(&config);
  atlas.Build();
  return std::vector<ImFont*>(fonts.size(), fallback);
}

void apply_coverage_gamma(ImFontAtlas& atlas, float gamma) {
  if (gamma == 1 || atlas.TexPixelsAlpha8 == nullptr || atlas.TexWidth <= 0 || atlas.TexHeight <= 0) return;
  std::array<std::uint8_t, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = static_cast<std::uint8_t>(std::lround(255.0 * std::pow(static_cast<double>(i) / 255.0, gamma)));
  }
  const auto column = [&](float u) {
    return std::clamp(static_cast<int>(std::lround(u * atlas.TexWidth)), 0, atlas.TexWidth);
  };
  const auto row = [&](float v) {
    return std::clamp(static_cast<int>(std::lround(v * atlas.TexHeight)), 0, atlas.TexHeight);
  };
  for (const ImFont* font : atlas.Fonts) {
    for (const ImFontGlyph& glyph : font->Glyphs) {
      const int x0 = column(glyph.U0);
      const int y0 = row(glyph.V0);
      for (int y = y0; y < row(glyph.V1); ++y) {
        std::uint8_t* line = atlas.TexPixelsAlpha8 + static_cast<std::ptrdiff_t>(y) * atlas.TexWidth;
        for (int x = x0; x < column(glyph.U1); ++x) line[x] = table[line[x]];
      }
    }
  }
}

}  // namespace quirelet::ui::shell
