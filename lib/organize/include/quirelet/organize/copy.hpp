#pragma once
// Copying a value of one document, with everything it reaches, into another: each source object
// once under a new number, references renumbered, stream data shared and never decoded.
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"
#include "quirelet/cos/writer.hpp"

namespace quirelet::organize {

using IdMap = std::unordered_map<cos::ObjectId, cos::ObjectId, cos::ObjectIdHash>;

// The state of one copy. The annotation, root-field and optional-content lists record what the
// page copy must link up afterwards.
struct CopyContext {
  // Destination ids of annotations copied as indirect objects, in the order their copies were made.
  std::vector<cos::ObjectId> copied_annotations;
  // Destination ids of field dictionaries without /Parent copied as indirect objects.
  std::vector<cos::ObjectId> root_fields;
  // (source id, destination id) of every copied object whose /Type is /OCG, in the order met.
  std::vector<std::pair<cos::ObjectId, cos::ObjectId>> optional_content_groups;
  // Read only; a copy of the caller's document sharing its caches.
  cos::CosDocument source;
  IdMap object_map;
  IdMap page_map;
  // Copies made by an enclosing copy that this one may reference but never adds to; consulted
  // after `object_map`. Lets a short side copy see the main map without copying it.
  const IdMap* shared_map = nullptr;

  explicit CopyContext(cos::CosDocument source_document) : source(std::move(source_document)) {}
};

// The owner of a value is the destination id it will be stored under as a whole indirect object.
using CopyOwner = std::optional<cos::ObjectId>;

// Copies `value`; every reference it reaches is copied first (once per context). Annotation
// dictionaries lose /P and /StructParent, and keep /A and /Dest as stored for the page copy to map.
[[nodiscard]] cos::CosObject copy_value(CopyContext& context, cos::CosDocument& destination,
                                        const cos::CosObject& value, CopyOwner owner);
[[nodiscard]] cos::CosDictionary copy_dictionary(CopyContext& context, cos::CosDocument& destination,
                                                 const cos::CosDictionary& entries, CopyOwner owner);
// The destination id of the copy of a source object; missing objects are copied as Null.
cos::ObjectId copy_object(CopyContext& context, cos::CosDocument& destination, cos::ObjectId source_id);

}  // namespace quirelet::organize
