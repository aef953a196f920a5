#pragma once
// Test helpers: byte strings from hex, and a scratch folder where the openssl command makes
// keys, certificates and signed structures at test time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quirelet/sign/der.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::sign::test {

inline Bytes hex(std::string_view text) {
  Bytes out;
  int high = -1;
  for (char c : text) {
    int v = -1;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

inline std::string to_hex(ByteView bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

inline ByteView view(std::string_view text) {
  return testing::bytes(text);
}

// A scratch folder removed at the end of the test; `run` executes a shell line inside it and
// fails the test when the command fails.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quirelet-sign-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  [[nodiscard]] const std::filesystem::path& dir() const { return dir_; }
  [[nodiscard]] std::string path(std::string_view name) const { return (dir_ / name).string(); }

  // Runs in the folder; returns the exit code and keeps the output in `last_output`.
  int run(const std::string& command) {
    const auto result = testing::run_shell("cd '" + dir_.string() + "' && (" + command + ") 2>&1");
    last_output = result.output;
    return result.exit_code;
  }
  void must(const std::string& command) {
    const int code = run(command);
    ASSERT_EQ(code, 0) << command << "\n" << last_output;
  }
  [[nodiscard]] Bytes read(std::string_view name) const { return testing::read_file(dir_ / name); }
  void write(std::string_view name, ByteView data) const {
    std::ofstream out(dir_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }

  std::string last_output;

 private:
  std::filesystem::path dir_;
};

}  // namespace quirelet::sign::test
