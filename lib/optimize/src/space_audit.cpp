// Booking objects to categories in a fixed order (the order decides where an object reachable
// from several places ends up), then measuring the booked ones.
#include "quirelet/optimize/space_audit.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "quirelet/cos/serialize.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::optimize {
namespace {

// What a serialised object costs beyond its own bytes: "n g obj", "endobj" and its
// cross-reference entry, roughly.
constexpr std::uint64_t kObjectFraming = 40;

constexpr std::array<std::string_view, kSpaceCategoryCount> kLabels = {
    "Images",
    "Content Streams",
    "Fonts",
    "X Object Forms",
    "Structure Info",
    "Bookmarks",
    "Thumbnails",
    "Comments",
    "Forms",
    "Named Destinations",
    "Color Spaces",
    "Shadings",
    "Patterns (graphics objects)",
    "Extended Graphics States",
    "Embedded Files",
    "Document Overhead",
};

class Audit {
 public:
  explicit Audit(const cos::CosDocument& document) : document_(document) {}

  // Books every object reachable from `value` that has no category yet; pages and page-tree
  // nodes are neither booked nor passed through.
  void attribute_reachable(const cos::CosObject& value, SpaceCategory category) {
    std::vector<cos::CosObject> stack{value};
    std::unordered_set<std::uint32_t> seen;
    while (!stack.empty()) {
      const cos::CosObject item = std::move(stack.back());
      stack.pop_back();
      if (const cos::CosArray* array = item.as_array()) {
        stack.insert(stack.end(), array->begin(), array->end());
      } else if (const cos::CosDictionary* dict = item.as_dictionary()) {
        for (const auto& entry : dict->entries())
          if (entry.key != "Parent" && entry.key != "P") stack.push_back(entry.value);
      } else if (const cos::CosStream* stream = item.as_stream()) {
        for (const auto& entry : stream->dict.entries())
          if (entry.key != "Parent") stack.push_back(entry.value);
      } else if (const cos::ObjectId* ref = item.as_reference()) {
        if (!seen.insert(ref->number).second || categories_.contains(ref->number)) continue;
        const cos::ObjectRef object = document_.get_object(ref->number);
        const cos::CosDictionary* dict = object->dictionary_of();
        const auto type = dict != nullptr ? dict->get_name("Type") : std::nullopt;
        if (type == "Page" || type == "Pages") continue;
        categories_.emplace(ref->number, category);
        stack.push_back(*object);
      }
    }
  }

  // Each form is entered once, when it is first met among the XObjects, before the rest of the
  // resources that name it; an explicit stack of frames keeps that order without recursion, so a
  // deep chain of nested forms costs no call stack.
  void attribute_resources(const cos::CosDictionary& page_resources) {
    struct Frame {
      cos::CosDictionary resources;
      std::vector<cos::CosDictEntry> xobjects;
      std::size_t next = 0;
    };
    std::vector<Frame> frames;
    frames.push_back({page_resources, entries_of(page_resources.get("XObject")), 0});
    while (!frames.empty()) {
      const std::size_t top = frames.size() - 1;
      if (frames[top].next < frames[top].xobjects.size()) {
        const cos::CosObject value = frames[top].xobjects[frames[top].next++].value;
        const cos::ObjectId* ref = value.as_reference();
        if (ref == nullptr) continue;
        const cos::ObjectRef object = document_.get_object(ref->number);
        const cos::CosStream* stream = object->as_stream();
        if (stream != nullptr && stream->dict.get_name("Subtype") == "Image") {
          attribute_reachable(value, SpaceCategory::Images);
        } else if (stream != nullptr) {
          if (!categories_.emplace(ref->number, SpaceCategory::XObjectForms).second) continue;
          cos::CosDictionary form_resources = dictionary_entries(stream->dict.get("Resources"));
          auto xobjects = entries_of(form_resources.get("XObject"));
          frames.push_back({std::move(form_resources), std::move(xobjects), 0});
        } else {
          attribute_reachable(value, SpaceCategory::XObjectForms);
        }
        continue;
      }
      static constexpr std::array<std::pair<std::string_view, SpaceCategory>, 5> kKinds = {{
          {"Font", SpaceCategory::Fonts},
          {"ColorSpace", SpaceCategory::ColorSpaces},
          {"Shading", SpaceCategory::Shadings},
          {"Pattern", SpaceCategory::Patterns},
          {"ExtGState", SpaceCategory::ExtendedGraphicsStates},
      }};
      const cos::CosDictionary resources = std::move(frames[top].resources);
      frames.pop_back();
      for (const auto& [key, category] : kKinds)
        if (const cos::CosObject* value = resources.get(key)) attribute_reachable(*value, category);
    }
  }

