#pragma once
// New PDF files made from image files and from plain text, written like every new file.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/create/image_intake.hpp"
#include "quirelet/engine/engine_error.hpp"

namespace quirelet::engine {

struct ImageInput {
  std::string name;  // shown in messages; the first file's names the document
  std::vector<std::uint8_t> bytes;
};

// What a file converted as: the kinds `create::classify_input_file` tells apart.
using InputFileKind = create::InputKind;

// The text flowed onto US Letter pages in 11-point Helvetica, titled `title`.
[[nodiscard]] std::expected<base::SharedBytes, EngineError> create_text_document(
    const std::function<std::uint64_t()>& clock, const std::string& title, const std::string& text);

// The page count of another PDF file, opened without a password: "couldn't use {name}: {reason}"
// when it cannot be opened.
[[nodiscard]] std::expected<std::uint64_t, EngineError> count_file_pages(const std::string& name,
                                                                         const base::SharedBytes& bytes);

// A file as a PDF: a readable PDF as it is (the same shared bytes; an unreadable one fails with
// its load error), an image as pages of its pictures, a text file (".txt", ".text") as text pages
// titled with its name up to the first dot. Anything else fails with
// "couldn't use {name}: this file type can't be converted; use a PDF, an image or a .txt file".
// A builder's own failure comes back with its text unchanged.
struct ConvertedFile {
  InputFileKind kind = InputFileKind::Pdf;
  base::SharedBytes bytes;
};
[[nodiscard]] std::expected<ConvertedFile, EngineError> create_document_from_files(
    const std::function<std::uint64_t()>& clock, const std::string& name, const base::SharedBytes& bytes);

}  // namespace quirelet::engine
