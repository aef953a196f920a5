/*
 * Rethrows the exception being handled to read its text, so it must be called while one is
 * handled: a bare `throw` otherwise terminates.
 */
#include "quirelet/base/exception_text.hpp"

#include <exception>

namespace quirelet::base {

std::string current_exception_text() {
  std::string text;
  try {
    throw;
  } catch (const std::exception& error) {
    text = error.what();
  } catch (const std::string& thrown) {
    text = thrown;
  } catch (const char* thrown) {
    if (thrown != nullptr) text = thrown;
  } catch (...) {
  }
  return text.empty() ? std::string("unknown error") : text;
}

}  // namespace quirelet::base
