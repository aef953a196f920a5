#pragma once
// The text of a contained crash: an exception escaping a reader becomes its message.
#include <exception>
#include <string>

namespace quirelet::render {

// The message of the exception in flight (call inside a catch block): the text of a standard
// exception or of a thrown string, "unknown panic" for anything else or an empty text.
inline std::string panic_message() {
  try {
    throw;
  } catch (const std::exception& error) {
    const std::string text = error.what();
    return text.empty() ? std::string("unknown panic") : text;
  } catch (const std::string& text) {
    return text.empty() ? std::string("unknown panic") : text;
  } catch (const char* text) {
    return text != nullptr && *text != '\0' ? std::string(text) : std::string("unknown panic");
  } catch (...) {
    return "unknown panic";
  }
}

}  // namespace quirelet::render
