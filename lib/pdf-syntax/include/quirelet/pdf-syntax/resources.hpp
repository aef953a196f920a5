#pragma once
// The resource chain content is drawn with: the resource dictionaries of the current page,
// form, pattern or glyph procedure, backed by those of the enclosing levels. A lookup tries the
// innermost level first, then each parent in turn.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "quirelet/pdf-syntax/context.hpp"
#include "quirelet/pdf-syntax/object.hpp"

namespace quirelet::pdf_syntax {

// One level of the chain. Levels are immutable once built, so a child shares its parent
// rather than copying it; copies of a level are cheap and safe to hand to other threads.
class SyntaxResources {
 public:
  // A level without dictionaries or parent, reading under a detached context.
  SyntaxResources() = default;
  // The seven resource dictionaries of `dict` (each direct or through a reference; one that is
  // missing or of another kind is left absent) on top of `parent`. Without `dict` the level
  // holds nothing and only forwards lookups to its parent.
  SyntaxResources(const std::optional<SyntaxDict>& dict, std::optional<SyntaxResources> parent, SyntaxContext context);
  // A child level of `parent` that reads under a copy of the parent's context.
  [[nodiscard]] static SyntaxResources with_context(const std::optional<SyntaxDict>& dict, SyntaxResources parent);

  // A copy of the chain; the dictionaries are shared, not copied.
  [[nodiscard]] SyntaxResources clone() const { return *this; }

  [[nodiscard]] const SyntaxContext& context() const noexcept { return context_; }
  [[nodiscard]] const SyntaxResources* parent() const noexcept { return parent_.get(); }
  // This level's Properties dictionary; no lookup is offered through the chain for it.
  [[nodiscard]] const std::optional<SyntaxDict>& properties() const noexcept { return properties_; }

  // Lookups by resource name (bytes without the slash), the first hit along the chain. A name
  // that is missing at a level, or whose value there does not resolve to the wanted kind,
  // moves the search to the parent.
  [[nodiscard]] std::optional<SyntaxDict> get_ext_gstate(std::span<const std::uint8_t> name) const;
  [[nodiscard]] std::optional<SyntaxDict> get_font(std::span<const std::uint8_t> name) const;
  [[nodiscard]] std::optional<SyntaxStream> get_xobject(std::span<const std::uint8_t> name) const;
  [[nodiscard]] std::optional<SyntaxObject> get_color_space(std::span<const std::uint8_t> name) const;
  [[nodiscard]] std::optional<SyntaxObject> get_pattern(std::span<const std::uint8_t> name) const;
  [[nodiscard]] std::optional<SyntaxObject> get_shading(std::span<const std::uint8_t> name) const;

 private:
  template <typename Read>
  auto lookup(const std::optional<SyntaxDict> SyntaxResources::* member, std::span<const std::uint8_t> name,
              Read read) const;

  SyntaxContext context_;
  std::shared_ptr<const SyntaxResources> parent_;
  std::optional<SyntaxDict> ext_gstate_;
  std::optional<SyntaxDict> font_;
  std::optional<SyntaxDict> properties_;
  std::optional<SyntaxDict> color_space_;
  std::optional<SyntaxDict> xobject_;
  std::optional<SyntaxDict> pattern_;
  std::optional<SyntaxDict> shading_;
};

}  // namespace quirelet::pdf_syntax
