// Type 0 fonts: the encoding CMap, the descendant CIDFont with its metrics and glyph map, the
// program (embedded, else from the font resolver) and the Unicode map.
#include <algorithm>
#include <array>
#include <string_view>

#include "cid_metrics.hpp"
#include "cmap_loading.hpp"
#include "font_flags.hpp"
#include "program_unicode.hpp"
#include "quirelet/pdf-interpret/cmap_predefined.hpp"
#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/pdf-interpret/type1_program.hpp"
#include "quirelet/pdf-syntax/filter_chain.hpp"
#include "unicode_fallback.hpp"

namespace quirelet::pdf_interpret {
namespace {

bool name_is(std::span<const std::uint8_t> name, std::string_view text) {
  return std::equal(name.begin(), name.end(), text.begin(), text.end());
}

std::shared_ptr<const CMap> load_encoding(const SyntaxDict& dict, const CMapResolver& cmaps) {
  if (const auto stream = dict.get_stream("Encoding")) return load_cmap_stream(*stream, cmaps);
  const auto name = dict.get_name("Encoding");
  if (!name) return nullptr;
  if (name_is(name->bytes(), "Identity-H"))
    return std::make_shared<const CMap>(CMap::identity(WritingMode::Horizontal));
  if (name_is(name->bytes(), "Identity-V")) return std::make_shared<const CMap>(CMap::identity(WritingMode::Vertical));
  return load_named_cmap(name->bytes(), cmaps);
}

std::optional<SyntaxDict> descendant_of(const SyntaxDict& dict) {
  const auto descendants = dict.get_array("DescendantFonts");
  if (!descendants) return std::nullopt;
  auto iter = descendants->iter();
  return iter.next_dict();
}

std::optional<CharacterCollection> character_collection(const CMap& encoding, const SyntaxDict& descendant) {
  if (auto own = encoding.collection(); own && own->kind != CharacterCollection::Kind::Identity) return own;
  const auto info = descendant.get_dict("CIDSystemInfo");
  if (!info) return std::nullopt;
  const auto registry = info->get_string("Registry");
  const auto ordering = info->get_string("Ordering");
  if (!registry || !ordering) return std::nullopt;
  return CharacterCollection::from_parts(registry->bytes(), ordering->bytes(), info->get_i32("Supplement").value_or(0));
}

// Producers that number a subset's glyphs by the characters they draw write the numbers as CIDs
// of the Identity ordering with a CIDToGIDMap stream, and often a program stripped of its
// character map and glyph names; readers then take each CID for its character. Under an identity
// CIDToGIDMap the CIDs are glyph ids and read that way would be letters nobody wrote. The UCS
// ordering is Unicode by definition.
bool cids_may_be_characters(const std::optional<CharacterCollection>& collection, bool mapped_to_glyphs) {
  if (!collection) return false;
  if (collection->kind == CharacterCollection::Kind::Identity) return mapped_to_glyphs;
  const auto is = [](const std::vector<std::uint8_t>& bytes, std::string_view text) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()) == text;
  };
  return collection->kind == CharacterCollection::Kind::Other && is(collection->registry, "Adobe") &&
         is(collection->ordering, "UCS");
}

bool is_sfnt(std::span<const std::uint8_t> bytes) {
  constexpr std::array<std::array<std::uint8_t, 4>, 4> kTags = {
      {{0, 1, 0, 0}, {'O', 'T', 'T', 'O'}, {'t', 'r', 'u', 'e'}, {'t', 't', 'c', 'f'}}};
  return bytes.size() >= 4 && std::any_of(kTags.begin(), kTags.end(), [&](const auto& tag) {
           return std::equal(tag.begin(), tag.end(), bytes.begin());
         });
}

