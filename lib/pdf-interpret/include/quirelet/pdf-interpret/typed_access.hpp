#pragma once
// Typed access for the interpreter: the value types of typed_values.hpp resolved from an object
// id, looked up in a dictionary or read as the next array element, through the one algorithm of
// the syntax layer (references resolved, cycles and damaged cross-reference data handled there).
#include <cstdint>
#include <optional>
#include <string_view>

#include "quirelet/pdf-interpret/typed_values.hpp"
#include "quirelet/pdf-syntax/object_id.hpp"

namespace quirelet::pdf_interpret {

using pdf_syntax::MaybeRef;

// Resolve members (the type named by the suffix; none for a detached context, a missing object
// or one of another kind).
[[nodiscard]] std::optional<std::array<bool, 2>> resolve_bool_pair(const SyntaxContext& c, SyntaxObjectId id);
[[nodiscard]] std::optional<Matrix> resolve_matrix(const SyntaxContext& c, SyntaxObjectId id);
[[nodiscard]] std::optional<std::array<float, 2>> resolve_f32_pair(const SyntaxContext& c, SyntaxObjectId id);
[[nodiscard]] std::optional<std::array<float, 3>> resolve_f32_triple(const SyntaxContext& c, SyntaxObjectId id);
[[nodiscard]] std::optional<std::array<float, 4>> resolve_f32_quad(const SyntaxContext& c, SyntaxObjectId id);
[[nodiscard]] std::optional<std::array<float, 6>> resolve_f32_six(const SyntaxContext& c, SyntaxObjectId id);
[[nodiscard]] std::optional<std::array<float, 9>> resolve_f32_nine(const SyntaxContext& c, SyntaxObjectId id);
[[nodiscard]] std::optional<NumberPairList> resolve_f32_vec(const SyntaxContext& c, SyntaxObjectId id);
[[nodiscard]] std::optional<ColorComponents> resolve_color_components(const SyntaxContext& c, SyntaxObjectId id);
[[nodiscard]] std::optional<ColorKeyList> resolve_image_mask(const SyntaxContext& c, SyntaxObjectId id);
[[nodiscard]] std::optional<NumberPair> resolve_number_pair(const SyntaxContext& c, SyntaxObjectId id);
[[nodiscard]] std::optional<CidWidthRun> resolve_cid_width_run(const SyntaxContext& c, SyntaxObjectId id);
[[nodiscard]] std::optional<CidWidthRange> resolve_cid_width_range(const SyntaxContext& c, SyntaxObjectId id);
[[nodiscard]] std::optional<CidVerticalRange> resolve_cid_vertical_range(const SyntaxContext& c, SyntaxObjectId id);

// Dictionary members: the value of `key`, a reference resolved.
[[nodiscard]] std::optional<Matrix> get_matrix(const SyntaxDict& dict, std::string_view key);
[[nodiscard]] std::optional<std::array<float, 2>> get_f32_pair(const SyntaxDict& dict, std::string_view key);
[[nodiscard]] std::optional<std::array<float, 3>> get_f32_triple(const SyntaxDict& dict, std::string_view key);
[[nodiscard]] std::optional<std::array<float, 4>> get_f32_quad(const SyntaxDict& dict, std::string_view key);
[[nodiscard]] std::optional<std::array<float, 6>> get_f32_six(const SyntaxDict& dict, std::string_view key);
[[nodiscard]] std::optional<NumberPairList> get_f32_vec(const SyntaxDict& dict, std::string_view key);
[[nodiscard]] std::optional<ColorComponents> get_color_components(const SyntaxDict& dict, std::string_view key);

// Raw getters: the reference left unresolved for the caller, or the direct value. Named apart
// from the syntax layer's get_array and get_f32, which resolve and cannot share a name with them.
[[nodiscard]] std::optional<MaybeRef<SyntaxArray>> get_array_raw(const SyntaxDict& dict, std::string_view key);
[[nodiscard]] std::optional<MaybeRef<SyntaxNumber>> get_number_or_ref(const SyntaxDict& dict, std::string_view key);
[[nodiscard]] std::optional<MaybeRef<float>> get_f32_raw(const SyntaxDict& dict, std::string_view key);
// By-name getters: the key given as a name (taken over and released), the value resolved.
[[nodiscard]] std::optional<SyntaxArray> get_array_by_name(const SyntaxDict& dict, SyntaxName key);
[[nodiscard]] std::optional<SyntaxNumber> get_number_by_name(const SyntaxDict& dict, SyntaxName key);
[[nodiscard]] std::optional<float> get_f32_by_name(const SyntaxDict& dict, SyntaxName key);
// The "Decode" entry as an array, resolved.
[[nodiscard]] std::optional<SyntaxArray> get_decode_array(const SyntaxDict& dict);

// Iterator members: the next element, a reference consumed and resolved; a direct element of
// another kind is left in place.
[[nodiscard]] std::optional<NumberPair> next_number_pair(SyntaxArrayIter& iter);
[[nodiscard]] std::optional<std::uint16_t> next_u16(SyntaxArrayIter& iter);

}  // namespace quirelet::pdf_interpret
