#pragma once
// The text of a contained crash: an exception escaping a reader becomes its message.
#include <exception>
#include <string>

namespace quirelet::render {

// The message of the exception in flight (call inside a catch block), or "unknown panic" when it
// carries none.
inline std::string panic_message() {
  try {
    throw;
  } catch (const std::exception& error) {
    const std::string text = error.what();
    return text.empty() ? std::string("unknown panic") : text;
  } catch (...) {
    return "unknown panic";
  }
}

}  // namespace quirelet::render
