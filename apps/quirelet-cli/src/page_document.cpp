#include "page_document.hpp"

#include <memory>

namespace quirelet::cli {

std::optional<std::span<const std::uint8_t>> password_bytes(const std::optional<std::string>& password) {
  if (!password) return std::nullopt;
  return std::span(reinterpret_cast<const std::uint8_t*>(password->data()), password->size());
}

render::RenderDocument open_page_document(const base::SharedBytes& bytes, const std::optional<std::string>& password) {
  render::RenderOpenOptions options;
  if (password) options.password = std::make_shared<const std::string>(*password);
  return render::RenderDocument::open(bytes, std::move(options));
}

}  // namespace quirelet::cli
