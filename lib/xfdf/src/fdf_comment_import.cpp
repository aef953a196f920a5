// Comments from the /Annots of an FDF file, made self-contained before they join the document.
#include <cmath>
#include <unordered_map>

#include "comments.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::xfdf {
namespace {

// Bounds the recursion, so references that form a loop end in null. Following a reference costs a
// level too: the comment is at depth 0, a reference among its entries at 1 and the object it names
// at 2. Depth 17 gives null.
constexpr unsigned kMaxImportDepth = 16;

// Keeps what is needed to link a reply once all comments are in. `source_target` is an id of the
// FDF file, while `reply` is an id of the receiving document; the two numberings are unrelated.
struct FdfPendingReply {
  std::optional<cos::ObjectId> source_target;
  cos::ObjectId reply;
  std::optional<std::string> target_name;
};

// A copy of the value with every reference replaced by the object it names; streams become
// null (appearances are drawn again, attached files and sounds stay behind).
cos::CosObject import_fdf_object(const cos::CosDocument& source, const cos::CosObject& value, unsigned depth) {
  if (depth > kMaxImportDepth) return {};
  if (const cos::ObjectId* id = value.as_reference()) {
    return import_fdf_object(source, *source.get_object(id->number), depth + 1);
  }
  if (const cos::CosArray* array = value.as_array()) {
    cos::CosArray copy;
    for (const cos::CosObject& element : *array) copy.push_back(import_fdf_object(source, element, depth + 1));
    return copy;
  }
  if (const cos::CosDictionary* dict = value.as_dictionary()) {
    cos::CosDictionary copy;
    for (const cos::CosDictEntry& entry : dict->entries()) {
      copy.set(entry.key, import_fdf_object(source, entry.value, depth + 1));
    }
    return copy;
  }
  if (value.as_stream() != nullptr) return {};
  return value;
}

// Accepts 3 and 3.0 but not 2.5 or an infinite value. The range is left to the caller.
std::optional<std::int64_t> whole_page_number(const cos::CosObject* page) {
  if (page == nullptr) return std::nullopt;
  if (const std::int64_t* integer = page->as_integer()) return *integer;
  if (const double* real = page->as_real(); real != nullptr && std::isfinite(*real) && std::floor(*real) == *real) {
    return page->integer_value();
  }
  return std::nullopt;
}

}  // namespace

FormDataResult<void> import_fdf_comments(cos::CosDocument& document, const cos::CosDocument& source,
                                         const cos::CosDictionary& fdf, FormDataImportReport& report) {
  const cos::CosObject* annots = fdf.get("Annots");
  // Without an Annots array there is nothing to import, which counts as success.
  if (annots == nullptr) return {};
  const cos::ObjectRef list = source.resolve(*annots);
  const cos::CosArray* array = list->as_array();
  if (array == nullptr) return {};
  // Flattened once for the whole import: adding a comment stores the page under its old number, so
  // these ids hold.
  const std::vector<pagetree::PageEntry> pages = pagetree::flatten_page_tree(document);
  // Maps ids of the FDF file to the ids the comments received in the document.
  std::unordered_map<cos::ObjectId, cos::ObjectId, cos::ObjectIdHash> moved;
  std::vector<FdfPendingReply> replies;
  for (const cos::CosObject& element : *array) {
    const cos::ObjectRef resolved = source.resolve(element);
    const cos::CosDictionary* dict = resolved->dictionary_of();
    if (dict == nullptr) continue;
    cos::CosDictionary entries = dict->clone();
    // IRT is taken out before the copy, which would otherwise replace the reference with a full
    // copy of the parent comment and lose the id needed for linking.
    const std::optional<cos::CosObject> reply_to = entries.remove("IRT");
    cos::CosObject copy = import_fdf_object(source, cos::CosObject(std::move(entries)), 0);
    cos::CosDictionary* annotation = copy.as_dictionary();
    if (annotation == nullptr) continue;
    const auto page = whole_page_number(annotation->get("Page"));
    // Page counts from 0, so a document of three pages accepts 0 to 2. A comment outside that
    // range is skipped without an error.
    if (!page || *page < 0 || static_cast<std::uint64_t>(*page) >= pages.size()) continue;
    const auto subtype = annotation->get_name("Subtype");
    if (!subtype || kind_of_subtype(*subtype) == nullptr) continue;
    const cos::ObjectId page_id = pages[static_cast<std::size_t>(*page)].id;
    annotation->remove("Page");
    // Set after the copy, because this id belongs to the document and must not be looked up in
    // `source`.
    annotation->set("P", cos::CosObject(page_id));
    auto added = add_annotation_to_page(document, page_id, std::move(*annotation));
    if (!added) return std::unexpected(added.error());
    // If an object is listed twice, replies go to the copy added last.
    if (const cos::ObjectId* id = element.as_reference()) moved.insert_or_assign(*id, *added);
    if (reply_to) {
      FdfPendingReply pending{{}, *added, {}};
      if (const cos::ObjectId* id = reply_to->as_reference()) pending.source_target = *id;
      const cos::ObjectRef target = source.resolve(*reply_to);
      if (const cos::CosDictionary* target_dict = target->dictionary_of()) {
        // The NM is kept as well, since the target may be absent from this list yet already
        // present in the document.
        pending.target_name = annotation_name_text(source, *target_dict);
      }
      replies.push_back(std::move(pending));
    }
    ++report.comments_added;
  }
  // Linking waits for a second pass because a reply can precede its target. With [5 0 R 6 0 R] and
  // 5 replying to 6, `moved` has no entry for 6 while 5 is being added.
  for (const FdfPendingReply& reply : replies) {
    std::optional<cos::ObjectId> target;
    if (reply.source_target) {
      if (const auto found = moved.find(*reply.source_target); found != moved.end()) target = found->second;
    }
    // The id is tried first and the NM is the fallback. A reply with no target, or whose target is
    // itself, stays as an ordinary comment.
    if (!target && reply.target_name) target = find_annotation_by_name(document, *reply.target_name);
    if (!target || *target == reply.reply) continue;
    if (auto linked = link_reply(document, reply.reply, *target); !linked) return linked;
  }
  return {};
}

}  // namespace quirelet::xfdf
