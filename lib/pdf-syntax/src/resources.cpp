/*
 * Finds named PDF resources by category, falling back from a resource dictionary to those of its
 * parents. The constructor fetches the category dictionaries once and links the level to its
 * parent. Each getter then passes lookup its category member and a reader for the expected type,
 * and lookup walks up the chain until one level yields a value.
 */
#include "quirelet/pdf-syntax/resources.hpp"

#include "quirelet/pdf-syntax/typed_access.hpp"

namespace quirelet::pdf_syntax {
namespace {

std::optional<SyntaxDict> sub_dict(const std::optional<SyntaxDict>& dict, std::string_view key) {
  return dict ? dict->get_dict(key) : std::nullopt;
}

}  // namespace

// The parent moves into a shared pointer to const, so copies of this object share one unchanging
// chain of ancestors. A missing dictionary leaves all categories empty, and lookups go straight to
// the parent.
SyntaxResources::SyntaxResources(const std::optional<SyntaxDict>& dict, std::optional<SyntaxResources> parent,
                                 SyntaxContext context)
    : context_(std::move(context)),
      parent_(parent ? std::make_shared<const SyntaxResources>(std::move(*parent)) : nullptr),
      ext_gstate_(sub_dict(dict, "ExtGState")),
      font_(sub_dict(dict, "Font")),
      properties_(sub_dict(dict, "Properties")),
      color_space_(sub_dict(dict, "ColorSpace")),
      xobject_(sub_dict(dict, "XObject")),
      pattern_(sub_dict(dict, "Pattern")),
      shading_(sub_dict(dict, "Shading")) {}

SyntaxResources SyntaxResources::with_context(const std::optional<SyntaxDict>& dict, SyntaxResources parent) {
  // Copied in a statement of its own, because the next line moves from parent and the order in
  // which call arguments are evaluated is not fixed.
  SyntaxContext context = parent.context_;
  return SyntaxResources(dict, std::move(parent), std::move(context));
}

// The return type is deduced, so this definition has to stand before the getters that call it.
template <typename Read>
auto SyntaxResources::lookup(const std::optional<SyntaxDict> SyntaxResources::* member,
                             std::span<const std::uint8_t> name, Read read) const {
  for (const SyntaxResources* level = this; level != nullptr; level = level->parent_.get()) {
    const std::optional<SyntaxDict>& dict = level->*member;
    if (!dict) continue;
    // A name that yields nothing at this level does not end the search; an outer level may still
    // supply it. The nearest level wins.
    if (auto found = get_as(*dict, name, read)) return found;
  }
  return detail::ReadResult<Read>{};
}

namespace {
constexpr auto kDict = [](SyntaxReader& r, const SyntaxContext& c) { return r.read_dict(c); };
constexpr auto kStream = [](SyntaxReader& r, const SyntaxContext& c) { return r.read_stream(c); };
// Used where a resource may take several forms: a colour space, for one, can be a name or an
// array.
constexpr auto kObject = [](SyntaxReader& r, const SyntaxContext& c) { return r.read_object(c); };
}  // namespace

std::optional<SyntaxDict> SyntaxResources::get_ext_gstate(std::span<const std::uint8_t> name) const {
  return lookup(&SyntaxResources::ext_gstate_, name, kDict);
}
std::optional<SyntaxDict> SyntaxResources::get_font(std::span<const std::uint8_t> name) const {
  return lookup(&SyntaxResources::font_, name, kDict);
}
std::optional<SyntaxStream> SyntaxResources::get_xobject(std::span<const std::uint8_t> name) const {
  return lookup(&SyntaxResources::xobject_, name, kStream);
}
std::optional<SyntaxObject> SyntaxResources::get_color_space(std::span<const std::uint8_t> name) const {
  return lookup(&SyntaxResources::color_space_, name, kObject);
}
std::optional<SyntaxObject> SyntaxResources::get_pattern(std::span<const std::uint8_t> name) const {
  return lookup(&SyntaxResources::pattern_, name, kObject);
}
std::optional<SyntaxObject> SyntaxResources::get_shading(std::span<const std::uint8_t> name) const {
  return lookup(&SyntaxResources::shading_, name, kObject);
}

}  // namespace quirelet::pdf_syntax
