// What the home area starts from and says by itself: the default author from the environment,
// and the notice for command ids that only the tool catalogue knows.
#include <gtest/gtest.h>

#include <cstdlib>

#include "home/home_state.hpp"
#include "home/home_tool_availability.hpp"
#include "quirelet/base/base64.hpp"
#include "quirelet/ui/settings/settings_io.hpp"
#include "quirelet/ui/shell/screenshot.hpp"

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

// The reader of the saved record with the window's own picture decoder: a good PNG comes back
// as the signature; one that no longer decodes is skipped and says why under its key.
TEST(SignatureImageSetting, ASavedPictureReadsBackOrSaysWhyItDoesNot) {
  ui::SettingsServices services = ui::default_settings_services();
  services.decode_signature_image = signature_image_setting;
  const auto png = ui::shell::encode_png({2, 1, {255, 0, 0, 255, 0, 0, 255, 255}});
  ASSERT_TRUE(png.has_value()) << png.error();
  const std::string good = R"({"signature_image": {"Image": ")" + base::base64_encode(*png) + "\"}}";
  ui::GuiSettings settings;
  EXPECT_TRUE(ui::SettingsReader{services}.restore(settings, good).problems.empty());
  ASSERT_TRUE(settings.signature.has_value());
  const auto& image = std::get<ui::SignatureMarkKind::Image>(*settings.signature).image;
  EXPECT_EQ(image.width, 2U);
  EXPECT_EQ(image.height, 1U);

  // The PNG signature and a cut-off header, and bytes that are no picture at all: both say
  // what the decoder found.
  ui::GuiSettings other;
  const std::string plain = "hello world not an image";
  for (const std::vector<std::uint8_t>& broken :
       {std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H'},
        std::vector<std::uint8_t>(plain.begin(), plain.end())}) {
    const std::string bad = R"({"initials": {"Image": ")" + base::base64_encode(broken) + "\"}}";
    const ui::SettingsRestore restored = ui::SettingsReader{services}.restore(other, bad);
    EXPECT_FALSE(other.initials.has_value());
    ASSERT_EQ(restored.problems.size(), 1U);
    const std::string start = "initials: Couldn't decode the signature image: ";
    EXPECT_TRUE(restored.problems[0].starts_with(start)) << restored.problems[0];
    EXPECT_GT(restored.problems[0].size(), start.size());
  }

  // Longer than the Base64 text of 4 MiB: refused before it is decoded.
  const std::string huge = R"({"initials": {"Image": ")" + std::string(5'592'412, 'A') + "\"}}";
  const ui::SettingsRestore refused = ui::SettingsReader{services}.restore(other, huge);
  EXPECT_FALSE(other.initials.has_value());
  EXPECT_EQ(refused.problems, std::vector<std::string>{"initials: signature image exceeds 4 MiB"});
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
