/*
 * Explains which of a page's content streams cannot be decoded properly, and why. The page's
 * /Contents is taken as one stream or as an array, and each stream found is checked for unknown
 * filters and then decoded in full. Problems are collected rather than stopping the check, so an
 * empty list means none was found.
 */
#include "quirelet/pdf-syntax/page_content_faults.hpp"

#include <string_view>

#include "quirelet/pdf-syntax/array.hpp"
#include "quirelet/pdf-syntax/filter_chain.hpp"
#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/stream.hpp"

namespace quirelet::pdf_syntax {
namespace {

std::string name_text(const SyntaxName& name) {
  const auto bytes = name.bytes();
  return std::string(bytes.begin(), bytes.end());
}

// The first filter name the chain does not know, which it passes over: the data then reaches
// the content parser still encoded.
std::optional<std::string> unknown_filter(const SyntaxDict& dict) {
  if (const std::optional<SyntaxName> name = dict.get_name("Filter")) {
    if (!filter_kind_from_name(name->bytes())) return name_text(*name);
    return std::nullopt;
  }
  const std::optional<SyntaxArray> filters = dict.get_array("Filter");
  if (!filters) return std::nullopt;
  SyntaxArrayIter it = filters->iter();
  while (const std::optional<SyntaxName> name = it.next_name()) {
    if (!filter_kind_from_name(name->bytes())) return name_text(*name);
  }
  return std::nullopt;
}

bool has_filter(const SyntaxDict& dict) {
  return dict.get_name("Filter").has_value() || dict.get_array("Filter").has_value();
}

std::optional<std::string> stream_fault(const SyntaxStream& stream) {
  // Comes before decoding, because a chain that passes over a filter can still report success.
  if (const std::optional<std::string> unknown = unknown_filter(stream.dict))
    return "filter /" + *unknown + " cannot be decoded";
  // Decodes without the byte budget that page_content_bytes sets for arrays, so size alone is no
  // fault here.
  const auto decoded = decode_filter_chain(stream, ImageDecodeParams{}, kNoDecodeLimit);
  if (!decoded) return std::string("its data cannot be decoded");
  // A damaged Flate stream keeps what decodes before the damage; damage from the first byte
  // leaves nothing.
  if (decoded->data.empty() && !stream.data.empty() && has_filter(stream.dict))
    return std::string("its data decodes to nothing");
  return std::nullopt;
}

// An empty `stream` is itself the fault; an empty `id` means the stream has no reference to name
// it by.
void add_fault(std::vector<ContentStreamFault>& faults, std::optional<SyntaxObjectId> id,
               const std::optional<SyntaxStream>& stream) {
  if (!stream) {
    faults.push_back({id, "the object is missing or is no stream"});
    return;
  }
  if (std::optional<std::string> reason = stream_fault(*stream)) faults.push_back({id, std::move(*reason)});
}

}  // namespace

// Faults follow array order, and a faulty stream listed twice is reported twice.
std::vector<ContentStreamFault> page_content_faults(const SyntaxDict& page) {
  std::vector<ContentStreamFault> faults;
  // A page without /Contents is simply blank, which is no fault.
  if (!page.contains_key("Contents")) return faults;
  const std::optional<SyntaxObjectId> ref = page.get_ref("Contents");
  if (const std::optional<SyntaxStream> stream = page.get_stream("Contents")) {
    add_fault(faults, ref, stream);
    return faults;
  }
  const std::optional<SyntaxArray> array = page.get_array("Contents");
  if (!array) {
    faults.push_back({ref, "/Contents is neither a stream nor an array of streams"});
    return faults;
  }
  SyntaxArrayIter it = array->iter();
  while (std::optional<MaybeRef<SyntaxObject>> element = it.next_maybe_ref()) {
    if (element->is_ref()) {
      // Resolved here rather than by the iterator, so the id is still at hand when the object
      // turns out to be missing.
      add_fault(faults, element->ref(), it.context().resolve_stream(element->ref()));
    } else if (const SyntaxStream* direct = element->value().as_stream()) {
      add_fault(faults, std::nullopt, *direct);
    } else {
      // A direct element that is no stream gets the same reason as a reference that fails to
      // resolve.
      add_fault(faults, std::nullopt, std::nullopt);
    }
  }
  return faults;
}

// With stream 12 0 the text starts "content stream 12 0 R: "; without an id it starts "content
// stream: ".
std::string describe(const ContentStreamFault& fault) {
  std::string text = "content stream";
  if (fault.stream) text += " " + std::to_string(fault.stream->num) + " " + std::to_string(fault.stream->gen) + " R";
  return text + ": " + fault.reason;
}

}  // namespace quirelet::pdf_syntax
