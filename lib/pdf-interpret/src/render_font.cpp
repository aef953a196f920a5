// Loading a font dictionary into a RenderFont through the font cache, and the default font.
#include <random>

#include "quirelet/pdf-interpret/cache_fingerprint.hpp"
#include "quirelet/pdf-interpret/font.hpp"

namespace quirelet::pdf_interpret {
namespace {

// The optional is dereferenced unchecked, so callers must have tested it.
LoadedFont::Record to_record(std::optional<Type1Font> font) {
  return std::make_shared<Type1Font>(std::move(*font));
}

// The loader of a Subtype, or nothing for a Subtype no loader takes.
std::optional<LoadedFont::Record> load_by_subtype(const SyntaxDict& dict, const FontResolver& fonts,
                                                  const CMapResolver& cmaps) {
  const auto subtype = dict.get_name("Subtype");
  if (!subtype) return std::nullopt;
  // Multiple master fonts go through the same loader as plain Type 1 fonts.
  if (*subtype == std::string_view("Type1") || *subtype == std::string_view("MMType1")) {
    auto font = load_type1_font(dict, fonts, cmaps);
    if (!font) return std::nullopt;
    return to_record(std::move(font));
  }
  if (*subtype == std::string_view("TrueType") || *subtype == std::string_view("OpenType")) {
    auto font = load_truetype_font(dict, fonts, cmaps);
    if (!font) return std::nullopt;
    return LoadedFont::Record(std::make_shared<TrueTypeFont>(std::move(*font)));
  }
  if (*subtype == std::string_view("Type0")) {
    auto font = load_cid_font(dict, fonts, cmaps);
    if (!font) return std::nullopt;
    return LoadedFont::Record(std::make_shared<Type0Font>(std::move(*font)));
  }
  if (*subtype == std::string_view("Type3")) {
    // This loader returns a font rather than an optional, so unlike the other subtypes there is no
    // failure to pass on here.
    return LoadedFont::Record(std::make_shared<Type3Font>(load_type3_font(dict, cmaps)));
  }
  return std::nullopt;
}

}  // namespace

// Joins the two 64-bit halves of the dictionary's cache key into one 128-bit number, the second
// half on top. Pattern loading uses the same key for tilings.
FontKey font_dict_key(const SyntaxDict& dict) noexcept {
  const FontCacheKey key = font_cache_key(&dict);
  return (static_cast<FontKey>(key.second) << 64) | key.first;
}

// Draws two 64-bit words, each from two 32-bit draws, to key the map's hash, so the placement of
// entries differs from one cache to the next. The other constructor takes the words from the
// caller, which makes placement repeatable.
FontCache::FontCache()
    : FontCache([] {
        std::random_device source;
        const auto word = [&source] { return (std::uint64_t{source()} << 32) | source(); };
        return std::array<std::uint64_t, 2>{word(), word()};
      }()) {}

FontCache::FontCache(std::array<std::uint64_t, 2> hash_key) : map_(0, KeyHash{hash_key}) {}

// Both halves of the key are hashed, but only the first half of the result is used. That merely
// picks the bucket; the map still compares whole keys.
std::size_t FontCache::KeyHash::operator()(FontKey value) const noexcept {
  Fingerprinter hasher(key[0], key[1]);
  hasher.update_u64(static_cast<std::uint64_t>(value));
  hasher.update_u64(static_cast<std::uint64_t>(value >> 64));
  return static_cast<std::size_t>(hasher.finish().first);
}

// Null means the dictionary was never tried. One that failed to load is found as a Failed entry,
// and load relies on that difference.
const FontCacheEntry* FontCache::find(FontKey key) const {
  const auto it = map_.find(key);
  return it == map_.end() ? nullptr : &it->second;
}

void FontCache::insert(FontKey key, FontCacheEntry entry) {
  map_.insert_or_assign(key, std::move(entry));
}

// Looks the dictionary up by key, loads it on a miss, and falls back to the default font when
// there is no usable record.
std::optional<RenderFont> RenderFont::load(FontCache& cache, const FontResolver& fonts, const CMapResolver& cmaps,
                                           const SyntaxDict& dict) {
  const FontKey key = font_dict_key(dict);
  const FontCacheEntry* entry = cache.find(key);
  if (!entry) {
    auto record = load_by_subtype(dict, fonts, cmaps);
    if (record) {
      cache.insert(key, LoadedFont{std::move(*record), key});
    } else {
      // Failures are remembered too, so a broken dictionary is parsed once and later loads go
      // straight to the default font.
      cache.insert(key, FontCacheEntry::Failed{});
    }
    entry = cache.find(key);
  }
  // The first field is false for a font that came from its dictionary and true for the default
  // one.
  if (const auto* loaded = std::get_if<LoadedFont>(entry)) return RenderFont{false, loaded->record, loaded->cache_key};
  return default_font(fonts);
}

// Builds a new record on each call and does not enter it in the cache; its cache key is 0. If the
// resolver yields no Helvetica, the caller gets no font at all.
std::optional<RenderFont> RenderFont::default_font(const FontResolver& fonts) {
  auto record = load_standard_font(std::nullopt, StandardFont::Helvetica, true, fonts);
  if (!record) return std::nullopt;
  Type1Font font;
  font.program = std::make_shared<StandardFontRecord>(std::move(*record));
  return RenderFont{true, std::make_shared<Type1Font>(std::move(font)), 0};
}

CMapResolver::CMapResolver() : CMapResolver(Function(default_cmap_resolver)) {}

// The function sits behind a shared pointer, so copies of the resolver share one function object
// and its captured data.
CMapResolver::CMapResolver(Function function) : function_(std::make_shared<const Function>(std::move(function))) {}

std::optional<base::SharedBytes> CMapResolver::operator()(const CMapName& name) const {
  // The pointer is null in a resolver that was moved from, and the function may itself be empty;
  // both answer that the CMap is unknown.
  if (!function_ || !*function_) return std::nullopt;
  return (*function_)(name);
}

}  // namespace quirelet::pdf_interpret
