/*
 * Tests whether a file can be used as a source for combining, and counts its pages. Both functions
 * load the bytes afresh and keep nothing, so they can be called in either order. The first sorts
 * the outcome into a kind the caller can act on, such as asking for a password; the second folds
 * every failure into an absent count and does not look at permissions.
 */
#include "quirelet/engine/combine_sources.hpp"

#include "quirelet/base/byte_views.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::engine {
namespace {

constexpr std::uint64_t kDecodeLimit = std::uint64_t{1} << 30;
// The /P bits of PDF standard encryption: bit 4 for modifying, bit 11 for assembling.
constexpr std::uint32_t kModify = 0x8;
constexpr std::uint32_t kAssemble = 0x400;

CombineSourceAnswer answer_for(const std::expected<cos::CosDocument, cos::CosError>& loaded) {
  if (!loaded) {
    if (loaded.error().kind == cos::CosErrorKind::PasswordRequired) return {CombineSourceKind::NeedsPassword, {}};
    if (loaded.error().kind == cos::CosErrorKind::WrongPassword) return {CombineSourceKind::WrongPassword, {}};
    return {CombineSourceKind::Failed, loaded.error().describe()};
  }
  const auto& security = loaded->security();
  // Only a user-level opening is held to the permissions, and either bit is enough. A /P of -3904
  // is 0xFFFFF0C0 and has neither 0x8 nor 0x400, so the file is refused; -2880 is 0xFFFFF4C0, has
  // 0x400 and passes.
  if (security && security->opened_as_user &&
      (static_cast<std::uint32_t>(security->dict.p) & (kModify | kAssemble)) == 0) {
    return {CombineSourceKind::NotPermitted, {}};
  }
  return {CombineSourceKind::Opened, {}};
}

}  // namespace

CombineSourceAnswer load_combine_source(const base::SharedBytes& bytes, const std::optional<std::string>& password) {
  // A file from outside must not end the program: a loader that throws leaves this file out.
  try {
    return answer_for(cos::load_document(bytes, base::optional_byte_view(password), kDecodeLimit));
  } catch (...) {
    return {CombineSourceKind::Failed, "the file could not be read"};
  }
}

std::optional<std::uint64_t> count_pages_in_bytes(const base::SharedBytes& bytes,
                                                  const std::optional<std::string>& password) {
  try {
    const auto loaded = cos::load_document(bytes, base::optional_byte_view(password), kDecodeLimit);
    if (!loaded) return std::nullopt;
    return pagetree::flatten_page_tree(*loaded).size();
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace quirelet::engine
