#pragma once
// Storing a comment's newly drawn normal appearance: the one place /AP gets a new /N.
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::annot::detail {

// What becomes of the appearances beside the new normal one.
enum class OtherAppearances : bool {
  // The rollover and down appearances, and the chosen state (/AS), stay as they are.
  Kept,
  // They go: drawn from the comment as it now is, the normal appearance is all it shows.
  Dropped,
};

// `dict` with `stream` stored in `doc` under a new number and named by its /AP /N; the rest of
// an existing /AP stays unless `others` drops it.
[[nodiscard]] cos::CosDictionary with_normal_appearance(cos::CosDocument& doc, const cos::CosDictionary& dict,
                                                        cos::CosObject stream, OtherAppearances others);

}  // namespace quirelet::annot::detail
