#pragma once
// Log lines of cross-reference reading, recovery and loading. Messages are built only when
// their level is enabled, since some of them sit on paths a hostile file can repeat.
#include <string>
#include <string_view>
#include <utility>

#include "quirelet/base/log.hpp"

namespace quirelet::pdf_reader::detail {

inline constexpr std::string_view kReaderTarget = "Kavine::reader";
inline constexpr std::string_view kParserTarget = "Kavine::parser";

template <typename BuildMessage>
void log_lazily(base::LogLevel level, std::string_view target, BuildMessage&& build) {
  if (base::log_enabled(level, target)) base::log(level, target, std::forward<BuildMessage>(build)());
}

}  // namespace quirelet::pdf_reader::detail
