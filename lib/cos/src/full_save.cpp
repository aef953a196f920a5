// The full rewrite: only what the trailer reaches is written, renumbered from 1 in the order it
// is found, optionally packed into object streams. Objects are loaded twice through a snapshot
// with bounded caches (once to discover them, once to write them) so memory stays small on
// large files.
#include <deque>
#include <limits>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "byte_output.hpp"
#include "quirelet/cos/serialize.hpp"
#include "quirelet/cos/writer.hpp"
#include "save_internal.hpp"
#include "write_cipher.hpp"
#include "xref_output.hpp"

namespace quirelet::cos {
namespace {

using output::append;
using output::append_decimal;

constexpr std::uint32_t kMaxNumber = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kObjectStreamCapacity = 100;
constexpr std::size_t kObjectStreamBytes = 8'388'608;
// A comment of bytes above 127 on the second line tells transfer tools the file is binary.
constexpr std::uint8_t kBinaryComment[] = {0x25, 0xE2, 0xE3, 0xCF, 0xD3, 0x0A};
// Loading takes the version from this many bytes after "%PDF-".
constexpr std::size_t kVersionBytes = 3;

CosError too_many_objects() {
  return CosError::syntax("too many objects to save", 0);
}

struct DiscoveredObject {
  ObjectId id;
  bool is_stream = false;
};

struct Discovery {
  RenumberMap numbers;
  std::vector<DiscoveredObject> objects;       // in order of their new numbers
  std::vector<std::uint32_t> holding_streams;  // objects with streams inside them, as found
  // Numbers from the document's next number on that references name, though no object has them.
  std::unordered_set<std::uint32_t> names_past_end;
};

void enqueue_trailer_roots(const CosDictionary& trailer, std::deque<ObjectId>& queue) {
  for (const char* key : {"Root", "Info", "Encrypt"}) {
    if (auto id = trailer.get_reference(key)) queue.push_back(*id);
  }
}

void note_name(Discovery& found, const DocumentSnapshot& snapshot, std::uint32_t number) {
  if (number >= snapshot.document.next_number()) found.names_past_end.insert(number);
}

// An object that is nothing but a reference stands for what the reference leads to. When its
// chain of such objects ends at no object (one that does not load or is null, or a loop), it is
// null too: written, it would be renumbered into a null object, which the next load drops, and
// the rewrite of the rewritten file would differ from it.
class ReferenceChains {
 public:
  ReferenceChains(DocumentSnapshot& snapshot, Discovery& found) : snapshot_(snapshot), found_(found) {}

  [[nodiscard]] bool leads_nowhere(std::uint32_t number, const CosObject& object) {
    const ObjectId* first = object.as_reference();
    if (first == nullptr) return false;
    // Every object on the chain shares its outcome, so long chains are walked once.
    std::vector<std::uint32_t> chain{number};
    std::unordered_set<std::uint32_t> on_chain{number};
    bool nowhere = true;
    for (std::uint32_t at = first->number;;) {
      if (const auto known = known_.find(at); known != known_.end()) {
        nowhere = known->second;
        break;
      }
      if (!on_chain.insert(at).second) break;
      note_name(found_, snapshot_, at);
      auto loaded = snapshot_.get_object(at);
      if (!loaded || *loaded == nullptr || (*loaded)->is_null()) break;
      const ObjectId* next = (*loaded)->as_reference();
      if (next == nullptr) {
        nowhere = false;
        break;
      }
      chain.push_back(at);
      at = next->number;
    }
    for (std::uint32_t member : chain) known_.emplace(member, nowhere);
    return nowhere;
  }

