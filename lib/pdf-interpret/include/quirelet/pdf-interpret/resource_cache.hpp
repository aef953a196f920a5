#pragma once
// What one run of the interpreter keeps between the resources it loads: a font map used only by
// the interpreting thread, and the thread-safe shared object map (colour spaces, ICC results)
// that nested contexts, captured glyph procedures and image records may carry to other threads.
// Both are keyed by a 128-bit fingerprint of the object's source text, so direct objects and
// inline dictionaries are cached as well as indirect ones. Entries are never removed; a failed
// load is remembered as an entry meaning nothing.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "quirelet/pdf-interpret/cache_fingerprint.hpp"
#include "quirelet/pdf-interpret/colour_space.hpp"
#include "quirelet/pdf-interpret/colour_space_cache.hpp"
#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/resources.hpp"

namespace quirelet::pdf_interpret {

// The font map, defined with the font model; it belongs to the interpreting thread.
class FontCache;
class InterpreterContext;

// The cache one page job (or text job) hands to its interpreter context; copies share both maps
// and may outlive the job that made them.
struct InterpreterCache {
  std::shared_ptr<FontCache> fonts;
  std::shared_ptr<SharedValueCache> objects;

  // Two empty maps, each with a key pair of its own.
  [[nodiscard]] static InterpreterCache create();

  // The key of an object's source text: SipHash-1-3-128 with a zero key over nothing (null),
  // the byte of a boolean, the 8 little-endian bytes of a number (an integer as a signed 64-bit
  // value, a real as its IEEE double bit pattern), the length (8 bytes little-endian) and bytes
  // of a string or name, or the length and source bytes of a dictionary, an array or a stream's
  // dictionary. Byte-identical source texts share a key.
  [[nodiscard]] static Fingerprint object_key(const pdf_syntax::SyntaxObject& object);

  // The colour space the resource name `name` stands for in `resources` (the innermost level
  // first, then the parents), loaded once per object key into the objects map of the context's
  // cache; none when the name is not there (nothing is stored then) or its object is no colour
  // space (that failure is stored).
  [[nodiscard]] static std::optional<SharedColorSpace> get_color_space(const InterpreterContext& context,
                                                                       const pdf_syntax::SyntaxResources& resources,
                                                                       std::span<const std::uint8_t> name);
};

}  // namespace quirelet::pdf_interpret
