#pragma once
// What the tests that run the real program share: a folder of their own per test, removed
// afterwards, files written into it, and the program run with words.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/testing/testing.hpp"

namespace quirelet::cli {

class ProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name keep parallel test processes out of each other's folders.
    folder_ = std::filesystem::temp_directory_path() /
              ("cli-" + std::string(test->test_suite_name()) + "-" + std::to_string(::getpid()) + "-" + test->name());
    std::filesystem::create_directories(folder_);
    // Every program run from here, by any helper, dates what it writes at one fixed instant.
    ::setenv("SOURCE_DATE_EPOCH", quirelet::testing::kFixedNowText, 1);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string write(const std::string& name, std::string_view bytes) const {
    const std::filesystem::path file = folder_ / name;
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.string();
  }
  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  static quirelet::testing::ProgramStreams run(std::vector<std::string> words) {
    words.insert(words.begin(), QUIRELET_CLI_PATH);
    return quirelet::testing::run_program_streams(words);
  }

  std::filesystem::path folder_;
};

}  // namespace quirelet::cli
