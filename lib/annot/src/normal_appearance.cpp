/*
 * Adds a drawn appearance stream to the document and returns a changed copy of the comment's
 * dictionary; storing that copy is left to the caller.
 */
#include "normal_appearance.hpp"

#include <cstdint>
#include <utility>

#include "object_store.hpp"

namespace quirelet::annot::detail {

cos::CosDictionary with_normal_appearance(cos::CosDocument& doc, const cos::CosDictionary& dict, cos::CosObject stream,
                                          OtherAppearances others) {
  const std::uint32_t number = add_object(doc, std::move(stream));
  cos::CosDictionary appearance;
  const auto ap = resolve_entry(doc, dict, "AP");
  // Copied, not edited in place, so an /AP held in an object of its own keeps its entries.
  if (const cos::CosDictionary* ap_dict = ap->dictionary_of()) appearance = *ap_dict;
  cos::CosDictionary result = dict;
  if (others == OtherAppearances::Dropped) {
    appearance.remove("D");
    appearance.remove("R");
    result.remove("AS");
  }
  appearance.set("N", cos::CosObject(cos::ObjectId{number, 0}));
  result.set("AP", cos::CosObject(std::move(appearance)));
  return result;
}

}  // namespace quirelet::annot::detail
