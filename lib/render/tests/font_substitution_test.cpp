// The render service's font resolver: which queries get a built-in Japanese face, which one,
// and that a page naming a Japanese font it does not embed is drawn with it.
#include "../src/font_substitution.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "quirelet/pdf-raster/render_page.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::render {
namespace {

using fonts::JapaneseFallbackFont;
using pdf_interpret::CharacterCollection;
using pdf_interpret::FontProgram;
using pdf_interpret::FontQuery;
using pdf_interpret::FontRequest;
using pdf_interpret::FontResolver;

// Builds a fallback query from a name and traits, by default weight 400 and neither serif nor
// bold. The collection keeps the request's own default; a test that needs another one writes it in
// afterwards.
FontQuery named(std::optional<std::string> name, std::uint32_t weight = 400, bool serif = false, bool bold = false) {
  FontRequest request;
  request.base_font = std::move(name);
  request.weight = weight;
  request.serif = serif;
  request.bold = bold;
  return FontQuery{FontQuery::Fallback{std::move(request)}};
}

// "Family Style" of the built-in face whose shared program `program` is, or "default" for
// the wrapped resolver's own answer to `query`.
std::string answered_by(const std::optional<FontProgram>& program, const FontQuery& query) {
  if (!program) return "nothing";
  EXPECT_EQ(program->face_index, 0u);
  for (const auto& face : fonts::builtin_japanese_faces()) {
    if (fonts::face_program(face).same_block(program->bytes))
      return std::string(face.family) + " " + std::string(face.style);
  }
  // Asks the default resolver again and compares blocks, not contents, so this relies on it
  // handing out the same shared block for the same query. A separate copy of equal bytes would end
  // up as "unknown".
  const auto expected = pdf_interpret::default_font_resolver(query);
  if (expected && expected->bytes.same_block(program->bytes) && expected->face_index == program->face_index) {
    return "default";
  }
  // No test expects this label, so a program from anywhere else fails the comparison and the word
  // shows up in the failure message.
  return "unknown";
}

// The name and traits that go into one query, and the label answered_by must return for it.
struct NameCase {
  std::optional<std::string> name;
  std::uint32_t weight;
  bool serif;
  bool bold;
  const char* face;
};

class SubstitutedName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SubstitutedName, GetsTheFaceItsNameAndTraitsCallFor) {
  const auto& c = GetParam();
  const auto query = named(c.name, c.weight, c.serif, c.bold);
  EXPECT_EQ(answered_by(substitute_font(FontResolver())(query), query), c.face);
}

constexpr const char* kMincho = "BIZ UDMincho Regular";
constexpr const char* kGothic = "BIZ UDPGothic Regular";
constexpr const char* kGothicBold = "BIZ UDPGothic Bold";

// The rows pin thresholds and precedence. "SampleKakuGo-W5" stays regular at weight 599 and turns
// bold at 600, while the bold flag does the same at weight 400. A Gothic name wins over the serif
// flag, and in "MinGothic" the Mincho part wins. A name without a known key, or no name, leaves
// the choice to the serif flag. Mincho has one weight here: even 900 gives the regular face.
INSTANTIATE_TEST_SUITE_P(
    Names, SubstitutedName,
    ::testing::Values(
        NameCase{"SampleMin-Light", 400, false, false, kMincho}, NameCase{"SampleMin-Light", 700, false, true, kMincho},
        NameCase{"Sample-Mincho", 900, true, false, kMincho}, NameCase{"SampleKakuGo-W5", 400, false, false, kGothic},
        NameCase{"SampleKakuGo-W5", 600, false, false, kGothicBold},
        NameCase{"SampleKakuGo-W5", 599, true, false, kGothic},
        NameCase{"Sample-PGothic", 400, true, true, kGothicBold},
        NameCase{"SampleKozGo-Medium", 400, true, false, kGothic}, NameCase{"MARU-Folk", 400, true, false, kGothic},
        NameCase{"Kaku-W3", 400, true, false, kGothic}, NameCase{"MinGothic", 700, false, false, kMincho},
        NameCase{"Plain-Face", 400, true, false, kMincho}, NameCase{"Plain-Face", 400, false, false, kGothic},
        NameCase{"Plain-Face", 400, false, true, kGothicBold}, NameCase{std::nullopt, 400, true, false, kMincho},
        NameCase{std::nullopt, 800, false, false, kGothicBold},
        // Only ASCII letters are folded: full-width letters match no key.
        NameCase{"\xEF\xBC\xAD\xEF\xBC\xA9\xEF\xBC\xAE", 400, false, false, kGothic},
        NameCase{"\xC3\x89MIN", 400, false, false, kMincho}));

