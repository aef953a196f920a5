/*
 * Derives cache keys from PDF objects and looks up colour spaces through the cache of shared
 * values. A named colour space is first found in the resources, then keyed by the object behind
 * the name and loaded with the same cache at hand, so that loading can use it as well. Without a
 * shared cache the space is loaded afresh on each call.
 */
#include "quirelet/pdf-interpret/resource_cache.hpp"

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/pdf-interpret/interpreter_context.hpp"

namespace quirelet::pdf_interpret {
namespace {

// The length goes in ahead of the bytes, so an empty string still feeds something to the hash.
void feed_sized(Fingerprinter& hash, std::span<const std::uint8_t> bytes) {
  hash.update_u64(bytes.size());
  hash.update(bytes);
}

}  // namespace

InterpreterCache InterpreterCache::create() {
  return InterpreterCache{std::make_shared<FontCache>(), std::make_shared<SharedValueCache>()};
}

Fingerprint InterpreterCache::object_key(const pdf_syntax::SyntaxObject& object) {
  if (const bool* boolean = object.as_bool()) return byte_fingerprint(*boolean ? 1 : 0);
  if (const SyntaxDict* dict = object.as_dict()) return dict_source_fingerprint(dict);
  if (const pdf_syntax::SyntaxStream* stream = object.as_stream()) return stream_dict_fingerprint(*stream);
  Fingerprinter hash;
  if (const SyntaxNumber* number = object.as_number()) {
    // Integers are fed by value and reals by their bit pattern, so 1 and 1.0 get different keys:
    // 1.0 feeds 0x3FF0000000000000. A negative integer wraps, -1 becoming all ones.
    hash.update_u64(number->is_integer() ? static_cast<std::uint64_t>(number->integer_value())
                                         : std::bit_cast<std::uint64_t>(number->real_value()));
  } else if (const pdf_syntax::SyntaxString* string = object.as_string()) {
    feed_sized(hash, string->bytes());
  } else if (const SyntaxName* name = object.as_name()) {
    feed_sized(hash, name->bytes());
  } else if (const SyntaxArray* array = object.as_array()) {
    feed_sized(hash, array->bytes());
  }
  // An object of no kind handled above, such as null, reaches this point with nothing fed, so all
  // of these share one key.
  return hash.finish();
}

std::optional<SharedColorSpace> InterpreterCache::get_color_space(const InterpreterContext& context,
                                                                  const pdf_syntax::SyntaxResources& resources,
                                                                  std::span<const std::uint8_t> name) {
  std::optional<pdf_syntax::SyntaxObject> object = resources.get_color_space(name);
  // An empty result here means the resources do not know the name.
  if (!object) return std::nullopt;
  const std::shared_ptr<SharedValueCache>& objects = context.cache.objects;
  if (!objects) return ColorSpace::load(*object, objects);
  // The key comes from the object and not from its name, so two names for the same colour space
  // array lead to one entry.
  return objects->get_or_insert<SharedColorSpace>(object_key(*object),
                                                  [&] { return ColorSpace::load(*object, objects); });
}

}  // namespace quirelet::pdf_interpret
