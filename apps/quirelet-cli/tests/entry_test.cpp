// The program entry, run as the real executable, and the word helpers every command shares.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cli {
namespace {

using quirelet::testing::ProgramStreams;
using quirelet::testing::run_program_streams;

ProgramStreams run(std::vector<std::string> words, bool reader_gone = false) {
  words.insert(words.begin(), QUIRELET_CLI_PATH);
  return run_program_streams(words, reader_gone);
}

TEST(CliEntry, UsageHelpAndVersion) {
  const std::string usage = usage_text() + "\n";
  struct Case {
    std::vector<std::string> words;
    int status;
    std::string out;
    std::string err;
  };
  const std::string address(kWebAddress);
  const std::string version =
      "Vellumor-cli 0.1.0\nSupport: " + address + "\nWeb:     " + address + "\nSource:  " + address + "\n";
  const Case cases[] = {
      {{}, 1, "", "Vellumor-cli: usage:\n" + usage},
      {{"help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"--help"}, 0, usage, ""},
      // The second word wins over the first.
      {{"render", "--help"}, 0, usage, ""},
      {{"nosuchcommand", "-h"}, 0, usage, ""},
      {{"--version", "--help"}, 0, usage, ""},
      {{"--version"}, 0, version, ""},
      // Command words are case-sensitive.
      {{"Info", "a.pdf"}, 1, "", "Vellumor-cli: unknown command 'Info'; see Vellumor-cli --help\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    const ProgramStreams got = run(c.words);
    EXPECT_EQ(got.exit_code, c.status);
    EXPECT_EQ(got.out, c.out);
    EXPECT_EQ(got.err, c.err);
  }
}

TEST(CliEntry, UsageTextHasItsShape) {
  const std::string usage = usage_text();
  std::vector<std::string> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = usage.find('\n', start);
    lines.push_back(usage.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[4].find_first_not_of(' '), 22u);
  EXPECT_EQ(lines[13].find_first_not_of(' '), 59u);
  EXPECT_EQ(lines[15].find_first_not_of(' '), 59u);
  EXPECT_NE(lines[5].find("\u2026"), std::string::npos);
  EXPECT_EQ(lines[16], "help and feedback: " + std::string(kWebAddress));
}

TEST(CliEntry, AReaderThatGoesAwayEndsTheRunQuietly) {
  const ProgramStreams got = run({"--help"}, /*reader_gone=*/true);
  EXPECT_EQ(got.exit_code, 0);
  EXPECT_EQ(got.err, "");
}

TEST(CliWords, PositionalWordsAndOptionValues) {
  const std::vector<std::string> a{"a.pdf", "--page", "3", "b.pdf", "--out"};
  EXPECT_EQ(positional_words(a), (std::vector<std::string>{"a.pdf", "b.pdf"}));
  const std::vector<std::string> b{"--out", "x.pdf", "a.pdf"};
  EXPECT_EQ(positional_words(b), (std::vector<std::string>{"a.pdf"}));
  const std::vector<std::string> c{"-x", "--", "y", "z"};
  EXPECT_EQ(positional_words(c), (std::vector<std::string>{"-x", "z"}));

  const std::vector<std::string> last{"x", "--page"};
  EXPECT_EQ(option_value(last, "--page"), std::nullopt);
  const std::vector<std::string> twice{"--page", "2", "--page", "5"};
  EXPECT_EQ(option_value(twice, "--page"), "2");
  const std::vector<std::string> option_as_value{"--page", "--dpi", "50"};
  EXPECT_EQ(option_value(option_as_value, "--page"), "--dpi");
  EXPECT_EQ(option_value(option_as_value, "--Page"), std::nullopt);
}

TEST(CliWords, PageNumberLists) {
  const auto spaced = parse_page_numbers(" 2 , +3");
  ASSERT_TRUE(spaced);
  EXPECT_EQ(*spaced, (std::vector<std::size_t>{1, 2}));
  const auto repeated = parse_page_numbers("5,1,5");
  ASSERT_TRUE(repeated);
  EXPECT_EQ(*repeated, (std::vector<std::size_t>{4, 0, 4}));
  struct Bad {
    std::string text;
    std::string message;
  };
  const Bad bad[] = {
      {"0", "bad page number 0"},     {"1,,2", "bad page number "},
      {"3-5", "bad page number 3-5"}, {"3,", "bad page number "},
      {"", "bad page number "},       {"1, x ", "bad page number  x "},
      {"-1", "bad page number -1"},   {"99999999999999999999", "bad page number 99999999999999999999"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    const auto got = parse_page_numbers(b.text);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().describe(), b.message);
  }
}

TEST(CliWords, FileStems) {
  const std::pair<std::string, std::string> cases[] = {
      {"dir/report.final.pdf", "report.final"},
      {"report", "report"},
      {".hidden", ".hidden"},
      {"dir/..", ".."},
      {"a/b/", "b"},
      {"/", "/"},
      {"scan.PDF", "scan"},
  };
  for (const auto& [path, stem] : cases) EXPECT_EQ(file_stem_name(path), stem) << path;
}

}  // namespace
}  // namespace quirelet::cli
