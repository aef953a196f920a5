// Every font that the pages of the corpus select (with Tf) or list in their own Resources loads
// or falls back to the default font; counts per font kind are printed.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>
#include <unordered_set>
#include <vector>

#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_interpret {
namespace {

using pdf_syntax::SyntaxDocument;
using pdf_syntax::SyntaxPage;

struct Counts {
  std::size_t files = 0, opened = 0, pages = 0, fonts = 0, fallbacks = 0;
  std::array<std::size_t, 4> kinds{};           // in FontKind order
  std::array<std::size_t, 3> type1_programs{};  // Cff, Type1, Standard
  std::array<std::size_t, 2> truetype_forms{};  // embedded, fallback
  std::unordered_set<const void*> checked;      // records of the current document
};

void load_one(const SyntaxDict& dict, FontCache& cache, Counts& counts) {
  const auto font = RenderFont::load(cache, FontResolver(), CMapResolver(), dict);
  ASSERT_TRUE(font.has_value()) << "the built-in Helvetica is always there";
  ++counts.fonts;
  if (font->fallback) {
    ++counts.fallbacks;
    EXPECT_TRUE(font->cache_key == FontKey{0});
    return;
  }
  // Each distinct record once: its kind, and its advances for every single-byte code.
  const void* record = std::visit([](const auto& shared) -> const void* { return shared.get(); }, font->kind);
  if (!counts.checked.insert(record).second) return;
  ++counts.kinds[static_cast<std::size_t>(font->font_kind())];
  if (const auto* type1 = std::get_if<std::shared_ptr<Type1Font>>(&font->kind)) {
    ++counts.type1_programs[(*type1)->program.index()];
  }
  if (const auto* truetype = std::get_if<std::shared_ptr<TrueTypeFont>>(&font->kind)) {
    ++counts.truetype_forms[(*truetype)->form.index()];
  }
  for (std::uint32_t code = 0; code < 256; ++code) {
    const auto advance = font->advance_width(code);
    EXPECT_TRUE(advance[0] == advance[0] && advance[1] == advance[1]) << "no NaN advance";
  }
}

// Enough operations to meet the fonts of ordinary pages; drawings with millions of operations
// are cut short, since walking them says nothing more about fonts.
constexpr std::size_t kMaxOperationsPerPage = 5000;

void load_page_fonts(const SyntaxPage& page, FontCache& cache, Counts& counts) {
  // The fonts the content selects, found through the inherited resource chain.
  auto ops = page.content_ops();
  std::size_t operations = 0;
  std::set<std::vector<std::uint8_t>> selected;
  while (const auto op = ops.next_op()) {
    if (++operations > kMaxOperationsPerPage) break;
    const auto* tf = std::get_if<pdf_syntax::ops::TextFont>(&*op);
    if (!tf || !tf->font) continue;
    // A name is looked up once per page: the font cache itself is tested by the unit tests.
    if (!selected.emplace(tf->font->bytes().begin(), tf->font->bytes().end()).second) continue;
    if (const auto dict = page.resources().get_font(tf->font->bytes())) load_one(*dict, cache, counts);
  }
  // And every font the page lists itself, used or not.
  const auto resources = page.dict().get_dict("Resources");
  const auto fonts = resources ? resources->get_dict("Font") : std::nullopt;
  const auto* keys = fonts ? fonts->key_map() : nullptr;
  if (!keys) return;
  for (const auto& [name, offset] : keys->entries()) {
    if (const auto dict = page.resources().get_font(name.bytes())) load_one(*dict, cache, counts);
  }
}

TEST(FontsCorpus, EveryFontLoadsOrFallsBack) {
  QUIRELET_REQUIRE_CORPUS();
  Counts counts;
  for (const auto& path : quirelet::testing::corpus_pdfs()) {
    SCOPED_TRACE(path.string());
    ++counts.files;
    auto document = SyntaxDocument::open(base::SharedBytes(quirelet::testing::read_file(path)), {});
    if (!document) continue;
    ++counts.opened;
    FontCache cache;         // one per document, as a page job's cache would be
    counts.checked.clear();  // the cache keeps this document's records alive, so addresses stay distinct
    for (const SyntaxPage& page : document->pages()) {
      ++counts.pages;
      load_page_fonts(page, cache, counts);
    }
  }
  std::printf("files %zu, opened %zu, pages %zu, font loads %zu (of which default-font fallbacks %zu)\n", counts.files,
              counts.opened, counts.pages, counts.fonts, counts.fallbacks);
  std::printf(
      "distinct fonts: Type1 %zu (CFF %zu, Type 1 program %zu, standard %zu), TrueType %zu (embedded %zu, standard "
      "%zu), "
      "Type0 %zu, Type3 %zu\n",
      counts.kinds[0], counts.type1_programs[0], counts.type1_programs[1], counts.type1_programs[2], counts.kinds[1],
      counts.truetype_forms[0], counts.truetype_forms[1], counts.kinds[2], counts.kinds[3]);
  EXPECT_GT(counts.fonts, 0U);
}

}  // namespace
}  // namespace quirelet::pdf_interpret
