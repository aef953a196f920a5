/*
 * Gathers the decoded content of a page into one buffer, whether /Contents is a single stream or
 * an array of them. A missing entry, an array item that is no stream and a stream that fails to
 * decode are passed over without an error, so an empty result can mean any of these.
 */
#include "quirelet/pagetree/page_content.hpp"

#include <span>

namespace quirelet::pagetree {

std::vector<std::uint8_t> page_content_bytes(const cos::CosDocument& doc, const cos::CosDictionary& page,
                                             std::uint64_t limit) {
  std::vector<std::uint8_t> bytes;
  const cos::CosObject* entry = page.get("Contents");
  if (entry == nullptr) return bytes;
  const cos::ObjectRef contents = doc.resolve(*entry);
  const auto append = [&](const cos::CosObject& part) {
    const cos::ObjectRef resolved = doc.resolve(part);
    const cos::CosStream* stream = resolved->as_stream();
    if (stream == nullptr) return;
    if (auto decoded = stream->decode(limit)) {
      bytes.insert(bytes.end(), decoded->begin(), decoded->end());
    }
    // Keeps tokens of neighbouring streams apart: a part ending in "q" before one starting with
    // "Q" would otherwise read as "qQ".
    bytes.push_back('\n');
  };
  if (const cos::CosStream* stream = contents->as_stream()) {
    // One stream is the content as it stands: nothing follows it that could run into it.
    if (auto decoded = stream->decode(limit)) bytes = std::move(*decoded);
  } else if (const cos::CosArray* array = contents->as_array()) {
    for (const cos::CosObject& item : *array) append(item);
  }
  return bytes;
}

}  // namespace quirelet::pagetree
