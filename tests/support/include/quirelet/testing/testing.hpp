#pragma once
// Helpers shared by the tests of every library: byte views of text, corpus lookup and
// PDF fixtures written in the test with their offsets computed for them.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quirelet::testing {

inline std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline std::vector<std::uint8_t> byte_vector(std::string_view text) {
  return {text.begin(), text.end()};
}
inline std::string text_of(std::span<const std::uint8_t> data) {
  return {data.begin(), data.end()};
}

// Overwrites object `number`, from its header to its "endobj", with spaces: the file loses the
// object while every other offset, the cross-reference table's included, stays right.
inline void blank_object(std::string& file, std::uint32_t number) {
  const std::size_t start = file.find(std::to_string(number) + " 0 obj");
  if (start == std::string::npos) return;
  const std::size_t end = file.find("endobj", start) + 6;
  file.replace(start, end - start, std::string(end - start, ' '));
}

// The instant the programs under test take for "now" (2026-06-19 12:00:00 UTC), through
// SOURCE_DATE_EPOCH, so that nothing a test compares moves with the wall clock: dates written
// into files change their size, and "today" changes at midnight.
inline constexpr std::int64_t kFixedNow = 1'781'870'400;
inline constexpr const char* kFixedNowText = "1781870400";

// The fixed instant in strftime's `format`; the programs take it for local time, as UTC.
inline std::string fixed_now_in(const char* format) {
  const std::time_t now = kFixedNow;
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[64];
  return {text, std::strftime(text, sizeof text, format, &parts)};
}

// The corpus folder of real public PDFs, or nothing when it is not beside the checkout.
std::optional<std::filesystem::path> corpus_dir();

// Every PDF file below the corpus folder, sorted; empty without a corpus.
std::vector<std::filesystem::path> corpus_pdfs();
// The paths, relative to the corpus, of the manifest rows whose themes list `theme`.
std::vector<std::string> corpus_files_with_theme(std::string_view theme);
// The open passwords the corpus manifest records in its notes ("password that opens it: \"…\""),
// by path relative to the corpus; empty without a corpus.
std::map<std::string, std::string> corpus_passwords();

// Reads a whole file; empty on failure.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path);

// What a child process printed and how it ended (-1 when it did not exit normally or could
// not be started).
struct ProgramResult {
  int exit_code = -1;
  std::string output;
};

// Runs a program (argv[0] is its path) without a shell, so file names reach it untouched.
// Standard output is captured; standard error is captured too when `with_stderr`, else dropped.
ProgramResult run_program(const std::vector<std::string>& argv, bool with_stderr = false);

struct ProgramStreams {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs a program without a shell and keeps its standard output and standard error apart. With
// `reader_gone`, standard output is a pipe whose reading end is already closed, as when the
// program's output is piped into something that stopped reading.
ProgramStreams run_program_streams(const std::vector<std::string>& argv, bool reader_gone = false);

// Runs a shell command line and captures its standard output.
ProgramResult run_shell(const std::string& command);

// Builds a classic PDF file from object bodies: numbers them from 1, records their offsets
// and writes a correct cross-reference table and trailer. Tests damage the result on purpose.
class PdfBuilder {
 public:
  // Adds "N 0 obj\n<body>\nendobj\n" and returns N.
  int add(std::string_view body);
  // Adds a stream object whose dictionary gets /Length of the data.
  int add_stream(std::string_view dict_entries, std::string_view data);
  // The file; `trailer_entries` go into the trailer next to /Size (e.g. "/Root 1 0 R").
  std::string build(std::string_view trailer_entries, std::string_view version = "1.7") const;

 private:
  std::vector<std::string> bodies_;
};

}  // namespace quirelet::testing

// Skips the current test when the corpus is absent.
#define QUIRELET_REQUIRE_CORPUS()                                                            \
  do {                                                                                       \
    if (!::quirelet::testing::corpus_dir()) GTEST_SKIP() << "no corpus beside the checkout"; \
  } while (0)
