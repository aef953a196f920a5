/*
 * Finds a predefined CMap's embedded data by name: a binary search gives an index, which selects
 * both the data and the slot holding its shared copy. The slots live for the whole program and may
 * be filled from several threads.
 */
#include "quirelet/pdf-interpret/cmap_predefined.hpp"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "embedded_cmaps.hpp"
#include "quirelet/base/byte_views.hpp"

namespace quirelet::pdf_interpret {

namespace {

// The shared copy of each name's data, made on first request.
struct Slot {
  std::once_flag made;
  base::SharedBytes bytes;
};

Slot& slot(std::size_t index) {
  // Sized once and never regrown, since a `std::once_flag` can be neither copied nor moved.
  static const std::unique_ptr<Slot[]> slots(new Slot[embedded_cmap_names().size()]);
  return slots[index];
}

}  // namespace

std::span<const std::string_view> predefined_cmap_names() noexcept {
  return embedded_cmap_names();
}

std::optional<base::SharedBytes> predefined_cmap_data(const CMapName& name) {
  const std::string_view wanted = base::text_view(name.bytes);
  const auto names = embedded_cmap_names();
  // Needs the names in ascending order; an unknown name lands on its neighbour or the end, hence
  // the check below.
  const auto it = std::lower_bound(names.begin(), names.end(), wanted);
  if (it == names.end() || *it != wanted) return std::nullopt;
  const auto index = static_cast<std::size_t>(it - names.begin());
  Slot& entry = slot(index);
  // Concurrent first requests wait here for one copy; if copying throws, the next request tries
  // again.
  std::call_once(entry.made, [&entry, index] {
    const auto data = embedded_cmap_data(index);
    entry.bytes = base::SharedBytes(std::vector<std::uint8_t>(data.begin(), data.end()));
  });
  return entry.bytes;
}

}  // namespace quirelet::pdf_interpret
