/*
 * Checks how embedded and built-in font programs turn into glyph outlines, glyph ids and advances.
 * The Type 1 tests assemble a program from charstring operators, wrap it in a small PDF document
 * of stream, descriptor and font dictionary, and load it with load_type1_font, so parsing and
 * dictionary handling are exercised together. The CFF and TrueType tests open a blob directly and
 * compare it with known metrics or with its own raw tables. The StandardFontRecord tests depend on
 * state: a substitute's outline is stretched to the width of the code its glyph was last looked up
 * by, so the lookup has to come before the outline.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "font_fixture.hpp"
#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/pdf-interpret/glyph_lookup.hpp"
#include "quirelet/pdf-interpret/type1_program.hpp"
#include "type1_fixture.hpp"

namespace quirelet::pdf_interpret {
namespace {

using namespace testing;  // fixtures and charstring operator codes

// This font comes from the system, not from the test data, so the test that reads it first checks
// that it exists and skips otherwise.
const std::filesystem::path kTrueTypeFile = "/usr/share/javascript/pdf/web/standard_fonts/LiberationSans-Regular.ttf";

// Runs counter-clockwise from (x0, y0) when x0 < x1 and y0 < y1. The edge back to the start is
// left to ClosePath, because that is how the loaded outlines are expected to end; an extra LineTo
// would break the exact comparison.
Path square_path(double x0, double y0, double x1, double y1) {
  return {path_el::MoveTo{{x0, y0}}, path_el::LineTo{{x1, y0}}, path_el::LineTo{{x1, y1}}, path_el::LineTo{{x0, y1}},
          path_el::ClosePath{}};
}

// Gives {min x, min y, max x, max y} over the end points of the segments. Curve control points are
// ignored, so a curve that bulges past its end points is under-measured. An empty path returns the
// inverted start box (1e9 down to -1e9), which is why callers check for emptiness first.
std::array<double, 4> bounds(const Path& path) {
  std::array<double, 4> box{1e9, 1e9, -1e9, -1e9};
  const auto add = [&](const Point& p) {
    box = {std::min(box[0], p.x), std::min(box[1], p.y), std::max(box[2], p.x), std::max(box[3], p.y)};
  };
  for (const auto& element : path) {
    if (const auto* m = std::get_if<path_el::MoveTo>(&element)) add(m->p);
    if (const auto* l = std::get_if<path_el::LineTo>(&element)) add(l->p);
    if (const auto* c = std::get_if<path_el::CurveTo>(&element)) add(c->p3);
    if (const auto* q = std::get_if<path_el::QuadTo>(&element)) add(q->p2);
  }
  return box;
}

// Wraps a loaded font directly, without RenderFont::load and its cache. The font is taken by value
// and moved into shared ownership, so callers give up their copy with std::move.
RenderFont render_font(Type1Font font) {
  return RenderFont{false, std::make_shared<Type1Font>(std::move(font)), 1};
}

TEST(Type1Program, EmbeddedProgramsLoadAndDrawTheirCharstrings) {
  // Charstring operands precede their operator, and the moves and lines are relative. In "pair"
  // the pen is at (200, 200) when rmoveto 300 0 comes, so the second contour starts at (500, 200),
  // not at (300, 0). The 600 given to hsbw is the advance checked at the end.
  const struct {
    const char* name;
    std::vector<Type1Op> ops;
    Path expected;
  } cases[] = {
      {"square",
       {{0},
        {600},
        op(kHsbw),
        {100},
        {0},
        op(kRmoveto),
        {500},
        {0},
        op(kRlineto),
        {0},
        {500},
        op(kRlineto),
        {-500},
        {0},
        op(kRlineto),
        op(kClosepath),
        op(kEndchar)},
       square_path(100, 0, 600, 500)},
      // A second line to the same point draws nothing.
      {"twice",
       {{0},
        {600},
        op(kHsbw),
        {100},
        {0},
        op(kRmoveto),
        {500},
        {0},
        op(kRlineto),
        {0},
        {0},
        op(kRlineto),
        {0},
        {500},
        op(kRlineto),
        op(kClosepath),
        op(kEndchar)},
       {path_el::MoveTo{{100, 0}}, path_el::LineTo{{600, 0}}, path_el::LineTo{{600, 500}}, path_el::ClosePath{}}},
      // A last line back onto the start is left to the close.
      {"back",
       {{0},
        {600},
        op(kHsbw),
        {100},
        {0},
        op(kRmoveto),
        {500},
        {0},
        op(kRlineto),
        {0},
        {500},
        op(kRlineto),
        {-500},
        {-500},
        op(kRlineto),
        op(kClosepath),
        op(kEndchar)},
       {path_el::MoveTo{{100, 0}}, path_el::LineTo{{600, 0}}, path_el::LineTo{{600, 500}}, path_el::ClosePath{}}},
      // A move closed at once leaves nothing.
      {"dot", {{0}, {600}, op(kHsbw), {100}, {0}, op(kRmoveto), op(kClosepath), op(kEndchar)}, {}},
      // Two contours, the first ended by the second's move.
      {"pair",
       {{0},          {600},
        op(kHsbw),    {0},
        {0},          op(kRmoveto),
        {200},        {0},
        op(kRlineto), {0},
        {200},        op(kRlineto),
        {300},        {0},
        op(kRmoveto), {200},
        {0},          op(kRlineto),
        {0},          {-200},
        op(kRlineto), op(kClosepath),
        op(kEndchar)},
       {path_el::MoveTo{{0, 0}}, path_el::LineTo{{200, 0}}, path_el::LineTo{{200, 200}}, path_el::ClosePath{},
        path_el::MoveTo{{500, 200}}, path_el::LineTo{{700, 200}}, path_el::LineTo{{700, 0}}, path_el::ClosePath{}}},
  };
  // The cases share one program, so the glyph name has to lead to the right charstring among
  // several.
  std::vector<std::pair<std::string, std::vector<Type1Op>>> glyphs;
  for (const auto& c : cases) glyphs.emplace_back(c.name, c.ops);
  // Objects are added from the inside out, since each dictionary quotes the number that the
  // previous add returned: stream, then descriptor, then font.
  FontDocument doc;
  const int program = doc.add_stream("", type1_program(glyphs));
  const int descriptor =
      doc.add("<< /Type /FontDescriptor /FontName /Test /Flags 32 /FontFile " + std::to_string(program) + " 0 R >>");
  const int font = doc.add("<< /Type /Font /Subtype /Type1 /BaseFont /Test /FontDescriptor " +
                           std::to_string(descriptor) + " 0 R >>");
  auto loaded = load_type1_font(doc.dict(font), FontResolver(), CMapResolver());
  ASSERT_TRUE(loaded.has_value());
  const auto* type1 = std::get_if<Type1Font::Type1>(&loaded->program);
  ASSERT_NE(type1, nullptr) << "the FontFile program was not used";
  // Refers to the program object itself, not to the variant inside loaded. It therefore outlives
  // the move into render_font below, while the pointer type1 is not to be used after that move.
  const Type1Program& parsed = *type1->type1_program;
  // The built program holds one glyph beyond the listed cases, so ids cannot be taken from
  // positions in the table and are looked up by name instead.
  EXPECT_EQ(parsed.glyph_count(), std::size(cases) + 1);
  const RenderFont rendered = render_font(std::move(*loaded));
  // Read from the rendered font because loaded has been moved from by now.
  const auto& ids = std::get<Type1Font::Type1>(std::get<std::shared_ptr<Type1Font>>(rendered.kind)->program).glyph_ids;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto id = ids.find(c.name);
    ASSERT_NE(id, ids.end());
    EXPECT_EQ(parsed.glyph_name(id->second), c.name);
    EXPECT_EQ(rendered.glyph_outline(id->second, 0), c.expected);
    EXPECT_EQ(parsed.advance_width(id->second), 600.0F);
  }
  // Valid ids run from 0 to glyph_count() - 1; the first id past them must give an empty path
  // rather than fail.
  EXPECT_TRUE(parsed.glyph_outline(parsed.glyph_count()).empty());
}

TEST(Type1Program, SymbolicFontsUseTheProgramsOwnEncoding) {
  // The program's Encoding is StandardEncoding, so code 65 is its "A"; a symbolic font without
  // an Encoding entry has only that to go by.
  const std::vector<Type1Op> square = {{0}, {600},        op(kHsbw), {100}, {0},          op(kRmoveto),   {500},
                                       {0}, op(kRlineto), {0},       {500}, op(kRlineto), op(kClosepath), op(kEndchar)};
  FontDocument doc;
  // B is stored before A, against the order of their codes, so a lookup that mistook glyph order
  // for code order would swap the two.
  const int program = doc.add_stream("", type1_program({{"B", square}, {"A", square}}));
  // Flags 4 is the Symbolic bit of the font descriptor; the other embedded-program test uses 32,
  // Nonsymbolic.
  const int descriptor =
      doc.add("<< /Type /FontDescriptor /FontName /Test /Flags 4 /FontFile " + std::to_string(program) + " 0 R >>");
  const int font = doc.add("<< /Type /Font /Subtype /Type1 /BaseFont /Test /FontDescriptor " +
                           std::to_string(descriptor) + " 0 R >>");
  auto loaded = load_type1_font(doc.dict(font), FontResolver(), CMapResolver());
  ASSERT_TRUE(loaded.has_value());
  const RenderFont rendered = render_font(std::move(*loaded));
  const auto& ids = std::get<Type1Font::Type1>(std::get<std::shared_ptr<Type1Font>>(rendered.kind)->program).glyph_ids;
  ASSERT_TRUE(ids.contains("A"));
  EXPECT_EQ(rendered.glyph_for_code(65), ids.at("A"));
  EXPECT_EQ(rendered.glyph_for_code(66), ids.at("B"));
}

TEST(Type1Program, RefusesWhatIsNoType1Program) {
  // Three kinds of refusal: no bytes, a proper header whose encrypted part is empty, and a
  // well-formed font of another format, the built-in Helvetica that CffFontBlob opens elsewhere in
  // these tests.
  const std::string cases[] = {
      "",
      "%!PS-AdobeFont-1.0: Broken\ncurrentfile eexec\n",
      std::string(reinterpret_cast<const char*>(standard_font_program(StandardFont::Helvetica).span().data()),
                  standard_font_program(StandardFont::Helvetica).span().size()),
  };
  for (const auto& bytes : cases) {
    EXPECT_EQ(Type1Program::create(base::SharedBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))), nullptr);
  }
}

TEST(Type1Font, AnUnreadableFontFileTakesTheFlagsSubstitute) {
  // The flags are bits: 34 is 32 (Nonsymbolic) + 2 (Serif) and gives Times, 32 alone gives
  // Helvetica, and 1 (FixedPitch) gives Courier. BaseFont says Helvetica in each case, so the
  // Times and Courier rows prove that the flags, not the name, pick the substitute once the
  // embedded program fails to load.
  const struct {
    const char* flags;
    StandardFont expected;
  } cases[] = {{"34", StandardFont::TimesRoman}, {"32", StandardFont::Helvetica}, {"1", StandardFont::Courier}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    FontDocument doc;
    const int program = doc.add_stream("", "%!PS-AdobeFont-1.0: nothing more");
    const int descriptor = doc.add(std::string("<< /Type /FontDescriptor /Flags ") + c.flags + " /FontFile " +
                                   std::to_string(program) + " 0 R >>");
    const int font = doc.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FontDescriptor " +
                             std::to_string(descriptor) + " 0 R >>");
    const auto loaded = load_type1_font(doc.dict(font), FontResolver(), CMapResolver());
    ASSERT_TRUE(loaded.has_value());
    const auto* record = std::get_if<std::shared_ptr<StandardFontRecord>>(&loaded->program);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ((*record)->standard_font, c.expected);
    // The mark matters later: glyph outlines are stretched to the document's widths for
    // substituted records and left alone for exact ones.
    EXPECT_TRUE((*record)->substituted);
  }
}

TEST(CffFontBlob, StandardProgramsDrawInAThousandUnitEm) {
  // Glyph boxes of the core fonts' metrics; the built-in programs are metric-compatible clones,
  // so their outlines land within a few units of them.
  const struct {
    StandardFont font;
    const char* name;
    std::array<double, 4> box;
  } cases[] = {
      {StandardFont::Helvetica, "A", {14, 0, 654, 718}},
      {StandardFont::TimesRoman, "A", {15, 0, 706, 674}},
      {StandardFont::Courier, "H", {20, 0, 580, 562}},
      {StandardFont::HelveticaBold, "O", {44, -19, 734, 737}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto blob = CffFontBlob::create(standard_font_program(c.font));
    ASSERT_NE(blob, nullptr);
    const auto glyph = blob->glyph_for_name(c.name);
    ASSERT_TRUE(glyph.has_value());
    const Path path = blob->glyph_outline(*glyph);
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(std::holds_alternative<path_el::MoveTo>(path.front()));
    EXPECT_TRUE(std::holds_alternative<path_el::ClosePath>(path.back()));
    const auto box = bounds(path);
    // The tolerance of 25 units allows for differences between the clones and the core metrics,
    // yet still catches a wrong scale or a wrong glyph of clearly different size.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(box[i], c.box[i], 25.0) << i;
    EXPECT_TRUE(blob->glyph_outline(blob->glyph_count()).empty());
  }
}

// Walking the charset step by step visits every named glyph once, in glyph order, and the name
// lookup answers with the first glyph of each name.
TEST(CffFontBlob, CharsetWalkGivesEveryNamedGlyphInOrder) {
  const auto blob = CffFontBlob::create(standard_font_program(StandardFont::TimesRoman));
  ASSERT_NE(blob, nullptr);
  // Cursor of the walk. next_cff_glyph_name takes it by reference and moves it, so it must start
  // at 0 and not be changed in between.
  std::uint32_t next_glyph = 0;
  std::vector<std::uint32_t> walked;
  std::map<std::string, std::uint32_t> first_of_name;
  while (auto entry = next_cff_glyph_name(next_glyph, *blob)) {
    // After each step the cursor stands just past the glyph returned. Glyphs without a name are
    // stepped over inside the call and never reach the loop.
    EXPECT_EQ(next_glyph, entry->first + 1);
    EXPECT_EQ(blob->glyph_name(entry->first), entry->second);
    walked.push_back(entry->first);
    // try_emplace keeps the earlier id when a name comes up again, which is the answer
    // glyph_for_name has to give for repeated names.
    first_of_name.try_emplace(entry->second, entry->first);
  }
  EXPECT_EQ(next_glyph, blob->glyph_count());
  // Calling again after the end must keep giving nothing; the loop condition relies on that empty
  // result to stop.
  EXPECT_FALSE(next_cff_glyph_name(next_glyph, *blob));
  std::size_t named = 0;
  // Counts the named glyphs without the walk, so a walk that dropped some would show up as a
  // smaller size.
  for (std::uint32_t glyph = 0; glyph < blob->glyph_count(); ++glyph) named += blob->glyph_name(glyph) ? 1 : 0;
  EXPECT_EQ(walked.size(), named);
  // Guards against passing on an almost empty charset, where the comparisons above would hold
  // trivially.
  EXPECT_GT(named, 200U);
  EXPECT_TRUE(std::ranges::is_sorted(walked));
  for (const auto& [name, glyph] : first_of_name) EXPECT_EQ(blob->glyph_for_name(name), glyph) << name;
}

TEST(StandardFontRecord, StretchesSubstituteGlyphsToTheDocumentsWidths) {
  const auto blob = CffFontBlob::create(standard_font_program(StandardFont::Helvetica));
  ASSERT_NE(blob, nullptr);
  const std::uint32_t a = blob->glyph_for_name("A").value_or(0);
  // Glyph 0 stands for "not found" here, so a missing name and a real id of 0 both stop the test.
  ASSERT_NE(a, 0u);
  const Path plain = blob->glyph_outline(a);
  const struct {
    const char* label;
    bool substituted;
    std::optional<std::uint8_t> memo_code;  // the code glyph lookup selected the glyph by
    std::uint32_t glyph;
    // The quotient is formed in float and then widened. Formed in double it would differ by more
    // than the 1e-9 allowed below. Its value is about 0.8996, so a point at x = 500 moves to about
    // 449.8.
    double factor;  // 0: empty path expected
  } cases[] = {
      {"substitute width 600 for an advance of 667", true, 65, a, static_cast<double>(600.0F / 667.0F)},
      {"code outside the widths table", true, 66, a, 1.0},
      {"no code selected the glyph", true, std::nullopt, a, 1.0},
      {"exact standard font keeps its standard width", false, 65, a, 1.0},
      {"glyph 0", true, 65, 0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto dict =
        dict_of("<< /Type /Font /Subtype /Type1 /BaseFont /Foo /FirstChar 65 /LastChar 65 /Widths [600] >>");
    // Loaded afresh for each case, so a code remembered in one case cannot affect the next.
    auto record = load_standard_font(dict, StandardFont::Helvetica, c.substituted, FontResolver());
    ASSERT_TRUE(record.has_value());
    // Puts in by hand what a lookup by code would leave behind, so the outline is tested apart
    // from the lookup. With code 66 the table, which covers just 65, has no width to stretch to,
    // and the factor stays 1.
    if (c.memo_code) record->glyph_codes[c.glyph] = *c.memo_code;
    const Path path = record->glyph_outline(c.glyph);
    if (c.factor == 0) {
      EXPECT_TRUE(path.empty());
      continue;
    }
    ASSERT_EQ(path.size(), plain.size());
    const auto got = bounds(path);
    const auto want = bounds(plain);
    EXPECT_NEAR(got[0], want[0] * c.factor, 1e-9);
    EXPECT_NEAR(got[2], want[2] * c.factor, 1e-9);
    // Stretching is horizontal only, so the vertical bounds must match exactly, without a
    // tolerance.
    EXPECT_EQ(got[1], want[1]);
    EXPECT_EQ(got[3], want[3]);
  }
}

TEST(StandardFontRecord, RepeatedLookupsStretchToTheCodeLastShown) {
  // Two codes name the same glyph with different widths; looking a code up again (the answer
  // now remembered) must still make its width the one the outline is stretched to.
  const auto blob = CffFontBlob::create(standard_font_program(StandardFont::Helvetica));
  ASSERT_NE(blob, nullptr);
  const std::uint32_t a = blob->glyph_for_name("A").value_or(0);
  ASSERT_NE(a, 0u);
  // This is the right edge of the outline, not the advance. It scales by the same factor because
  // the stretch is about x = 0.
  const double plain_width = bounds(blob->glyph_outline(a))[2];
  const auto dict = dict_of(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Foo /FirstChar 65 /LastChar 66 /Widths [600 900]"
      " /Encoding << /Differences [65 /A /A] >> >>");
  const auto record = load_standard_font(dict, StandardFont::Helvetica, true, FontResolver());
  ASSERT_TRUE(record.has_value());
  // The order is the test. Codes 65 and 66 are each seen once, then repeated alternately and back
  // to back; 67 shows another glyph in between, and the return to 66 must still stretch by 900 /
  // 667. A width of 0 marks the code that must not select "A".
  const struct {
    std::uint8_t code;
    double width;
  } shown[] = {{65, 600}, {66, 900}, {65, 600}, {65, 600}, {66, 900}, {67, 0}, {66, 900}};
  for (const auto& s : shown) {
    SCOPED_TRACE(static_cast<int>(s.code));
    // Has to run before glyph_outline: it records the code whose width the outline then uses. A
    // right edge of 654 would become about 588 after code 65 and about 882 after code 66.
    const std::uint32_t glyph = standard_glyph_for_code(*record, s.code);
    if (s.width == 0) {
      EXPECT_NE(glyph, a);
      continue;
    }
    ASSERT_EQ(glyph, a);
    EXPECT_NEAR(bounds(record->glyph_outline(glyph))[2], plain_width * s.width / 667.0, 1e-3 * plain_width);
  }
}

// Reads a big-endian 16-bit value, as OpenType stores them: bytes 08 00 give 2048. There is no
// bounds check, so at + 1 must lie inside the table, and signed fields would come out as large
// positive numbers.
std::uint16_t u16_at(std::span<const std::uint8_t> data, std::size_t at) {
  return static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]);
}

TEST(OpenTypeFontBlob, DrawsQuadraticsAndGivesHmtxAdvancesPerThousand) {
  if (!std::filesystem::exists(kTrueTypeFile)) GTEST_SKIP() << "no TrueType file";
  const auto blob = OpenTypeFontBlob::create(base::SharedBytes(quirelet::testing::read_file(kTrueTypeFile)), 0);
  ASSERT_NE(blob, nullptr);
  const auto names = read_post_glyph_names(*blob);
  const auto head = blob->table("head");
  const auto hhea = blob->table("hhea");
  const auto hmtx = blob->table("hmtx");
  ASSERT_TRUE(head && hhea && hmtx);
  // Offset 18 of head is unitsPerEm, and offset 34 of hhea is the number of full records in hmtx.
  // Reading them raw keeps the expected advance independent of the blob's own calculation.
  const double units_per_em = u16_at(*head, 18);
  const std::uint16_t long_metrics = u16_at(*hhea, 34);
  for (const char* name : {"A", "O", "period"}) {
    SCOPED_TRACE(name);
    const auto found = names.find(name);
    ASSERT_NE(found, names.end());
    const std::uint32_t glyph = found->second;
    // hmtx starts with four-byte records of advance and side bearing; glyphs beyond them share the
    // last advance. With 10 records, glyph 25 therefore uses record 9, at byte 36.
    const std::size_t entry = std::min<std::size_t>(glyph, long_metrics - 1u);
    const double expected = u16_at(*hmtx, entry * 4) * 1000.0 / units_per_em;
    const auto advance = blob->advance_width(glyph);
    ASSERT_TRUE(advance.has_value());
    EXPECT_NEAR(*advance, expected, 1e-3);
    const Path path = blob->glyph_outline(glyph);
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(std::holds_alternative<path_el::MoveTo>(path.front()));
    EXPECT_TRUE(std::holds_alternative<path_el::ClosePath>(path.back()));
    const auto box = bounds(path);
    // Loose limits, as an outline may overhang its advance a little. They still catch a path left
    // in font units: at 2048 units per em it would be about twice too large.
    EXPECT_GE(box[0], -50);
    EXPECT_LE(box[2], expected + 50);
    EXPECT_LE(box[3], 800);
    // Asked of O alone because it is round; the other two glyphs may consist of straight lines.
    if (std::string_view(name) == "O") {
      EXPECT_TRUE(std::ranges::any_of(path, [](const auto& e) { return std::holds_alternative<path_el::QuadTo>(e); }));
    }
  }
  // An id past the end has no advance at all, which callers can tell from a real advance of 0.
  EXPECT_FALSE(blob->advance_width(blob->glyph_count()).has_value());
  EXPECT_TRUE(blob->glyph_outline(blob->glyph_count()).empty());
}

}  // namespace
}  // namespace quirelet::pdf_interpret
