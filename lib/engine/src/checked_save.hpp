#pragma once
// Every save of a document goes through here: its page tree is made one that other readers read
// as this program does, and the written bytes are read back before anyone may put them in place
// of a file.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/engine/engine_error.hpp"

namespace quirelet::engine {

// Whether nothing changed since `document` was loaded from its bytes, so that saving it gives
// those bytes back.
[[nodiscard]] bool unchanged_since_loading(const cos::CosDocument& document);

enum class SaveWay : std::uint8_t {
  AsTheObjectLayerChooses,  // `cos::save`: an update unless the file must be rewritten
  Full,                     // `cos::save_document`
};

// The bytes of `document` saved `way` with `options`, from a copy whose page tree was made sound
// (except for an update of a signed document, whose pages stay as they were signed). Fails with
// `EngineError::WriteFailed`, handing back no bytes, when the object layer finds none of the pages
// the renderer shows in the document's source, or when the bytes do not load again with
// `password` and the same pages, to the object layer and (unless the tree was kept) to the
// renderer.
[[nodiscard]] std::expected<base::SharedBytes, EngineError> checked_save(const cos::CosDocument& document,
                                                                         const cos::SaveOptions& options, SaveWay way,
                                                                         const std::optional<std::string>& password);

}  // namespace quirelet::engine
