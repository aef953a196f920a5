/*
 * Words optimization errors for display and measures the stored data of streams, giving 0 where
 * there is no stream or its range is invalid.
 */
#include "quirelet/optimize/options.hpp"

namespace quirelet::optimize {

std::string OptimizeError::message() const {
  if (std::holds_alternative<NoPageTree>(value)) return "the document has no page tree";
  if (const auto* cos_error = std::get_if<Cos>(&value)) return cos_error->error.describe();
  return "the optimization was cancelled";
}

std::uint64_t stored_data_length(const cos::CosStream& stream) noexcept {
  // Guards the unsigned subtraction: start 10 with end 4 gives 0 instead of wrapping to a huge
  // length.
  if (stream.start > stream.end || stream.end > stream.data.size()) return 0;
  return stream.end - stream.start;
}

std::uint64_t stored_stream_length(const cos::CosDocument& document, std::optional<cos::ObjectId> id) {
  if (!id) return 0;
  const cos::ObjectRef object = document.get_object(id->number);
  const cos::CosStream* stream = object->as_stream();
  return stream != nullptr ? stored_data_length(*stream) : 0;
}

}  // namespace quirelet::optimize
