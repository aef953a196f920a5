#pragma once
// Other PDF files used as a source of pages: loaded with the engine's decode limit and refused
// when their security settings forbid taking pages out of them.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/edit/page_stamps.hpp"
#include "quirelet/engine/edit_payloads.hpp"
#include "quirelet/engine/engine_error.hpp"

namespace quirelet::engine {

// False when the document was opened without its owner password and its permissions allow
// neither changing it nor assembling pages.
[[nodiscard]] bool allows_page_copying(const cos::CosDocument& document);

// True for a document opened without the password that its attachments are encrypted with:
// copies of its pages or attachments would carry them undecryptable into another file.
[[nodiscard]] bool attachments_locked(const cos::CosDocument& document);
// Why a change that would carry its attachments into another file, or add one, is refused then.
inline constexpr std::string_view kAttachmentsLocked =
    "the attachments of this document are protected by a password: open it with the password to make this change";

// A document whose attachments are locked is refused as PasswordProtected, as it was refused
// before it could be opened without the password: the password makes it a source again.
[[nodiscard]] std::expected<cos::CosDocument, SourceOpenError> load_source_document(
    const base::SharedBytes& bytes, const std::optional<std::string>& password);

// The load failure as "couldn't use {file_name}: {reason}".
[[nodiscard]] std::expected<cos::CosDocument, EngineError> open_source_document(
    const std::string& file_name, const base::SharedBytes& bytes, const std::optional<std::string>& password);

// What placing a stamp picture gives the engine is the record the stamps draw from.
using PlacedPicture = edit::StampPicture;

// The chosen picture stored in the document: a page of a PDF file (one whose "%PDF-" starts in
// its first 1024 bytes) becomes a form XObject, anything else an image XObject.
[[nodiscard]] std::expected<PlacedPicture, EngineError> place_stamp_source(cos::CosDocument& document,
                                                                           const StampSource& source);

}  // namespace quirelet::engine
