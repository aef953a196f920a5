// Signatures of an open document: validated whenever its state is derived, and signing it into a
// signature field, whose result the caller writes and then shows.
#include <memory>
#include <utility>
#include <vector>

#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/engine_clock.hpp"
#include "quirelet/sign/signature_validation.hpp"

namespace quirelet::engine {

void validate_session_signatures(DocumentSession& session) {
  if (!session.document) {
    session.features.signatures = std::make_shared<const std::vector<sign::SignatureReport>>();
    return;
  }
  static const std::vector<sign::Certificate> kNone;
  const std::vector<sign::Certificate>& trusted = session.trusted_certificates ? *session.trusted_certificates : kNone;
  // A session put together without opening a file has no cache yet; its first validation makes it.
  if (!session.revision_cache) session.revision_cache = std::make_shared<sign::ValidationCache>();
  session.features.signatures = std::make_shared<const std::vector<sign::SignatureReport>>(
      sign::validate_signatures(*session.document, session.file_bytes.span(), trusted, *session.revision_cache));
}

std::expected<base::SharedBytes, EngineError> Engine::sign_field(std::uint64_t id, const sign::DigitalId& digital_id,
                                                                 sign::SignOptions options) const {
  const DocumentSession* session = find(id);
  if (session == nullptr) return std::unexpected(EngineError::NoSuchDocument{});
  if (!session->document) return std::unexpected(EngineError::CannotEdit{session->read_only_reason.value_or("")});
  if (options.date.empty()) options.date = local_pdf_date_now(*this);
  auto signed_file = sign::sign_into_field(*session->document, digital_id, options);
  if (!signed_file) return std::unexpected(EngineError::Sign{signed_file.error().fmt()});
  return base::SharedBytes(std::move(*signed_file));
}

std::expected<void, EngineError> Engine::reload_signed_document(std::uint64_t id, base::SharedBytes bytes,
                                                                std::filesystem::path path) {
  if (auto reloaded = reload_from_bytes(id, std::move(bytes), std::move(path)); !reloaded) return reloaded;
  DocumentSession* session = find(id);
  session->undo.clear();
  session->redo.clear();
  session->modified = false;
  return {};
}

}  // namespace quirelet::engine
