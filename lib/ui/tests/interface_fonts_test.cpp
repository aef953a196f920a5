// The interface fonts: the families and their fallback order, the search for the system's
// fallback font, and the toolkit fonts baked from the set, which must really hold the glyphs of
// every script the interface shows.
#include "quirelet/ui/theme/interface_fonts.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "quirelet/base/utf.hpp"
#include "quirelet/fonts/arabic_face.hpp"
#include "quirelet/fonts/glyph_outline.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/shell/font_atlas.hpp"
#include "quirelet/ui/shell/missing_glyphs.hpp"
#include "quirelet/ui/text/catalog.hpp"
#include "quirelet/ui/text/language.hpp"
#include "quirelet/ui/theme/font_names.hpp"
#include "window_harness.hpp"

namespace quirelet::ui::theme {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu";

const Names kCjk{"BIZ UDPGothic Regular", "BIZ UDPGothic Bold", "Shippori Mincho Regular", "BIZ UDMincho Regular"};

Names with(Names front, const Names& back) {
  front.insert(front.end(), back.begin(), back.end());
  return front;
}

TEST(InterfaceFonts, FamiliesFallBackFromOurFontsToTheToolkitsAndTheCjkAndArabicFaces) {
  const shell::FontSet set = build_font_definitions(false);
  // The Arabic face follows the CJK ones in a build that carries it.
  const Names behind = fonts::has_arabic_face() ? with(kCjk, {"Amiri Regular"}) : kCjk;
  const Names proportional = with({"Inter", "toolkit-default"}, behind);
  EXPECT_EQ(set.families.at("proportional"), proportional);
  EXPECT_EQ(set.families.at("monospace"), with({"JetBrainsMono", "toolkit-default"}, behind));
  EXPECT_EQ(set.families.at("medium"), with({"Inter-Medium"}, proportional));
  EXPECT_EQ(set.families.at("semibold"), with({"Inter-SemiBold"}, proportional));
  EXPECT_EQ(set.families.at("bold"), with({"Inter-Bold"}, proportional));
  for (const auto& [family, names] : set.families) {
    for (const std::string& name : names) {
      ASSERT_TRUE(set.fonts.contains(name)) << family << " lists " << name;
      if (name != "toolkit-default") {
        EXPECT_GT(set.fonts.at(name).bytes.size(), 100'000U) << name;
      }
    }
  }
  // Only the CJK faces depend on the preference, and none of ours is Simplified Chinese.
  EXPECT_EQ(build_font_definitions(true).families, set.families);
}

TEST(InterfaceFonts, TheSystemFallbackEndsEveryFamilyWhenThereIsOne) {
  const shell::FontSet set = interface_fonts(false);
  const bool found = SystemFontLoader::font().has_value();
  for (const auto& [family, names] : set.families) {
    EXPECT_EQ(names.back() == kSystemFallbackFont, found) << family;
  }
  EXPECT_EQ(set.fonts.contains(std::string(kSystemFallbackFont)), found);
}

// The system's Simplified Chinese face stands after the Japanese faces, and ahead of them when
// Simplified Chinese is preferred.
TEST(InterfaceFonts, PreferringSimplifiedChinesePutsTheChineseFaceBeforeTheJapaneseOnes) {
  if (!SystemFontLoader::simplified_chinese_font()) GTEST_SKIP() << "no installed font covers Simplified Chinese";
  for (const bool prefer : {false, true}) {
    SCOPED_TRACE(prefer);
    const shell::FontSet set = interface_fonts(prefer);
    for (const auto& [family, names] : set.families) {
      const auto han = std::ranges::find(names, kSystemHanFont);
      const auto japanese = std::ranges::find(names, kCjk.front());
      ASSERT_NE(han, names.end()) << family;
      ASSERT_NE(japanese, names.end()) << family;
      EXPECT_EQ(han < japanese, prefer) << family;
    }
  }
}

// A font collection made of whole font files: each file's table offsets move by its place.
std::vector<std::uint8_t> collection_of(const std::vector<std::vector<std::uint8_t>>& faces) {
  const auto put32 = [](std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  const auto get32 = [](const std::vector<std::uint8_t>& in, std::size_t at) {
    return std::uint32_t{in[at]} << 24 | std::uint32_t{in[at + 1]} << 16 | std::uint32_t{in[at + 2]} << 8 | in[at + 3];
  };
  std::vector<std::uint8_t> out(12 + 4 * faces.size());
  std::memcpy(out.data(), "ttcf", 4);
  put32(out, 4, 0x00010000);
  put32(out, 8, static_cast<std::uint32_t>(faces.size()));
  for (std::size_t f = 0; f < faces.size(); ++f) {
    while (out.size() % 4 != 0) out.push_back(0);
    const std::size_t base = out.size();
    put32(out, 12 + 4 * f, static_cast<std::uint32_t>(base));
    out.insert(out.end(), faces[f].begin(), faces[f].end());
    const std::size_t tables = std::size_t{faces[f][4]} << 8 | faces[f][5];
    for (std::size_t t = 0; t < tables; ++t) {
      const std::size_t record = base + 12 + 16 * t + 8;
      put32(out, record, get32(out, record) + static_cast<std::uint32_t>(base));
    }
  }
  return out;
}

std::vector<std::uint8_t> file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct SearchCase {
  std::string name;
  std::map<std::string, std::string> environment;  // "@" stands for the scratch folder
  // Files under the scratch folder: "arabic" (a face with the alef), "latin" (one without it),
  // "collection" (latin, latin, arabic), "folder" (a directory of that name), "link" (a link
  // to the arabic font).
  std::map<std::string, std::string> files;
  bool platform_offers_arabic = false;
  std::optional<std::string> found;  // file name under the scratch folder, or "platform"
  int face_index = 0;
};

class SystemFontSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SystemFontSearch, FindsTheFirstUsableFaceWithTheAlef) {
  if (!fs::exists(kDejaVu / "DejaVuSans.ttf") || !fs::exists(kDejaVu / "DejaVuSerif.ttf")) {
    GTEST_SKIP() << "fonts-dejavu-core is not installed";
  }
  const SearchCase& c = GetParam();
  const ui::testing::ScratchFolder scratch;
  const fs::path root = scratch.path();
  const auto arabic = file_bytes(kDejaVu / "DejaVuSans.ttf");
  const auto latin = file_bytes(kDejaVu / "DejaVuSerif.ttf");
  for (const auto& [path, kind] : c.files) {
    const fs::path file = root / path;
    if (kind == "arabic") write_file(file, arabic);
    if (kind == "latin") write_file(file, latin);
    if (kind == "collection") write_file(file, collection_of({latin, latin, arabic}));
    if (kind == "folder") fs::create_directories(file);
    if (kind == "link") {
      write_file(root / "elsewhere.ttf", arabic);
      fs::create_directories(file.parent_path());
      fs::create_symlink(root / "elsewhere.ttf", file);
    }
  }
  const fs::path platform_font = kDejaVu / "DejaVuSans.ttf";
  SystemFontPlaces places{[&](const char* name) -> std::optional<std::string> {
                            const auto found = c.environment.find(name);
                            if (found == c.environment.end()) return std::nullopt;
                            std::string value = found->second;
                            if (value.starts_with("@")) value = (root / value.substr(1)).string();
                            return value;
                          },
                          [&]() -> std::optional<fs::path> {
                            if (c.platform_offers_arabic) return platform_font;
                            return std::nullopt;
                          }};
  const auto font = SystemFontLoader::search(places);
  if (!c.found) {
    EXPECT_FALSE(font.has_value()) << font->path;
    return;
  }
  ASSERT_TRUE(font.has_value());
  EXPECT_EQ(font->path, *c.found == "platform" ? platform_font : root / *c.found);
  EXPECT_EQ(font->face_index, c.face_index);
  EXPECT_FALSE(font->bytes->empty());
}

INSTANTIATE_TEST_SUITE_P(
    Places, SystemFontSearch,
    ::testing::Values(
        SearchCase{"SegoeFirst",
                   {{"WINDIR", "@win"}},
                   {{"win/Fonts/segoeui.ttf", "arabic"}, {"win/Fonts/tahoma.ttf", "arabic"}},
                   false,
                   "win/Fonts/segoeui.ttf"},
        SearchCase{"TahomaWhenNoSegoe",
                   {{"WINDIR", "@win"}},
                   {{"win/Fonts/tahoma.ttf", "arabic"}},
                   false,
                   "win/Fonts/tahoma.ttf"},
        SearchCase{"SkipsAFaceWithoutTheAlef",
                   {{"WINDIR", "@win"}},
                   {{"win/Fonts/segoeui.ttf", "latin"}, {"win/Fonts/arial.ttf", "arabic"}},
                   false,
                   "win/Fonts/arial.ttf"},
        SearchCase{"SystemRootWhenNoWindir",
                   {{"SystemRoot", "@D/Windows"}},
                   {{"D/Windows/Fonts/arial.ttf", "arabic"}},
                   false,
                   "D/Windows/Fonts/arial.ttf"},
        SearchCase{"WindirBeforeSystemRoot",
                   {{"WINDIR", "@win"}, {"SystemRoot", "@other"}},
                   {{"other/Fonts/arial.ttf", "arabic"}},
                   false,
                   std::nullopt},
        SearchCase{"ThirdFaceOfACollection",
                   {{"WINDIR", "@win"}},
                   {{"win/Fonts/segoeui.ttf", "collection"}},
                   false,
                   "win/Fonts/segoeui.ttf",
                   2},
        SearchCase{"DirectoriesAndLinksAreSkipped",
                   {{"WINDIR", "@win"}},
                   {{"win/Fonts/segoeui.ttf", "folder"}, {"win/Fonts/tahoma.ttf", "link"}},
                   false,
                   std::nullopt},
        SearchCase{
            "ThePlatformsChoiceComesLast", {{"WINDIR", "@win"}}, {{"win/Fonts/arial.ttf", "latin"}}, true, "platform"},
        SearchCase{"TurnedOffByTheEnvironment",
                   {{"WINDIR", "@win"}, {"QUIRELET_SYSTEM_FONTS", "0"}},
                   {{"win/Fonts/segoeui.ttf", "arabic"}},
                   true,
                   std::nullopt},
        SearchCase{"AnyOtherValueSearches",
                   {{"WINDIR", "@win"}, {"QUIRELET_SYSTEM_FONTS", "00"}},
                   {{"win/Fonts/segoeui.ttf", "arabic"}},
                   false,
                   "win/Fonts/segoeui.ttf"},
        SearchCase{"NothingAnywhere", {}, {}, false, std::nullopt}),
    [](const auto& info) { return info.param.name; });

class BakedFonts : public ::testing::Test {
 protected:
  ImFontAtlas atlas;
};

TEST_F(BakedFonts, TheFamiliesDrawLatinJapaneseAndAskedForCharacters) {
  const shell::FontSet set = interface_fonts(false);
  const std::vector<shell::FontRequest> requests{
      {"proportional", 13}, {"monospace", 13}, {"semibold", 17}, {"nothing such", 11}, {"proportional", 11}};
  const auto ranges = shell::glyph_ranges({U'請', U'あ', U'ا', U'\U0001F600'});
  const auto fonts = shell::bake_fonts(atlas, set, requests, ranges, 1.5f);
  ASSERT_EQ(fonts.size(), requests.size());
  for (ImFont* font : fonts) {
    ASSERT_NE(font, nullptr);
    for (const ImWchar c :
         {ImWchar{'A'}, ImWchar{0x00E9}, ImWchar{0x0416}, ImWchar{0x03A9}, ImWchar{u'請'}, ImWchar{u'あ'}}) {
      EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << std::hex << c;
    }
    // Characters nobody asked for are not baked: whole CJK ranges would not fit the atlas.
    EXPECT_EQ(font->FindGlyphNoFallback(u'書'), nullptr);
    EXPECT_EQ(font->FindGlyphNoFallback(u'ا') != nullptr,
              SystemFontLoader::font().has_value() || fonts::has_arabic_face());
  }
  // Rasterised at size × pixels per point; monospace first from JetBrains Mono, the others from Inter.
  EXPECT_FLOAT_EQ(fonts[0]->FontSize, 13 * 1.5f);
  EXPECT_FLOAT_EQ(fonts[2]->FontSize, 17 * 1.5f);
  EXPECT_FLOAT_EQ(fonts[1]->FindGlyph('i')->AdvanceX, fonts[1]->FindGlyph('W')->AdvanceX);
  EXPECT_LT(fonts[0]->FindGlyph('i')->AdvanceX, fonts[0]->FindGlyph('W')->AdvanceX);
  // An unknown family is drawn as the proportional one.
  EXPECT_FLOAT_EQ(fonts[3]->FindGlyph('W')->AdvanceX, fonts[4]->FindGlyph('W')->AdvanceX);
  EXPECT_NE(fonts[3]->FindGlyph('W')->AdvanceX, fonts[1]->FindGlyph('W')->AdvanceX * 11 / 13);
}

// The light theme's text gamma lifts the partly covered edge pixels of every glyph and leaves
// fully covered and empty ones, and everything that is not a glyph (the toolkit's line
// textures and white pixel), as the rasteriser made them.
TEST_F(BakedFonts, CoverageGammaLiftsGlyphEdgesOnly) {
  const shell::FontSet set = interface_fonts(false);
  const std::vector<shell::FontRequest> requests{{"proportional", 13}, {"semibold", 17}};
  const auto fonts = shell::bake_fonts(atlas, set, requests, shell::glyph_ranges({}), 1.0f);
  ASSERT_NE(atlas.TexPixelsAlpha8, nullptr);
  const std::size_t size = static_cast<std::size_t>(atlas.TexWidth) * static_cast<std::size_t>(atlas.TexHeight);
  const std::vector<std::uint8_t> before(atlas.TexPixelsAlpha8, atlas.TexPixelsAlpha8 + size);
  std::vector<bool> in_glyph(size, false);
  for (const ImFont* font : fonts) {
    for (const ImFontGlyph& g : font->Glyphs) {
      for (int y = static_cast<int>(std::lround(g.V0 * atlas.TexHeight)); y < std::lround(g.V1 * atlas.TexHeight);
           ++y) {
        for (int x = static_cast<int>(std::lround(g.U0 * atlas.TexWidth)); x < std::lround(g.U1 * atlas.TexWidth);
             ++x) {
          in_glyph[static_cast<std::size_t>(y) * static_cast<std::size_t>(atlas.TexWidth) +
                   static_cast<std::size_t>(x)] = true;
        }
      }
    }
  }
  shell::apply_coverage_gamma(atlas, 0.75F);
  std::size_t lifted = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t was = before[i];
    const std::uint8_t now = atlas.TexPixelsAlpha8[i];
    if (!in_glyph[i] || was == 0 || was == 255) {
      ASSERT_EQ(now, was) << "pixel " << i;
      continue;
    }
    ASSERT_NEAR(now, 255.0 * std::pow(was / 255.0, 0.75), 0.5) << "pixel " << i;
    lifted += now > was ? 1 : 0;
  }
  EXPECT_GT(lifted, 100U);
  // Gamma 1 is the rasteriser's own mapping.
  const std::vector<std::uint8_t> lifted_pixels(atlas.TexPixelsAlpha8, atlas.TexPixelsAlpha8 + size);
  shell::apply_coverage_gamma(atlas, 1.0F);
  EXPECT_TRUE(std::equal(lifted_pixels.begin(), lifted_pixels.end(), atlas.TexPixelsAlpha8));
}

// The language list names every language in its own script: each name's characters are drawn
// by a face of the family, none by the toolkit's stand-in for a missing glyph. Telugu is left
// out: it needs a shaping engine the toolkit's text drawing lacks, and a font this system may
// not have.
TEST_F(BakedFonts, EveryLanguageNameHasItsGlyphs) {
  if (!SystemFontLoader::simplified_chinese_font()) GTEST_SKIP() << "no installed font covers Simplified Chinese";
  const shell::FontSet set = interface_fonts(false);
  std::set<char32_t> characters;
  std::vector<const UiLanguage*> shown;
  for (const UiLanguage& language : ui_languages()) {
    if (language.code() != "te") shown.push_back(&language);
  }
  for (const UiLanguage* language : shown) {
    base::for_each_code_point(language->native_name(), [&](char32_t c) { characters.insert(c); });
  }
  const std::vector<shell::FontRequest> requests{{"proportional", 13}, {"medium", 13}};
  const auto fonts = shell::bake_fonts(atlas, set, requests, shell::glyph_ranges(characters), 1.0f);
  for (ImFont* font : fonts) {
    ASSERT_NE(font, nullptr);
    for (const UiLanguage* language : shown) {
      base::for_each_code_point(language->native_name(), [&](char32_t c) {
        EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
            << language->native_name() << " U+" << std::hex << static_cast<std::uint32_t>(c);
      });
    }
  }
}

// A merged face's letter must stand beside the Latin text at the size its own design gives it
// relative to the em: the ratio of its ink height to a Latin capital's, read from the outlines
// of both fonts, is what the baked glyphs must show.
TEST_F(BakedFonts, MergedFacesDrawTheirLettersWithTheLatinEm) {
  const shell::FontSet set = build_font_definitions(false);
  const struct {
    std::string font;
    char32_t letter;
  } cases[] = {{"BIZ UDPGothic Regular", U'\u65E5'},  // 日
               {"BIZ UDPGothic Regular", U'\u56FD'},  // 国
               {"BIZ UDPGothic Regular", U'\u30A2'},  // ア
               {std::string(kArabicFont), U'\u0627'}};
  std::set<char32_t> letters;
  for (const auto& c : cases) letters.insert(c.letter);
  const auto ranges = shell::glyph_ranges(letters);
  constexpr float kPixels = 64;
  const auto baked =
      shell::bake_fonts(atlas, set, std::vector<shell::FontRequest>{{"proportional", kPixels}}, ranges, 1);
  ASSERT_NE(baked[0], nullptr);
  const auto ink_em = [&](std::string_view font, char32_t c) -> std::optional<double> {
    const auto data = set.fonts.find(font);
    if (data == set.fonts.end()) return std::nullopt;
    const auto face = fonts::OutlineFace::open(data->second.bytes);
    if (!face) return std::nullopt;
    const auto glyph = fonts::font_glyph_id(*face, c);
    if (!glyph) return std::nullopt;
    const auto outline = fonts::glyph_outline_by_id(*face, *glyph, 0);
    if (!outline) return std::nullopt;
    return outline->ymax - outline->ymin;
  };
  const auto ink_pixels = [&](char32_t c) {
    const ImFontGlyph* g = baked[0]->FindGlyphNoFallback(static_cast<ImWchar>(c));
    return g == nullptr ? 0.0 : static_cast<double>(g->Y1 - g->Y0);
  };
  const std::optional<double> capital = ink_em(kInterFont, U'H');
  ASSERT_TRUE(capital.has_value());
  for (const auto& c : cases) {
    const std::optional<double> letter = ink_em(c.font, c.letter);
    if (!letter) {
      EXPECT_FALSE(set.fonts.contains(c.font)) << c.font;
      continue;
    }
    const double tall = ink_pixels(c.letter);
    const double capital_pixels = ink_pixels(U'H');
    ASSERT_GT(tall, 10) << c.font;
    ASSERT_GT(capital_pixels, 10);
    const double expected = *letter / *capital;
    // Each bitmap's height may be off by a pixel and a half of rounding and hinting.
    EXPECT_NEAR(tall / capital_pixels, expected, expected * (1.5 / tall + 1.5 / capital_pixels))
        << c.font << " U+" << std::hex << std::uint32_t{c.letter};
  }
}

// Painted texts never reach the tree, so the fonts are made ready for every character of the
// language's translations; each of them must then really be drawn by one of the built-in fonts.
TEST_F(BakedFonts, EveryCharacterOfTheTranslationsHasAGlyph) {
  for (const std::string_view code : {"ja", "de", "fr", "es", "cs", "pt-br", "hu", "ru", "bg", "uk"}) {
    const UiLanguage* language = UiLanguage::find(code);
    ASSERT_NE(language, nullptr) << code;
    const std::set<char32_t> characters = translation_characters(language->catalog());
    const shell::FontSet set = build_font_definitions(prefers_simplified_chinese(*language));
    const auto ranges = shell::glyph_ranges(characters);
    const auto fonts = shell::bake_fonts(atlas, set, std::vector<shell::FontRequest>{{"proportional", 13}}, ranges, 1);
    ASSERT_NE(fonts[0], nullptr);
    std::string lacking;
    for (const char32_t c : characters) {
      if (c <= U' ' || c > 0xFFFF) continue;
      if (fonts[0]->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr) base::append_utf8(lacking, c);
    }
    EXPECT_EQ(lacking, "") << code;
  }
}

TEST_F(BakedFonts, AProgramFreeTypeRefusesLeavesTheToolkitsFont) {
  static const std::vector<std::uint8_t> kGarbage(4096, 0x5A);
  shell::FontSet set;
  shell::register_font(set, "broken", kGarbage);
  set.families["proportional"] = {"broken"};
  const auto ranges = shell::glyph_ranges({});
  const auto fonts = shell::bake_fonts(atlas, set, std::vector<shell::FontRequest>{{"proportional", 13}}, ranges, 1);
  ASSERT_EQ(fonts.size(), 1U);
  ASSERT_NE(fonts[0], nullptr);
  EXPECT_NE(fonts[0]->FindGlyphNoFallback('A'), nullptr);
  EXPECT_TRUE(atlas.IsBuilt());
}

// Every size of every family reads the one program the set holds: a copy per font and size
// of four Japanese faces came to hundreds of megabytes. A bake over another keeps that so,
// and a fresh atlas frees nothing of the set's.
TEST_F(BakedFonts, EveryFontOfTheAtlasReadsTheSetsOwnProgramsWithoutCopies) {
  const shell::FontSet set = build_font_definitions(false);
  const std::vector<shell::FontRequest> requests{
      {"proportional", 13}, {"semibold", 18}, {"semibold", 24}, {"medium", 13}, {"monospace", 12}};
  const auto ranges = shell::glyph_ranges({U'請'});
  for (int bake = 0; bake < 2; ++bake) {
    const auto fonts = shell::bake_fonts(atlas, set, requests, ranges, 1.25f);
    ASSERT_TRUE(atlas.IsBuilt());
    for (const ImFont* font : fonts) EXPECT_NE(font->FindGlyphNoFallback(u'請'), nullptr);
    std::size_t faces = 0;
    for (const ImFontConfig& config : atlas.ConfigData) {
      if (config.FontData == nullptr || config.FontDataOwnedByAtlas) continue;
      const bool from_set = std::ranges::any_of(set.fonts, [&](const auto& named) {
        return !named.second.bytes.empty() && named.second.bytes.data() == config.FontData &&
               named.second.bytes.size() == static_cast<std::size_t>(config.FontDataSize);
      });
      EXPECT_TRUE(from_set) << config.Name;
      ++faces;
    }
    // Only the toolkit's own font, compressed inside it, is unpacked into memory the atlas owns.
    const auto owned =
        std::ranges::count_if(atlas.ConfigData, [](const ImFontConfig& c) { return c.FontDataOwnedByAtlas; });
    EXPECT_LE(static_cast<std::size_t>(owned), requests.size());
    EXPECT_GE(faces, requests.size() * 4);
  }
}

TEST_F(BakedFonts, TheFrameAsksForTheCharactersItsTextsLackUntilTheFontsHaveThem) {
  const shell::FontSet set = build_font_definitions(false);
  kit::AccessTree tree;
  tree.nodes[1].label = "Save \u201cinvoice\u201d";
  tree.nodes[2].value = "請求書.pdf";
  tree.nodes[3].description = "ASCII only";
  auto ranges = shell::glyph_ranges({});
  auto fonts = shell::bake_fonts(atlas, set, std::vector<shell::FontRequest>{{"proportional", 13}}, ranges, 1);
  EXPECT_EQ(kit::glyphs_missing_from(tree, *fonts[0]), (std::set<char32_t>{U'請', U'求', U'書'}));
  ranges = shell::glyph_ranges(kit::glyphs_missing_from(tree, *fonts[0]));
  fonts = shell::bake_fonts(atlas, set, std::vector<shell::FontRequest>{{"proportional", 13}}, ranges, 1);
  EXPECT_TRUE(kit::glyphs_missing_from(tree, *fonts[0]).empty());
}

TEST_F(BakedFonts, ArabicTextsAskForTheJoinedFormsTheyAreDrawnIn) {
  const shell::FontSet set = build_font_definitions(false);
  kit::AccessTree tree;
  // سلام: seen initial, lam-alef final, meem isolated, beside the letters as they are named.
  tree.nodes[1].label = "\u0633\u0644\u0627\u0645.pdf";
  auto ranges = shell::glyph_ranges({});
  auto fonts = shell::bake_fonts(atlas, set, std::vector<shell::FontRequest>{{"proportional", 13}}, ranges, 1);
  const std::set<char32_t> wanted{U'\u0633', U'\u0644', U'\u0627', U'\u0645', U'\uFEB3', U'\uFEFC', U'\uFEE1'};
  EXPECT_EQ(kit::glyphs_missing_from(tree, *fonts[0]), wanted);
  ranges = shell::glyph_ranges(wanted);
  fonts = shell::bake_fonts(atlas, set, std::vector<shell::FontRequest>{{"proportional", 13}}, ranges, 1);
  // The compiled-in Arabic face holds every one of them.
  if (set.fonts.contains(std::string(kArabicFont))) {
    EXPECT_TRUE(kit::glyphs_missing_from(tree, *fonts[0]).empty());
  }
}

// What a frame drew with no glyph is read back from its draw data: each such character is drawn
// as the replacement mark, which a real question mark beside it is not.
TEST_F(BakedFonts, CharactersDrawnWithNoGlyphAreCountedFromTheDrawnFrame) {
  const shell::FontSet set = build_font_definitions(false);
  const auto ranges = shell::glyph_ranges({});
  const auto fonts = shell::bake_fonts(atlas, set, std::vector<shell::FontRequest>{{"proportional", 13}}, ranges, 1);
  ASSERT_NE(fonts[0], nullptr);
  ASSERT_EQ(fonts[0]->FallbackChar, 0xFFFD) << "the fonts have no replacement mark to tell missing glyphs by";
  struct Case {
    const char* text;
    std::size_t missing;
  };
  // Telugu has no built-in face; a character past U+FFFF is beyond the toolkit's 16-bit ones.
  const Case cases[] = {{"Save as PDF?", 0}, {"\u0C38\u0C47\u0C35\u0C4D", 4}, {"A\U0001F600B \u0C15?", 2}, {"", 0}};
  for (const Case& c : cases) {
    ImDrawListSharedData shared;
    shared.TexUvWhitePixel = atlas.TexUvWhitePixel;
    shared.ClipRectFullscreen = ImVec4(0, 0, 800, 600);
    shared.Font = fonts[0];
    shared.FontSize = fonts[0]->FontSize;
    ImDrawList list(&shared);
    list._ResetForNewFrame();
    list.PushClipRectFullScreen();
    list.PushTextureID(atlas.TexID);
    list.AddRectFilled(ImVec2(0, 0), ImVec2(50, 20), IM_COL32_WHITE);
    list.AddText(fonts[0], 13, ImVec2(10, 10), IM_COL32_BLACK, c.text);
    ImDrawList* lists[] = {&list};
    ImDrawData data;
    data.Valid = true;
    data.CmdLists = lists;
    data.CmdListsCount = 1;
    const shell::MissingGlyphs found = shell::missing_glyphs_drawn(data, atlas);
    EXPECT_EQ(found.drawn, c.missing) << c.text;
    EXPECT_EQ(found.fonts_without_mark, 0U);
  }
}

}  // namespace
}  // namespace quirelet::ui::theme
