#pragma once
// The font model: every font the content interpreter uses reaches it as one RenderFont, loaded
// from a font dictionary once per font cache and replaced by the default Helvetica when it
// cannot be loaded. The records behind it keep what the dictionary and the program say; glyph
// lookup, advances and outlines read them.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-interpret/code_memo.hpp"
#include "quirelet/pdf-interpret/font_blob.hpp"
#include "quirelet/pdf-interpret/font_encoding.hpp"
#include "quirelet/pdf-interpret/standard_fonts.hpp"
#include "quirelet/pdf-interpret/typed_values.hpp"
#include "quirelet/pdf-syntax/stream.hpp"

namespace quirelet::pdf_interpret {

using pdf_syntax::SyntaxStream;

// 128-bit keys of font dictionaries (SipHash-1-3 of their source bytes).
__extension__ typedef unsigned __int128 FontKey;

// The key of a dictionary: SipHash-1-3 with both keys zero and a 128-bit result over the length
// of its source bytes (64-bit little-endian) and those bytes; a dictionary without source bytes
// hashes the length 0 alone. Byte-identical dictionaries share a key.
[[nodiscard]] FontKey font_dict_key(const SyntaxDict& dict) noexcept;

// CMaps are read by the CMap parser; the font records only hold them.
class CMap;
class Type1Program;
class UnicodeFallback;

// The name a CMap is asked for by, as its bytes (predefined names and others alike).
struct CMapName {
  std::vector<std::uint8_t> bytes;
};

// The interpreter settings' CMap resolver: shared, safe to call from any thread. A
// default-constructed resolver is `default_cmap_resolver`.
class CMapResolver {
 public:
  using Function = std::function<std::optional<base::SharedBytes>(const CMapName&)>;
  CMapResolver();
  explicit CMapResolver(Function function);
  [[nodiscard]] std::optional<base::SharedBytes> operator()(const CMapName& name) const;

 private:
  std::shared_ptr<const Function> function_;
};
// The CMap parser's built-in data for a predefined name; nothing for any other name.
[[nodiscard]] std::optional<base::SharedBytes> default_cmap_resolver(const CMapName& name);

// A font drawn with the program of a standard font from the font resolver: what a simple font
// without a usable program becomes, and the default font.
struct StandardFontRecord {
  struct OpenTypeProgram {
    std::shared_ptr<const OpenTypeFontBlob> blob;
    std::shared_ptr<const CffFontBlob> cff;  // the blob's 'CFF ' program, if any
    GlyphNameMap glyph_ids;                  // from the 'post' table
  };
  using Program = std::variant<std::shared_ptr<const CffFontBlob>, OpenTypeProgram>;

  std::vector<std::optional<float>> widths;  // the SimpleFontWidths table (empty without dictionary)
  std::map<std::uint8_t, std::string> differences;
  Program program;
  // Glyph id to the code through which glyph lookup last selected it; filled while shared by
  // the one thread that owns the font.
  mutable std::unordered_map<std::uint32_t, std::uint8_t> glyph_codes;
  CodeMemo<std::uint32_t> code_glyphs;
  CodeMemo<std::optional<float>> standard_widths;  // the standard font's width by glyph name
  float missing_width = 0;
  // False when the record draws exactly the standard font the PDF names.
  bool substituted = true;
  BaseEncoding base_encoding = BaseEncoding::BuiltIn;
  StandardFont standard_font = StandardFont::Helvetica;

  // The glyph drawn with the record's program in a 1000-unit em, stretched horizontally to the
  // width the document expects for the code glyph lookup last selected it by; empty for glyph 0.
  [[nodiscard]] Path glyph_outline(std::uint32_t glyph) const;
};

struct Type1Font {
  struct Cff {
    std::shared_ptr<const CffFontBlob> blob;
    SimpleEncoding encoding;
    SimpleFontWidths widths;
    std::optional<StandardFont> standard_match;
    std::vector<std::optional<std::string>> glyph_names;  // one slot per glyph
    GlyphNameMap glyph_ids;
  };
  struct Type1 {
    std::shared_ptr<const Type1Program> type1_program;
    SimpleEncoding encoding;
    SimpleFontWidths widths;
    std::optional<StandardFont> standard_match;
    GlyphNameMap glyph_ids;
  };
  using Program = std::variant<Cff, Type1, std::shared_ptr<StandardFontRecord>>;

  std::shared_ptr<const CMap> to_unicode;
  FontKey identity = 0;
  Program program;
  // Glyph lookup's and the advances' answers for the Cff and Type1 programs (the record keeps
  // its own).
  CodeMemo<std::uint32_t> code_glyphs;
  CodeMemo<std::optional<float>> code_widths;
};

struct TrueTypeFont {
  struct Embedded {
    SimpleFontWidths widths;
    std::optional<std::string> base_font;
    std::optional<std::uint32_t> flags;
    std::shared_ptr<const OpenTypeFontBlob> blob;
    GlyphNameMap glyph_ids;  // from the 'post' table
    SimpleEncoding encoding;
    std::shared_ptr<const CffFontBlob> cff_charset_blob;
    // Code to glyph, filled by glyph lookup while shared.
    mutable std::unordered_map<std::uint8_t, std::uint32_t> code_glyphs;
    float missing_width = 0;
  };
  using Form = std::variant<Embedded, std::shared_ptr<StandardFontRecord>>;

