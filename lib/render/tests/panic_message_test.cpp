/*
 * Throws an exception, a string object, a string literal and an int, and checks the text
 * panic_message gives for each.
 */
#include "../src/panic_message.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace quirelet::render {
namespace {

std::string message_of(const std::function<void()>& crash) {
  try {
    crash();
  } catch (...) {
    // panic_message takes no argument, so it is called while the handler still holds the
    // exception.
    return panic_message();
  }
  return "no crash";
}

TEST(PanicMessage, GivesTheTextTheCrashCarried) {
  EXPECT_EQ(message_of([] { throw std::runtime_error("bad table"); }), "bad table");
  EXPECT_EQ(message_of([] { throw std::string("owned text"); }), "owned text");
  EXPECT_EQ(message_of([] { throw "static text"; }), "static text");
  EXPECT_EQ(message_of([] { throw 42; }), "unknown panic");
}

}  // namespace
}  // namespace quirelet::render
