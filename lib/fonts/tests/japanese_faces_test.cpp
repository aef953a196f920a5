// The compiled-in Japanese faces: their table, the order of preference, and that the program
// bytes really are the fonts they claim to be.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "quirelet/fonts/japanese_faces.hpp"
#include "quirelet/pdf-interpret/font_blob.hpp"

namespace quirelet::fonts {
namespace {

// The glyph FreeType's preferred Unicode map gives `character`, 0 when none.
std::uint32_t unicode_glyph(std::span<const std::uint8_t> program, char32_t character) {
  // Asks FreeType so that the character map is read independently of the project's own font code.
  // A library that does not start, a program that does not open and an unmapped character all give
  // 0, the index of the missing glyph.
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return 0;
  FT_Face face = nullptr;
  std::uint32_t glyph = 0;
  // FreeType reads the program in place without copying it, so the bytes must stay alive until the
  // face is released. The face is released before the library that owns it.
  if (FT_New_Memory_Face(library, program.data(), static_cast<FT_Long>(program.size()), 0, &face) == 0) {
    glyph = FT_Get_Char_Index(face, character);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return glyph;
}

// Family and style together identify a face, since the two BIZ UDPGothic faces differ in style
// alone.
std::string label(const JapaneseFallbackFont* face) {
  return std::string(face->family) + " " + std::string(face->style);
}

std::vector<std::string> labels(const std::vector<const JapaneseFallbackFont*>& faces) {
  std::vector<std::string> out;
  for (const auto* face : faces) out.push_back(label(face));
  return out;
}

TEST(JapaneseFaces, TableHoldsTheFourFacesInOrderWithJapaneseAndLatin) {
  const auto faces = builtin_japanese_faces();
  std::vector<std::string> names;
  for (const auto& face : faces) {
    names.push_back(label(&face));
    EXPECT_TRUE(face.covers("Jpan") && face.covers("Latn")) << label(&face);
    // None of the faces may claim Simplified Chinese, which the interface list test below relies
    // on when it expects both wishes to agree.
    EXPECT_FALSE(face.covers("Hans"));
  }
  // Later tests pick faces by position, such as all[3] for BIZ UDMincho, so a change of order here
  // affects them too.
  EXPECT_EQ(names, (std::vector<std::string>{"Shippori Mincho Regular", "BIZ UDPGothic Regular", "BIZ UDPGothic Bold",
                                             "BIZ UDMincho Regular"}));
}

// One wish, serif or not and bold or not, with the complete list it should produce.
struct ChoiceCase {
  bool serif;
  bool bold;
  std::vector<std::string> expected;
};

class FallbackChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(FallbackChoice, ListsEveryFaceOnceInPreferenceOrder) {
  // Comparing complete lists also catches a face that is missing or listed twice, not just a wrong
  // first choice.
  EXPECT_EQ(labels(choose_fallback_face(GetParam().serif, GetParam().bold)), GetParam().expected);
}

// Covers all four combinations of the two flags. A plain sans wish puts the bold Gothic last,
// behind both Mincho faces, while a bold one puts it first with the regular Gothic next.
INSTANTIATE_TEST_SUITE_P(
    Wishes, FallbackChoice,
    ::testing::Values(
        ChoiceCase{true,
                   false,
                   {"Shippori Mincho Regular", "BIZ UDMincho Regular", "BIZ UDPGothic Regular", "BIZ UDPGothic Bold"}},
        // Bold does not change the serif list: no Mincho face has a bold member.
        ChoiceCase{true,
                   true,
                   {"Shippori Mincho Regular", "BIZ UDMincho Regular", "BIZ UDPGothic Regular", "BIZ UDPGothic Bold"}},
        ChoiceCase{false,
                   false,
                   {"BIZ UDPGothic Regular", "Shippori Mincho Regular", "BIZ UDMincho Regular", "BIZ UDPGothic Bold"}},
        ChoiceCase{
            false,
            true,
            {"BIZ UDPGothic Bold", "BIZ UDPGothic Regular", "Shippori Mincho Regular", "BIZ UDMincho Regular"}}));

TEST(JapaneseFaces, ChoiceFromAReducedTableKeepsTableOrderForWhatIsLeft) {
  const auto all = builtin_japanese_faces();
  // Without the Gothic faces, a sans wish falls back to the Mincho faces.
  const std::vector<JapaneseFallbackFont> minchos{all[3], all[0]};
  // The reduced table lists BIZ UDMincho first, yet Shippori Mincho leads the result, as it does
  // in the full serif list.
  EXPECT_EQ(labels(choose_fallback_face(false, true, minchos)),
            (std::vector<std::string>{"Shippori Mincho Regular", "BIZ UDMincho Regular"}));
  // A face with no scripts covers nothing, so it is left out even when that leaves the list empty.
  const std::vector<JapaneseFallbackFont> latin_only{{"Latin Face", "Regular", {}, {}}};
  EXPECT_TRUE(choose_fallback_face(true, false, latin_only).empty());
  EXPECT_TRUE(choose_fallback_face(false, false, {}).empty());
}

TEST(JapaneseFaces, SansFirstListPutsBizUdpGothicFirstAndKeepsOnlyJapaneseFaces) {
  EXPECT_EQ(labels(japanese_sans_first_faces()),
            (std::vector<std::string>{"BIZ UDPGothic Regular", "BIZ UDPGothic Bold", "Shippori Mincho Regular",
                                      "BIZ UDMincho Regular"}));
  static constexpr std::array<std::string_view, 1> kLatin{"Latn"};
  const auto all = builtin_japanese_faces();
  // The table is shuffled so that grouping shows apart from table order. The Gothic faces come
  // first, bold before regular as listed here, then the Mincho faces in their listed order. The
  // Latin face drops out.
  const std::vector<JapaneseFallbackFont> mixed{all[3], {"Latin Face", "Regular", kLatin, {}}, all[2], all[0], all[1]};
  EXPECT_EQ(labels(japanese_sans_first_faces(mixed)),
            (std::vector<std::string>{"BIZ UDPGothic Bold", "BIZ UDPGothic Regular", "BIZ UDMincho Regular",
                                      "Shippori Mincho Regular"}));
  EXPECT_TRUE(japanese_sans_first_faces({}).empty());
}

TEST(JapaneseFaces, InterfaceListPutsThePreferredScriptFirstThenBizUdpGothic) {
  const std::vector<std::string> built_in{"BIZ UDPGothic Regular", "BIZ UDPGothic Bold", "Shippori Mincho Regular",
                                          "BIZ UDMincho Regular"};
  // Without any Simplified Chinese face both wishes give the same list.
  EXPECT_EQ(labels(ui_cjk_face(false)), built_in);
  EXPECT_EQ(labels(ui_cjk_face(true)), built_in);
  static constexpr std::array<std::string_view, 1> kHans{"Hans"};
  static constexpr std::array<std::string_view, 1> kLatin{"Latn"};
  const auto all = builtin_japanese_faces();
  const std::vector<JapaneseFallbackFont> mixed{
      all[0], {"Noto Sans SC", "Regular", kHans, {}}, {"Latin Face", "Regular", kLatin, {}}, all[1]};
  // The Chinese wish moves the Hans face to the front. Behind it BIZ UDPGothic precedes Shippori
  // Mincho, although the table has them the other way round.
  EXPECT_EQ(labels(ui_cjk_face(true, mixed)),
            (std::vector<std::string>{"Noto Sans SC Regular", "BIZ UDPGothic Regular", "Shippori Mincho Regular"}));
  // Without that wish the Hans face moves to the end but stays available, while the face covering
  // only Latin is dropped in both lists.
  EXPECT_EQ(labels(ui_cjk_face(false, mixed)),
            (std::vector<std::string>{"BIZ UDPGothic Regular", "Shippori Mincho Regular", "Noto Sans SC Regular"}));
}

TEST(JapaneseFaces, EveryProgramOpensAndDrawsKanjiKanaAndLatin) {
  for (const auto& face : builtin_japanese_faces()) {
    SCOPED_TRACE(label(&face));
    const auto program = face_program(face);
    // The wrapped program must keep its full length, and stopping here avoids parsing a shortened
    // one.
    ASSERT_EQ(program.size(), face.data.size());
    const auto blob = pdf_interpret::OpenTypeFontBlob::create(program, 0);
    ASSERT_NE(blob, nullptr);
    // The threshold fails a face that has been cut down to a small set of glyphs.
    EXPECT_GT(blob->glyph_count(), 5000u);
    // 日 (kanji), あ (hiragana), A: each has a glyph with an outline.
    for (const char32_t character : {U'\u65E5', U'\u3042', U'A'}) {
      // The index comes from FreeType and the outline from the blob, so this also checks that both
      // number the glyphs alike. Zero would select the missing glyph, which may have an outline of
      // its own.
      const auto glyph = unicode_glyph(program.span(), character);
      ASSERT_NE(glyph, 0u) << static_cast<std::uint32_t>(character);
      EXPECT_FALSE(blob->glyph_outline(glyph).empty()) << static_cast<std::uint32_t>(character);
    }
  }
}

TEST(JapaneseFaces, CompiledInProgramIsWrappedOnceAndShared) {
  const auto& face = builtin_japanese_faces()[1];
  const auto first = face_program(face);
  const auto second = face_program(face);
  // Asks for the same block of memory, which equal contents in two copies would not satisfy.
  EXPECT_TRUE(first.same_block(second));
  // This view starts at the same address as the built-in program but is only 64 bytes long, so
  // sharing must not go by the address alone.
  const JapaneseFallbackFont copy_elsewhere{"Copy", "Regular", {}, face.data.first(64)};
  EXPECT_FALSE(face_program(copy_elsewhere).same_block(first));
  EXPECT_EQ(face_program(copy_elsewhere).size(), 64u);
}

}  // namespace
}  // namespace quirelet::fonts
