#pragma once
// qpdf as an independent oracle: a child process run on files in a temporary folder of the
// test's own, its messages and the file it wrote handed back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "quirelet/testing/testing.hpp"

namespace quirelet::testing {

inline bool qpdf_available() {
  return std::filesystem::exists("/usr/bin/qpdf");
}

struct QpdfRun {
  int exit_code = -1;                // 0 clean, 2 errors, 3 warnings only
  std::string messages;              // standard output and standard error together
  std::vector<std::uint8_t> output;  // the file qpdf wrote, when it was asked to write one
};

// Whether qpdf is given an output file after the input (for --encrypt, --decrypt) or only
// reports on the input (--show-encryption, --check).
enum class QpdfOutput : std::uint8_t { File, None };

// Runs "qpdf <options> in.pdf [out.pdf]" on `input`; `options` reach the shell as written.
inline QpdfRun run_qpdf(const std::string& options, std::span<const std::uint8_t> input,
                        QpdfOutput output = QpdfOutput::File) {
  QpdfRun result;
  std::string folder = (std::filesystem::temp_directory_path() / "quirelet-qpdf-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    result.messages = "cannot create a temporary folder";
    return result;
  }
  const std::filesystem::path in = std::filesystem::path(folder) / "in.pdf";
  const std::filesystem::path out = std::filesystem::path(folder) / "out.pdf";
  {
    std::ofstream file(in, std::ios::binary);
    file.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
  }
  std::string command = "qpdf " + options + " '" + in.string() + "'";
  if (output == QpdfOutput::File) command += " '" + out.string() + "'";
  const ProgramResult run = run_shell(command + " 2>&1");
  result.exit_code = run.exit_code;
  result.messages = run.output;
  if (output == QpdfOutput::File) result.output = read_file(out);
  std::filesystem::remove_all(folder);
  return result;
}

}  // namespace quirelet::testing

#define QUIRELET_REQUIRE_QPDF()                                                          \
  do {                                                                                   \
    if (!::quirelet::testing::qpdf_available()) GTEST_SKIP() << "qpdf is not installed"; \
  } while (0)
