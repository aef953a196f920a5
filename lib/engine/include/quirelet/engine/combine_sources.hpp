#pragma once
// Opening a file handed to the combine list before it becomes a row: whether it loads with the
// password given, whether its permissions let its pages be taken, and how many pages its tree
// holds. The loaded document is never kept; only the answers are.
#include <cstdint>
#include <optional>
#include <string>

#include "quirelet/base/shared_bytes.hpp"

namespace quirelet::engine {

enum class CombineSourceKind : std::uint8_t { Opened, NeedsPassword, WrongPassword, NotPermitted, Failed };

struct CombineSourceAnswer {
  CombineSourceKind kind = CombineSourceKind::Failed;
  // Why loading failed (Failed only): the object layer's text, or "the file could not be read"
  // when the loader crashed.
  std::string message;
};

// Loads `bytes` with `password` (1 GiB decode limit, a crash contained). NotPermitted: the file
// opened for a restricted user whose permissions allow neither modifying nor assembling it.
[[nodiscard]] CombineSourceAnswer load_combine_source(const base::SharedBytes& bytes,
                                                      const std::optional<std::string>& password);

// The number of pages in the page tree of `bytes` opened with `password` (1 GiB decode limit);
// none on any failure, a crash included.
[[nodiscard]] std::optional<std::uint64_t> count_pages_in_bytes(const base::SharedBytes& bytes,
                                                                const std::optional<std::string>& password);

}  // namespace quirelet::engine
