// New files from images and text, built by the document builders and saved in full.
#include "quirelet/engine/created_documents.hpp"

#include "quirelet/base/utf.hpp"
#include "quirelet/create/image_intake.hpp"
#include "quirelet/create/image_pages.hpp"
#include "quirelet/create/text_document.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/new_documents.hpp"
#include "quirelet/organize/page_list.hpp"
#include "source_documents.hpp"

namespace quirelet::engine {
namespace {

// The engine's form of a builder's failure: the same file name and text, so it reads as the
// builder gave it.
EngineError builder_error(create::OpenError error) {
  return EngineError::Open{OpenError{std::move(error.file), std::move(error.text)}};
}

// "report.final.txt" is titled "report": the title ends at the first dot, not the last.
std::string title_of_text_file(const std::string& name) {
  return name.substr(0, name.find('.'));
}

std::expected<base::SharedBytes, EngineError> image_pages_file(const std::function<std::uint64_t()>& clock,
                                                               const std::vector<ImageInput>& images,
                                                               std::optional<double> dpi) {
  std::vector<create::ImageInput> inputs;
  inputs.reserve(images.size());
  for (const ImageInput& image : images) inputs.push_back({image.name, image.bytes});
  auto document = create::build_image_pages_document(inputs, dpi);
  if (!document) return std::unexpected(builder_error(std::move(document.error())));
  return save_new_document(clock, *document);
}

}  // namespace

std::expected<std::uint64_t, EngineError> count_file_pages(const std::string& name, const base::SharedBytes& bytes) {
  const auto loaded = open_source_document(name, bytes, std::nullopt);
  if (!loaded) return std::unexpected(loaded.error());
  const auto nodes = organize::collect_page_nodes(*loaded);
  if (!nodes) return std::unexpected(EngineError::Organize{nodes.error()});
  return nodes->size();
}

std::expected<base::SharedBytes, EngineError> Engine::create_document_from_images(
    const std::vector<ImageInput>& images) const {
  return image_pages_file(clock, images, std::nullopt);
}

std::expected<base::SharedBytes, EngineError> Engine::create_image_pdf(const std::vector<ImageInput>& images,
                                                                       std::optional<double> dpi) const {
  return image_pages_file(clock, images, dpi);
}

std::expected<base::SharedBytes, EngineError> create_text_document(const std::function<std::uint64_t()>& clock,
                                                                   const std::string& title, const std::string& text) {
  auto document = create::build_text_document(title, text, 612, 792, 11);
  if (!document) return std::unexpected(builder_error(std::move(document.error())));
  return save_new_document(clock, *document);
}

std::expected<ConvertedFile, EngineError> create_document_from_files(const std::function<std::uint64_t()>& clock,
                                                                     const std::string& name,
                                                                     const base::SharedBytes& bytes) {
  const auto kind = create::classify_input_file(name, bytes.span());
  if (!kind)
    return std::unexpected(
        EngineError::CouldNotUse{name + ": this file type can't be converted; use a PDF, an image or a .txt file"});
  if (*kind == create::InputKind::Pdf) {
    // Only proves the file can be read: the bytes handed back are the caller's, not a rewrite.
    const auto loaded = open_source_document(name, bytes, std::nullopt);
    if (!loaded) return std::unexpected(loaded.error());
    return ConvertedFile{*kind, bytes};
  }
  std::expected<base::SharedBytes, EngineError> made;
  // The builders read pictures and text from outside; a fault in them must not end the program.
  try {
    if (*kind == create::InputKind::Image) {
      made = image_pages_file(clock, {{name, {bytes.span().begin(), bytes.span().end()}}}, std::nullopt);
    } else {
      made = create_text_document(clock, title_of_text_file(name), base::utf8_lossy(bytes.span()));
    }
  } catch (...) {
    return std::unexpected(EngineError::CouldNotUse{name + ": the file could not be read"});
  }
  if (!made) return std::unexpected(made.error());
  return ConvertedFile{*kind, std::move(*made)};
}

}  // namespace quirelet::engine
