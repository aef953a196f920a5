// Streams held inside other objects (as damaged files have them, or as copies between documents
// keep them) are made objects of their own before a save: PDF only has streams as indirect
// objects, and other readers drop one written in place, with the page content it may carry.
#include <limits>
#include <vector>

#include "save_internal.hpp"

namespace quirelet::cos {
namespace {

[[nodiscard]] bool holds_stream(const CosObject& object) {
  switch (object.kind()) {
    case CosKind::Stream: return true;
    case CosKind::Array:
      for (const CosObject& element : *object.as_array()) {
        if (holds_stream(element)) return true;
      }
      return false;
    case CosKind::Dictionary:
      for (const CosDictEntry& entry : object.as_dictionary()->entries()) {
        if (holds_stream(entry.value)) return true;
      }
      return false;
    default: return false;
  }
}

// Streams are stored in the order they are met, depth first, inner ones before the stream that
// holds them, so the same object always gives the same objects.
class StreamLifter {
 public:
  StreamLifter(CosDocument& document, const LiftedNumbers& numbers) : document_(document), numbers_(numbers) {}

  CosObject top(const CosObject& object) {
    if (const CosStream* stream = object.as_stream()) return lifted_stream(*stream);
    return value(object);
  }

  [[nodiscard]] bool ran_out() const noexcept { return ran_out_; }

 private:
  CosObject value(const CosObject& object) {
    switch (object.kind()) {
      case CosKind::Array: {
        CosArray out;
        out.reserve(object.as_array()->size());
        for (const CosObject& element : *object.as_array()) out.push_back(value(element));
        return out;
      }
      case CosKind::Dictionary: return dictionary(*object.as_dictionary());
      case CosKind::Stream: {
        CosStream lifted = lifted_stream(*object.as_stream());
        const std::optional<std::uint32_t> number = ran_out_ ? std::nullopt : numbers_();
        if (!number) {
          ran_out_ = true;
          return lifted;
        }
        document_.set_object(ObjectId{*number, 0}, CosObject(std::move(lifted)));
        return CosObject(ObjectId{*number, 0});
      }
      default: return object.clone();
    }
  }

  CosDictionary dictionary(const CosDictionary& dict) {
    CosDictionary out;
    out.entries().reserve(dict.size());
    for (const CosDictEntry& entry : dict.entries()) out.entries().push_back({entry.key, value(entry.value)});
    return out;
  }

  CosStream lifted_stream(const CosStream& stream) {
    return CosStream{dictionary(stream.dict), stream.data, stream.start, stream.end};
  }

  CosDocument& document_;
  const LiftedNumbers& numbers_;
  bool ran_out_ = false;
};

void drop_streams(CosArray& array);

void drop_streams(CosDictionary& dict) {
  auto& entries = dict.entries();
  std::erase_if(entries, [](const CosDictEntry& entry) { return entry.value.as_stream() != nullptr; });
  for (CosDictEntry& entry : entries) {
    if (CosDictionary* inner = entry.value.as_dictionary()) drop_streams(*inner);
    if (CosArray* inner = entry.value.as_array()) drop_streams(*inner);
  }
}

void drop_streams(CosArray& array) {
  std::erase_if(array, [](const CosObject& element) { return element.as_stream() != nullptr; });
  for (CosObject& element : array) {
    if (CosDictionary* inner = element.as_dictionary()) drop_streams(*inner);
    if (CosArray* inner = element.as_array()) drop_streams(*inner);
  }
}

}  // namespace

void drop_streams_from_trailer(CosDictionary& trailer) {
  drop_streams(trailer);
}

bool holds_stream_inside(const CosObject& object) {
  if (const CosDictionary* dict = object.dictionary_of()) {
    for (const CosDictEntry& entry : dict->entries()) {
      if (holds_stream(entry.value)) return true;
    }
    return false;
  }
  return object.as_array() != nullptr && holds_stream(object);
}

std::optional<CosObject> lift_nested_streams(CosDocument& document, const CosObject& object,
                                             const LiftedNumbers& numbers) {
  if (!holds_stream_inside(object)) return std::nullopt;
  StreamLifter lifter(document, numbers);
  CosObject lifted = lifter.top(object);
  if (lifter.ran_out()) return std::nullopt;
  return lifted;
}

void lift_nested_streams_of_changes(CosDocument& document) {
  // New objects take the numbers that objects added by an edit would take.
  const LiftedNumbers next = [&document]() -> std::optional<std::uint32_t> {
    const std::uint32_t number = document.next_number();
    if (number == std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return number;
  };
  for (const std::uint32_t number : document.changed_numbers()) {
    const ObjectChange& change = document.changes().at(number);
    if (change.kind != ObjectChangeKind::Replaced || change.object == nullptr) continue;
    // The record is replaced below; the object it held must outlive the lifting.
    const ObjectRef held = change.object;
    if (auto lifted = lift_nested_streams(document, *held, next)) document.replace_object(number, std::move(*lifted));
  }
}

}  // namespace quirelet::cos
