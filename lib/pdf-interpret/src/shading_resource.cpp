// A Shading resource or pattern entry loaded into a shared Shading, once per document for a
// dictionary: pages draw the same gradient thousands of times (a soft mask or a form per
// use), and each load decodes and unpacks its functions again.
#include "quirelet/pdf-interpret/shading_resource.hpp"

#include <string_view>

#include "quirelet/pdf-interpret/cache_fingerprint.hpp"
#include "quirelet/pdf-interpret/colour_space_cache.hpp"
#include "quirelet/pdf-interpret/resource_cache.hpp"

namespace quirelet::pdf_interpret {
namespace {

// The dictionary's source text after a word of its own, so that no colour space or profile
// stored in the same cache under the text's plain key is taken for a shading.
Fingerprint shading_key(const pdf_syntax::SyntaxDict& dict) noexcept {
  constexpr std::string_view kTag = "Shading";
  Fingerprinter hash;
  hash.update({reinterpret_cast<const std::uint8_t*>(kTag.data()), kTag.size()});
  const auto text = dict.bytes();
  hash.update_u64(text.size());
  hash.update(text);
  return hash.finish();
}

std::shared_ptr<const Shading> load_fresh(const pdf_syntax::SyntaxDict& dict, const pdf_syntax::SyntaxStream* stream,
                                          const std::shared_ptr<SharedValueCache>& cache) {
  std::optional<Shading> shading = read_shading_dict(dict, stream, cache);
  if (!shading) return nullptr;
  return std::make_shared<const Shading>(std::move(*shading));
}

}  // namespace

std::shared_ptr<const Shading> load_shading_object(const pdf_syntax::SyntaxObject& object,
                                                   const std::shared_ptr<SharedValueCache>& cache) {
  // A stream's key would not cover its data, so mesh shadings are read every time.
  if (const auto* stream = object.as_stream()) return load_fresh(stream->dict, stream, cache);
  const auto* dict = object.as_dict();
  if (dict == nullptr) return nullptr;
  if (!cache) return load_fresh(*dict, nullptr, cache);
  const std::optional<std::shared_ptr<const Shading>> shared = cache->get_or_insert<std::shared_ptr<const Shading>>(
      shading_key(*dict), [&]() -> std::optional<std::shared_ptr<const Shading>> {
        auto loaded = load_fresh(*dict, nullptr, cache);
        if (!loaded) return std::nullopt;
        return loaded;
      });
  return shared ? *shared : nullptr;
}

}  // namespace quirelet::pdf_interpret
