#include "page_document.hpp"

#include <memory>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/engine/display_bytes.hpp"

namespace quirelet::cli {

namespace {

render::RenderOpenOptions password_options(const std::optional<std::string>& password) {
  render::RenderOpenOptions options;
  if (password) options.password = std::make_shared<const std::string>(*password);
  return options;
}

}  // namespace

render::RenderDocument open_page_document(const base::SharedBytes& bytes, const std::optional<std::string>& password) {
  return render::RenderDocument::open(bytes, password_options(password));
}

render::RenderDocument open_one_page_document(const base::SharedBytes& bytes,
                                              const std::optional<std::string>& password, std::uint64_t page) {
  auto document = render::RenderDocument::open_page(bytes, password_options(password), page);
  const base::SharedBytes shown = engine::shown_page_bytes(document, bytes, password, page);
  if (shown.same_block(bytes)) return document;
  return render::RenderDocument::open_page(shown, password_options(password), page);
}

}  // namespace quirelet::cli
