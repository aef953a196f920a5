/*
 * Makes a name's raw bytes printable for messages; rules compare the raw bytes instead.
 */
#include "cos_reading.hpp"

#include <span>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::preflight::detail {

std::string name_text(std::string_view bytes) {
  return base::utf8_lossy(base::byte_view(bytes));
}

}  // namespace quirelet::preflight::detail