  void annotations(const cos::CosDictionary& page) {
    const cos::CosObject* annots = page.get("Annots");
    if (annots == nullptr) return;
    const cos::ObjectRef list = document_.resolve(*annots);
    const cos::CosArray* array = list->as_array();
    if (array == nullptr) return;
    for (const cos::CosObject& element : *array) {
      SpaceCategory category = SpaceCategory::Comments;
      if (const cos::ObjectId* ref = element.as_reference()) {
        const auto loaded = document_.load_object(ref->number);
        const cos::CosDictionary* dict = loaded ? (*loaded)->dictionary_of() : nullptr;
        if (dict != nullptr && dict->get_name("Subtype") == "Widget") category = SpaceCategory::Forms;
      }
      attribute_reachable(element, category);
    }
  }

  [[nodiscard]] cos::CosDictionary dictionary_entries(const cos::CosObject* value) const {
    if (value == nullptr) return {};
    const cos::ObjectRef resolved = document_.resolve(*value);
    const cos::CosDictionary* dict = resolved->dictionary_of();
    return dict != nullptr ? dict->clone() : cos::CosDictionary{};
  }

  [[nodiscard]] std::vector<cos::CosDictEntry> entries_of(const cos::CosObject* value) const {
    return dictionary_entries(value).entries();
  }

  [[nodiscard]] std::array<std::uint64_t, kSpaceCategoryCount> measure() const {
    std::array<std::uint64_t, kSpaceCategoryCount> totals{};
    std::vector<std::uint8_t> buffer;
    const std::vector<std::uint32_t> changed = document_.changed_numbers();
    const std::unordered_set<std::uint32_t> edited(changed.begin(), changed.end());
    for (const std::uint32_t number : document_.object_numbers()) {
      const auto found = categories_.find(number);
      if (found == categories_.end()) continue;
      if (const std::optional<std::uint64_t> share = packed_share(number, edited)) {
        totals[static_cast<std::size_t>(found->second)] += *share;
        continue;
      }
      buffer.clear();
      cos::write_object(*document_.get_object(number), buffer);
      totals[static_cast<std::size_t>(found->second)] += buffer.size() + kObjectFraming;
    }
    return totals;
  }

  // An object kept inside an object stream takes none of its own bytes in the file: its bytes
  // are part of the stream's stored (usually compressed) data. Measuring it by serialising it
  // would count those bytes a second time, uncompressed, and push the categories past the file
  // size, so that the overhead row vanishes. It is booked its share of the stream's stored data
  // instead, in proportion to its span of the decoded data; the stream's dictionary, its header
  // of numbers and offsets, and the shares of members no walk reaches stay overhead. Nothing
  // when the object is not read from an object stream (or has been edited since).
  [[nodiscard]] std::optional<std::uint64_t> packed_share(std::uint32_t number,
                                                          const std::unordered_set<std::uint32_t>& edited) const {
    if (edited.contains(number)) return std::nullopt;
    const cos::XrefEntry* entry = document_.xref_entry(number);
    const auto* packed = entry != nullptr ? std::get_if<cos::XrefCompressed>(entry) : nullptr;
    if (packed == nullptr) return std::nullopt;
    const PackedStream& stream = packed_stream(packed->stream_number);
    if (packed->index >= stream.offsets.size() || stream.decoded == 0) return std::uint64_t{0};
    const std::uint64_t start = stream.offsets[packed->index];
    const auto next = std::upper_bound(stream.sorted.begin(), stream.sorted.end(), start);
    const std::uint64_t end = next != stream.sorted.end() ? *next : stream.decoded;
    const std::uint64_t span = std::min(end, stream.decoded) - std::min(start, stream.decoded);
    // Rounded down, so that the members' shares never add up to more than the stored data.
    const long double share = static_cast<long double>(stream.stored) * static_cast<long double>(span) /
                              static_cast<long double>(stream.decoded);
    return std::min(static_cast<std::uint64_t>(share), stream.stored);
  }

