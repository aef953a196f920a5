#include "normal_appearance.hpp"
#include "object_store.hpp"
#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/page_annots.hpp"

namespace quirelet::annot {
namespace {

// A comment whose /AP names a normal appearance is drawn from it, whatever that holds: a stream,
// or a dictionary of states chosen by /AS.
bool has_normal_appearance(const cos::CosDocument& doc, const cos::CosDictionary& dict) {
  const auto ap = detail::resolve_entry(doc, dict, "AP");
  const cos::CosDictionary* ap_dict = ap->dictionary_of();
  if (ap_dict == nullptr) return false;
  const auto normal = detail::resolve_entry(doc, *ap_dict, "N");
  return normal->as_stream() != nullptr || normal->dictionary_of() != nullptr;
}

}  // namespace

// Unlike with_missing_appearances, comments written directly into /Annots are drawn too, and an
// /AP whose /N is not a stream or a dictionary counts as missing: left out, such a comment is a
// comment the user can list, select and edit but never sees on the page.
std::optional<cos::CosDocument> comments_with_appearances(const cos::CosDocument& doc) {
  const auto pages = annot_list_page_ids(doc);
  if (!pages) return std::nullopt;
  std::optional<cos::CosDocument> copy;
  for (const cos::ObjectId page : *pages) {
    std::vector<cos::CosObject> items = read_page_annots(doc, page);
    bool direct_changed = false;
    for (cos::CosObject& item : items) {
      const auto resolved = detail::resolve_value(doc, item);
      const cos::CosDictionary* dict = resolved->dictionary_of();
      if (dict == nullptr || has_normal_appearance(doc, *dict)) continue;
      std::optional<cos::CosObject> stream = generate_appearance(*dict);
      if (!stream) continue;
      if (!copy) copy = doc.clone();
      cos::CosDictionary drawn =
          detail::with_normal_appearance(*copy, *dict, std::move(*stream), detail::OtherAppearances::Kept);
      if (const auto id = item.as_reference()) {
        detail::set_object(*copy, *id, cos::CosObject(std::move(drawn)));
      } else {
        item = cos::CosObject(std::move(drawn));
        direct_changed = true;
      }
    }
    if (direct_changed && !write_page_annots(*copy, page, std::move(items))) return std::nullopt;
  }
  return copy;
}

}  // namespace quirelet::annot
