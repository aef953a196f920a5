#include "source_documents.hpp"

#include <span>

#include "permission_bits.hpp"

namespace quirelet::engine {
namespace {

using namespace permission_bits;

constexpr std::uint64_t kDecodeLimit = 1ULL << 30;

}  // namespace

bool allows_page_copying(const cos::CosDocument& document) {
  const auto& security = document.security;
  return !security || !security->opened_as_user ||
         (static_cast<std::uint32_t>(security->dict.p) & (kModify | kAssemble)) != 0;
}

std::expected<cos::CosDocument, SourceOpenError> load_source_document(const base::SharedBytes& bytes,
                                                                      const std::optional<std::string>& password) {
  std::optional<std::span<const std::uint8_t>> password_bytes;
  if (password) password_bytes = std::span(reinterpret_cast<const std::uint8_t*>(password->data()), password->size());
  auto loaded = cos::load_document(bytes, password_bytes, kDecodeLimit);
  if (!loaded) {
    switch (loaded.error().kind) {
      case cos::CosErrorKind::PasswordRequired: return std::unexpected(SourceOpenError::PasswordProtected{});
      case cos::CosErrorKind::WrongPassword: return std::unexpected(SourceOpenError::WrongPassword{});
      default: return std::unexpected(SourceOpenError::Other{loaded.error().describe()});
    }
  }
  if (!allows_page_copying(*loaded)) return std::unexpected(SourceOpenError::CopyingNotAllowed{});
  return std::move(*loaded);
}

std::expected<cos::CosDocument, EngineError> open_source_document(const std::string& file_name,
                                                                  const base::SharedBytes& bytes,
                                                                  const std::optional<std::string>& password) {
  auto loaded = load_source_document(bytes, password);
  if (!loaded) return std::unexpected(EngineError::could_not_use(file_name, loaded.error()));
  return std::move(*loaded);
}

}  // namespace quirelet::engine
