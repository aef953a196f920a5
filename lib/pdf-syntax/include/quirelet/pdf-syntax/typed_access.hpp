#pragma once
// The one algorithm behind every typed getter: resolving an object id, looking a dictionary key
// up and stepping through an array, each parameterised by the reader of the wanted type. The
// members of SyntaxContext, SyntaxDict and SyntaxArrayIter are thin wrappers over these; other
// libraries add their own value types the same way, with a reader of their own.
//
// A reader is any callable `std::optional<T>(SyntaxReader&, const SyntaxContext&)` that reads
// one value at the reader's position. Nothing here reports errors: a value that is missing, of
// another kind, unreachable or part of a reference cycle is absent.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/pdf-syntax/array.hpp"
#include "quirelet/pdf-syntax/context.hpp"
#include "quirelet/pdf-syntax/dict.hpp"
#include "quirelet/pdf-syntax/object_id.hpp"
#include "quirelet/pdf-syntax/reader.hpp"

namespace quirelet::pdf_syntax {

namespace detail {
// Type-erased access to the caller's reader and result, so the algorithms are compiled once.
struct ValueSlot {
  void* state;
  // Reads into the state; true when a value was read.
  bool (*read)(void* state, SyntaxReader& reader, const SyntaxContext& context);
  // Drops a value read for the wrong object.
  void (*clear)(void* state);
};

bool resolve_erased(const SyntaxContext& context, SyntaxObjectId id, const ValueSlot& slot);
bool dict_get_erased(const SyntaxDict& dict, std::span<const std::uint8_t> key, const ValueSlot& slot);
bool array_next_erased(SyntaxArrayIter& iter, const ValueSlot& slot);

template <typename Read>
using ReadResult = std::invoke_result_t<Read&, SyntaxReader&, const SyntaxContext&>;

template <typename Read>
struct SlotState {
  Read* read;
  ReadResult<Read> out;
};

template <typename Read>
ValueSlot make_slot(SlotState<Read>& state) {
  return ValueSlot{
      &state,
      [](void* p, SyntaxReader& reader, const SyntaxContext& context) {
        auto& s = *static_cast<SlotState<Read>*>(p);
        s.out = (*s.read)(reader, context);
        return s.out.has_value();
      },
      [](void* p) { static_cast<SlotState<Read>*>(p)->out.reset(); },
  };
}
}  // namespace detail

// The object `id` of the context's document read with `read`. Nothing for a detached context,
// an id without a cross-reference entry, or an object that is unreadable as the type. A wrong
// offset (no object there, or the header of another object) rebuilds the document's map once
// and retries once. The caller's context is never changed.
template <typename Read>
detail::ReadResult<Read> resolve_as(const SyntaxContext& context, SyntaxObjectId id, Read read) {
  detail::SlotState<Read> state{&read, std::nullopt};
  if (!detail::resolve_erased(context, id, detail::make_slot(state))) return std::nullopt;
  return std::move(state.out);
}

// The value of `key` (bytes without the slash) in `dict`: a reference is resolved through the
// dictionary's context, anything else is read directly with `read`.
template <typename Read>
detail::ReadResult<Read> get_as(const SyntaxDict& dict, std::span<const std::uint8_t> key, Read read) {
  detail::SlotState<Read> state{&read, std::nullopt};
  if (!detail::dict_get_erased(dict, key, detail::make_slot(state))) return std::nullopt;
  return std::move(state.out);
}
template <typename Read>
detail::ReadResult<Read> get_as(const SyntaxDict& dict, std::string_view key, Read read) {
  return get_as(dict, base::byte_view(key), std::move(read));
}

// The next element of the array. A reference is consumed and resolved (consumed even when it
// does not resolve); a direct element that `read` rejects is left in place.
template <typename Read>
detail::ReadResult<Read> next_as(SyntaxArrayIter& iter, Read read) {
  detail::SlotState<Read> state{&read, std::nullopt};
  if (!detail::array_next_erased(iter, detail::make_slot(state))) return std::nullopt;
  return std::move(state.out);
}

}  // namespace quirelet::pdf_syntax
