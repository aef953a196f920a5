// Every colour space and function the pages of the shared corpus name in their resources
// (ColorSpace entries, shadings with their ColorSpace and Function entries (shading patterns included), ExtGState TR
// and TR2, image XObject ColorSpace entries, and the same inside form XObjects) loads or is refused, without a crash, a
// hang or a sanitizer report; what loads is usable.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-interpret/colour_convert.hpp"
#include "quirelet/pdf-interpret/pdf_function.hpp"
#include "quirelet/pdf-interpret/resource_cache.hpp"
#include "quirelet/pdf-interpret/shading.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_interpret {
namespace {

using pdf_syntax::SyntaxDocument;
using pdf_syntax::SyntaxObject;

// Running totals for the whole corpus. They count attempts, not distinct objects: a space reached
// under two names is counted twice.
struct Tally {
  std::size_t spaces_loaded = 0;
  std::size_t spaces_refused = 0;
  // Indexed by the numeric value of ColorSpaceKind, so a new kind needs a larger array here and a
  // new label in the printed list at the end.
  std::array<std::size_t, 11> kinds{};  // loaded spaces by kind
  std::size_t functions_loaded = 0;
  std::size_t functions_refused = 0;
  std::size_t shadings_loaded = 0;
  std::size_t shadings_refused = 0;
};

// Form XObjects nest; a document may also make them refer to each other.
constexpr int kMaxFormDepth = 4;

// Walks the resources of one document and adds to a tally owned by the caller. The tally and the
// file name are held by reference, so both must outlive the walker.
class ResourceWalker {
 public:
  ResourceWalker(Tally& tally, const std::string& file) : tally_(tally), file_(file) {}

  void walk(const SyntaxDict& resources, int depth) {
    // A dictionary is recognised by the address of its first byte. Resources shared by several
    // pages are walked once, and forms that name each other stop here instead of recursing.
    if (!seen_.insert(resources.bytes().data()).second) return;
    for_each_entry(resources, "ColorSpace", [this](const SyntaxObject& object) { color_space(object); });
    for_each_entry(resources, "Shading", [this](const SyntaxObject& object) { shading(object); });
    for_each_entry(resources, "ExtGState", [this](const SyntaxObject& object) {
      if (const SyntaxDict* gs = object.as_dict()) {
        transfer(*gs, "TR");
        transfer(*gs, "TR2");
      }
    });
    for_each_entry(resources, "Pattern", [this](const SyntaxObject& object) {
      const pdf_syntax::SyntaxStream* stream = object.as_stream();
      // A pattern may be a stream or a plain dictionary; either way only one with a Shading entry
      // leads to any check.
      const SyntaxDict* dict = stream != nullptr ? &stream->dict : object.as_dict();
      if (dict == nullptr) return;
      if (auto shading_object = dict->get_object(pdf_syntax::SyntaxName::copy_of(std::string_view("Shading"))))
        shading(*shading_object);
    });
    for_each_entry(resources, "XObject", [this, depth](const SyntaxObject& object) { xobject(object, depth); });
  }

 private:
  template <typename Visit>
  static void for_each_entry(const SyntaxDict& resources, std::string_view category, Visit visit) {
    const std::optional<SyntaxDict> dict = resources.get_dict(category);
    // The key map can be null, so it is tested before the loop reads its entries.
    if (!dict || dict->key_map() == nullptr) return;
    for (const auto& [name, offset] : dict->key_map()->entries()) {
      // An entry whose object cannot be read is skipped and counts as neither loaded nor refused.
      if (std::optional<SyntaxObject> object = dict->get_object(name)) visit(*object);
    }
  }

  void color_space(const SyntaxObject& object) {
    const std::optional<SharedColorSpace> space = ColorSpace::load(object, cache_.objects);
    if (!space) {
      ++tally_.spaces_refused;
      return;
    }
    ++tally_.spaces_loaded;
    const ColorSpace& s = **space;
    ++tally_.kinds[static_cast<std::size_t>(s.kind())];
    const std::size_t n = s.component_count();
    // A usable space has at least one component, an initial colour with one value for each
    // component, and a conversion of that colour to channels from 0 to 1.
    EXPECT_GE(n, 1U) << file_;
    EXPECT_EQ(s.initial_color().size(), n) << file_;
    const ColorComponents initial = s.initial_color();
    const RgbaColor colour = color_to_rgba8(s, initial.items(), 1.0F);
    // Both comparisons are false for NaN, so a NaN channel fails too.
    for (float channel : colour) EXPECT_TRUE(channel >= 0.0F && channel <= 1.0F) << file_;
  }

  void function(const SyntaxObject& object) {
    const SharedFunction f = PdfFunction::from_object(object);
    if (!f) {
      ++tally_.functions_refused;
      return;
    }
    ++tally_.functions_loaded;
    // Evaluate at both ends and the middle of the domain; a result, when there is one, has only
    // values inside the Range.
    for (float t : {0.0F, 0.5F, 1.0F}) {
      ColorComponents inputs;
      // All inputs take the same fraction of their own interval: for the domains [0 1] and [-1 1],
      // t = 0.5 gives the inputs 0.5 and 0.
      for (const Interval& d : f->domain().items()) inputs.push_back(d[0] + (d[1] - d[0]) * t);
      const std::optional<ColorComponents> out = f->evaluate(inputs);
      // Having no result is allowed, and without a Range there are no limits to compare with.
      if (!out || !f->range()) continue;
      const IntervalList& range = *f->range();
      // The smaller of the two sizes keeps both indexings in bounds when the counts differ.
      for (std::size_t i = 0; i < std::min(out->size(), range.size()); ++i) {
        const float v = (*out)[i];
        const Interval r = range[i];
        // No value can lie inside a reversed interval, so such a pair is not checked.
        if (r[0] <= r[1]) {
          EXPECT_TRUE(v >= r[0] && v <= r[1]) << file_ << " output " << i << " = " << v;
        }
      }
    }
  }

