#pragma once
// The one reader of every command's words: each command names the options it knows, and a word
// it does not know is refused instead of being read as something else.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli.hpp"

namespace quirelet::cli {

// What an option takes: the next word as its one value, nothing (a flag), a value each time it
// is given (an operation that may be asked for more than once), the name of a file to write, or
// a value that may be left off as the very last word, where the option counts as not given.
enum class OptionKind : std::uint8_t { Value, Flag, Repeated, OutputFile, ValueUnlessLast };

// One option a command knows. A value option or an output file given twice is refused: of two
// values one would be dropped, and a typo would turn into a wrong result reported as success.
struct OptionRule {
  std::string_view name;
  OptionKind kind = OptionKind::Value;
};

// What a command accepts: its options, and how many positional words it can use (none beyond
// that count is taken silently).
struct CommandRules {
  std::string_view command;
  std::span<const OptionRule> options;
  std::size_t most_positional = SIZE_MAX;
};

// The words read against a command's rules: options in command-line order, the rest in order.
struct CommandWords {
  std::vector<std::string> positional;
  // (name, value); a flag's value is empty.
  std::vector<std::pair<std::string, std::string>> options;

  [[nodiscard]] bool has(std::string_view name) const;
  [[nodiscard]] std::optional<std::string> first(std::string_view name) const;
};

// Reads the words: "--name value" and "--name=value" alike, "--" ends the options, any other
// word that begins with "-" (a lone "-" excepted) must be one of the command's options.
// Failures: "{command}: unknown option {name} (expected one of: …)", "{command}: {name} needs a
// value", "{command}: {name} takes no value", "{command}: {name} given twice", "{command}: {name}
// -: …" for an output file named "-", "{command}: unexpected argument {word} (…)".
[[nodiscard]] std::expected<CommandWords, CliError> read_command_words(Words words, const CommandRules& rules);

}  // namespace quirelet::cli
