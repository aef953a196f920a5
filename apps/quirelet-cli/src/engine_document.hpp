#pragma once
// What `edit`, `extract` and `split` share: one file opened in an engine of its own that lives
// only as long as the command, and the engine's bytes written out as a file.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "cli.hpp"
#include "quirelet/engine/engine.hpp"

namespace quirelet::cli {

struct OpenedDocument {
  engine::Engine engine;
  std::uint64_t id = 0;
};

// Reads the file and opens it under its path as written; "{path}: {error}" when it cannot be
// read, the open failure's own text when it is no usable PDF.
[[nodiscard]] std::expected<OpenedDocument, CliError> open_engine_document(const std::string& path,
                                                                           const std::optional<std::string>& password);

// The display text of an engine failure, as the commands report it.
[[nodiscard]] std::string engine_error_text(const engine::EngineError& error);

// Writes what the engine made to `path`, or passes its failure on.
[[nodiscard]] CommandResult write_engine_output(const std::string& path,
                                                const std::expected<base::SharedBytes, engine::EngineError>& bytes);

}  // namespace quirelet::cli
