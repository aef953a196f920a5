/*
 * Finds text for a glyph code in two tables, loaded together on the first call of text. The
 * collection's map is asked first, by CID; the table read from the font program comes second, by
 * glyph. Either may be missing, and a miss in both gives nullopt.
 */
#include "unicode_fallback.hpp"

#include <string_view>
#include <utility>

#include "cmap_loading.hpp"
#include "program_unicode.hpp"

namespace quirelet::pdf_interpret {
namespace {

std::optional<std::string_view> collection_map_name(const std::optional<CharacterCollection>& collection) {
  if (!collection) return std::nullopt;
  switch (collection->kind) {
    case CharacterCollection::Kind::Japan1: return "Adobe-Japan1-UCS2";
    case CharacterCollection::Kind::GB1: return "Adobe-GB1-UCS2";
    case CharacterCollection::Kind::CNS1: return "Adobe-CNS1-UCS2";
    case CharacterCollection::Kind::Korea1: return "Adobe-Korea1-UCS2";
    default: return std::nullopt;
  }
}

}  // namespace

std::shared_ptr<const CMap> collection_unicode(const std::optional<CharacterCollection>& collection,
                                               const CMapResolver& cmaps) {
  const auto name = collection_map_name(collection);
  if (!name) return nullptr;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name->data());
  return load_named_cmap({bytes, name->size()}, cmaps);
}

std::optional<UnicodeText> program_glyph_text(const std::vector<char32_t>* by_glyph, std::uint32_t glyph) {
  // Glyph 0 is the missing-glyph shape and a 0 entry means no character, so neither gives text.
  // The size test must precede the indexing.
  if (by_glyph == nullptr || glyph == 0 || glyph >= by_glyph->size() || (*by_glyph)[glyph] == 0) return std::nullopt;
  return UnicodeText(1, (*by_glyph)[glyph]);
}

UnicodeFallback::UnicodeFallback(std::optional<CharacterCollection> collection, CMapResolver cmaps,
                                 std::optional<Type0Font::Program> program)
    : collection_(std::move(collection)), cmaps_(std::move(cmaps)), program_(std::move(program)) {}

// Looks only at what was passed in and loads nothing; true does not promise text for a given code.
bool UnicodeFallback::can_answer() const noexcept {
  return program_.has_value() || collection_map_name(collection_).has_value();
}

void UnicodeFallback::read() const {
  // Both tables are written inside call_once and only read afterwards, so concurrent text calls
  // need no lock of their own.
  std::call_once(read_, [this] {
    collection_map_ = collection_unicode(collection_, cmaps_);
    if (program_) by_glyph_ = read_program_unicode(*program_);
  });
}

std::optional<UnicodeText> UnicodeFallback::text(std::optional<std::uint32_t> cid, std::uint32_t glyph) const {
  read();
  if (collection_map_ && cid) {
    if (const auto text = collection_map_->lookup_unicode(*cid)) return text->to_u32string();
  }
  return program_glyph_text(by_glyph_.get(), glyph);
}

}  // namespace quirelet::pdf_interpret
