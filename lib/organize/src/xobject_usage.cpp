#include "cos_access.hpp"
#include "quirelet/content/content.hpp"
#include "quirelet/organize/extract.hpp"

namespace quirelet::organize {

using cos::CosDictionary;
using cos::CosObject;

namespace {

constexpr std::uint8_t kMaxFormDepth = 9;
constexpr std::uint64_t kDecodeLimit = 1ULL << 30;

bool has_type3_without_resources(const cos::CosDocument& doc, const CosDictionary& resources) {
  const auto fonts = detail::resolve_dictionary(doc, resources.get("Font"));
  if (!fonts) return false;
  for (const cos::CosDictEntry& entry : fonts->entries()) {
    const auto font = doc.resolve(entry.value);
    const CosDictionary* dict = font->dictionary_of();
    if (dict != nullptr && dict->get_name("Subtype") == "Type3" && !dict->contains("Resources")) return true;
  }
  return false;
}

}  // namespace

std::optional<std::pair<CosDictionary, XObjectDictKey>> xobject_dictionary(const cos::CosDocument& doc,
                                                                           const CosDictionary& resources,
                                                                           XObjectDictKey owner) {
  const CosObject* entry = resources.get("XObject");
  if (entry == nullptr) return std::nullopt;
  XObjectDictKey key{owner.level + 1, owner.number, owner.generation};
  if (const cos::ObjectId* id = entry->as_reference()) key = {0, id->number, id->generation};
  auto dict = detail::resolve_dictionary(doc, entry);
  if (!dict) return std::nullopt;
  return std::make_pair(std::move(*dict), key);
}

void keep_all_xobjects(XObjectUsage& usage, const CosDictionary& resources, XObjectDictKey owner) {
  if (const auto found = xobject_dictionary(usage.document, resources, owner)) usage.keep_all.insert(found->second);
}

void collect_used_xobjects(XObjectUsage& usage, std::span<const std::uint8_t> content, const CosDictionary& resources,
                           XObjectDictKey owner, std::uint8_t depth) {
  const cos::CosDocument& doc = usage.document;
  const auto found = xobject_dictionary(doc, resources, owner);
  if (!found) return;
  const auto& [xobjects, key] = *found;
  if (depth >= kMaxFormDepth || has_type3_without_resources(doc, resources)) {
    usage.keep_all.insert(key);
    return;
  }
  for (const content::ContentOperation& op : content::parse_content(content)) {
    if (op.op != "Do" || op.operands.empty()) continue;
    const auto name = op.operands.front().name();
    if (!name) continue;
    usage.used[key].emplace(*name);
    const CosObject* entry = xobjects.get(*name);
    const cos::ObjectId* form_id = entry != nullptr ? entry->as_reference() : nullptr;
    if (form_id == nullptr) continue;
    const auto form = doc.get_object(form_id->number);
    const cos::CosStream* stream = form->as_stream();
    if (stream == nullptr || stream->dict.get_name("Subtype") != "Form") continue;
    CosDictionary form_resources = resources;
    XObjectDictKey form_owner = owner;
    if (const CosObject* own = stream->dict.get("Resources")) {
      auto dict = detail::resolve_dictionary(doc, own);
      if (!dict) continue;
      form_resources = std::move(*dict);
      const cos::ObjectId* ref = own->as_reference();
      form_owner = ref != nullptr ? XObjectDictKey{0, ref->number, ref->generation}
                                  : XObjectDictKey{0, form_id->number, form_id->generation};
    }
    const auto decoded = stream->decode(kDecodeLimit);
    if (decoded) {
      collect_used_xobjects(usage, *decoded, form_resources, form_owner, static_cast<std::uint8_t>(depth + 1));
    } else {
      keep_all_xobjects(usage, form_resources, form_owner);
    }
  }
}

}  // namespace quirelet::organize
