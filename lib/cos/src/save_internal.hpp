#pragma once
// The steps the two saves share; not part of the interface.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/error.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::cos {

// What both saves do to the page tree first, through `document`'s change map. Kids that lead to
// no object are what readers skip, but written as null into a file with a clean cross-reference
// table they make strict readers refuse the tree: every node with such kids is replaced by a
// copy without them, and /Count of that node and of its ancestors is set to the leaves that
// remain. A catalog whose /Pages leads to no object gets an empty tree. Pages lose the entries
// of /Contents that lead to no object (the key itself when none is left). A sound tree is left
// exactly as it is.
void drop_missing_page_tree_kids(CosDocument& document);

// Whether a stream stands inside `object` below its top level. PDF has streams only as objects
// of their own, so every save lifts such streams out first.
[[nodiscard]] bool holds_stream_inside(const CosObject& object);
// The number under which the next stream lifted out of another object is stored; nothing when
// no number is left.
using LiftedNumbers = std::function<std::optional<std::uint32_t>()>;
// A copy of `object` in which every stream below its top level is stored in `document` as an
// object of its own (generation 0, numbered by `numbers`) and referred to. Nothing when it
// holds no such stream, or when the numbers run out.
[[nodiscard]] std::optional<CosObject> lift_nested_streams(CosDocument& document, const CosObject& object,
                                                           const LiftedNumbers& numbers);
// Lifts the streams inside every object of `document`'s change map, numbered as added objects
// are, and replaces each such object by its lifted copy.
void lift_nested_streams_of_changes(CosDocument& document);

// A trailer holds no streams; one that a damaged file put there is dropped, from a dictionary
// with its key, from an array as an element (so an /ID that held one is made anew).
void drop_streams_from_trailer(CosDictionary& trailer);

// Gives `trailer` an /ID of two equal 16-byte hexadecimal strings derived from `seed` and
// `bytes`, unless it already has an /ID array of two elements.
void ensure_file_id(CosDictionary& trailer, std::uint64_t seed, std::span<const std::uint8_t> bytes);

// Old (number, generation) as references name it, to the new object number.
using RenumberMap = std::unordered_map<ObjectId, std::uint32_t, ObjectIdHash>;

// A copy of `object` in which every reference in `map` points at its new number, generation
// 0, and every other reference is null. Stream data is shared, not copied.
[[nodiscard]] CosObject renumber_object(const CosObject& object, const RenumberMap& map);

// Loads `id` again for writing and checks it is still what discovery saw: a Null object, or a
// stream where `expect_stream` says otherwise (and the reverse), fails with Syntax at offset 0,
// "object N read differently while saving; nothing was written".
[[nodiscard]] std::expected<ObjectRef, CosError> fetch_for_writing(DocumentSnapshot& snapshot, ObjectId id,
                                                                   bool expect_stream);

}  // namespace quirelet::cos
