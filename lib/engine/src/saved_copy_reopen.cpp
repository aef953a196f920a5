/*
 * Saves a document to bytes, then inspects and loads those same bytes, stopping at the first step
 * that fails and returning its description.
 */
#include "saved_copy_reopen.hpp"

#include <cstdint>

#include "quirelet/base/byte_views.hpp"

namespace quirelet::engine {
namespace {

constexpr std::uint64_t kDecodeLimit = 1ULL << 30;

}  // namespace

std::expected<ReopenedCopy, std::string> reopen_from_saved_copy(const cos::CosDocument& document,
                                                                const cos::SaveOptions& options,
                                                                const std::optional<std::string>& view_password,
                                                                const std::optional<std::string>& given_password) {
  auto saved = cos::save(document, options);
  if (!saved) return std::unexpected(saved.error().describe());
  base::SharedBytes bytes(std::move(*saved));
  auto inspection = render::inspect_document(bytes, base::optional_byte_view(view_password));
  if (!inspection) return std::unexpected(inspection.error().describe());
  auto loaded = cos::load_document(bytes, base::optional_byte_view(given_password), kDecodeLimit);
  if (!loaded) return std::unexpected(loaded.error().describe());
  // The bytes are moved last, as the inspection and the load both had to read them first. The
  // caller's document is const throughout, so a failure leaves it as it was.
  return ReopenedCopy{std::move(*inspection), std::move(bytes), std::move(*loaded)};
}

}  // namespace quirelet::engine
