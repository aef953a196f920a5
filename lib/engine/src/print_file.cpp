// The print-ready PDF, built from a copy of the open document (or, for a document that could
// not be loaded for editing, from its bytes loaded again).
#include "quirelet/base/byte_views.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/print/print_document.hpp"

namespace quirelet::engine {
namespace {

constexpr std::uint64_t kDecodeLimit = 1ULL << 30;
// The same bit permission_flags sets for low and high printing alike.
constexpr std::uint32_t kPrintPermission = 0x4;

}  // namespace

// Picks the source document, then hands it to the print builder. An edited document is cloned, so
// the session's own one is not what the builder works on; otherwise the session's bytes are loaded
// with its reload password.
std::expected<base::SharedBytes, EngineError> Engine::build_print_file(std::uint64_t id,
                                                                       const print::PrintOptions& options) const {
  const DocumentSession* session = find(id);
  if (session == nullptr) return std::unexpected(EngineError::NoSuchDocument{});
  std::optional<cos::CosDocument> document;
  if (session->document) {
    const cos::CosDocument& current = *session->document;
    // The restriction binds a document opened as user, not one opened with full rights. /P is a
    // signed number, so it is cast before the bit test: -4 has the bit set and prints, -8 lacks it
    // and is refused.
    if (current.security() && current.security()->opened_as_user &&
        (static_cast<std::uint32_t>(current.security()->dict.p) & kPrintPermission) == 0)
      return std::unexpected(EngineError::NotPermitted{"printing"});
    document = clone_cos_document(current);
  } else {
    const std::optional<std::span<const std::uint8_t>> password = base::optional_byte_view(session->reload_password);
    auto loaded = cos::load_document(session->file_bytes, password, kDecodeLimit);
    if (!loaded) return std::unexpected(EngineError::WriteFailed{loaded.error().describe()});
    document = std::move(*loaded);
  }
  auto bytes = print::build_print_document(*document, options);
  if (!bytes) return std::unexpected(EngineError::Print{bytes.error().fmt()});
  return base::SharedBytes(std::move(*bytes));
}

}  // namespace quirelet::engine
