#include "command_words.hpp"

#include <algorithm>
#include <utility>

namespace quirelet::cli {
namespace {

const OptionRule* find_rule(const CommandRules& rules, std::string_view name) {
  const auto found = std::ranges::find(rules.options, name, &OptionRule::name);
  return found == rules.options.end() ? nullptr : &*found;
}

CliError refusal(const CommandRules& rules, const std::string& text) {
  return CliError::message(std::string(rules.command) + ": " + text);
}

std::string known_options(const CommandRules& rules) {
  if (rules.options.empty()) return " (this command takes no options)";
  std::string list;
  for (const OptionRule& rule : rules.options) {
    if (!list.empty()) list += ", ";
    list += rule.name;
  }
  return " (expected one of: " + list + ")";
}

std::string positional_hint(std::size_t most) {
  if (most == 0) return "this command takes no arguments";
  if (most == 1) return "one input file, then options";
  return "at most " + std::to_string(most) + " arguments";
}

}  // namespace

bool CommandWords::has(std::string_view name) const {
  return std::ranges::any_of(options, [name](const auto& option) { return option.first == name; });
}

std::optional<std::string> CommandWords::first(std::string_view name) const {
  for (const auto& [option, value] : options) {
    if (option == name) return value;
  }
  return std::nullopt;
}

std::expected<CommandWords, CliError> read_command_words(Words words, const CommandRules& rules) {
  CommandWords read;
  bool options_ended = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const bool looks_like_option = !options_ended && word.size() >= 2 && word.starts_with('-');
    if (!looks_like_option) {
      if (read.positional.size() == rules.most_positional) {
        return std::unexpected(
            refusal(rules, "unexpected argument " + word + " (" + positional_hint(rules.most_positional) + ")"));
      }
      read.positional.push_back(word);
      continue;
    }
    if (word == "--") {
      options_ended = true;
      continue;
    }
    // Only long options have an inline value; "-p=2" is refused whole as the unknown "-p=2".
    const std::size_t equals = word.starts_with("--") ? word.find('=') : std::string::npos;
    const std::string name = word.substr(0, equals);
    const OptionRule* rule = find_rule(rules, name);
    if (rule == nullptr) return std::unexpected(refusal(rules, "unknown option " + name + known_options(rules)));
    if (rule->kind == OptionKind::ValueUnlessLast && equals == std::string::npos && i + 1 == words.size()) break;
    if (rule->kind != OptionKind::Flag && rule->kind != OptionKind::Repeated && read.has(name)) {
      return std::unexpected(refusal(rules, name + " given twice"));
    }
    if (rule->kind == OptionKind::Flag) {
      if (equals != std::string::npos) return std::unexpected(refusal(rules, name + " takes no value"));
      read.options.emplace_back(name, std::string());
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = word.substr(equals + 1);
    } else {
      // The next word is the value whatever it looks like: a password may well begin with "-".
      if (i + 1 == words.size()) return std::unexpected(refusal(rules, name + " needs a value"));
      value = words[++i];
    }
    // Elsewhere "-" may mean standard output; here it would quietly become a file named "-".
    if (rule->kind == OptionKind::OutputFile && value == "-") {
      return std::unexpected(
          refusal(rules, name + " -: standard output is not written; give the name of a file to write"));
    }
    read.options.emplace_back(name, std::move(value));
  }
  return read;
}

}  // namespace quirelet::cli
