// The desktop's light or dark wish as each place states it, and as the reader and the watch find
// it in real settings files under a scratch configuration folder.
#include "quirelet/platform/desktop_theme.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace quirelet::platform {
namespace {

namespace fs = std::filesystem;

// Sets or removes one environment variable for the life of the object.
class Setting {
 public:
  Setting(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~Setting() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  Setting(const Setting&) = delete;
  Setting& operator=(const Setting&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A configuration folder of its own, no forced theme and a session bus that cannot be reached,
// so only the settings files the test writes can answer.
class QuietDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "desktop-theme-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    config_.emplace("XDG_CONFIG_HOME", folder_.c_str());
  }
  void TearDown() override { fs::remove_all(folder_); }

  void write_settings(const char* gtk, const std::string& text) {
    fs::create_directories(folder_ / gtk);
    std::ofstream(folder_ / gtk / "settings.ini") << text;
  }

  fs::path folder_;
  std::optional<Setting> config_;
  Setting forced_{"GTK_THEME", nullptr};
  Setting bus_{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quirelet-no-bus"};
};

TEST(DesktopTheme, ThemeNamesSayDarkByTheirEnding) {
  const std::pair<const char*, DesktopTheme> cases[] = {
      {"Adwaita-dark", DesktopTheme::Dark}, {"Adwaita:dark", DesktopTheme::Dark}, {" Yaru-Dark ", DesktopTheme::Dark},
      {"Adwaita", DesktopTheme::Light},     {"darkness", DesktopTheme::Light},    {"", DesktopTheme::Unknown},
  };
  for (const auto& [name, theme] : cases) EXPECT_EQ(theme_from_gtk_theme_name(name), theme) << name;
}

TEST(DesktopTheme, PortalRepliesGiveTheColourScheme) {
  const std::pair<const char*, DesktopTheme> cases[] = {
      {"(<<uint32 1>>,)\n", DesktopTheme::Dark},   {"(<uint32 1>,)", DesktopTheme::Dark},
      {"(<<uint32 2>>,)\n", DesktopTheme::Light},  {"(<<uint32 0>>,)\n", DesktopTheme::Unknown},
      {"(<<uint32 12>>,)", DesktopTheme::Unknown}, {"", DesktopTheme::Unknown},
  };
  for (const auto& [reply, theme] : cases) EXPECT_EQ(theme_from_portal_reply(reply), theme) << reply;
}

TEST(DesktopTheme, SettingsFilesPreferDarkOrNameATheme) {
  const std::pair<const char*, DesktopTheme> cases[] = {
      {"[Settings]\ngtk-application-prefer-dark-theme=1\n", DesktopTheme::Dark},
      {"[Settings]\ngtk-application-prefer-dark-theme = true\ngtk-theme-name=Adwaita\n", DesktopTheme::Dark},
      {"[Settings]\ngtk-theme-name = \"Arc-Dark\"\r\n", DesktopTheme::Dark},
      {"[Settings]\ngtk-theme-name=Adwaita\ngtk-application-prefer-dark-theme=0\n", DesktopTheme::Light},
      {"[Settings]\ngtk-application-prefer-dark-theme=false\n", DesktopTheme::Light},
      {"[Settings]\n# gtk-theme-name=Adwaita-dark\ngtk-font-name=Cantarell 11\n", DesktopTheme::Unknown},
  };
  for (const auto& [text, theme] : cases) EXPECT_EQ(theme_from_gtk_settings(text), theme) << text;
}

TEST_F(QuietDesktop, ReaderTakesTheForcedThemeThenTheNewestSettingsFile) {
  EXPECT_EQ(read_desktop_theme(), DesktopTheme::Unknown);
  write_settings("gtk-3.0", "[Settings]\ngtk-application-prefer-dark-theme=1\n");
  EXPECT_EQ(read_desktop_theme(), DesktopTheme::Dark);
  write_settings("gtk-4.0", "[Settings]\ngtk-theme-name=Adwaita\n");
  EXPECT_EQ(read_desktop_theme(), DesktopTheme::Light);
  const Setting forced("GTK_THEME", "Adwaita:dark");
  EXPECT_EQ(read_desktop_theme(), DesktopTheme::Dark);
}

TEST_F(QuietDesktop, WatchSeesTheSettingChangeWhileItRuns) {
  write_settings("gtk-3.0", "[Settings]\ngtk-theme-name=Adwaita\n");
  std::atomic<int> changes = 0;
  DesktopThemeWatch watch;
  ASSERT_FALSE(watch.start([&changes] { ++changes; }, std::chrono::milliseconds(20)));
  // The answer and the call that tells of it, waited for up to five seconds.
  const auto reaches = [&](DesktopTheme theme, int told) {
    for (int i = 0; i < 500 && (watch.latest() != theme || changes.load() < told); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return watch.latest() == theme && changes.load() == told;
  };
  EXPECT_TRUE(reaches(DesktopTheme::Light, 1));
  // Asking again with nothing changed tells nothing.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(changes.load(), 1);
  write_settings("gtk-3.0", "[Settings]\ngtk-theme-name=Adwaita-dark\n");
  EXPECT_TRUE(reaches(DesktopTheme::Dark, 2));
  fs::remove(folder_ / "gtk-3.0" / "settings.ini");
  EXPECT_TRUE(reaches(DesktopTheme::Unknown, 3));
}

}  // namespace
}  // namespace quirelet::platform