  // Accepts one function or an array of them; each element of an array is loaded and counted on
  // its own.
  void function_entry(const SyntaxObject& object) {
    if (const SyntaxArray* array = object.as_array()) {
      SyntaxArrayIter iter = array->iter();
      while (std::optional<SyntaxObject> element = iter.next_object()) function(*element);
      return;
    }
    function(object);
  }

  // Tries the colour space and the functions separately before the whole shading, so they are
  // tallied even when the shading itself is refused. The stream pointer stays null for a shading
  // that is a plain dictionary.
  void shading(const SyntaxObject& object) {
    const pdf_syntax::SyntaxStream* stream = object.as_stream();
    const SyntaxDict* dict = stream != nullptr ? &stream->dict : object.as_dict();
    if (dict == nullptr) return;
    if (auto space = dict->get_object(pdf_syntax::SyntaxName::copy_of(std::string_view("ColorSpace"))))
      color_space(*space);
    if (auto f = dict->get_object(pdf_syntax::SyntaxName::copy_of(std::string_view("Function")))) function_entry(*f);
    // The whole shading, mesh data included; what loads has its geometry and colour space.
    const std::optional<Shading> loaded = read_shading_dict(*dict, stream, cache_.objects);
    if (loaded) {
      EXPECT_TRUE(loaded->geometry != nullptr && loaded->color_space != nullptr);
    }
    // The conditional yields the chosen counter itself, not a copy, so the increment reaches the
    // tally.
    ++(loaded ? tally_.shadings_loaded : tally_.shadings_refused);
  }

  void transfer(const SyntaxDict& gs, std::string_view key) {
    const auto value = gs.get_object(pdf_syntax::SyntaxName::copy_of(key));
    // A transfer entry may be a name such as Identity instead of a function; names are passed over
    // so that they do not count as refused.
    if (value && value->as_name() == nullptr) function_entry(*value);
  }

  void xobject(const SyntaxObject& object, int depth) {
    const pdf_syntax::SyntaxStream* stream = object.as_stream();
    if (stream == nullptr) return;
    const std::optional<pdf_syntax::SyntaxName> subtype = stream->dict.get_name("Subtype");
    if (!subtype) return;
    if (*subtype == std::string_view("Image")) {
      if (auto space = stream->dict.get_object(pdf_syntax::SyntaxName::copy_of(std::string_view("ColorSpace"))))
        color_space(*space);
    } else if (*subtype == std::string_view("Form") && depth < kMaxFormDepth) {
      // Page resources are walked at depth 0. A form found at depth 3 has its resources walked at
      // depth 4, and forms found there are not entered.
      if (const std::optional<SyntaxDict> resources = stream->dict.get_dict("Resources")) walk(*resources, depth + 1);
    }
  }

  Tally& tally_;
  const std::string& file_;
  InterpreterCache cache_ = InterpreterCache::create();
  // Addresses into the document's memory, meaningful only while that document is open.
  std::set<const std::uint8_t*> seen_;
};

// The page's own Resources, or the nearest ancestor's.
std::optional<SyntaxDict> page_resources(const SyntaxDict& page) {
  std::optional<SyntaxDict> node = page;
  // The limit ends the climb when Parent links form a loop; a node without a Parent ends it
  // sooner.
  for (int level = 0; node && level < 32; ++level) {
    if (std::optional<SyntaxDict> resources = node->get_dict("Resources")) return resources;
    node = node->get_dict("Parent");
  }
  return std::nullopt;
}

TEST(ResourcesCorpus, EveryColourSpaceAndFunctionLoadsOrIsRefused) {
  QUIRELET_REQUIRE_CORPUS();
  Tally tally;
  std::size_t documents = 0;
  for (const std::filesystem::path& path : testing::corpus_pdfs()) {
    const std::string file = path.string();
    // Names the file in failures whose own message does not, such as the geometry check on
    // shadings.
    SCOPED_TRACE(file);
    auto document = SyntaxDocument::open(base::SharedBytes(testing::read_file(path)), {});
    // A file that does not open is passed over, not failed; the count of documents shows how many
    // were read.
    if (!document) continue;
    ++documents;
    // Each document needs a new walker: memory freed with one document can be reused for the next,
    // whose dictionaries would then look already seen.
    ResourceWalker walker(tally, file);
    for (const pdf_syntax::SyntaxPage& page : document->pages()) {
      if (const std::optional<SyntaxDict> resources = page_resources(page.dict())) walker.walk(*resources, 0);
    }
  }
  RecordProperty("documents", static_cast<int>(documents));
  std::printf("documents %zu, colour spaces %zu loaded / %zu refused, functions %zu loaded / %zu refused\n", documents,
              tally.spaces_loaded, tally.spaces_refused, tally.functions_loaded, tally.functions_refused);
  std::printf("shadings %zu loaded / %zu refused\n", tally.shadings_loaded, tally.shadings_refused);
  // The labels must follow the order of the ColorSpaceKind enumerators, because the counts are
  // printed by index.
  std::printf("by kind (CMYK Gray RGB Pattern Indexed ICC CalGray CalRGB Lab Separation DeviceN):");
  for (std::size_t count : tally.kinds) std::printf(" %zu", count);
  std::printf("\n");
  // Without these minimums the test would pass when no document opened or nothing loaded, since
  // the other checks run only on what loads.
  EXPECT_GT(documents, 0U);
  EXPECT_GT(tally.spaces_loaded, 0U);
  EXPECT_GT(tally.functions_loaded, 0U);
}

}  // namespace
}  // namespace quirelet::pdf_interpret
