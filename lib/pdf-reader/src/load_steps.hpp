#pragma once
// The steps of a load that read the file's frame: header line, binary marker comment and the
// startxref offset at the end.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include "quirelet/pdf-reader/error.hpp"
#include "quirelet/pdf-reader/object.hpp"

namespace quirelet::pdf_reader::detail {

struct FileHeader {
  std::size_t start = 0;  // of the "%PDF-" in the file bytes; the view begins here
  std::string version;
};

// Finds "%PDF-" and reads the version after it; Parse(InvalidFileHeader) without a header, an
// unterminated header line, or (strict) anything after the version on that line.
[[nodiscard]] std::expected<FileHeader, TolerantError> read_file_header(ByteView file, bool strict);

// The bytes of a "%" comment line right after the first line feed when all of them are 0x80
// or above; none otherwise.
[[nodiscard]] std::optional<Bytes> read_binary_marker(ByteView view);

// The offset after "startxref" in the last 512 bytes; Xref(Start) when it cannot be read or
// lies outside the view.
[[nodiscard]] std::expected<std::size_t, TolerantError> read_startxref(ByteView view);

}  // namespace quirelet::pdf_reader::detail
