// Glyph lookup plus outline per glyph, as text showing and the rasteriser ask for them: the
// fourteen standard fonts (built-in programs), and an embedded TrueType, an embedded CFF and a
// CID-keyed CFF Type 0 font from the corpus (those skip without it). Each iteration looks up
// and draws every code of a fixed code list; items are glyphs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/pdf-interpret/standard_fonts.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/pdf-syntax/reader.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quirelet;
using namespace quirelet::pdf_interpret;

// Loads one font per benchmark, then times looking up and outlining a fixed list of character
// codes with it. Standard fonts are loaded from a small dictionary written in memory; corpus fonts
// are searched for through the manifest, with a predicate that accepts the wanted kind of font
// program. Both routes end in run_glyphs, and finding and loading the font happens before its loop
// starts. The corpus folder comes from the QUIRELET_CORPUS environment variable when it is set,
// otherwise from the path compiled in.
fs::path corpus_dir() {
  if (const char* env = std::getenv("QUIRELET_CORPUS")) return env;
  return QUIRELET_CORPUS_DIR;
}

// A file that cannot be opened gives empty bytes and not an error, so the verdict is left to the
// document parser.
base::SharedBytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return base::SharedBytes(
      std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// The 95 codes from 32 to 126.
std::vector<std::uint32_t> printable_codes() {
  std::vector<std::uint32_t> codes;
  for (std::uint32_t code = 32; code < 127; ++code) codes.push_back(code);
  return codes;
}

// The code list must not be empty, because the average divides by its size; the callers pass 95 or
// 600 codes.
void run_glyphs(benchmark::State& state, const RenderFont& font, const std::vector<std::uint32_t>& codes) {
  std::size_t elements = 0;
  for (auto _ : state) {
    for (const std::uint32_t code : codes) {
      const std::uint32_t glyph = font.glyph_for_code(code);
      const Path path = font.glyph_outline(glyph, code);
      // Summed over all iterations, so the average below divides by iterations times codes: 10
      // passes over 95 codes divide by 950. The sum also shows whether two runs drew outlines of
      // similar complexity.
      elements += path.size();
      benchmark::DoNotOptimize(path.data());
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * codes.size()));
  state.counters["elements/glyph"] =
      static_cast<double>(elements) / static_cast<double>(state.iterations() * codes.size());
}

void BM_StandardFont(benchmark::State& state) {
  const auto font_index = static_cast<StandardFont>(state.range(0));
  // The dictionary names the font but carries no font file, so the outlines have to come from the
  // built-in program.
  const std::string text = "<< /Subtype /Type1 /BaseFont /" + std::string(standard_font_name(font_index)) + " >>";
  const auto dict =
      pdf_syntax::SyntaxReader(base::byte_view(text)).read_dict(pdf_syntax::SyntaxContext::detached(false));
  FontCache cache;
  const auto font = dict ? RenderFont::load(cache, FontResolver(), CMapResolver(), *dict) : std::nullopt;
  // A fallback font is refused, since its timing would appear under the name of a font that was
  // not drawn.
  if (!font || font->fallback) {
    state.SkipWithError("the standard font does not load");
    return;
  }
  state.SetLabel(std::string(standard_font_name(font_index)));
  run_glyphs(state, *font, printable_codes());
}
// DenseRange includes both ends, giving fourteen runs, one for each value cast to StandardFont.
BENCHMARK(BM_StandardFont)->DenseRange(0, 13);

// A corpus font found by its theme in the manifest and picked by `wanted` among the fonts of
// the first pages; the document stays open with it.
struct CorpusFont {
  // Members are destroyed in reverse order, so the font goes first, then the cache it was loaded
  // with, then the document it came from. Keep this order when adding members.
  std::optional<pdf_syntax::SyntaxDocument> document;
  FontCache cache;
  std::optional<RenderFont> font;
  std::string file;
};

// Returns the first acceptable font in manifest order, or null when there is none or the manifest
// cannot be read. The object is on the heap, so the cache handed to the loader keeps its address
// when the result is returned.
std::unique_ptr<CorpusFont> find_corpus_font(const std::string& theme,
                                             const std::function<bool(const RenderFont&)>& wanted) {
  std::ifstream manifest(corpus_dir() / "manifest.tsv");
  std::string line;
  auto found = std::make_unique<CorpusFont>();
  while (std::getline(manifest, line)) {
    if (line.find(theme) == std::string::npos) continue;
    // The path is the text before the first tab; a line without a tab is taken whole. The theme
    // may match anywhere in the line.
    const std::string path = line.substr(0, line.find('\t'));
    auto document = pdf_syntax::SyntaxDocument::open(read_file(corpus_dir() / path), {});
    if (!document) continue;
    std::size_t pages = 0;
    for (const pdf_syntax::SyntaxPage& page : document->pages()) {
      // Counts before comparing, so five pages are searched and the sixth ends the loop, which
      // bounds the time spent on long documents.
      if (++pages > 5) break;
      const auto resources = page.dict().get_dict("Resources");
      const auto fonts = resources ? resources->get_dict("Font") : std::nullopt;
      const auto* keys = fonts ? fonts->key_map() : nullptr;
      if (!keys) continue;
      for (const auto& [name, offset] : keys->entries()) {
        const auto dict = page.resources().get_font(name.bytes());
        if (!dict) continue;
        auto font = RenderFont::load(found->cache, FontResolver(), CMapResolver(), *dict);
        if (font && !font->fallback && wanted(*font)) {
          found->font = std::move(font);
          found->file = path;
          // The function has to return right after this move, because page and keys belong to the
          // document just moved from.
          found->document = std::move(*document);
          return found;
        }
      }
    }
  }
  return nullptr;
}

void run_corpus(benchmark::State& state, const std::string& theme, const std::function<bool(const RenderFont&)>& wanted,
                const std::vector<std::uint32_t>& codes) {
  // Checked separately so that a missing corpus and a corpus without a suitable font give
  // different skip messages.
  if (!fs::exists(corpus_dir() / "manifest.tsv")) {
    state.SkipWithError("no corpus");
    return;
  }
  const auto found = find_corpus_font(theme, wanted);
  if (!found) {
    state.SkipWithError("no such font in the corpus");
    return;
  }
  state.SetLabel(found->file);
  run_glyphs(state, *found->font, codes);
}

void BM_CorpusTrueType(benchmark::State& state) {
  run_corpus(
      state, "font-TrueType-emb",
      [](const RenderFont& font) {
        // get_if gives null for any other kind of font, so the second test runs only on a TrueType
        // record.
        const auto* record = std::get_if<std::shared_ptr<TrueTypeFont>>(&font.kind);
        return record && std::holds_alternative<TrueTypeFont::Embedded>((*record)->form);
      },
      printable_codes());
}
BENCHMARK(BM_CorpusTrueType);

void BM_CorpusCff(benchmark::State& state) {
  run_corpus(
      state, "font-Type1C-emb",
      [](const RenderFont& font) {
        const auto* record = std::get_if<std::shared_ptr<Type1Font>>(&font.kind);
        return record && std::holds_alternative<Type1Font::Cff>((*record)->program);
      },
      printable_codes());
}
BENCHMARK(BM_CorpusCff);

// Two-byte codes 1 to 600: under Identity-H these are CIDs, found through the charset.
void BM_CorpusCidKeyedCff(benchmark::State& state) {
  std::vector<std::uint32_t> codes;
  for (std::uint32_t code = 1; code <= 600; ++code) codes.push_back(code);
  run_corpus(
      state, "font-CIDType0C-emb",
      [](const RenderFont& font) {
        const auto* record = std::get_if<std::shared_ptr<Type0Font>>(&font.kind);
        if (!record) return false;
        // Two null tests are needed: the variant may hold another program type, and the shared
        // pointer inside it may be empty.
        const auto* cff = std::get_if<std::shared_ptr<const CffFontBlob>>(&(*record)->program);
        // A font with its own CID-to-glyph map is rejected, because that map would take the place
        // of the charset lookup this benchmark is meant to time.
        return cff && *cff && (*cff)->is_cid_keyed() && !(*record)->cid_to_gid;
      },
      codes);
}
BENCHMARK(BM_CorpusCidKeyedCff);

}  // namespace
