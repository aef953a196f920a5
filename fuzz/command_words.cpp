// Arbitrary words through the command-line word reader, against a table of flags, options with
// values, a repeatable option and an output file: whatever the words, the reader refuses them
// with a message or gives back options the table knows, each single-value option at most once
// and no output file named "-", and positional words that were on the line; paths as JSON text
// are always valid UTF-8 and leave valid names alone.
#include "command_words.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli.hpp"
#include "quirelet/base/utf.hpp"

namespace {

using namespace quirelet::cli;

constexpr std::size_t kMaxInput = 16 * 1024;
constexpr OptionRule kOptions[] = {{"--out", OptionKind::OutputFile}, {"--page"},
                                   {"--full", OptionKind::Flag},      {"--password"},
                                   {"--edit", OptionKind::Flag},      {"--rotate", OptionKind::Repeated}};

bool valid_utf8(std::string_view text) {
  return quirelet::base::is_valid_utf8(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kMaxInput) return 0;
  // The first byte picks how many positional words the command takes; the rest are words
  // separated by zero bytes, as the system hands them over.
  const std::size_t most = data[0] % 4 == 3 ? SIZE_MAX : data[0] % 4;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> words;
  for (std::size_t start = 0; start <= bytes.size();) {
    const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
    words.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }

  const auto read = read_command_words(words, {"fuzz", kOptions, most});
  if (!read) {
    if (!read.error().describe().starts_with("fuzz: ")) __builtin_trap();
  } else {
    if (read->positional.size() > most) __builtin_trap();
    if (read->positional.size() + read->options.size() > words.size()) __builtin_trap();
    for (const std::string& word : read->positional) {
      if (std::ranges::find(words, word) == words.end()) __builtin_trap();
    }
    for (const auto& [name, value] : read->options) {
      const auto* rule = std::ranges::find(kOptions, name, &OptionRule::name);
      if (rule == std::end(kOptions)) __builtin_trap();
      if (rule->kind == OptionKind::Flag && !value.empty()) __builtin_trap();
      if (rule->kind == OptionKind::OutputFile && value == "-") __builtin_trap();
      const auto given = std::ranges::count(read->options, name, &std::pair<std::string, std::string>::first);
      if ((rule->kind == OptionKind::Value || rule->kind == OptionKind::OutputFile) && given != 1) __builtin_trap();
      if (read->first(name) != std::optional<std::string>(value) && given == 1) __builtin_trap();
    }
  }
  for (const std::string& word : words) {
    const std::string text = path_text(word);
    if (!valid_utf8(text)) __builtin_trap();
    if (valid_utf8(word) && text != word) __builtin_trap();
    static_cast<void>(parse_page_numbers(word));
  }
  return 0;
}
