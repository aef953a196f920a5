// Whole files through the tolerant loader: header, cross-reference chain or its rebuild, and
// every object. Loading is deterministic, so a second load of the same bytes must agree.
#include <cstddef>
#include <cstdint>
#include <span>

#include "quirelet/base/log.hpp"
#include "quirelet/pdf-reader/load.hpp"

namespace {

// Small enough that one input cannot fill memory with an inflated stream.
constexpr std::size_t kDecodeLimit = 1U << 20;

quirelet::pdf_reader::TolerantLoadOptions options_for(const std::uint8_t* data, std::size_t size) {
  quirelet::pdf_reader::TolerantLoadOptions options;
  options.decode_limit = kDecodeLimit;
  // The last byte decides, so one mutation flips between forgiving and strict reading; real
  // files end in a line feed and are read forgivingly.
  options.strict = size > 0 && (data[size - 1] & 1) != 0;
  options.password = "user";
  return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet::pdf_reader;
  // Damaged files log a line per object; the messages are still built, only not printed.
  static const bool quiet = [] {
    quirelet::base::set_log_sink([](const quirelet::base::LogRecord&) {});
    return true;
  }();
  (void)quiet;
  const std::span<const std::uint8_t> input(data, size);
  const auto first = load_tolerant_document(input, options_for(data, size));
  const auto second = load_tolerant_document(input, options_for(data, size));
  if (first.has_value() != second.has_value()) __builtin_trap();
  if (!first) {
    // In strict mode the parallel load reports whichever fatal error was stored first.
    if (!options_for(data, size).strict && first.error().debug() != second.error().debug()) __builtin_trap();
    return 0;
  }
  if (first->objects.size() != second->objects.size() || first->xref.entries != second->xref.entries ||
      first->xref.size != second->xref.size)
    __builtin_trap();
  // The largest object number covers every loaded object.
  if (!first->objects.empty() && first->max_id < first->objects.rbegin()->first.number) __builtin_trap();
  return 0;
}
