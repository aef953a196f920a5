#include "quirelet/organize/copy.hpp"

#include <deque>

#include "cos_access.hpp"

namespace quirelet::organize {

using cos::CosArray;
using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;
using cos::ObjectId;

namespace {

bool is_annotation(const CosDictionary& dict) {
  if (const CosObject* type = dict.get("Type")) return type->name() == "Annot";
  return dict.contains("Subtype") && dict.contains("Rect");
}

bool is_field(const CosDictionary& dict) {
  return dict.contains("FT") || (dict.contains("T") && dict.contains("Kids"));
}

// Objects reached through references are reserved at once and filled from a work list, so a
// chain of references as long as the file cannot exhaust the stack.
class Copier {
 public:
  Copier(CopyContext& context, CosDocument& destination) : context_(context), destination_(destination) {}

  CosObject value(const CosObject& value, CopyOwner owner) {
    switch (value.kind()) {
      case cos::CosKind::Array: {
        CosArray out;
        out.reserve(value.as_array()->size());
        for (const CosObject& element : *value.as_array()) out.push_back(this->value(element, std::nullopt));
        return out;
      }
      case cos::CosKind::Dictionary: return dictionary(*value.as_dictionary(), owner);
      case cos::CosKind::Stream: {
        const cos::CosStream& stream = *value.as_stream();
        return cos::CosStream{dictionary(stream.dict, std::nullopt), stream.data, stream.start, stream.end};
      }
      case cos::CosKind::Reference: return CosObject(reserve(*value.as_reference()));
      default: return value;
    }
  }

  CosDictionary dictionary(const CosDictionary& entries, CopyOwner owner) {
    const bool annotation = is_annotation(entries);
    CosDictionary out;
    for (const cos::CosDictEntry& entry : entries.entries()) {
      if (annotation && (entry.key == "P" || entry.key == "StructParent")) continue;
      if (annotation && (entry.key == "A" || entry.key == "Dest")) {
        // Only an annotation stored as an object of its own gets its destination mapped to the
        // copied pages afterwards; one written inside another object would keep references
        // numbered as in the source, so it loses them.
        if (owner) out.set(entry.key, entry.value);
      } else {
        out.set(entry.key, value(entry.value, std::nullopt));
      }
    }
    if (owner) {
      if (annotation) context_.copied_annotations.push_back(*owner);
      if (is_field(entries) && !entries.contains("Parent")) context_.root_fields.push_back(*owner);
    }
    return out;
  }

  ObjectId reserve(ObjectId source_id) {
    if (const auto it = context_.object_map.find(source_id); it != context_.object_map.end()) return it->second;
    if (context_.shared_map != nullptr) {
      if (const auto it = context_.shared_map->find(source_id); it != context_.shared_map->end()) return it->second;
    }
    const ObjectId copy = detail::add_object(destination_, CosObject());
    context_.object_map.emplace(source_id, copy);
    pending_.emplace_back(source_id, copy);
    return copy;
  }

  void drain() {
    while (!pending_.empty()) {
      const auto [source_id, copy] = pending_.front();
      pending_.pop_front();
      // Each object is copied once (`reserve` remembers it), so it is read past the source's
      // cache: a combine held every input parsed twice over, once cached and once copied.
      auto loaded = context_.source.load_object_uncached(source_id.number);
      const cos::ObjectRef object = loaded ? std::move(*loaded) : std::make_shared<const CosObject>();
      if (const CosDictionary* dict = object->as_dictionary()) {
        const CosObject* type = dict->get("Type");
        if (type != nullptr && type->name() == "OCG") context_.optional_content_groups.emplace_back(source_id, copy);
      }
      CosObject copied = value(*object, copy);
      detail::store_object(destination_, copy, std::move(copied));
    }
  }

 private:
  CopyContext& context_;
  CosDocument& destination_;
  std::deque<std::pair<ObjectId, ObjectId>> pending_;
};

}  // namespace

CosObject copy_value(CopyContext& context, CosDocument& destination, const CosObject& value, CopyOwner owner) {
  Copier copier(context, destination);
  CosObject out = copier.value(value, owner);
  copier.drain();
  return out;
}

CosDictionary copy_dictionary(CopyContext& context, CosDocument& destination, const CosDictionary& entries,
                              CopyOwner owner) {
  Copier copier(context, destination);
  CosDictionary out = copier.dictionary(entries, owner);
  copier.drain();
  return out;
}

ObjectId copy_object(CopyContext& context, CosDocument& destination, ObjectId source_id) {
  Copier copier(context, destination);
  const ObjectId out = copier.reserve(source_id);
  copier.drain();
  return out;
}

}  // namespace quirelet::organize
