// Objects read one after another from arbitrary bytes with a document-less context, in both
// ordinary and content-stream mode. A successful read must move forward and stay inside the
// bytes, every view it hands out must lie inside them, and where the skipper and the reader
// both succeed on the same kind of object they must agree on where it ends.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/reader.hpp"

namespace {

using namespace quirelet::pdf_syntax;

struct Input {
  std::span<const std::uint8_t> bytes;

  void require_inside(std::span<const std::uint8_t> view) const {
    if (view.empty()) return;
    if (view.data() < bytes.data() || view.data() + view.size() > bytes.data() + bytes.size()) __builtin_trap();
  }
};

// Walks an array's elements; each successful step must advance the iterator.
void walk_array(const Input& input, const SyntaxArray& array) {
  input.require_inside(array.bytes());
  SyntaxArrayIter iter = array.iter();
  for (;;) {
    const std::size_t before = iter.reader().position();
    if (!iter.next_maybe_ref()) break;
    if (iter.reader().position() <= before) __builtin_trap();
  }
}

// Reads every value the key map points at; offsets must lie inside the dictionary.
void walk_dict(const Input& input, const SyntaxDict& dict) {
  input.require_inside(dict.bytes());
  const DictKeyMap* map = dict.key_map();
  if (map == nullptr) return;
  for (const auto& [key, offset] : map->entries()) {
    if (offset > dict.bytes().size()) __builtin_trap();
    SyntaxReader value(dict.bytes(), offset);
    (void)value.read_maybe_ref(dict.context());
  }
}

void check_views(const Input& input, const SyntaxObject& object) {
  if (const SyntaxString* string = object.as_string(); string && string->is_borrowed()) {
    input.require_inside(string->bytes());
  }
  if (const SyntaxName* name = object.as_name(); name && name->is_borrowed()) input.require_inside(name->bytes());
  if (const SyntaxArray* array = object.as_array()) walk_array(input, *array);
  if (const SyntaxDict* dict = object.as_dict()) walk_dict(input, *dict);
  if (const SyntaxStream* stream = object.as_stream()) {
    input.require_inside(stream->data);
    walk_dict(input, stream->dict);
  }
}

// The end positions the two walks must share, by kind of object read.
void check_agreement(const SyntaxObject& object, std::size_t read_end, std::size_t skip_end) {
  switch (object.kind()) {
    case SyntaxObjectKind::Null:
    case SyntaxObjectKind::Boolean:
    case SyntaxObjectKind::String:
    case SyntaxObjectKind::Name:
    case SyntaxObjectKind::Array:
      if (read_end != skip_end) __builtin_trap();
      break;
    case SyntaxObjectKind::Number:
      // The skipper is looser: "--5" is one number to it and two to the reader.
      if (skip_end < read_end) __builtin_trap();
      break;
    case SyntaxObjectKind::Dict:
    case SyntaxObjectKind::Stream:
      // A dictionary may hold a stray stream that the skipper reads as loose tokens.
      break;
  }
}

void read_all(const Input& input, bool in_content_stream) {
  const SyntaxContext context = SyntaxContext::detached(in_content_stream);
  SyntaxReader reader(input.bytes);
  while (!reader.at_end()) {
    reader.skip_white_space_and_comments();
    const std::size_t start = reader.position();
    if (reader.at_end()) break;

    SyntaxReader skipper = reader;
    const bool skipped = skipper.skip_object(in_content_stream);
    if (skipped && (skipper.position() <= start || skipper.position() > input.bytes.size())) __builtin_trap();

    const std::optional<SyntaxObject> object = reader.read_object(context);
    if (!object) {
      reader.set_position(start + 1);  // step over what could not be read
      continue;
    }
    if (reader.position() <= start || reader.position() > input.bytes.size()) __builtin_trap();
    check_views(input, *object);
    if (skipped) check_agreement(*object, reader.position(), skipper.position());
  }
}

// The inline-image form of dictionaries, as content streams use it after "BI".
void read_inline_image_dict(const Input& input) {
  SyntaxReader reader(input.bytes);
  const std::optional<SyntaxDict> dict = reader.read_dict(SyntaxContext::detached(true), "", "ID");
  if (!dict) return;
  if (dict->bytes().size() != reader.position()) __builtin_trap();
  walk_dict(input, *dict);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input input{{data, size}};
  read_all(input, false);
  read_all(input, true);
  read_inline_image_dict(input);
  return 0;
}
