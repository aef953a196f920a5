#pragma once
// Thread names. Linux keeps at most 15 bytes of a thread's name, so the system gets a shortened
// name while the log keeps the full one.
#include <cstddef>
#include <string>
#include <string_view>

namespace quirelet::platform {

// The longest name, in bytes, that the system keeps for a thread.
inline constexpr std::size_t kSystemThreadNameLimit = 15;

// `name` cut to what the system keeps. A trailing number (a worker's index) is kept whole, so
// "Quirelet-render-12" becomes "Quirelet-ren-12" and sibling threads stay apart; the cut never
// splits a UTF-8 sequence.
[[nodiscard]] std::string system_thread_name(std::string_view name);

// Names the calling thread: the full name in its log records, the shortened one for the system.
void set_current_thread_name(std::string_view name);

// The system's name of the calling thread (empty when it cannot be read).
[[nodiscard]] std::string current_system_thread_name();

}  // namespace quirelet::platform