  struct PackedStream {
    std::uint64_t stored = 0;            // bytes of the stream's data as the file holds them
    std::uint64_t decoded = 0;           // bytes after decoding
    std::vector<std::uint64_t> offsets;  // each member's start in the decoded data, by index
    std::vector<std::uint64_t> sorted;   // the same, ascending
  };

  // An unreadable object stream reads as empty: its members are then booked nothing and the
  // whole stream stays overhead.
  const PackedStream& packed_stream(std::uint32_t stream_number) const {
    const auto cached = packed_streams_.find(stream_number);
    if (cached != packed_streams_.end()) return cached->second;
    PackedStream packed;
    const cos::ObjectRef object = document_.get_object(stream_number);
    const auto decoded = document_.object_stream(stream_number);
    if (const cos::CosStream* stream = object->as_stream(); stream != nullptr && decoded && *decoded) {
      packed.stored = stream->raw().size();
      packed.decoded = (*decoded)->data.size();
      for (const cos::ObjectStreamMember& member : (*decoded)->members) packed.offsets.push_back(member.offset);
      packed.sorted = packed.offsets;
      std::ranges::sort(packed.sorted);
    }
    return packed_streams_.emplace(stream_number, std::move(packed)).first->second;
  }

 private:
  const cos::CosDocument& document_;
  std::unordered_map<std::uint32_t, SpaceCategory> categories_;
  mutable std::unordered_map<std::uint32_t, PackedStream> packed_streams_;
};

}  // namespace

std::string_view space_category_label(SpaceCategory category) noexcept {
  const auto index = static_cast<std::size_t>(category);
  return index < kLabels.size() ? kLabels[index] : std::string_view{};
}

std::vector<SpaceAuditRow> audit_space(const cos::CosDocument& document, std::uint64_t file_size) {
  Audit audit(document);
  cos::CosDictionary catalog;
  std::vector<pagetree::PageEntry> pages;
  if (const cos::CosObject* root = document.trailer().get("Root"); root != nullptr && root->as_reference() != nullptr) {
    catalog = audit.dictionary_entries(root);
    if (!catalog.empty()) pages = pagetree::flatten_page_tree(document);
  }
  if (const cos::CosObject* structure = catalog.get("StructTreeRoot")) {
    for (const auto& page : pages) audit.annotations(page.dict);
    audit.attribute_reachable(*structure, SpaceCategory::StructureInfo);
  }
  if (const cos::CosObject* form = catalog.get("AcroForm")) audit.attribute_reachable(*form, SpaceCategory::Forms);
  for (const auto& page : pages) {
    audit.annotations(page.dict);
    audit.attribute_resources(audit.dictionary_entries(page.dict.get("Resources")));
    if (const cos::CosObject* contents = page.dict.get("Contents"))
      audit.attribute_reachable(*contents, SpaceCategory::ContentStreams);
    if (const cos::CosObject* thumb = page.dict.get("Thumb"))
      audit.attribute_reachable(*thumb, SpaceCategory::Thumbnails);
  }
  if (const cos::CosObject* outlines = catalog.get("Outlines"))
    audit.attribute_reachable(*outlines, SpaceCategory::Bookmarks);
  const cos::CosDictionary names = audit.dictionary_entries(catalog.get("Names"));
  if (const cos::CosObject* dests = names.get("Dests"))
    audit.attribute_reachable(*dests, SpaceCategory::NamedDestinations);
  else if (const cos::CosObject* old_dests = catalog.get("Dests"))
    audit.attribute_reachable(*old_dests, SpaceCategory::NamedDestinations);
  if (const cos::CosObject* files = names.get("EmbeddedFiles"))
    audit.attribute_reachable(*files, SpaceCategory::EmbeddedFiles);

  std::array<std::uint64_t, kSpaceCategoryCount> totals = audit.measure();
  std::uint64_t sum = 0;
  for (const std::uint64_t bytes : totals) sum += bytes;
  std::uint64_t total = std::max(file_size, sum);
  if (total == 0) total = 1;
  totals[static_cast<std::size_t>(SpaceCategory::DocumentOverhead)] = total - sum;
  std::vector<SpaceAuditRow> rows;
  for (std::size_t i = 0; i < kSpaceCategoryCount; ++i)
    rows.push_back({totals[i], static_cast<double>(totals[i]) * 100.0 / static_cast<double>(total),
                    static_cast<SpaceCategory>(i)});
  return rows;
}

}  // namespace quirelet::optimize