  Form form{std::in_place_index<1>};
  std::shared_ptr<const CMap> to_unicode;
  FontKey identity = 0;
};

struct Type0Font {
  struct CidToGid {
    std::unordered_map<std::uint16_t, std::uint32_t> cid_to_gid;
    std::unordered_map<std::uint32_t, std::uint16_t> gid_to_cid;
  };
  using Program = std::variant<std::shared_ptr<const OpenTypeFontBlob>, std::shared_ptr<const CffFontBlob>,
                               std::shared_ptr<const Type1Program>>;

  std::optional<CidToGid> cid_to_gid;  // absent: identity
  FontKey identity = 0;
  std::unordered_map<std::uint32_t, float> widths;
  std::unordered_map<std::uint32_t, std::array<float, 3>> vertical_metrics;  // w1y, v1x, v1y
  std::shared_ptr<const CMap> to_unicode;
  std::shared_ptr<const CMap> encoding;
  // Without a ToUnicode entry: the character each glyph of the embedded program stands for by
  // the program's own Unicode map or glyph names, indexed by glyph id, 0 for none.
  std::shared_ptr<const std::vector<char32_t>> program_unicode;
  // With a ToUnicode entry: what answers for the codes that the entry leaves out.
  std::shared_ptr<const UnicodeFallback> unicode_fallback;
  std::array<float, 2> default_vertical{880, -1000};  // vy, w1y
  std::optional<std::uint32_t> flags;
  std::optional<std::string> base_font;
  Program program;
  float default_width = 1000;
  bool horizontal = true;
  bool substituted = false;
  bool unicode_from_collection = false;
  // Without a ToUnicode entry and with a program that tells nothing of its glyphs, the CIDs of
  // an Identity or UCS collection chosen apart from the glyph ids are the characters themselves.
  bool cids_are_characters = false;
};

struct Type3Font {
  SimpleFontWidths widths;  // in the font's glyph space
  std::shared_ptr<const CMap> to_unicode;
  std::map<std::uint8_t, std::string> differences;
  std::unordered_map<std::string, SyntaxStream> char_procs;
  SyntaxDict font_dict;  // for the Resources of glyph procedures
  // Glyph ids handed out by glyph lookup while the font is shared; 0 is ".notdef".
  mutable std::unordered_map<std::uint32_t, std::string> glyph_names{{0, ".notdef"}};
  mutable std::unordered_map<std::string, std::uint32_t> glyph_ids{{".notdef", 0}};
  mutable std::uint32_t next_glyph_id = 1;
  std::array<double, 4> bbox{0, 0, 0, 0};
  Matrix matrix{0.001, 0, 0, 0.001, 0, 0};
  float missing_width = 0;
  BaseEncoding base_encoding = BaseEncoding::BuiltIn;

  // The name glyph lookup gave `glyph`, or nothing for an id never handed out.
  [[nodiscard]] std::optional<std::string> glyph_name_for_id(std::uint32_t glyph) const;
};

enum class FontKind : std::uint8_t { Type1, TrueType, Type0, Type3 };

// What the font cache keeps for a key: a loaded font, or the memory of a failure.
struct LoadedFont {
  using Record = std::variant<std::shared_ptr<Type1Font>, std::shared_ptr<TrueTypeFont>, std::shared_ptr<Type0Font>,
                              std::shared_ptr<Type3Font>>;
  Record record;
  FontKey cache_key = 0;
};
// The alternatives of a cache entry, named through it as FontCacheEntry::Failed.
struct FontCacheEntryAlternatives {
  struct Failed {};
  using Variant = std::variant<Failed, LoadedFont>;
};
// The variant itself, so std::visit, std::get_if and std::holds_alternative work on it directly.
struct FontCacheEntry : FontCacheEntryAlternatives, FontCacheEntryAlternatives::Variant {
  using Variant::Variant;
  using Variant::operator=;
};

// The font map of an interpreter cache: used by the one thread that runs the interpreter. Its
// keys are hashed with SipHash-1-3 under the map's own key pair, so a document cannot force
// collisions.
class FontCache {
 public:
  // A key pair from the system's random source.
  FontCache();
  explicit FontCache(std::array<std::uint64_t, 2> hash_key);

  [[nodiscard]] const FontCacheEntry* find(FontKey key) const;
  // Replaces an entry stored under the same key.
  void insert(FontKey key, FontCacheEntry entry);
  [[nodiscard]] std::size_t size() const noexcept { return map_.size(); }