TEST(FontSubstitution, StandardQueriesAndOtherScriptsGoToTheWrappedResolverUnchanged) {
  const auto resolver = substitute_font(FontResolver());
  const FontQuery standard{FontQuery::Standard{pdf_interpret::StandardFont::TimesBold}};
  EXPECT_EQ(answered_by(resolver(standard), standard), "default");

  struct CollectionCase {
    CharacterCollection::Kind kind;
    const char* face;
  };
  for (const auto& c : {CollectionCase{CharacterCollection::Kind::GB1, "default"},
                        CollectionCase{CharacterCollection::Kind::CNS1, "default"},
                        CollectionCase{CharacterCollection::Kind::Korea1, "default"},
                        CollectionCase{CharacterCollection::Kind::Other, "default"},
                        CollectionCase{CharacterCollection::Kind::Japan1, kMincho},
                        CollectionCase{CharacterCollection::Kind::Identity, kMincho}}) {
    // The name and the serif flag are the same for each case, so only the collection can change
    // the answer; the flag also makes Mincho the face expected where substitution applies.
    auto query = named("STSong-Light", 400, true);
    std::get<FontQuery::Fallback>(query.value).request.collection = CharacterCollection{c.kind, {}, {}, 2};
    EXPECT_EQ(answered_by(resolver(query), query), c.face) << static_cast<int>(c.kind);
  }
}

TEST(FontSubstitution, WrappedResolverDecidesWhatAPassedOnQueryGets) {
  // A wrapped resolver that knows no fonts: a passed-on query gets nothing, a Japanese one a face.
  const auto resolver = substitute_font(
      FontResolver(FontResolver::Function([](const FontQuery&) { return std::optional<FontProgram>(); })));
  // The empty answer shows that the standard query reached the wrapped resolver and that no
  // built-in face was put in its place.
  EXPECT_FALSE(resolver(FontQuery{FontQuery::Standard{pdf_interpret::StandardFont::Symbol}}));
  // The wrapped resolver returns nothing for any query, so a value here can come only from the
  // substitution.
  EXPECT_TRUE(resolver(named("Ryumin-Light")));
}

TEST(FontSubstitution, TablesWithoutTheUsualFacesFallBackInOrder) {
  // Faces are picked below by position, so the cases depend on the order of the built-in table and
  // need at least four entries. For example, all[2] has to be BIZ UDPGothic Bold, since it is the
  // only face in gothic_only and the expected answer there.
  const auto all = fonts::builtin_japanese_faces();
  const FontResolver fallback;
  // Calls resolve_substituted_font directly because it takes the table as an argument. The queries
  // have weight 400 and no serif flag, so a Gothic name wishes for the regular weight.
  const auto face_of = [&](std::span<const JapaneseFallbackFont> faces, std::string_view name) {
    const auto query = named(std::string(name));
    return answered_by(resolve_substituted_font(fallback, query, faces), query);
  };
  // Gothic without the wished BIZ UDPGothic weight: the first of the sans-first list, so the
  // other weight before any Mincho, else the first face of the table. Mincho without BIZ
  // UDMincho: the first serif choice.
  const std::vector<JapaneseFallbackFont> no_gothic{all[3], all[0]};
  EXPECT_EQ(face_of(no_gothic, "Sample-Gothic"), kMincho);
  const std::vector<JapaneseFallbackFont> bold_gothic_last{all[0], all[2]};
  // The regular weight is missing, and the bold one is chosen although it stands last: the
  // preference list counts before the position in the table.
  EXPECT_EQ(face_of(bold_gothic_last, "Sample-Gothic"), kGothicBold);
  const std::vector<JapaneseFallbackFont> no_udmincho{all[1], all[0]};
  EXPECT_EQ(face_of(no_udmincho, "Sample-Mincho"), "Shippori Mincho Regular");
  const std::vector<JapaneseFallbackFont> gothic_only{all[2]};
  // A table with a single face still answers a Mincho query with that face; the query is not
  // passed on.
  EXPECT_EQ(face_of(gothic_only, "Sample-Mincho"), kGothicBold);
  // An empty table leaves nothing to substitute, so both kinds of name get the wrapped resolver's
  // answer.
  EXPECT_EQ(face_of({}, "Sample-Gothic"), "default");
  EXPECT_EQ(face_of({}, "Sample-Mincho"), "default");
}