 private:
  DocumentSnapshot& snapshot_;
  Discovery& found_;
  std::unordered_map<std::uint32_t, bool> known_;  // by object number, as objects are loaded
};

// Breadth first from the trailer: the catalog becomes object 1 and numbers follow without gaps.
// Objects that do not load or are null get no number, nor do references that lead to no object;
// references to them will be null.
std::expected<Discovery, CosError> discover(DocumentSnapshot& snapshot, const CosDictionary& trailer) {
  Discovery found;
  ReferenceChains chains(snapshot, found);
  std::deque<ObjectId> queue;
  enqueue_trailer_roots(trailer, queue);
  while (!queue.empty()) {
    const ObjectId id = queue.front();
    queue.pop_front();
    if (found.numbers.contains(id)) continue;
    note_name(found, snapshot, id.number);
    auto loaded = snapshot.get_object(id.number);
    if (!loaded || *loaded == nullptr || (*loaded)->is_null() || chains.leads_nowhere(id.number, **loaded)) continue;
    if (found.objects.size() >= kMaxNumber) return std::unexpected(too_many_objects());
    found.numbers.emplace(id, static_cast<std::uint32_t>(found.objects.size() + 1));
    found.objects.push_back({id, (*loaded)->kind() == CosKind::Stream});
    if (holds_stream_inside(**loaded)) found.holding_streams.push_back(id.number);
    (*loaded)->enqueue_references(queue);
  }
  return found;
}

// The streams inside discovered objects become objects of the snapshot, and the objects that
// held them refer to them, so that discovering again numbers them in place, as the next load of
// the rewrite will find them. Their numbers lie past every object and are named by no reference,
// which would otherwise come to lead to a stream.
std::expected<void, CosError> lift_held_streams(DocumentSnapshot& snapshot, const Discovery& found) {
  std::uint32_t next = snapshot.document.next_number();
  const LiftedNumbers numbers = [&]() -> std::optional<std::uint32_t> {
    while (next < kMaxNumber && found.names_past_end.contains(next)) ++next;
    if (next >= kMaxNumber) return std::nullopt;
    return next++;
  };
  for (const std::uint32_t number : found.holding_streams) {
    auto loaded = snapshot.get_object(number);
    if (!loaded || *loaded == nullptr) continue;
    const ObjectRef held = *loaded;
    if (!holds_stream_inside(*held)) continue;  // one number discovered under two generations
    auto lifted = lift_nested_streams(snapshot.document, *held, numbers);
    if (!lifted) return std::unexpected(too_many_objects());
    snapshot.document.replace_object(number, std::move(*lifted));
  }
  return {};
}

// Everything the encryption dictionary reaches stays out of object streams, so a reader can
// set up decryption before it decodes any of them.
std::set<ObjectId> encryption_objects(DocumentSnapshot& snapshot, const CosDictionary& trailer) {
  std::set<ObjectId> reached;
  const auto root = trailer.get_reference("Encrypt");
  if (!root) return reached;
  std::vector<ObjectId> stack{*root};
  while (!stack.empty()) {
    const ObjectId id = stack.back();
    stack.pop_back();
    if (!reached.insert(id).second) continue;
    auto loaded = snapshot.get_object(id.number);
    if (!loaded || *loaded == nullptr) continue;
    std::vector<ObjectId> inner;
    (*loaded)->collect_references(inner);
    stack.insert(stack.end(), inner.rbegin(), inner.rend());
  }
  return reached;
}

void append_header(std::vector<std::uint8_t>& out, std::string_view version, bool object_streams) {
  std::string_view written = version.substr(0, std::min(kVersionBytes, version.size()));
  // Object streams need a reader of 1.5 or later; string order is the byte order asked for.
  if (object_streams && written < std::string_view("1.5")) written = "1.5";
  append(out, "%PDF-");
  append(out, written);
  // Loading trims white space from those bytes. A shorter version would take in the line end
  // and the "%" of the comment below and come back longer on every rewrite; spaces fill the
  // bytes so it reads back as it was written.
  out.insert(out.end(), kVersionBytes - written.size(), ' ');
  out.push_back('\n');
  out.insert(out.end(), std::begin(kBinaryComment), std::end(kBinaryComment));
}

// Gathers plain objects into object streams of at most 100 objects and about 8 MiB.
class ObjectStreamWriter {
 public:
  ObjectStreamWriter(std::vector<std::uint8_t>& out, XrefEntries& entries, const WriteCipher& cipher,
                     std::uint32_t first_number)
      : out_(out), entries_(entries), cipher_(cipher), number_(first_number) {}

