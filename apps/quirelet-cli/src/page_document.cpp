/*
 * Opens render documents over shared bytes with an optional password, and explains to the user why
 * a file did not parse. Each call builds its own open options, and nothing is kept between calls.
 */
#include "page_document.hpp"

#include <memory>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/engine/display_bytes.hpp"
#include "quirelet/render/inspection.hpp"

namespace quirelet::cli {

namespace {

render::RenderOpenOptions password_options(const std::optional<std::string>& password) {
  render::RenderOpenOptions options;
  // An empty password still counts as given; only a missing one leaves the option unset.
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
  // Getting the same block back means the page needs no other bytes, so the first document serves.
  // Otherwise the page is opened again, as the first document was made over the old bytes.
  if (shown.same_block(bytes)) return document;
  return render::RenderDocument::open_page(shown, password_options(password), page);
}

std::optional<CliError> unparsed_file_error(std::string_view command, const base::SharedBytes& bytes,
                                            const std::optional<std::string>& password) {
  const auto inspection = render::inspect_document(bytes, base::optional_byte_view(password));
  const std::string prefix = std::string(command) + ": ";
  if (!inspection) return CliError::message(prefix + inspection.error().describe());
  // With no pages found either, the caller gets no error and goes on.
  if (!inspection->pages.empty()) return CliError::message(prefix + "the document could not be parsed");
  return std::nullopt;
}

}  // namespace quirelet::cli
