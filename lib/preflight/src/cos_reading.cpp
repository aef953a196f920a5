#include "cos_reading.hpp"

#include <span>

#include "quirelet/base/utf.hpp"

namespace quirelet::preflight::detail {

std::string name_text(std::string_view bytes) {
  return base::utf8_lossy(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace quirelet::preflight::detail
