// The printer's preferences window is started from the printer user interface under SystemRoot,
// with the printer's name as one word however it is spelt, and without waiting for it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "quirelet/print/printer.hpp"

namespace quirelet::print {
namespace {

namespace fs = std::filesystem;

// Success gives an empty string, so comparing with an error text also fails when the call
// unexpectedly succeeds.
std::string printer_text(const std::expected<void, PrintError>& result) {
  return result ? std::string() : result.error().fmt();
}

class PrinterPreferences : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's directory.
    root_ = fs::temp_directory_path() / ("printui-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "System32");
    // The value is copied because a later setenv may invalidate the pointer, and the optional
    // keeps an unset variable distinct from an empty one.
    const char* saved = std::getenv("SystemRoot");
    if (saved != nullptr) saved_ = saved;
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("SystemRoot", saved_->c_str(), 1);
    } else {
      ::unsetenv("SystemRoot");
    }
    fs::remove_all(root_);
  }

  // A stand-in for the printer user interface that writes the words it was given, one a line.
  void install_stand_in() {
    const fs::path program = root_ / "System32" / "rundll32.exe";
    // The words go to a .part file that mv then renames, so words.txt appears only when complete
    // and a polling test can't read half of it. The temporary stream closes the script at the end
    // of this statement, before it is run.
    std::ofstream(program) << "#!/bin/sh\nfor w in \"$@\"; do printf '%s\\n' \"$w\"; done > \"" << words().string()
                           << ".part\"\nmv \"" << words().string() << ".part\" \"" << words().string() << "\"\n";
    fs::permissions(program, fs::perms::owner_all);
  }
  fs::path words() const { return root_ / "words.txt"; }

  fs::path root_;
  std::optional<std::string> saved_;
};

TEST_F(PrinterPreferences, BadNamesAreRefusedBeforeAnythingStarts) {
  install_stand_in();
  ::setenv("SystemRoot", root_.c_str(), 1);
  for (const std::string name : {"", "Office \"A\""}) {
    EXPECT_EQ(printer_text(open_printer_preferences(name)), "not a printer name") << name;
  }
  // The launch isn't waited for, so a program started by mistake needs this time to leave its
  // file.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(words()));
}

TEST_F(PrinterPreferences, TheNameReachesThePrinterInterfaceAsOneWord) {
  install_stand_in();
  ::setenv("SystemRoot", root_.c_str(), 1);
  const auto started = open_printer_preferences("Office, floor 2");
  ASSERT_TRUE(started) << printer_text(started);
  // Polls for at most 200 times 25 ms, five seconds, and stops as soon as the file is there.
  for (int i = 0; i < 200 && !fs::exists(words()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  std::ifstream in(words());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "printui.dll,PrintUIEntry\n/e\n/n\nOffice, floor 2\n");
}

TEST_F(PrinterPreferences, AMissingProgramGivesTheSystemsReason) {
  ::setenv("SystemRoot", root_.c_str(), 1);
  const std::string text = printer_text(open_printer_preferences("Office"));
  EXPECT_TRUE(text.starts_with("the printer's preferences could not be opened: ")) << text;
  EXPECT_GT(text.size(), std::string("the printer's preferences could not be opened: ").size());
}

}  // namespace
}  // namespace quirelet::print