TEST(FontSubstitution, ThreadsShareOneProgramPerFace) {
  const auto resolver = substitute_font(FontResolver());
  std::vector<std::optional<FontProgram>> answers(8);
  {
    // The jthread destructors join at the end of this block, so all eight answers are written
    // before they are read below. The vector must not be resized while the threads run.
    std::vector<std::jthread> threads;
    // The loop variable is a reference, so the capture refers to the vector's element and stays
    // valid after the iteration ends. Each thread writes its own element, which needs no lock.
    for (auto& answer : answers) threads.emplace_back([&] { answer = resolver(named("MS-PGothic")); });
  }
  for (const auto& answer : answers) {
    ASSERT_TRUE(answer);
    // Compares blocks and not bytes: a face loaded once per thread would have equal contents but
    // fail here.
    EXPECT_TRUE(answer->bytes.same_block(answers.front()->bytes));
  }
}

// A 60 x 60 page showing 日本 (two CIDs through UniJIS-UCS2-H) in a Type 0 font that embeds
// no program.
std::string japanese_page(std::string_view base_font) {
  // The dictionaries refer to each other by the order of these calls: catalog 1, page tree 2, page
  // 3, contents 4, Type 0 font 5, its descendant 6, descriptor 7. An object added in between
  // shifts the later numbers and breaks the references.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 60 60] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>");
  // Two two-byte codes at size 28, starting at x = 2. With the default width of 1000 each advances
  // 28 units, so the text ends at 2 + 28 + 28 = 58, inside the 60 unit wide page.
  pdf.add_stream("", "BT /F1 28 Tf 2 20 Td <65E5672C> Tj ET");
  pdf.add("<< /Type /Font /Subtype /Type0 /BaseFont /" + std::string(base_font) +
          " /Encoding /UniJIS-UCS2-H /DescendantFonts [6 0 R] >>");
  pdf.add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + std::string(base_font) +
          " /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> /FontDescriptor 7 0 R /DW 1000 >>");
  pdf.add("<< /Type /FontDescriptor /FontName /" + std::string(base_font) +
          " /Flags 4 /FontBBox [0 -120 1000 880] /ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 700 /StemV 80 >>");
  return pdf.build("/Root 1 0 R");
}

// Draws the first page into a buffer of four bytes per pixel. A file that does not open or has no
// pages gives an empty buffer, which the size assertion on the Mincho page would catch.
std::vector<std::uint8_t> render(const std::string& file, const pdf_interpret::InterpreterSettings& settings) {
  auto document = pdf_syntax::SyntaxDocument::open(base::SharedBytes(testing::byte_vector(file)), {});
  if (!document || document->pages().empty()) return {};
  const auto& page = document->pages().front();
  const pdf_raster::RasterSettings raster;
  const auto [width, height] = pdf_raster::output_size(page, raster);
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
  // A new cache for each call keeps glyphs drawn under one resolver from being reused under
  // another.
  auto cache = pdf_raster::new_render_cache();
  pdf_raster::render_page_with_annotations(page, cache, settings, raster, pixels);
  return pixels;
}

std::size_t inked_pixels(const std::vector<std::uint8_t>& pixels) {
  std::size_t inked = 0;
  // Only the first byte of each pixel is looked at, and a value below 128 counts as ink. The bound
  // i + 3 skips an incomplete last group and gives 0 for an empty buffer.
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) inked += pixels[i] < 128 ? 1 : 0;
  return inked;
}

TEST(FontSubstitution, PageWithAnUnembeddedJapaneseFontIsDrawnWithTheBuiltInFaces) {
  auto settings = pdf_interpret::InterpreterSettings::make_default();
  // Has to come before the resolver in settings is replaced, because this render is the baseline
  // without substitution.
  const auto plain = render(japanese_page("MS-Mincho"), settings);
  settings.font_resolver = substitute_font(settings.font_resolver);
  const auto mincho = render(japanese_page("MS-Mincho"), settings);
  const auto gothic = render(japanese_page("MS-Gothic"), settings);
  ASSERT_EQ(mincho.size(), 60u * 60 * 4);
  // The standard fonts have no kanji; the built-in faces draw both characters.
  EXPECT_LT(inked_pixels(plain), 10u);
  EXPECT_GT(inked_pixels(mincho), 60u);
  EXPECT_GT(inked_pixels(gothic), 60u);
  // The two pages differ only in the font name, so different pixels show that the name chose the
  // face.
  EXPECT_NE(mincho, gothic);
}

}  // namespace
}  // namespace quirelet::render
