#pragma once
// The failure of every builder of new documents: one text shown as it is, or a file's name and
// what is wrong with that file.
#include <string>
#include <string_view>

namespace quirelet::create {

struct OpenError {
  std::string file;  // empty for the one-text form
  std::string text;
  // "{file}: {text}", or the text alone.
  [[nodiscard]] std::string describe() const { return file.empty() ? text : file + ": " + text; }
  friend bool operator==(const OpenError&, const OpenError&) = default;
};

[[nodiscard]] inline OpenError file_error(std::string_view file, std::string_view text) {
  return OpenError{std::string(file), std::string(text)};
}

}  // namespace quirelet::create
