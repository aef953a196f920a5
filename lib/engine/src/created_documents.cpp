// New files from images and text, built by the document builders and saved in full.
#include "quirelet/engine/created_documents.hpp"

#include <filesystem>

#include "quirelet/base/utf.hpp"
#include "quirelet/create/image_intake.hpp"
#include "quirelet/create/image_pages.hpp"
#include "quirelet/create/text_document.hpp"
#include "quirelet/engine/new_documents.hpp"

namespace quirelet::engine {
namespace {

EngineError open_error(create::OpenError error) {
  return EngineError::Open{OpenError{std::move(error.file), std::move(error.text)}};
}

}  // namespace

std::expected<base::SharedBytes, EngineError> create_image_document(const std::function<std::uint64_t()>& clock,
                                                                    const std::vector<ImageFile>& files,
                                                                    std::optional<double> dpi) {
  std::vector<create::ImageInput> inputs;
  inputs.reserve(files.size());
  for (const ImageFile& file : files) inputs.push_back({file.name, file.bytes});
  auto document = create::build_image_pages_document(inputs, dpi);
  if (!document) return std::unexpected(open_error(std::move(document.error())));
  return save_new_document(clock, *document);
}

std::expected<base::SharedBytes, EngineError> create_text_document(const std::function<std::uint64_t()>& clock,
                                                                   const std::string& title, const std::string& text) {
  auto document = create::build_text_document(title, text, 612, 792, 11);
  if (!document) return std::unexpected(open_error(std::move(document.error())));
  return save_new_document(clock, *document);
}

std::expected<ConvertedFile, EngineError> convert_file_to_pdf(const std::function<std::uint64_t()>& clock,
                                                            const std::string& name, const base::SharedBytes& bytes) {
  const auto kind = create::classify_input_file(name, bytes.span());
  if (!kind) return std::unexpected(EngineError::CouldNotUse{name + ": this file type can't be converted; use a PDF, an image or a .txt file"});
  std::expected<base::SharedBytes, EngineError> made;
  switch (*kind) {
    case create::InputKind::Pdf: return ConvertedFile{bytes, true};
    case create::InputKind::Image:
      made = create_image_document(clock, {{name, {bytes.span().begin(), bytes.span().end()}}}, std::nullopt);
      break;
    case create::InputKind::Text:
      made = create_text_document(clock, std::filesystem::path(name).stem().string(), base::utf8_lossy(bytes.span()));
      break;
  }
  if (!made) return std::unexpected(made.error());
  return ConvertedFile{std::move(*made), false};
}

}  // namespace quirelet::engine
