// The document record itself: construction, the new empty document, edits through the change
// map and the queries that read the index and the change map together.
#include <algorithm>
#include <limits>
#include <random>

#include "document_internal.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::cos {
namespace {

std::uint64_t process_hash_seed() {
  static const std::uint64_t seed = [] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }();
  return seed;
}

}  // namespace

std::size_t SeededNumberHash::operator()(std::uint32_t number) const noexcept {
  // splitmix64 finaliser over the seeded number.
  std::uint64_t x = process_hash_seed() ^ number;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return static_cast<std::size_t>(x ^ (x >> 31));
}

CosDocument::CosDocument(SharedBytes source, std::uint64_t decode_limit)
    : source_(std::move(source)),
      identity_(std::make_shared<const DocumentIdentity>()),
      xref_(std::make_shared<const XrefTable>(XrefIndex())),
      sections_(std::make_shared<const std::vector<XrefSection>>()),
      repair_notes_(std::make_shared<const std::vector<std::string>>()),
      object_cache_(std::make_shared<ObjectCache>()),
      object_stream_cache_(std::make_shared<ObjectStreamCache>()),
      decode_limit_(std::min(decode_limit, kMaxDocumentDecodeLimit)) {}

CosDocument CosDocument::create() {
  CosDocument document;
  document.version_ = "1.7";
  CosDictionary pages;
  pages.set("Type", CosObject::new_name("Pages"));
  pages.set("Kids", CosObject(CosArray{}));
  pages.set("Count", CosObject(0));
  const std::uint32_t pages_number = document.add_object(std::move(pages));
  CosDictionary catalog;
  catalog.set("Type", CosObject::new_name("Catalog"));
  catalog.set("Pages", CosObject(ObjectId{pages_number, 0}));
  const std::uint32_t catalog_number = document.add_object(std::move(catalog));
  document.trailer_.set("Root", CosObject(ObjectId{catalog_number, 0}));
  return document;
}

std::optional<ObjectId> CosDocument::root_id() const {
  return trailer_.get_reference("Root");
}

CosObject CosDocument::adopt_object(CosObject object) const {
  CosStream* stream = object.as_stream();
  if (stream == nullptr || stream->data.same_block(source_)) return object;
  if (stream->start == 0 && stream->end == stream->data.size()) return object;
  // Keeping a slice of a foreign file would keep that whole file alive for as long as this
  // document holds the object.
  const std::span<const std::uint8_t> raw = stream->raw();
  stream->data = SharedBytes(Bytes(raw.begin(), raw.end()));
  stream->start = 0;
  stream->end = raw.size();
  return object;
}

std::uint32_t CosDocument::add_object(CosObject object) {
  const std::uint32_t number = next_number_++;
  auto handle = std::make_shared<const CosObject>(adopt_object(std::move(object)));
  insert_object_change(number, ObjectChange::replaced(0, std::move(handle)));
  return number;
}

void CosDocument::set_object(ObjectId id, CosObject object) {
  auto handle = std::make_shared<const CosObject>(adopt_object(std::move(object)));
  insert_object_change(id.number, ObjectChange::replaced(id.generation, std::move(handle)));
  if (id.number != std::numeric_limits<std::uint32_t>::max() && next_number_ <= id.number) next_number_ = id.number + 1;
}

std::optional<ObjectChange> CosDocument::insert_object_change(std::uint32_t number, ObjectChange change) {
  auto [it, inserted] = changes_.try_emplace(number, change);
  if (inserted) return std::nullopt;
  return std::exchange(it->second, std::move(change));
}

std::optional<ObjectChange> CosDocument::replace_object(std::uint32_t number, CosObject object) {
  auto handle = std::make_shared<const CosObject>(adopt_object(std::move(object)));
  return insert_object_change(number, ObjectChange::replaced(generation_of(number), std::move(handle)));
}

std::optional<ObjectChange> CosDocument::delete_object(std::uint32_t number) {
  const auto it = changes_.find(number);
  if (it != changes_.end() && it->second.kind == ObjectChangeKind::Deleted) return std::nullopt;
  const std::uint16_t generation = generation_of(number);
  const auto next = static_cast<std::uint16_t>(generation == UINT16_MAX ? generation : generation + 1);
  return insert_object_change(number, ObjectChange::deleted(next));
}

std::uint16_t CosDocument::generation_of(std::uint32_t number) const {
  if (const auto change = changes_.find(number); change != changes_.end()) return change->second.generation;
  const XrefEntry* entry = xref_->find(number);
  if (entry == nullptr) return 0;
  if (const auto* free = std::get_if<XrefFree>(entry)) return free->generation;
  if (const auto* in_file = std::get_if<XrefInFile>(entry)) return in_file->generation;
  return 0;
}

std::vector<std::uint32_t> CosDocument::object_numbers() const {
  std::vector<std::uint32_t> numbers;
  const XrefIndex& entries = xref_->entries();
  auto index = entries.begin();
  auto change = changes_.begin();
  while (index != entries.end() || change != changes_.end()) {
    // A change record decides for its number whatever the index says.
    if (change != changes_.end() && (index == entries.end() || change->first <= index->first)) {
      if (index != entries.end() && index->first == change->first) ++index;
      if (change->second.kind == ObjectChangeKind::Replaced) numbers.push_back(change->first);
      ++change;
    } else {
      if (!std::holds_alternative<XrefFree>(index->second)) numbers.push_back(index->first);
      ++index;
    }
  }
  return numbers;
}

std::vector<std::uint32_t> CosDocument::changed_numbers() const {
  std::vector<std::uint32_t> numbers;
  numbers.reserve(changes_.size());
  for (const auto& [number, change] : changes_) numbers.push_back(number);
  return numbers;
}

void CosDocument::reset_caches() {
  object_cache_ = std::make_shared<ObjectCache>();
  object_stream_cache_ = std::make_shared<ObjectStreamCache>();
}

void CosDocument::set_trailer_entry(std::string key, CosObject value) {
  trailer_.set(std::move(key), std::move(value));
}

std::optional<CosObject> CosDocument::remove_trailer_entry(std::string_view key) {
  return trailer_.remove(key);
}

void CosDocument::add_repair_note(std::string note) {
  auto notes = std::make_shared<std::vector<std::string>>(*repair_notes_);
  notes->push_back(std::move(note));
  repair_notes_ = std::move(notes);
}

namespace detail {

ObjectRef null_object() {
  return std::make_shared<const CosObject>();
}

bool is_catalog(const CosObject& object) {
  const CosDictionary* dict = object.as_dictionary();
  if (dict == nullptr) return false;
  return dict->get_name("Type") == std::optional<std::string_view>("Catalog") || dict->contains("Pages");
}

void install_index(CosDocument& document, XrefIndex index, std::vector<XrefSection> sections) {
  DocumentInternals::xref(document) = std::make_shared<const XrefTable>(std::move(index));
  DocumentInternals::sections(document) = std::make_shared<const std::vector<XrefSection>>(std::move(sections));
}

}  // namespace detail
}  // namespace quirelet::cos
