#pragma once
// The conventions every command of Vellumor-cli shares: how its words are read, how it prints,
// how it reads and writes files, and how its failure reaches the user.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/base/web_addresses.hpp"
#include "quirelet/platform/file_map.hpp"

namespace quirelet::cli {

// The failure of a command: an error while writing standard output, or a text shown as it is.
class CliError {
 public:
  struct Output {
    std::error_code error;
  };
  struct Message {
    std::string text;
  };

  static CliError output(std::error_code error) { return CliError(Output{error}); }
  static CliError message(std::string text) { return CliError(Message{std::move(text)}); }

  [[nodiscard]] const std::variant<Output, Message>& kind() const noexcept { return kind_; }
  // True for an output error whose reader went away; such a run ends quietly.
  [[nodiscard]] bool is_broken_pipe() const noexcept;
  // "stdout: {error}" for an output error, the message itself otherwise.
  [[nodiscard]] std::string describe() const;

 private:
  explicit CliError(std::variant<Output, Message> kind) : kind_(std::move(kind)) {}
  std::variant<Output, Message> kind_;
};

using CommandResult = std::expected<void, CliError>;
using Words = std::span<const std::string>;

// The program: picks a command by the first argument, runs it and returns the exit status.
int cli_main(int argc, char** argv);
// The same over arguments without the program name; what the tests call.
int run_cli(std::vector<std::string> arguments);

// Words that are neither options ("--" and anything longer starting with "--") nor the word
// right after an option.
[[nodiscard]] std::vector<std::string> positional_words(Words words);
// The word after the first occurrence of `option`; none when it is absent or last.
[[nodiscard]] std::optional<std::string> option_value(Words words, std::string_view option);

// One line on standard output in a single locked write.
[[nodiscard]] CommandResult print_line(std::string_view text);
// One line on standard error; a failure to write it is ignored.
void print_error_line(std::string_view text);

// "{context}: {error}": an I/O failure with what it was about, usually a file path; the second
// is the same text as the command's error, the third takes a file-system path.
[[nodiscard]] std::string io_context_message(std::string_view context, const std::error_code& error);
[[nodiscard]] CliError io_context_error(std::string_view context, const std::error_code& error);
[[nodiscard]] CliError path_io_error(const std::filesystem::path& path, const std::error_code& error);

// "split: --out-dir {folder}: {error}": the output folder of `split` cannot be made.
[[nodiscard]] CliError split_out_dir_error(const std::string& folder, const std::error_code& error);

// The whole file, or "{path}: {error}".
[[nodiscard]] std::expected<base::SharedBytes, CliError> read_input_file(const std::string& path);

// The input of a command that only reads it: a regular file is mapped, so that one page of a
// long document reads little of it, anything else is read whole.
class InputFile {
 public:
  [[nodiscard]] static std::expected<InputFile, CliError> open(const std::string& path);
  [[nodiscard]] const base::SharedBytes& bytes() const noexcept { return bytes_; }
  // "{path}: the file changed while it was read" when another program shrank the mapped file
  // and the bytes read past its new end were zeros.
  [[nodiscard]] CommandResult unchanged() const;

 private:
  std::string path_;
  base::SharedBytes bytes_;
  std::shared_ptr<const platform::MappedFile> mapping_;
};
// Replaces the file with `bytes` in one step (platform::write_file_atomically): a failure, a
// full disk among them, leaves an existing file whole; the system error of a failure.
[[nodiscard]] std::error_code write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes);
// The same, or "{path}: {error}".
[[nodiscard]] CommandResult write_output_file(const std::string& path, std::span<const std::uint8_t> bytes);
// The same for a file made of `pieces` one after another, which need not be joined in memory
// first: a page's pixels are written behind their header without a copy of the page.
[[nodiscard]] std::error_code write_whole_file(const std::string& path,
                                               std::span<const std::span<const std::uint8_t>> pieces);
[[nodiscard]] CommandResult write_output_file(const std::string& path,
                                              std::span<const std::span<const std::uint8_t>> pieces);

// A decimal unsigned 64-bit number with an optional leading '+'; nothing else.
[[nodiscard]] std::optional<std::uint64_t> read_unsigned(std::string_view text);
// A decimal signed 64-bit number with an optional leading '+' or '-'; nothing else.
[[nodiscard]] std::optional<std::int64_t> read_signed(std::string_view text);
// A decimal number in single precision (digits, optional point and exponent, or inf/infinity/nan
// in any case), with an optional sign; nothing around it.
[[nodiscard]] std::optional<float> read_float(std::string_view text);
// "1,3" -> {0, 2}; "bad page number {item}" for an empty, zero or unreadable piece.
[[nodiscard]] std::expected<std::vector<std::size_t>, CliError> parse_page_numbers(std::string_view text);
// The last path component before its last dot, as text (invalid bytes become U+FFFD).
[[nodiscard]] std::string file_stem_name(std::string_view path);
// The same component as the path's own bytes, for naming files beside it.
[[nodiscard]] std::string file_stem(std::string_view path);
// A path as it goes into JSON: valid UTF-8 unchanged; otherwise every byte of an invalid
// sequence written as the four characters \xNN (upper-case hexadecimal), so that the text is
// valid and still tells the bytes apart.
[[nodiscard]] std::string path_text(std::string_view path);

// The usage text (17 lines, no final line feed) and the product's web address.
[[nodiscard]] std::string usage_text();
inline constexpr std::string_view kWebAddress = base::kProductPage;
inline constexpr std::string_view kVersion = "0.1.0";

}  // namespace quirelet::cli
