/*
 * Checks how font dictionaries become loaded fonts: the choice of loader by Subtype, embedded
 * programs, the standard fonts that stand in when a program or name cannot be used, the cache, and
 * the advance widths that result. Whole-font tests go through Loader, which keeps a cache and
 * resolvers together; others call a single loader or program parser directly. Dictionaries come
 * from text or from a FontDocument when streams are needed. Tests that depend on the TrueType file
 * skip themselves, or skip that part, when it is not installed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "font_fixture.hpp"
#include "quirelet/pdf-interpret/font.hpp"

namespace quirelet::pdf_interpret {
namespace {

using testing::dict_of;
using testing::FontDocument;

// A TrueType font of the standard-font package the build already depends on.
const std::filesystem::path kTrueTypeFile = "/usr/share/javascript/pdf/web/standard_fonts/LiberationSans-Regular.ttf";

// Returns a string because FontDocument takes stream data as text. Building it from iterators
// keeps zero bytes, which a font file is full of.
std::string file_text(const std::filesystem::path& path) {
  const auto data = quirelet::testing::read_file(path);
  return {data.begin(), data.end()};
}

std::string program_text(StandardFont font) {
  const auto bytes = standard_font_program(font).span();
  return {bytes.begin(), bytes.end()};
}

// The generation is always 0, which matches how FontDocument looks its objects up.
std::string ref(int number) {
  return std::to_string(number) + " 0 R";
}

// The standard-font record behind a loaded simple font, or null.
const StandardFontRecord* standard_record(const RenderFont& font) {
  // Two variants are unwrapped in turn: the kind of font, then what that font is drawn from. An
  // embedded program or a Type 3 font ends in null, so callers can tell a standard font from both.
  if (const auto* type1 = std::get_if<std::shared_ptr<Type1Font>>(&font.kind)) {
    const auto* record = std::get_if<std::shared_ptr<StandardFontRecord>>(&(*type1)->program);
    return record ? record->get() : nullptr;
  }
  if (const auto* truetype = std::get_if<std::shared_ptr<TrueTypeFont>>(&font.kind)) {
    const auto* record = std::get_if<std::shared_ptr<StandardFontRecord>>(&(*truetype)->form);
    return record ? record->get() : nullptr;
  }
  return nullptr;
}

// The cache lives as long as the Loader, so two loads through one Loader exercise sharing and
// remembered failures, while a new Loader starts with nothing cached. A test may replace the
// resolver before it loads.
struct Loader {
  FontCache cache;
  FontResolver fonts;
  CMapResolver cmaps;
  std::optional<RenderFont> load(const SyntaxDict& dict) { return RenderFont::load(cache, fonts, cmaps, dict); }
};

TEST(FontKey, IsSipHash13Of128BitsOverLengthAndSource) {
  // Digests made with OpenSSL's SipHash (16-byte output, c-rounds 1, d-rounds 3, zero key).
  const FontKey want = (static_cast<FontKey>(0x0F5115EFA1D9658BULL) << 64) | 0x536611A14ABD375CULL;
  EXPECT_TRUE(font_dict_key(dict_of("<< /A 1 >>")) == want);
  // No integer literal is 128 bits wide, so the high half is shifted into place and the low half
  // joined to it.
  const FontKey empty = (static_cast<FontKey>(0x9DDCABCCA2183C5FULL) << 64) | 0xEC4827EE54E8EED6ULL;
  EXPECT_TRUE(font_dict_key(SyntaxDict()) == empty) << "no source bytes: the length 0 alone";
}

TEST(RenderFontLoad, DispatchesBySubtype) {
  struct Case {
    std::string_view name, dict;
    bool fallback;
    FontKind kind;
    std::optional<StandardFont> standard;
    bool substituted;
  };
  using enum StandardFont;
  // A font's own name gives an exact match, while a look-alike such as ArialMT gives the same
  // program marked as substituted. When the Subtype is not usable the BaseFont is ignored too:
  // Courier without a Subtype ends as the default Helvetica, in a Type 1 record.
  const Case cases[] = {
      {"Type1 standard name", "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold >>", false, FontKind::Type1,
       TimesBold, false},
      {"Type1 look-alike name", "<< /Subtype /Type1 /BaseFont /ArialMT >>", false, FontKind::Type1, Helvetica, true},
      {"MMType1 through the Type 1 loader", "<< /Subtype /MMType1 /BaseFont /Courier >>", false, FontKind::Type1,
       Courier, false},
      {"TrueType without program", "<< /Subtype /TrueType /BaseFont /Arial,Bold >>", false, FontKind::TrueType,
       HelveticaBold, true},
      {"OpenType through the TrueType loader", "<< /Subtype /OpenType /BaseFont /Times-Italic >>", false,
       FontKind::TrueType, TimesItalic, false},
      {"CIDFontType0", "<< /Subtype /CIDFontType0 /BaseFont /Courier >>", true, FontKind::Type1, Helvetica, true},
      {"CIDFontType2", "<< /Subtype /CIDFontType2 >>", true, FontKind::Type1, Helvetica, true},
      {"lower-case type1", "<< /Subtype /type1 /BaseFont /Courier >>", true, FontKind::Type1, Helvetica, true},
      {"no Subtype", "<< /BaseFont /Courier >>", true, FontKind::Type1, Helvetica, true},
      {"Subtype not a name", "<< /Subtype (Type1) >>", true, FontKind::Type1, Helvetica, true},
      {"Type0 without a readable CMap", "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [] >>", true,
       FontKind::Type1, Helvetica, true},
      {"Type3", "<< /Subtype /Type3 >>", false, FontKind::Type3, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loader loader;
    const auto dict = dict_of(c.dict);
    const auto font = loader.load(dict);
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->fallback, c.fallback);
    EXPECT_EQ(font->font_kind(), c.kind);
    // The default font carries key 0 instead of the dictionary's hash, since it does not represent
    // that dictionary.
    EXPECT_TRUE(font->cache_key == (c.fallback ? FontKey{0} : font_dict_key(dict)));
    // Type 3 has no standard-font record behind it, so its case leaves this empty and stops at the
    // checks above.
    if (c.standard) {
      const StandardFontRecord* record = standard_record(*font);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->standard_font, *c.standard);
      EXPECT_EQ(record->substituted, c.substituted);
      EXPECT_TRUE(std::holds_alternative<std::shared_ptr<const CffFontBlob>>(record->program));
    }
  }
}

TEST(RenderFontLoad, ByteIdenticalDictionariesShareOneRecord) {
  Loader loader;
  const std::string first = "<< /Subtype /Type1 /BaseFont /Helvetica >>";
  const std::string second = first;  // another buffer, the same bytes
  const auto a = loader.load(dict_of(first));
  const auto b = loader.load(dict_of(second));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(std::get<std::shared_ptr<Type1Font>>(a->kind), std::get<std::shared_ptr<Type1Font>>(b->kind));
  // The extra space changes the source bytes and with them the key, although the parsed values are
  // equal. It therefore gets its own record and a second cache entry.
  const auto other = loader.load(dict_of("<< /Subtype /Type1 /BaseFont  /Helvetica >>"));
  ASSERT_TRUE(other);
  EXPECT_NE(std::get<std::shared_ptr<Type1Font>>(a->kind), std::get<std::shared_ptr<Type1Font>>(other->kind));
  EXPECT_EQ(loader.cache.size(), 2U);
}

// One load can ask the resolver several times: for the font matching the name, for the substitute
// chosen by flags, and at last for the default Helvetica. Refusing all but Helvetica makes the
// Type 1 loader fail while load still returns a font, which shows what the cache remembers about
// the failure.
TEST(RenderFontLoad, RemembersFailuresAndNeedsHelveticaForTheDefault) {
  int queries = 0;
  bool helvetica = true;
  Loader loader;
  // The lambda captures by reference, so queries counts across loads and clearing helvetica later
  // changes the answers of the resolver already in place.
  loader.fonts = FontResolver([&](const FontQuery& query) -> std::optional<FontProgram> {
    ++queries;
    const auto* standard = std::get_if<FontQuery::Standard>(&query.value);
    if (helvetica && standard && standard->font == StandardFont::Helvetica) return default_font_resolver(query);
    return std::nullopt;
  });
  // Neither the named match nor the serif substitute is Helvetica.
  const auto dict = dict_of("<< /Subtype /Type1 /BaseFont /Times-Roman /FontDescriptor << /Flags 2 >> >>");
  const auto first = loader.load(dict);
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->fallback) << "no Times from this resolver, so no font at all";
  // The first load's number of queries is taken as it comes, so the test does not depend on how
  // many attempts the loader makes before it gives up.
  const int after_first = queries;
  const auto second = loader.load(dict);
  ASSERT_TRUE(second.has_value());
  EXPECT_TRUE(second->fallback);
  EXPECT_EQ(queries, after_first + 1) << "only the default font asks again; the loader is not retried";
  EXPECT_NE(std::get<std::shared_ptr<Type1Font>>(first->kind), std::get<std::shared_ptr<Type1Font>>(second->kind))
      << "the default font is built anew";

  // The remembered failure still leads to the default font, whose single query is now refused as
  // well, so load has nothing to return.
  helvetica = false;
  EXPECT_FALSE(loader.load(dict).has_value()) << "without Helvetica there is no font";
  EXPECT_FALSE(RenderFont::default_font(loader.fonts).has_value());
}

TEST(Type1Font, FallsBackByFlagsWhenTheNameMatchesNothing) {
  struct Case {
    std::string_view name, dict;
    StandardFont want;
  };
  // Flags are a sum of bits: 1 fixed pitch, 2 serif, 32 nonsymbolic, 64 italic. So 34 is serif and
  // nonsymbolic and gives Times, and 66 is serif and italic and gives Times Italic. Boldness in
  // the third case comes from the name, as flag 1 says nothing of weight. In the last case the
  // mere presence of FontFile3 rules out the match by name.
  const Case cases[] = {
      {"serif and nonsymbolic", "<< /Subtype /Type1 /BaseFont /Foo /FontDescriptor << /Flags 34 >> >>",
       StandardFont::TimesRoman},
      {"no serif bit", "<< /Subtype /Type1 /BaseFont /Foo /FontDescriptor << /Flags 32 >> >>", StandardFont::Helvetica},
      {"fixed pitch and bold name", "<< /Subtype /Type1 /BaseFont /Foo-Bold /FontDescriptor << /Flags 1 >> >>",
       StandardFont::CourierBold},
      {"FontFile3 not a stream, even for Helvetica",
       "<< /Subtype /Type1 /BaseFont /Helvetica /FontDescriptor << /Flags 66 /FontFile3 << /Subtype /Type1C >> >> >>",
       StandardFont::TimesItalic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto font = load_type1_font(dict_of(c.dict), FontResolver(), CMapResolver());
    ASSERT_TRUE(font.has_value());
    const auto* record = std::get_if<std::shared_ptr<StandardFontRecord>>(&font->program);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ((*record)->standard_font, c.want);
    EXPECT_TRUE((*record)->substituted);
  }
}

TEST(Type1Font, ReadsAnEmbeddedCffProgram) {
  FontDocument doc;
  // A standard font's own CFF data serves as the embedded program, so no font file has to be
  // installed for this test.
  const int program = doc.add_stream("/Subtype /Type1C", program_text(StandardFont::TimesRoman));
  const int descriptor = doc.add("<< /Flags 32 /FontFile3 " + ref(program) + " >>");
  const int font = doc.add(
      "<< /Subtype /Type1 /BaseFont /ABCDEF+Times-Roman /Encoding /WinAnsiEncoding "
      "/FirstChar 65 /LastChar 65 /Widths [700] /FontDescriptor " +
      ref(descriptor) + " >>");
  const auto loaded = load_type1_font(doc.dict(font), FontResolver(), CMapResolver());
  ASSERT_TRUE(loaded.has_value());
  const auto* cff = std::get_if<Type1Font::Cff>(&loaded->program);
  ASSERT_NE(cff, nullptr);
  EXPECT_EQ(cff->encoding.base, BaseEncoding::WinAnsi);
  EXPECT_EQ(cff->widths.width(65), 700);
  // The match is made on the name without its subset prefix: ABCDEF+Times-Roman is compared as
  // Times-Roman.
  EXPECT_EQ(cff->standard_match, StandardFont::TimesRoman);
  // glyph_names is indexed by glyph id and glyph_ids maps the other way. There must be one slot
  // for each glyph, and going from a name to its id and back must give the same name.
  EXPECT_EQ(cff->glyph_names.size(), cff->blob->glyph_count());
  ASSERT_TRUE(cff->glyph_ids.contains("A"));
  EXPECT_EQ(cff->glyph_names[cff->glyph_ids.at("A")], "A");
  EXPECT_EQ(cff->glyph_names[0], ".notdef");
  EXPECT_TRUE(loaded->identity == font_dict_key(doc.dict(font)));
}

// FontFile3 here holds a whole TrueType file, not bare CFF data. The name Helvetica and the serif
// flag 2 point to different fonts, so the result tells which of the two routes was taken.
TEST(Type1Font, AnOpenTypeFontFile3IsNoCffProgram) {
  if (!std::filesystem::exists(kTrueTypeFile)) GTEST_SKIP() << "no TrueType file";
  FontDocument doc;
  const int program = doc.add_stream("/Subtype /OpenType", file_text(kTrueTypeFile));
  const int descriptor = doc.add("<< /Flags 2 /FontFile3 " + ref(program) + " >>");
  const int font = doc.add("<< /Subtype /Type1 /BaseFont /Helvetica /FontDescriptor " + ref(descriptor) + " >>");
  const auto loaded = load_type1_font(doc.dict(font), FontResolver(), CMapResolver());
  ASSERT_TRUE(loaded.has_value());
  const auto* record = std::get_if<std::shared_ptr<StandardFontRecord>>(&loaded->program);
  ASSERT_NE(record, nullptr) << "the flags-based substitute, not the named match";
  EXPECT_EQ((*record)->standard_font, StandardFont::TimesRoman);
  EXPECT_TRUE((*record)->substituted);
}

TEST(StandardFontRecord, TakesWidthsAndEncodingOfTheDictionary) {
  // Symbol comes with an encoding of its own, so the dictionary's BaseEncoding is set aside while
  // its Differences still apply. Widths start at code 65, which puts 700 at code 66.
  const auto dict = dict_of(
      "<< /Subtype /Type1 /BaseFont /Symbol /Encoding << /BaseEncoding /WinAnsiEncoding /Differences [65 /Alpha] >> "
      "/FirstChar 65 /LastChar 66 /Widths [600 700] /FontDescriptor << /MissingWidth 90 >> >>");
  const auto record = load_named_standard_font(dict, FontResolver());
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->standard_font, StandardFont::Symbol);
  EXPECT_FALSE(record->substituted);
  EXPECT_EQ(record->base_encoding, BaseEncoding::BuiltIn) << "Symbol keeps its own encoding";
  EXPECT_EQ(record->differences, (std::map<std::uint8_t, std::string>{{65, "Alpha"}}));
  ASSERT_EQ(record->widths.size(), 256U);
  EXPECT_EQ(record->widths[66], 700);
  EXPECT_EQ(record->missing_width, 90);
  EXPECT_TRUE(record->glyph_codes.empty());

  // With no dictionary there is no width table, not even one of 256 empty slots. An empty table is
  // what lets a caller see that no widths were given.
  const auto bare = load_standard_font(std::nullopt, StandardFont::Courier, true, FontResolver());
  ASSERT_TRUE(bare.has_value());
  EXPECT_TRUE(bare->widths.empty());
  EXPECT_EQ(bare->base_encoding, BaseEncoding::BuiltIn);
  EXPECT_FALSE(load_named_standard_font(dict_of("<< /BaseFont /Garamond >>"), FontResolver()).has_value());
}

TEST(StandardFontRecord, AcceptsCffOrOpenTypeFromTheResolverAndNothingElse) {
  if (!std::filesystem::exists(kTrueTypeFile)) GTEST_SKIP() << "no TrueType file";
  const auto truetype = base::SharedBytes(quirelet::testing::read_file(kTrueTypeFile));
  // Gives the same TrueType bytes whatever is asked for, so the kind of program in the record can
  // only come from looking at the bytes. The lambda refers to truetype, which must outlive the
  // resolver.
  const FontResolver opentype([&](const FontQuery&) { return std::optional<FontProgram>(FontProgram{truetype, 0}); });
  const auto record = load_standard_font(std::nullopt, StandardFont::Helvetica, false, opentype);
  ASSERT_TRUE(record.has_value());
  const auto* program = std::get_if<StandardFontRecord::OpenTypeProgram>(&record->program);
  ASSERT_NE(program, nullptr);
  EXPECT_TRUE(program->glyph_ids.contains("A"));
  EXPECT_EQ(program->glyph_ids.at(".notdef"), 0U);

  // Five bytes that do not make up a font: an answer that cannot be parsed ends the same way as no
  // answer, with no record.
  const FontResolver garbage(
      [](const FontQuery&) { return std::optional<FontProgram>(FontProgram{base::SharedBytes({1, 0, 4, 1, 9}), 0}); });
  EXPECT_FALSE(load_standard_font(std::nullopt, StandardFont::Helvetica, true, garbage).has_value());
  const FontResolver none([](const FontQuery&) { return std::optional<FontProgram>(); });
  EXPECT_FALSE(load_standard_font(std::nullopt, StandardFont::Helvetica, true, none).has_value());
}

TEST(TrueTypeFont, ReadsAnEmbeddedProgram) {
  if (!std::filesystem::exists(kTrueTypeFile)) GTEST_SKIP() << "no TrueType file";
  struct Case {
    std::string_view name, base_font, flags;
    std::optional<std::string> want_base;
    std::optional<std::uint32_t> want_flags;
  };
  // Only a prefix of six capitals and a plus sign is taken off, so ABC+Arial keeps its three
  // letters. Flags with a bit that the PDF format does not define, such as 128, are dropped as a
  // whole and read as absent.
  const Case cases[] = {
      {"subset prefix and a defined flag", "/ABCDEF+Arial-BoldMT", "4", "Arial-BoldMT", 4},
      {"short prefix kept and an undefined bit", "/ABC+Arial", "128", "ABC+Arial", std::nullopt},
      {"no BaseFont, flags 32", "", "32", std::nullopt, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontDocument doc;
    const int program = doc.add_stream("", file_text(kTrueTypeFile));
    const int descriptor = doc.add("<< /Flags " + std::string(c.flags) + " /FontFile2 " + ref(program) + " >>");
    // An empty base_font leaves the key out altogether, which is not the same as giving it an
    // empty name.
    const std::string base = c.base_font.empty() ? "" : "/BaseFont " + std::string(c.base_font);
    const int font = doc.add("<< /Subtype /TrueType " + base + " /FontDescriptor " + ref(descriptor) + " >>");
    const auto loaded = load_truetype_font(doc.dict(font), FontResolver(), CMapResolver());
    ASSERT_TRUE(loaded.has_value());
    const auto* embedded = std::get_if<TrueTypeFont::Embedded>(&loaded->form);
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(embedded->base_font, c.want_base);
    EXPECT_EQ(embedded->flags, c.want_flags);
    // Glyph id 36 is what fontTools reports for "A" in this file.
    EXPECT_EQ(embedded->glyph_ids.contains("A") ? embedded->glyph_ids.at("A") : 0U, 36U);
    // The program has TrueType outlines and the dictionary gives no Widths, so there is neither a
    // CFF charset to read names from nor a width table.
    EXPECT_EQ(embedded->cff_charset_blob, nullptr);
    EXPECT_TRUE(embedded->widths.widths.empty());
  }
}

// Overwrites the 'post' table of a font file with `content` (zero-filled to its old length).
void replace_post(std::string& file, std::string_view content) {
  // Takes the first "post" in the file as the table's directory entry, which works because the
  // directory stands ahead of the table data. An entry is the tag, a checksum, the offset at byte
  // 8 and the length at byte 12.
  const std::size_t record = file.find("post");
  ASSERT_NE(record, std::string::npos);
  // Font files store numbers high byte first. Each char goes through uint8_t because a signed char
  // above 127 would otherwise spread its sign bit over the higher bytes.
  const auto u32 = [&file](std::size_t at) {
    return (std::uint32_t{static_cast<std::uint8_t>(file[at])} << 24) |
           (std::uint32_t{static_cast<std::uint8_t>(file[at + 1])} << 16) |
           (std::uint32_t{static_cast<std::uint8_t>(file[at + 2])} << 8) | static_cast<std::uint8_t>(file[at + 3]);
  };
  const std::size_t offset = u32(record + 8);
  const std::size_t length = u32(record + 12);
  ASSERT_LE(content.size(), length);
  // Replacing exactly the old length keeps all later tables where the directory says they are, so
  // no other entry has to change.
  file.replace(offset, length, std::string(content) + std::string(length - content.size(), '\0'));
}

TEST(TrueTypeFont, PostTableVersionsAndNames) {
  if (!std::filesystem::exists(kTrueTypeFile)) GTEST_SKIP() << "no TrueType file";
  // The fixed part of a post table is 32 bytes and opens with a 16.16 version number, so setting
  // byte 1 to 2 makes it version 2.0.
  std::string header(32, '\0');
  // Version 2.0: numGlyphs 3, indices 0, 3 and 258, one Pascal string "foo".
  std::string v2 = header;
  v2[1] = 2;
  // The length 8 is passed because the literal contains zero bytes and would otherwise end at the
  // first. Indices below 258 point into the standard Macintosh names, so 0 is .notdef and 3 is
  // space; 258 is the first of the table's own strings, foo. That string stands in a separate
  // literal because the f would be read as part of the hex escape.
  v2 += std::string("\x00\x03\x00\x00\x00\x03\x01\x02", 8) +
        "\x03"
        "foo";
  std::string file = file_text(kTrueTypeFile);
  replace_post(file, v2);
  const auto blob = OpenTypeFontBlob::create(base::SharedBytes(quirelet::testing::byte_vector(file)), 0);
  ASSERT_NE(blob, nullptr);
  const GlyphNameMap names = read_post_glyph_names(*blob);
  EXPECT_EQ(names.at(".notdef"), 0U);
  EXPECT_EQ(names.at("space"), 1U);
  EXPECT_EQ(names.at("foo"), 2U);

  // Version 4.0 is refused for the whole font, first when the blob is created directly and then
  // through the loader with the same bytes embedded.
  std::string v4 = header;
  v4[1] = 4;
  std::string refused = file_text(kTrueTypeFile);
  replace_post(refused, v4);
  EXPECT_EQ(OpenTypeFontBlob::create(base::SharedBytes(quirelet::testing::byte_vector(refused)), 0), nullptr);
  FontDocument doc;
  const int program = doc.add_stream("", refused);
  const int descriptor = doc.add("<< /Flags 2 /FontFile2 " + ref(program) + " >>");
  const int font = doc.add("<< /Subtype /TrueType /BaseFont /Foo /FontDescriptor " + ref(descriptor) + " >>");
  const auto loaded = load_truetype_font(doc.dict(font), FontResolver(), CMapResolver());
  ASSERT_TRUE(loaded.has_value());
  const auto* record = std::get_if<std::shared_ptr<StandardFontRecord>>(&loaded->form);
  ASSERT_NE(record, nullptr) << "a refused program falls back";
  EXPECT_EQ((*record)->standard_font, StandardFont::TimesRoman) << "by the serif flag";
}

TEST(PostTable, PascalStringsEndAtAShortString) {
  // Each string is a length byte and its characters. The last one claims 5 but only 2 remain, so
  // reading stops there. The middle one is not ASCII yet keeps its slot, because glyph indices
  // count slots and z would otherwise move to the wrong index. The literals are split to keep abc
  // out of the hex escape.
  const auto strings =
      read_pascal_strings(quirelet::testing::bytes("\x03"
                                                   "abc"
                                                   "\x02\xC3\xA9"
                                                   "\x01z"
                                                   "\x05xy"));
  ASSERT_EQ(strings.size(), 3U);
  EXPECT_EQ(strings[0], "abc");
  EXPECT_FALSE(strings[1].has_value()) << "not plain ASCII: a slot that names nothing";
  EXPECT_EQ(strings[2], "z");
  EXPECT_EQ(mac_glyph_names()[3], "space");
  // 257 is the last standard Macintosh name, which is why a font's own strings are numbered from
  // 258.
  EXPECT_EQ(mac_glyph_names()[257], "dcroat");
}

TEST(Type3Font, GathersWhatTheDictionarySays) {
  FontDocument doc;
  const int proc = doc.add_stream("", "0 0 d0");
  // The value of /b is a number, not a stream, so it is no glyph procedure and must not appear in
  // char_procs.
  const int procs = doc.add("<< /a " + ref(proc) + " /b 5 >>");
  const int font = doc.add("<< /Subtype /Type3 /CharProcs " + ref(procs) +
                           " /FontBBox [0 -10 500 700] /MissingWidth 44 /FirstChar 97 /LastChar 97 /Widths [300] "
                           "/FontDescriptor << /MissingWidth 99 >> /Encoding << /Differences [97 /a] >> >>");
  const Type3Font type3 = load_type3_font(doc.dict(font), CMapResolver());
  EXPECT_EQ(type3.char_procs.size(), 1U);
  EXPECT_TRUE(type3.char_procs.contains("a"));
  EXPECT_EQ(type3.bbox, (std::array<double, 4>{0, -10, 500, 700}));
  // No FontMatrix is given, so the default of a thousandth applies, the usual 1000 units to the
  // em.
  EXPECT_EQ(type3.matrix, (Matrix{0.001, 0, 0, 0.001, 0, 0}));
  EXPECT_EQ(type3.missing_width, 44) << "from the font dictionary, not the descriptor";
  EXPECT_EQ(type3.widths.width(97), 300);
  EXPECT_EQ(type3.differences, (std::map<std::uint8_t, std::string>{{97, "a"}}));
  EXPECT_EQ(type3.glyph_name_for_id(0), ".notdef");
  EXPECT_FALSE(type3.glyph_name_for_id(1).has_value());
  // Id 0 is taken by .notdef from the start and loading hands out no others, so the next id is 1
  // even though there is a procedure for a.
  EXPECT_EQ(type3.next_glyph_id, 1U);
  EXPECT_EQ(quirelet::testing::text_of(type3.font_dict.bytes()), quirelet::testing::text_of(doc.dict(font).bytes()))
      << "the dictionary itself is kept for the glyph procedures' resources";

  const Type3Font bare =
      load_type3_font(dict_of("<< /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] >>"), CMapResolver());
  EXPECT_EQ(bare.matrix, (Matrix{0.01, 0, 0, 0.01, 0, 0}));
  EXPECT_EQ(bare.bbox, (std::array<double, 4>{0, 0, 0, 0}));
  EXPECT_TRUE(bare.char_procs.empty());
  EXPECT_EQ(bare.base_encoding, BaseEncoding::BuiltIn);
  // Five numbers do not make a matrix, so the whole entry is ignored and the default is used.
  EXPECT_EQ(load_type3_font(dict_of("<< /FontMatrix [1 0 0 1 0] >>"), CMapResolver()).matrix,
            (Matrix{0.001, 0, 0, 0.001, 0, 0}));
}

TEST(RenderFontAdvance, WidthTablesDecideThenStandardMetrics) {
  struct Case {
    std::string_view name, dict;
    std::uint32_t code;
    double want;
  };
  const Case cases[] = {
      {"standard metrics under StandardEncoding", "<< /Subtype /Type1 /BaseFont /Helvetica >>", 65, 667},
      {"Times space", "<< /Subtype /Type1 /BaseFont /Times-Roman >>", 32, 250},
      {"Widths win", "<< /Subtype /Type1 /BaseFont /Helvetica /FirstChar 65 /LastChar 65 /Widths [123] >>", 65, 123},
      {"codes outside the table take MissingWidth",
       "<< /Subtype /TrueType /BaseFont /Arial /FirstChar 32 /LastChar 126 /Widths [250] "
       "/FontDescriptor << /MissingWidth 77 >> >>",
       200, 77},
      {"WinAnsi bullet for an unused code", "<< /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
       129, 350},
      {"Differences name", "<< /Subtype /Type1 /BaseFont /Courier /Encoding << /Differences [1 /A] >> >>", 1, 600},
      {"unknown name gives 0", "<< /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [1 /xyz] >> >>", 1,
       0},
      {"Symbol by its own encoding", "<< /Subtype /Type1 /BaseFont /Symbol /Encoding /WinAnsiEncoding >>", 97, 631},
      {"Type3 raw width", "<< /Subtype /Type3 /FirstChar 1 /LastChar 1 /Widths [5] /MissingWidth 2 >>", 1, 5},
      {"Type3 missing width", "<< /Subtype /Type3 /FirstChar 1 /LastChar 1 /Widths [5] /MissingWidth 2 >>", 300, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loader loader;
    const auto font = loader.load(dict_of(c.dict));
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->advance_width(c.code), (std::array<double, 2>{c.want, 0}));
    EXPECT_EQ(font->vertical_origin(c.code), (std::array<double, 2>{0, 0}));
    EXPECT_TRUE(font->is_horizontal());
    // A simple font takes one byte for a code and leaves the z alone. The byte must come out as
    // 0xE9, not as a negative number.
    EXPECT_EQ(font->read_code(quirelet::testing::bytes("\xE9z"), 0), (std::pair<std::uint32_t, std::size_t>{0xE9, 1}));
  }
}

TEST(RenderFontAdvance, EmbeddedCffUsesTheStandardMatchOnly) {
  // Both calls embed the same Helvetica program and differ only in BaseFont, so a difference in
  // the result can come only from the name. A failed load gives -1, which cannot be confused with
  // the expected width 0.
  const auto advance = [](std::string_view base_font) {
    FontDocument doc;
    const int program = doc.add_stream("", program_text(StandardFont::Helvetica));
    const int descriptor = doc.add("<< /FontFile3 " + ref(program) + " >>");
    const int font = doc.add("<< /Subtype /Type1 /BaseFont " + std::string(base_font) +
                             " /Encoding /StandardEncoding /FontDescriptor " + ref(descriptor) + " >>");
    Loader loader;
    const auto loaded = loader.load(doc.dict(font));
    EXPECT_TRUE(loaded &&
                std::holds_alternative<Type1Font::Cff>(std::get<std::shared_ptr<Type1Font>>(loaded->kind)->program));
    return loaded ? loaded->advance_width(65)[0] : -1;
  };
  EXPECT_EQ(advance("/Helvetica"), 667);
  EXPECT_EQ(advance("/Garamond"), 0) << "no standard match, and the program's own widths are not used";
}

TEST(FontCache, KeepsEntriesUnderTheirKeys) {
  FontCache cache({1, 2});
  EXPECT_EQ(cache.find(5), nullptr);
  // A stored failure is an entry like any other: find returns it and not null, so a caller can
  // tell a font that failed from one that was never tried.
  cache.insert(5, FontCacheEntry::Failed{});
  ASSERT_NE(cache.find(5), nullptr);
  EXPECT_TRUE(std::holds_alternative<FontCacheEntry::Failed>(*cache.find(5)));
  cache.insert(5, LoadedFont{std::make_shared<Type3Font>(), 5});
  EXPECT_TRUE(std::holds_alternative<LoadedFont>(*cache.find(5))) << "an insertion replaces";
  // The one set bit lies above the low 64, so this is a distinct key only if the full 128 bits are
  // kept. Looking it up must not add an entry either.
  const FontKey high = static_cast<FontKey>(1) << 100;
  EXPECT_EQ(cache.find(high), nullptr);
  EXPECT_EQ(cache.size(), 1U);
}

}  // namespace
}  // namespace quirelet::pdf_interpret

namespace quirelet::pdf_interpret {
namespace {

TEST(CffFontBlob, ReadsNamesAndTheProgramsOwnEncoding) {
  const auto blob = CffFontBlob::create(standard_font_program(StandardFont::TimesRoman));
  ASSERT_NE(blob, nullptr);
  EXPECT_FALSE(blob->is_cid_keyed());
  EXPECT_GT(blob->glyph_count(), 200U);
  const auto a = blob->glyph_for_name("A");
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(blob->glyph_name(*a), "A");
  EXPECT_EQ(blob->builtin_glyph_for_code(65), a) << "StandardEncoding puts A at 65";
  // Glyph ids run from 0 to the count less one, so the count itself is the first id out of range
  // and has no name.
  EXPECT_FALSE(blob->glyph_name(blob->glyph_count()).has_value());
  EXPECT_FALSE(blob->glyph_for_name("no-such-glyph").has_value());

  EXPECT_EQ(CffFontBlob::create(base::SharedBytes(quirelet::testing::byte_vector("\x01\x00\x04\x01garbage"))), nullptr);
  EXPECT_EQ(CffFontBlob::create(base::SharedBytes()), nullptr);
  // A plain condition instead of a skip, so the checks that need no installed file run in any
  // case.
  if (std::filesystem::exists(kTrueTypeFile)) {
    EXPECT_EQ(CffFontBlob::create(base::SharedBytes(quirelet::testing::read_file(kTrueTypeFile))), nullptr)
        << "an OpenType file is no bare CFF program";
    EXPECT_EQ(OpenTypeFontBlob::create(base::SharedBytes(quirelet::testing::read_file(kTrueTypeFile)), 1), nullptr)
        << "a single font has only face 0";
  }
  // The two parsers do not overlap: a bare CFF program is refused as OpenType just as the OpenType
  // file is refused as bare CFF.
  EXPECT_EQ(OpenTypeFontBlob::create(standard_font_program(StandardFont::TimesRoman), 0), nullptr);
}

}  // namespace
}  // namespace quirelet::pdf_interpret
