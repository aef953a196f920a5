// What the home area starts from and says by itself: the default author from the environment,
// and the notice for command ids that only the tool catalogue knows.
#include <gtest/gtest.h>

#include <cstdlib>

#include "home/home_state.hpp"
#include "home/home_tool_availability.hpp"

namespace quirelet::gui {
namespace {

TEST(DefaultAuthor, FirstUsableVariableUntrimmedElseGuest) {
  const struct {
    const char* user;
    const char* username;
    const char* logname;
    const char* author;
  } cases[] = {
      {nullptr, "   ", "ada", "ada"},
      {" Ann", "bob", nullptr, " Ann"},
      {"\xC3\x28", nullptr, "carl", "carl"},  // not valid text
      {nullptr, nullptr, nullptr, "Guest"},
  };
  for (const auto& c : cases) {
    const auto set = [](const char* name, const char* value) {
      if (value == nullptr) {
        ::unsetenv(name);
      } else {
        ::setenv(name, value, 1);
      }
    };
    set("USER", c.user);
    set("USERNAME", c.username);
    set("LOGNAME", c.logname);
    EXPECT_EQ(default_author(), c.author);
  }
}

TEST(CatalogueAvailability, TheFirstCatalogueItemOfAnIdSaysWhenItShips) {
  const struct {
    const char* id;
    const char* notice;
  } cases[] = {
      {"page.transitions", "`page.transitions` ships in milestone M4"},
      {"ai.summary", "`ai.summary` needs an AI provider (off by default)"},
      {"preflight.run", "`preflight.run` ships in milestone M11"},
      {"no.such.command", "`no.such.command` is not available yet"},
      {"PAGE.TRANSITIONS", "`PAGE.TRANSITIONS` is not available yet"},
  };
  for (const auto& c : cases) EXPECT_EQ(catalogue_availability_notice(c.id), c.notice) << c.id;
}

}  // namespace
}  // namespace quirelet::gui
