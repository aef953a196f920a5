/*
 * Carries a file's bytes into a fresh engine and an engine's result back out to a file, turning
 * engine errors into CliError text in both directions.
 */
#include "engine_document.hpp"

namespace quirelet::cli {

std::expected<OpenedDocument, CliError> open_engine_document(const std::string& path,
                                                             const std::optional<std::string>& password) {
  auto bytes = read_input_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  OpenedDocument opened;
  auto id = opened.engine.open_bytes(path, std::move(*bytes), password);
  if (!id) return std::unexpected(CliError::message(id.error().describe()));
  // Callers hand this id back to the same engine, so the two travel together in one
  // OpenedDocument.
  opened.id = *id;
  return opened;
}

std::string engine_error_text(const engine::EngineError& error) {
  return error.describe();
}

CommandResult write_engine_output(const std::string& path,
                                  const std::expected<base::SharedBytes, engine::EngineError>& bytes) {
  // A failed result returns before write_output_file is called with the path.
  if (!bytes) return std::unexpected(CliError::message(engine_error_text(bytes.error())));
  return write_output_file(path, bytes->span());
}

}  // namespace quirelet::cli
