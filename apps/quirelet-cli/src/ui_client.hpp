#pragma once
// The call `ui` sends, made from its command-line words.
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quirelet::cli {

struct UiCall {
  std::string method;
  nlohmann::json params;
};

// The method word (with "ui." put in front unless it has it) and key=value parameters, each
// value read as JSON when it is JSON and as text otherwise.
[[nodiscard]] std::expected<UiCall, std::string> ui_call_from_words(const std::vector<std::string>& positional);

}  // namespace quirelet::cli
