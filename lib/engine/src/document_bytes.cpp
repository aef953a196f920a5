// The bytes to save (as an update or rewritten in full), which of the two a copy elsewhere should be, taking in
// bytes written elsewhere, and whether a document carries a signature.
#include <algorithm>

#include "checked_save.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/exception_text.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/sign/pdf_signature_fields.hpp"

namespace quirelet::engine {
namespace {

// One GiB, the limit passed to the loader when bytes are taken back in.
constexpr std::uint64_t kDecodeLimit = 1ULL << 30;

// A path that ends in a separator has no last part, so the whole path is shown instead of an empty
// name. Bytes that are not valid UTF-8 are replaced, so the result can always be displayed.
std::string path_display_name(const std::filesystem::path& path) {
  const std::filesystem::path name = path.filename();
  const std::string text = (name.empty() ? path : name).string();
  return base::utf8_lossy(base::byte_view(text));
}

// The session's document written `way`, dated now; a crash inside the writer is contained as
// a write failure. The written bytes are read back with the password a reload would use.
std::expected<base::SharedBytes, EngineError> dated_save(const Engine& engine, const DocumentSession& session,
                                                         SaveWay way) {
  // The date stays empty when the engine has no current time. The session's document is
  // dereferenced below without a test, so callers must first make sure there is one.
  cos::SaveOptions options{.modification_date = {}, .object_streams = true};
  if (const auto now = engine.current_time())
    options.modification_date = cos::format_pdf_date(static_cast<std::int64_t>(*now));
  try {
    return checked_save(*session.document, options, way, session.passwords.owner);
  } catch (...) {
    return std::unexpected(EngineError::WriteFailed{base::current_exception_text()});
  }
}

}  // namespace

// Looks at the document as it is now and then, if it has changes, at the state it was loaded in.
// With no changes the two are the same, so the costlier snapshot is skipped.
bool document_is_signed(const cos::CosDocument& document) {
  if (!sign::signature_values(document).empty()) return true;
  if (document.changes().empty()) return false;
  // An edit may have taken the signature field away (its page deleted, the field removed): the
  // signed revision is still in the file, and only an update keeps it there.
  cos::OriginalSnapshot original = document.original_snapshot({});
  return !sign::signature_values(original.snapshot.document).empty();
}

// Asks the signature reports first, which also covers a session that has no editable document.
// Without a signed report, the document itself decides.
bool session_is_signed(const DocumentSession& session) {
  const auto signed_report = [](const sign::SignatureReport& report) { return report.is_signed; };
  if (session.features.signatures && std::ranges::any_of(*session.features.signatures, signed_report)) return true;
  return session.document && document_is_signed(*session.document);
}

// Has three outcomes: the file's bytes when there is no editable document, the loaded source when
// nothing changed, and a fresh write otherwise. Only the last sets a modification date, so saving
// an unchanged document gives back the same bytes.
std::expected<base::SharedBytes, EngineError> Engine::document_bytes(std::uint64_t id) const {
  const DocumentSession* session = find(id);
  if (session == nullptr) return std::unexpected(EngineError::NoSuchDocument{});
  if (!session->document) return session->file_bytes;
  if (unchanged_since_loading(*session->document)) return session->document->source();
  return dated_save(*this, *session, SaveWay::AsTheObjectLayerChooses);
}

// Tells whether document_bytes would write the file in full. It must follow the same cases: no
// document or no changes means nothing is rewritten.
bool Engine::document_bytes_rewritten(std::uint64_t id) const {
  const DocumentSession* session = find(id);
  if (session == nullptr || !session->document) return false;
  return !unchanged_since_loading(*session->document) && !cos::saves_incrementally(*session->document);
}

// A copy elsewhere should be rewritten when content was removed, since an update would carry the
// old revision along. A signed document is the exception, because a rewrite would drop the signed
// revision.
bool Engine::rewrite_for_other_file(std::uint64_t id) const {
  const DocumentSession* session = find(id);
  if (session == nullptr || !session->document) return false;
  return session->document->content_removed() && !document_is_signed(*session->document);
}

std::optional<std::string> Engine::earlier_revision_note(std::uint64_t id) const {
  const DocumentSession* session = find(id);
  if (session == nullptr || !session->document || !session->document->content_removed()) return std::nullopt;
  // A full rewrite leaves no earlier revision behind, so there is nothing to warn about. The note
  // is for a save that appends to a file whose content was removed.
  if (document_bytes_rewritten(id)) return std::nullopt;
  if (document_is_signed(*session->document)) {
    return "saved as an incremental update, which keeps the signed revisions in the file; the signatures now report "
           "that the document was changed after signing, and the earlier revision still holds what the edits removed";
  }
  return "saved as an incremental update; the earlier revision in the file still holds what the edits removed (a "
         "full rewrite leaves it out)";
}

std::expected<base::SharedBytes, EngineError> Engine::save_rewritten(std::uint64_t id) const {
  const DocumentSession* session = find(id);
  if (session == nullptr) return std::unexpected(EngineError::NoSuchDocument{});
  // The signature test comes before the test for an editable document, so a signed file opened
  // read-only is refused for its signature.
  if (session_is_signed(*session)) return std::unexpected(EngineError::SignedDocumentRewrite{});
  if (!session->document) return std::unexpected(EngineError::CannotEdit{session->read_only_reason.value_or("")});
  return dated_save(*this, *session, SaveWay::Full);
}

// Loads the new bytes before changing the session, so a failed load leaves document, name and
// revision as they were. The password kept from opening is used again.
std::expected<void, EngineError> Engine::reload_from_bytes(std::uint64_t id, base::SharedBytes bytes,
                                                           std::optional<std::filesystem::path> path) {
  DocumentSession* session = find(id);
  if (session == nullptr) return std::unexpected(EngineError::NoSuchDocument{});
  if (session->document) {
    auto loaded =
        cos::load_document(std::move(bytes), base::optional_byte_view(session->passwords.owner), kDecodeLimit);
    if (!loaded) return std::unexpected(EngineError::ReopenFailed{loaded.error().describe()});
    session->document = std::move(*loaded);
  }
  if (path) {
    // The name must be taken before the next line moves the path away.
    session->display_name = path_display_name(*path);
    session->path = std::move(path);
  }
  session->modified = false;
  // The revision is raised before the derived state is rebuilt. If the rebuild fails, its error is
  // returned, but the session already holds the new document and revision.
  ++session->revision;
  return session->rebuild_derived_state(stages);
}

}  // namespace quirelet::engine
