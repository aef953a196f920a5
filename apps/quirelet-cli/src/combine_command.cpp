// `combine`: every page of two or more files, in turn, as one new file.
#include "command_words.hpp"
#include "commands.hpp"
#include "engine_document.hpp"
#include "quirelet/engine/new_documents.hpp"

namespace quirelet::cli {

CommandResult run_combine(Words words) {
  static constexpr OptionRule kOptions[] = {{"--out", OptionKind::OutputFile}};
  const auto read = read_command_words(words, {"combine", kOptions});
  if (!read) return std::unexpected(read.error());
  const std::optional<std::string> out = read->first("--out");
  if (!out) return std::unexpected(CliError::message("combine: missing --out"));
  const std::vector<std::string>& paths = read->positional;
  if (paths.size() < 2) return std::unexpected(CliError::message("combine: give at least two input files"));
  std::vector<engine::CombineInput> inputs;
  inputs.reserve(paths.size());
  for (const std::string& path : paths) {
    auto bytes = read_input_file(path);
    if (!bytes) return std::unexpected(bytes.error());
    inputs.push_back({file_stem_name(path), std::move(*bytes), std::nullopt});
  }
  const engine::Engine engine;
  return write_engine_output(*out, engine::combine_files(engine, inputs));
}

}  // namespace quirelet::cli