 private:
  struct KeyHash {
    std::array<std::uint64_t, 2> key;
    std::size_t operator()(FontKey value) const noexcept;
  };
  std::unordered_map<FontKey, FontCacheEntry, KeyHash> map_;
};

// One loaded font as the interpreter holds it. Copies share the record.
struct RenderFont {
  bool fallback = false;  // the default font standing in for another or for none
  LoadedFont::Record kind;
  FontKey cache_key = 0;  // 0 for the default font

  [[nodiscard]] FontKind font_kind() const noexcept { return static_cast<FontKind>(kind.index()); }

  // The font of `dict` from `cache`, loaded and stored on first use. A dictionary with an
  // unknown Subtype or one its loader cannot use is remembered as failed and gives the default
  // font (never retried); nothing only when the resolver cannot supply Helvetica.
  [[nodiscard]] static std::optional<RenderFont> load(FontCache& cache, const FontResolver& fonts,
                                                      const CMapResolver& cmaps, const SyntaxDict& dict);
  // Helvetica from the resolver, marked as fallback with key 0; nothing when the resolver has
  // no Helvetica.
  [[nodiscard]] static std::optional<RenderFont> default_font(const FontResolver& fonts);

  // The character code at `position` of a shown string and its length in bytes: one byte for
  // simple fonts; for Type 0 fonts the first length (1 to 4 bytes) the encoding CMap maps,
  // else code 0 of one byte.
  [[nodiscard]] std::pair<std::uint32_t, std::size_t> read_code(std::span<const std::uint8_t> bytes,
                                                                std::size_t position) const;
  // The advance of `code` in glyph-space units (1/1000 text space), as (w0, w1): simple fonts
  // give (w, 0), a Type 1 font without a width 0; a Type 0 font its horizontal or vertical
  // displacement. For a Type 3 font w is the Widths entry (else MissingWidth) in the font's own
  // glyph space, still to be scaled by its FontMatrix.
  [[nodiscard]] std::array<double, 2> advance_width(std::uint32_t code) const;
  // The shift of a glyph's origin in vertical writing; (0, 0) for every other font.
  [[nodiscard]] std::array<double, 2> vertical_origin(std::uint32_t code) const;
  // The outline of `glyph` (selected by `code`) in a 1000-unit em, y up; empty when the glyph
  // has none or the font is a Type 3 font (whose glyphs are procedures).
  [[nodiscard]] Path glyph_outline(std::uint32_t glyph, std::uint32_t code) const;
  // False only for a Type 0 font whose encoding CMap writes vertically.
  [[nodiscard]] bool is_horizontal() const noexcept;
  // The glyph id that draws `code`; 0 when nothing matches. Fills the record's memos.
  [[nodiscard]] std::uint32_t glyph_for_code(std::uint32_t code) const;
};

// The loaders that RenderFont::load dispatches to by Subtype; each gives its record or nothing.
[[nodiscard]] std::optional<Type1Font> load_type1_font(const SyntaxDict& dict, const FontResolver& fonts,
                                                       const CMapResolver& cmaps);
[[nodiscard]] std::optional<TrueTypeFont> load_truetype_font(const SyntaxDict& dict, const FontResolver& fonts,
                                                             const CMapResolver& cmaps);
[[nodiscard]] std::optional<Type0Font> load_cid_font(const SyntaxDict& dict, const FontResolver& fonts,
                                                     const CMapResolver& cmaps);
[[nodiscard]] Type3Font load_type3_font(const SyntaxDict& dict, const CMapResolver& cmaps);

// The flags-based substitute of a Type 1 font: the standard font of the descriptor's fixed
// pitch, serif, italic and bold, with `substituted` set.
[[nodiscard]] std::optional<Type1Font> load_substitute_type1_font(const SyntaxDict& dict,
                                                                  std::shared_ptr<const CMap> to_unicode,
                                                                  FontKey identity, const FontResolver& fonts);

// A standard-font record for `font`, with the widths and encoding of `dict` when given
// (Symbol and ZapfDingbats always keep their built-in encoding); nothing when the resolver has
// no program or it is neither bare CFF nor OpenType.
[[nodiscard]] std::optional<StandardFontRecord> load_standard_font(const std::optional<SyntaxDict>& dict,
                                                                   StandardFont font, bool substituted,
                                                                   const FontResolver& fonts);
// The record of the standard font that BaseFont names or resembles, `substituted` unless the
// match is exact; nothing without a match.
[[nodiscard]] std::optional<StandardFontRecord> load_named_standard_font(const SyntaxDict& dict,
                                                                         const FontResolver& fonts);

// The ToUnicode map of a font dictionary: a CMap stream, or a name whose data the CMap resolver
// supplies; nothing when there is none or it cannot be read.
[[nodiscard]] std::shared_ptr<const CMap> load_to_unicode(const SyntaxDict& dict, const CMapResolver& cmaps);

}  // namespace quirelet::pdf_interpret
