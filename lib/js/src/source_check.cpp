// The pre-check of script texts: cheap, linear, before any engine exists.
#include <string>

#include "quirelet/js/script_engine.hpp"

namespace quirelet::js {
namespace {

// A text of exactly this size still passes; 262,144 bytes are the 256 KiB the message names.
constexpr std::size_t kMaxSourceBytes = 262'144;
constexpr std::size_t kMaxDepth = 64;
// 64 signs in a row pass and the 65th is refused.
constexpr std::size_t kMaxPrefixRun = 64;
// Counts over the whole text, nested or not: "a?b:c;d?e:f" uses up two.
constexpr std::size_t kMaxQuestionMarks = 4096;

}  // namespace

std::string nested_too_deeply_message() {
  return "the script is nested too deeply to run safely";
}

// One pass over the bytes without parsing; no value means the text may go to the engine.
std::optional<std::string> check_script_source(std::string_view source) {
  if (source.size() > kMaxSourceBytes)
    return "the script is too long (" + std::to_string(source.size() / 1024) + " KiB; the limit is " +
           std::to_string(kMaxSourceBytes / 1024) + " KiB)";
  std::size_t depth = 0;
  std::size_t prefix_run = 0;
  std::size_t questions = 0;
  const std::size_t size = source.size();
  for (std::size_t pos = 0; pos < size;) {
    const char c = source[pos];
    switch (c) {
      case ' ':
      case '\t':
      case '\n':
      case '\f':
      // White space leaves the prefix run alone, so "- - -x" counts three; comments do the same.
      case '\r': ++pos; continue;
      case '!':
      case '+':
      case '-':
      case '~':
        if (++prefix_run > kMaxPrefixRun) return nested_too_deeply_message();
        ++pos;
        continue;
      case '(':
      case '[':
      case '{':
        if (++depth > kMaxDepth) return nested_too_deeply_message();
        prefix_run = 0;
        ++pos;
        continue;
      case ')':
      case ']':
      case '}':
        // A stray closing bracket at depth 0 is ignored, as the unsigned count would wrap round.
        if (depth > 0) --depth;
        prefix_run = 0;
        ++pos;
        continue;
      case '?':
        if (++questions > kMaxQuestionMarks) return nested_too_deeply_message();
        prefix_run = 0;
        ++pos;
        continue;
      case '"':
      case '\'': {
        ++pos;
        while (pos < size) {
          const char s = source[pos];
          if (s == '\\') {
            // Skips the escaped character, so \" does not end the text. This may step past the
            // end, which both loops check for.
            pos += 2;
            continue;
          }
          ++pos;
          // A line break ends the text too, so an unclosed quote does not hide the brackets on the
          // following lines.
          if (s == c || s == '\n') break;
        }
        prefix_run = 0;
        continue;
      }
      case '/':
        if (pos + 1 < size && source[pos + 1] == '/') {
          const std::size_t end = source.find('\n', pos + 2);
          // The comment reaches the end of the text, so nothing is left that could nest.
          if (end == std::string_view::npos) return std::nullopt;
          pos = end;
          continue;
        }
        if (pos + 1 < size && source[pos + 1] == '*') {
          const std::size_t end = source.find("*/", pos + 2);
          if (end == std::string_view::npos) return std::nullopt;
          pos = end + 2;
          continue;
        }
        prefix_run = 0;
        ++pos;
        continue;
      default:
        prefix_run = 0;
        ++pos;
        continue;
    }
  }
  return std::nullopt;
}

ScriptEvent new_field_event(std::string name, std::string target, std::string value) {
  return ScriptEvent{std::move(name), "Field", std::move(value), {}, std::move(target), true};
}

// Without a target, push_event gives the script a null event.target.
ScriptEvent console_event() {
  return ScriptEvent{"Console", "Doc", {}, {}, std::nullopt, false};
}

}  // namespace quirelet::js