  [[nodiscard]] std::expected<void, CosError> add(std::uint32_t new_number, const std::vector<std::uint8_t>& object) {
    if (count_ > 0 && data_.size() + object.size() > kObjectStreamBytes - 1) {
      if (auto flushed = flush(); !flushed) return flushed;
    }
    append_decimal(header_, new_number);
    header_.push_back(' ');
    append_decimal(header_, data_.size());
    header_.push_back(' ');
    data_.insert(data_.end(), object.begin(), object.end());
    data_.push_back('\n');
    entries_[new_number] = XrefCompressed{number_, static_cast<std::uint32_t>(count_)};
    ++count_;
    if (count_ == kObjectStreamCapacity || data_.size() >= kObjectStreamBytes) return flush();
    return {};
  }

  [[nodiscard]] std::expected<void, CosError> flush() {
    if (count_ == 0) return {};
    if (number_ == kMaxNumber) return std::unexpected(too_many_objects());
    CosDictionary dict;
    dict.set("Type", CosObject::new_name("ObjStm"));
    dict.set("N", CosObject(static_cast<std::int64_t>(count_)));
    dict.set("First", CosObject(static_cast<std::int64_t>(header_.size())));
    header_.insert(header_.end(), data_.begin(), data_.end());
    CosObject stream(CosStream::new_flate(std::move(dict), header_));
    entries_[number_] = XrefInFile{0, out_.size()};
    write_indirect_object(number_, 0, cipher_.apply(std::move(stream), std::nullopt, number_, 0), out_);
    header_.clear();
    data_.clear();
    count_ = 0;
    ++number_;
    return {};
  }

  // The number the next stream would receive: the first one free after every stream written.
  [[nodiscard]] std::uint32_t next_number() const noexcept { return number_; }

