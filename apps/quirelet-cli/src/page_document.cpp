#include "page_document.hpp"

#include <memory>

#include "quirelet/base/byte_views.hpp"

namespace quirelet::cli {

render::RenderDocument open_page_document(const base::SharedBytes& bytes, const std::optional<std::string>& password) {
  render::RenderOpenOptions options;
  if (password) options.password = std::make_shared<const std::string>(*password);
  return render::RenderDocument::open(bytes, std::move(options));
}

}  // namespace quirelet::cli
