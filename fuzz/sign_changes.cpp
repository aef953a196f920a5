// A file with incremental updates as a signed revision and the document it became: the part up
// to one of its %%EOF markers is the signed revision, the whole file the current document, and
// the change classification must name only its own categories, each once, in a verdict that
// agrees with the certification level.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/sign/signature_changes.hpp"

namespace {

using quirelet::cos::CosDocument;
using quirelet::sign::ChangeVerdict;

constexpr std::uint64_t kDecodeLimit = 16ULL << 20;

constexpr std::array<std::string_view, 5> kPermittable{"signature", "form fill", "comments", "metadata",
                                                       "document security store"};
constexpr std::array<std::string_view, 5> kNeverPermitted{"links", "page content", "pages added or removed",
                                                          "document structure", "other changes"};

std::optional<CosDocument> load(const std::uint8_t* data, std::size_t size) {
  auto document = quirelet::cos::load_document(quirelet::cos::SharedBytes(std::vector<std::uint8_t>(data, data + size)),
                                               std::nullopt, kDecodeLimit);
  if (!document) return std::nullopt;
  return std::move(*document);
}

bool known(std::string_view name) {
  return std::ranges::find(kPermittable, name) != kPermittable.end() ||
         std::ranges::find(kNeverPermitted, name) != kNeverPermitted.end();
}

void check(const ChangeVerdict& verdict, bool certified, std::uint8_t level) {
  if (verdict.kind == ChangeVerdict::Kind::Unchanged) __builtin_trap();
  const auto& names = verdict.categories;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!known(names[i]) || std::count(names.begin(), names.end(), names[i]) != 1) __builtin_trap();
    const bool locked = (names[i] == "comments" && certified && level != 3) ||
                        (names[i] == "form fill" && certified && level != 2 && level != 3);
    const bool permittable = !locked && std::ranges::find(kPermittable, names[i]) != kPermittable.end();
    if ((verdict.kind == ChangeVerdict::Kind::Permitted) != permittable) __builtin_trap();
  }
  if (verdict.kind == ChangeVerdict::Kind::NotPermitted && names.empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte picks the certification level and which %%EOF ends the signed revision.
  const std::uint8_t control = data[0];
  const bool certified = (control & 3) != 0;
  const std::uint8_t level = static_cast<std::uint8_t>(control & 3);
  const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::size_t> ends;
  for (std::size_t at = file.find("%%EOF"); at != std::string_view::npos; at = file.find("%%EOF", at + 1)) {
    ends.push_back(at + 5);
  }
  if (ends.empty()) return 0;
  const std::size_t end = ends[(control >> 2) % ends.size()];
  auto current = load(data + 1, size - 1);
  if (!current) return 0;

  auto signed_revision = load(data + 1, end);
  const bool rebuilt = signed_revision.has_value();
  const ChangeVerdict verdict =
      quirelet::sign::classify_changes(*current, std::move(signed_revision), certified, level);
  if (!rebuilt) {
    if (verdict.kind != ChangeVerdict::Kind::NotPermitted || verdict.categories.size() != 1) __builtin_trap();
    return 0;
  }
  check(verdict, certified, level);

  // A document compared with itself changed nothing.
  const ChangeVerdict same = quirelet::sign::classify_changes(*current, current->clone(), certified, level);
  if (same.kind != ChangeVerdict::Kind::Permitted || !same.categories.empty()) __builtin_trap();
  return 0;
}
