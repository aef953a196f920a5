#pragma once
// Other PDF files used as a source of pages: loaded with the engine's decode limit and refused
// when their security settings forbid taking pages out of them.
#include <expected>
#include <optional>
#include <string>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/edit/page_stamps.hpp"
#include "quirelet/engine/edit_payloads.hpp"
#include "quirelet/engine/engine_error.hpp"

namespace quirelet::engine {

// False when the document was opened without its owner password and its permissions allow
// neither changing it nor assembling pages.
[[nodiscard]] bool allows_page_copying(const cos::CosDocument& document);

[[nodiscard]] std::expected<cos::CosDocument, SourceOpenError> load_source_document(
    const base::SharedBytes& bytes, const std::optional<std::string>& password);

// The load failure as "couldn't use {file_name}: {reason}".
[[nodiscard]] std::expected<cos::CosDocument, EngineError> open_source_document(
    const std::string& file_name, const base::SharedBytes& bytes, const std::optional<std::string>& password);

// The chosen picture stored in the document: a page of a PDF file (one whose "%PDF-" starts in
// its first 1024 bytes) becomes a form XObject, anything else an image XObject.
[[nodiscard]] std::expected<edit::StampPicture, EngineError> place_stamp_source(cos::CosDocument& document,
                                                                                const StampSource& source);

}  // namespace quirelet::engine