// Whatever key holds the program and whatever its Subtype says, the bytes decide its kind.
std::optional<Type0Font::Program> embedded_program(const std::optional<SyntaxDict>& descriptor) {
  if (!descriptor) return std::nullopt;
  std::optional<SyntaxStream> stream;
  for (const std::string_view key : {"FontFile2", "FontFile3", "FontFile"}) {
    if ((stream = descriptor->get_stream(key))) break;
  }
  if (!stream) return std::nullopt;
  auto decoded = pdf_syntax::stream_decoded_bytes(*stream);
  if (!decoded) return std::nullopt;
  base::SharedBytes bytes(std::move(*decoded).into_vector());
  if (is_sfnt(bytes.span())) {
    auto blob = OpenTypeFontBlob::create(std::move(bytes), 0);
    if (!blob) return std::nullopt;
    return Type0Font::Program(std::in_place_index<0>, std::move(blob));
  }
  if (auto cff = CffFontBlob::create(bytes)) return Type0Font::Program(std::in_place_index<1>, std::move(cff));
  if (auto type1 = Type1Program::create(std::move(bytes))) {
    return Type0Font::Program(std::in_place_index<2>, std::move(type1));
  }
  return std::nullopt;
}

std::optional<Type0Font::Program> resolved_program(const SyntaxDict& dict, const std::optional<SyntaxDict>& descriptor,
                                                   const std::optional<CharacterCollection>& collection,
                                                   const FontResolver& fonts) {
  FontQuery query{FontQuery::Standard{StandardFont::Helvetica}};
  if (const auto match = match_standard_font(dict, descriptor)) {
    query.value = FontQuery::Standard{match->font};
  } else {
    FontRequest request = FontRequest::read(dict, descriptor);
    request.collection = collection;
    query.value = FontQuery::Fallback{std::move(request)};
  }
  const auto program = fonts(query);
  if (!program) return std::nullopt;
  if (auto blob = OpenTypeFontBlob::create(program->bytes, program->face_index)) {
    return Type0Font::Program(std::in_place_index<0>, std::move(blob));
  }
  if (auto cff = CffFontBlob::create(program->bytes)) return Type0Font::Program(std::in_place_index<1>, std::move(cff));
  return std::nullopt;
}

}  // namespace

std::optional<base::SharedBytes> default_cmap_resolver(const CMapName& name) {
  return predefined_cmap_data(name);
}

std::optional<Type0Font> load_cid_font(const SyntaxDict& dict, const FontResolver& fonts, const CMapResolver& cmaps) {
  Type0Font font;
  font.encoding = load_encoding(dict, cmaps);
  if (!font.encoding) return std::nullopt;
  font.horizontal = font.encoding->writing_mode() == WritingMode::Horizontal;
  const auto descendant = descendant_of(dict);
  if (!descendant) return std::nullopt;
  const auto descriptor = descendant->get_dict("FontDescriptor");
  const auto collection = character_collection(*font.encoding, *descendant);

  if (auto program = embedded_program(descriptor)) {
    font.program = std::move(*program);
  } else if (auto resolved = resolved_program(dict, descriptor, collection, fonts)) {
    font.program = std::move(*resolved);
    font.substituted = true;
  } else {
    return std::nullopt;
  }

  font.default_width = read_default_width(*descendant);
  font.default_vertical = read_default_vertical(*descendant);
  font.widths = read_cid_widths(*descendant);
  font.vertical_metrics = read_cid_vertical_metrics(*descendant);
  font.cid_to_gid = read_cid_to_gid(*descendant);
  font.identity = font_dict_key(dict);
  font.to_unicode = load_to_unicode(dict, cmaps);
  // Without a ToUnicode entry the text would be lost, though the page shows it: the collection's
  // map reads the CIDs of an embedded program as well as of a substitute, and what it leaves
  // unread the embedded program's own maps may still tell.
  if (!font.to_unicode) {
    font.to_unicode = collection_unicode(collection, cmaps);
    font.unicode_from_collection = font.to_unicode != nullptr;
    if (!font.substituted) font.program_unicode = read_program_unicode(font.program);
    font.cids_are_characters =
        !font.to_unicode && !font.program_unicode && cids_may_be_characters(collection, font.cid_to_gid.has_value());
  } else {
    // A ToUnicode entry may name only some of the codes shown; the others read as above.
    auto fallback = std::make_shared<const UnicodeFallback>(
        collection, cmaps, font.substituted ? std::nullopt : std::optional<Type0Font::Program>(font.program));
    if (fallback->can_answer()) font.unicode_fallback = std::move(fallback);
  }
  font.base_font = read_base_font(dict);
  if (descriptor) {
    font.flags = read_font_flags(*descriptor);
  }
  return font;
}

}  // namespace quirelet::pdf_interpret
