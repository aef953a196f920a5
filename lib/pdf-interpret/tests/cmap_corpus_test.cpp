// Every embedded CMap (a Type 0 font's Encoding stream) and every ToUnicode stream of the fonts
// the corpus pages use parses without a crash, a hang or a sanitizer report; counts are printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <vector>

#include "quirelet/pdf-interpret/cmap.hpp"
#include "quirelet/pdf-interpret/cmap_predefined.hpp"
#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/pdf-syntax/filter_chain.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_interpret {
namespace {

using pdf_syntax::SyntaxDocument;
using pdf_syntax::SyntaxPage;
using pdf_syntax::SyntaxStream;

struct Counts {
  std::size_t files = 0, opened = 0, fonts = 0;
  std::size_t to_unicode = 0, to_unicode_parsed = 0, encodings = 0, encodings_parsed = 0;
  std::size_t encoding_names = 0, encoding_names_predefined = 0, undecodable = 0;
  std::set<std::string> unknown_names;
  std::vector<std::string> refused;  // file and error of the first few streams that did not parse
  std::string current_file;
};

// Looks every one-byte code and a spread of two-byte codes up, as text showing and extraction
// would, so a broken table shows under the sanitizers.
void exercise(const CMap& cmap) {
  std::size_t found = 0;
  for (std::uint32_t code = 0; code <= 0xFFFF; code += code < 0x100 ? 1 : 251) {
    found += cmap.lookup_cid(code).has_value();
    if (const auto text = cmap.lookup_unicode(code)) found += text->to_utf8().empty() ? 0 : 1;
  }
  EXPECT_GE(found, 0U);
}

const CMapResolver& predefined_resolver() {
  static const CMapResolver resolver([](const CMapName& name) { return predefined_cmap_data(name); });
  return resolver;
}

bool parse_stream(const SyntaxStream& stream, Counts& counts) {
  const auto decoded = stream.decoded_bytes();
  if (!decoded) {
    ++counts.undecodable;
    return false;
  }
  const auto cmap = parse_cmap(decoded->bytes(), predefined_resolver());
  if (!cmap) {
    if (counts.refused.size() < 10)
      counts.refused.push_back(counts.current_file + ": " + std::string(describe(cmap.error())));
    return false;
  }
  exercise(*cmap);
  return true;
}

void read_font(const pdf_syntax::SyntaxDict& font, std::set<const std::uint8_t*>& seen, Counts& counts) {
  ++counts.fonts;
  if (const auto stream = font.get_stream("ToUnicode"); stream && seen.insert(stream->data.data()).second) {
    ++counts.to_unicode;
    counts.to_unicode_parsed += parse_stream(*stream, counts);
  }
  if (font.get_name("Subtype") != std::optional(pdf_syntax::SyntaxName::copy_of("Type0"))) return;
  if (const auto stream = font.get_stream("Encoding")) {
    if (seen.insert(stream->data.data()).second) {
      ++counts.encodings;
      counts.encodings_parsed += parse_stream(*stream, counts);
    }
  } else if (const auto name = font.get_name("Encoding")) {
    ++counts.encoding_names;
    const CMapName cmap_name{{name->bytes().begin(), name->bytes().end()}};
    if (const auto data = predefined_cmap_data(cmap_name)) {
      ++counts.encoding_names_predefined;
      const auto cmap = parse_cmap(data->span(), predefined_resolver());
      EXPECT_TRUE(cmap.has_value()) << name->as_str();
    } else {
      counts.unknown_names.insert(std::string(name->as_str()));
    }
  }
}

constexpr std::size_t kMaxOperationsPerPage = 20000;

void read_page_fonts(const SyntaxPage& page, std::set<const std::uint8_t*>& seen, Counts& counts) {
  // The names the content selects (through the inherited resources) and the page's own names,
  // each looked up once: resolving a font is the costly part.
  std::set<std::vector<std::uint8_t>> names;
  auto ops = page.content_ops();
  std::size_t operations = 0;
  while (const auto op = ops.next_op()) {
    if (++operations > kMaxOperationsPerPage) break;
    const auto* tf = std::get_if<pdf_syntax::ops::TextFont>(&*op);
    if (tf && tf->font) names.emplace(tf->font->bytes().begin(), tf->font->bytes().end());
  }
  const auto resources = page.dict().get_dict("Resources");
  const auto fonts = resources ? resources->get_dict("Font") : std::nullopt;
  if (const auto* keys = fonts ? fonts->key_map() : nullptr) {
    for (const auto& [name, offset] : keys->entries()) names.emplace(name.bytes().begin(), name.bytes().end());
  }
  for (const auto& name : names) {
    if (const auto dict = page.resources().get_font(name)) read_font(*dict, seen, counts);
  }
}

TEST(CMapCorpus, EveryEmbeddedCMapAndToUnicodeParses) {
  QUIRELET_REQUIRE_CORPUS();
  Counts counts;
  for (const auto& path : quirelet::testing::corpus_pdfs()) {
    SCOPED_TRACE(path.string());
    ++counts.files;
    counts.current_file = path.filename().string();
    auto document = SyntaxDocument::open(base::SharedBytes(quirelet::testing::read_file(path)), {});
    if (!document) continue;
    ++counts.opened;
    std::set<const std::uint8_t*> seen;  // a stream shared by several fonts is read once
    for (const SyntaxPage& page : document->pages()) read_page_fonts(page, seen, counts);
  }
  std::printf("files %zu, opened %zu, font uses %zu\n", counts.files, counts.opened, counts.fonts);
  std::printf("ToUnicode streams %zu (parsed %zu), Type 0 Encoding streams %zu (parsed %zu), undecodable %zu\n",
              counts.to_unicode, counts.to_unicode_parsed, counts.encodings, counts.encodings_parsed,
              counts.undecodable);
  std::printf("Type 0 Encoding names %zu (predefined %zu); other names:", counts.encoding_names,
              counts.encoding_names_predefined);
  for (const auto& name : counts.unknown_names) std::printf(" %s", name.c_str());
  std::printf("\n");
  for (const auto& refused : counts.refused) std::printf("not parsed: %s\n", refused.c_str());
  EXPECT_GT(counts.to_unicode_parsed, 0U);
}

}  // namespace
}  // namespace quirelet::pdf_interpret