 private:
  std::vector<std::uint8_t>& out_;
  XrefEntries& entries_;
  const WriteCipher& cipher_;
  std::uint32_t number_;
  std::vector<std::uint8_t> header_;
  std::vector<std::uint8_t> data_;
  std::size_t count_ = 0;
};

// Only the keys a reader needs survive: the catalog, the information dictionary, the
// encryption dictionary and the file identifier.
CosDictionary rewritten_trailer(const CosDictionary& old, const RenumberMap& numbers) {
  CosDictionary trailer;
  for (const char* key : {"Root", "Info", "Encrypt"}) {
    const CosObject* value = old.get(key);
    if (value == nullptr) continue;
    if (const ObjectId* id = value->as_reference()) {
      if (const auto it = numbers.find(*id); it != numbers.end()) trailer.set(key, CosObject(ObjectId{it->second, 0}));
    } else if (std::string_view(key) == "Encrypt" && value->as_dictionary() != nullptr) {
      trailer.set(key, value->clone());
    }
  }
  if (const CosObject* id = old.get("ID")) trailer.set("ID", id->clone());
  return trailer;
}

void append_table_section(std::vector<std::uint8_t>& out, CosDictionary trailer, const XrefEntries& entries,
                          std::uint32_t size) {
  trailer.set("Size", CosObject(static_cast<std::int64_t>(size)));
  XrefTableRows rows;
  for (const auto& [number, entry] : entries) {
    if (const auto* in_file = std::get_if<XrefInFile>(&entry)) {
      rows.emplace_hint(rows.end(), number, XrefTableRow{in_file->offset, 0, true});
    }
  }
  const std::uint64_t xref_offset = out.size();
  write_xref_table(out, rows, true);
  append(out, "trailer\n");
  write_dictionary(trailer, out);
  append(out, "\nstartxref\n");
  append_decimal(out, xref_offset);
  append(out, "\n%%EOF\n");
}

std::expected<std::vector<std::uint8_t>, CosError> write_all(DocumentSnapshot& snapshot, const SaveOptions& options) {
  const CosDictionary old_trailer = snapshot.document.trailer().clone();
  auto discovery = discover(snapshot, old_trailer);
  if (discovery && !discovery->holding_streams.empty()) {
    if (auto lifted = lift_held_streams(snapshot, *discovery); !lifted) return std::unexpected(lifted.error());
    discovery = discover(snapshot, old_trailer);
  }
  if (!discovery) return std::unexpected(discovery.error());
  const RenumberMap& numbers = discovery->numbers;
  const std::set<ObjectId> encryption = encryption_objects(snapshot, old_trailer);
  const WriteCipher cipher(snapshot.document);

  std::vector<std::uint8_t> out;
  append_header(out, snapshot.document.version(), options.object_streams);
  XrefEntries entries;
  std::vector<std::uint32_t> set_aside;  // indexes into the discovered objects
  for (std::uint32_t index = 0; index < discovery->objects.size(); ++index) {
    const DiscoveredObject& found = discovery->objects[index];
    if (options.object_streams && !found.is_stream && !encryption.contains(found.id)) {
      set_aside.push_back(index);
      continue;
    }
    auto loaded = fetch_for_writing(snapshot, found.id, found.is_stream);
    if (!loaded) return std::unexpected(loaded.error());
    const std::uint32_t new_number = index + 1;
    entries[new_number] = XrefInFile{0, out.size()};
    CosObject renumbered = renumber_object(**loaded, numbers);
    write_indirect_object(new_number, 0, cipher.apply(std::move(renumbered), found.id.number, new_number, 0), out);
  }

  const auto object_count = static_cast<std::uint32_t>(discovery->objects.size());
  ObjectStreamWriter streams(out, entries, cipher, object_count + 1);
  std::vector<std::uint8_t> serialized;
  for (std::uint32_t index : set_aside) {
    const DiscoveredObject& found = discovery->objects[index];
    auto loaded = fetch_for_writing(snapshot, found.id, false);
    if (!loaded) return std::unexpected(loaded.error());
    serialized.clear();
    write_object(renumber_object(**loaded, numbers), serialized);
    if (auto added = streams.add(index + 1, serialized); !added) return std::unexpected(added.error());
  }
  if (auto flushed = streams.flush(); !flushed) return std::unexpected(flushed.error());

  CosDictionary trailer = rewritten_trailer(old_trailer, numbers);
  drop_streams_from_trailer(trailer);
  if (!cipher.active()) ensure_file_id(trailer, options.file_id_seed, snapshot.document.source().span());
  const std::uint32_t size = streams.next_number();
  if (options.object_streams) {
    write_xref(out, 0, trailer, std::move(entries), size);
  } else {
    append_table_section(out, std::move(trailer), entries, size);
  }
  out.shrink_to_fit();
  return out;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, CosError> save_document(const CosDocument& document,
                                                                 const SaveOptions& options) {
  if (document.decode_limit() < kMaxDocumentDecodeLimit) return std::unexpected(CosError::read_only());
  if (auto allowed = check_locked_embedded_files(document, true); !allowed) return std::unexpected(allowed.error());
  DocumentSnapshot snapshot = document.snapshot();
  set_info_entry(snapshot.document, options);
  drop_missing_page_tree_kids(snapshot.document);
  return write_all(snapshot, options);
}

std::expected<ObjectRef, CosError> fetch_for_writing(DocumentSnapshot& snapshot, ObjectId id, bool expect_stream) {
  auto loaded = snapshot.get_object(id.number);
  if (!loaded) return std::unexpected(loaded.error());
  const ObjectRef& object = *loaded;
  if (object == nullptr || object->is_null() || (object->kind() == CosKind::Stream) != expect_stream) {
    return std::unexpected(CosError::syntax(
        "object " + std::to_string(id.number) + " read differently while saving; nothing was written", 0));
  }
  return object;
}

CosObject renumber_object(const CosObject& object, const RenumberMap& map) {
  switch (object.kind()) {
    case CosKind::Reference: {
      const auto it = map.find(*object.as_reference());
      return it == map.end() ? CosObject() : CosObject(ObjectId{it->second, 0});
    }
    case CosKind::Array: {
      CosArray array;
      array.reserve(object.as_array()->size());
      for (const CosObject& element : *object.as_array()) array.push_back(renumber_object(element, map));
      return array;
    }
    case CosKind::Dictionary: {
      CosDictionary dict;
      for (const CosDictEntry& entry : object.as_dictionary()->entries()) {
        dict.entries().push_back(CosDictEntry{entry.key, renumber_object(entry.value, map)});
      }
      return dict;
    }
    case CosKind::Stream: {
      const CosStream& stream = *object.as_stream();
      CosStream copy{{}, stream.data, stream.start, stream.end};
      for (const CosDictEntry& entry : stream.dict.entries()) {
        copy.dict.entries().push_back(CosDictEntry{entry.key, renumber_object(entry.value, map)});
      }
      return copy;
    }
    default: return object.clone();
  }
}

}  // namespace quirelet::cos
