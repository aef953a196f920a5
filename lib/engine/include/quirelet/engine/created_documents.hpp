#pragma once
// New PDF files made from image files and from plain text, written like every new file.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/engine/engine_error.hpp"

namespace quirelet::engine {

struct ImageFile {
  std::string name;  // shown in messages; the first file's names the document
  std::vector<std::uint8_t> bytes;
};

// One page per picture of the files, at each picture's resolution or at `dpi`.
[[nodiscard]] std::expected<base::SharedBytes, EngineError> create_image_document(
    const std::function<std::uint64_t()>& clock, const std::vector<ImageFile>& files, std::optional<double> dpi);

// The text flowed onto US Letter pages in 11-point Helvetica, titled `title`.
[[nodiscard]] std::expected<base::SharedBytes, EngineError> create_text_document(
    const std::function<std::uint64_t()>& clock, const std::string& title, const std::string& text);

// The page count of another PDF file, opened without a password: "couldn't use {name}: {reason}"
// when it cannot be opened.
[[nodiscard]] std::expected<std::uint64_t, EngineError> count_file_pages(const std::string& name,
                                                                         const base::SharedBytes& bytes);

// A file as a PDF: a readable PDF as it is (`already_pdf`; an unreadable one fails with its load
// error), an image as pages of its pictures, a text file (".txt", ".text") as text pages titled
// with its name up to the first dot. Anything else fails with
// "couldn't use {name}: this file type can't be converted; use a PDF, an image or a .txt file".
struct ConvertedFile {
  base::SharedBytes bytes;
  bool already_pdf = false;
};
[[nodiscard]] std::expected<ConvertedFile, EngineError> convert_file_to_pdf(const std::function<std::uint64_t()>& clock,
                                                                            const std::string& name,
                                                                            const base::SharedBytes& bytes);

}  // namespace quirelet::engine
