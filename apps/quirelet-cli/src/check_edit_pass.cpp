#include "check_edit_pass.hpp"

#include <optional>
#include <system_error>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/platform/file_read.hpp"

namespace quirelet::cli {
namespace {

constexpr std::size_t kMostObjectsDecoded = 20'000;

std::optional<cos::CosDocument> load(std::vector<std::uint8_t> bytes) {
  auto document = cos::load_document(base::SharedBytes(std::move(bytes)), std::nullopt, cos::kMaxDocumentDecodeLimit);
  if (!document) return std::nullopt;
  return std::move(*document);
}

// Every object read, every stream decoded; what they give is dropped.
void decode_objects(const cos::CosDocument& document) {
  const std::vector<std::uint32_t> numbers = document.object_numbers();
  const std::size_t count = std::min(numbers.size(), kMostObjectsDecoded);
  for (std::size_t i = 0; i < count; ++i) {
    const auto object = document.load_object(numbers[i]);
    if (!object || !*object) continue;
    if (const cos::CosStream* stream = (*object)->as_stream()) {
      static_cast<void>(stream->decode(cos::kMaxDocumentDecodeLimit));
    }
  }
}

// Marks the catalog so that every save below has a change to write.
void mark_catalog(cos::CosDocument& document) {
  const std::optional<cos::ObjectId> root = document.root_id();
  if (!root) return;
  cos::CosObject copy = *document.get_object(root->number);
  cos::CosDictionary* dict = copy.as_dictionary();
  if (dict == nullptr) {
    cos::CosStream* stream = copy.as_stream();
    if (stream == nullptr) return;
    dict = &stream->dict;
  }
  dict->set("QuireletFuzz", cos::CosObject(true));
  document.set_object(*root, std::move(copy));
}

void reload(std::vector<std::uint8_t> saved) {
  const std::optional<cos::CosDocument> document = load(std::move(saved));
  if (!document) return;
  if (const auto root = document->root_id()) static_cast<void>(document->get_object(root->number));
}

}  // namespace

CommandResult run_edit_pass(const std::string& path) {
  auto bytes = platform::read_file(path);
  if (!bytes) return std::unexpected(CliError::message(bytes.error().message()));

  std::optional<cos::CosDocument> document = load(std::move(*bytes));
  if (!document) return {};
  decode_objects(*document);
  mark_catalog(*document);

  cos::SaveOptions structured;
  structured.object_streams = true;
  const cos::SaveOptions plain;
  auto incremental = cos::save(*document, structured);
  auto rewritten = cos::save_document(*document, structured);
  auto rewritten_plain = cos::save_document(*document, plain);
  for (auto* saved : {&incremental, &rewritten, &rewritten_plain}) {
    if (*saved) reload(std::move(**saved));
  }
  return {};
}

}  // namespace quirelet::cli
