#pragma once
// The fourteen standard fonts, the description of a font that a PDF does not embed, and the
// font resolver that supplies programs for both: what stands in when a font has no usable
// program of its own.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-syntax/dict.hpp"

namespace quirelet::pdf_interpret {

using pdf_syntax::SyntaxDict;

// Numbered as the resolver and the metric tables index them; within the three text families
// the number is the family's first member plus 2 for italic plus 1 for bold.
enum class StandardFont : std::uint8_t {
  Helvetica,
  HelveticaBold,
  HelveticaOblique,
  HelveticaBoldOblique,
  Courier,
  CourierBold,
  CourierOblique,
  CourierBoldOblique,
  TimesRoman,
  TimesBold,
  TimesItalic,
  TimesBoldItalic,
  ZapfDingbats,
  Symbol,
};
inline constexpr std::size_t kStandardFontCount = 14;

// The PostScript name ("Helvetica-BoldOblique", "Times-Roman", ...).
[[nodiscard]] std::string_view standard_font_name(StandardFont font) noexcept;
// The standard font whose name is exactly `name` (case-sensitive), if any.
[[nodiscard]] std::optional<StandardFont> standard_font_from_name(std::string_view name) noexcept;

enum class StandardFamily : std::uint8_t { Helvetica, Courier, Times };
// The member of a text family with the given style.
[[nodiscard]] StandardFont standard_family_member(StandardFamily family, bool bold, bool italic) noexcept;

enum class FontStretch : std::uint8_t {
  Normal,
  UltraCondensed,
  ExtraCondensed,
  Condensed,
  SemiCondensed,
  SemiExpanded,
  Expanded,
  ExtraExpanded,
  UltraExpanded,
};

// The character collection of a CID font: the five Adobe orderings by name, any other registry
// and ordering kept as their bytes.
struct CharacterCollection {
  enum class Kind : std::uint8_t { Japan1, GB1, CNS1, Korea1, Identity, Other };
  Kind kind = Kind::Identity;
  // Only filled for Other.
  std::vector<std::uint8_t> registry;
  std::vector<std::uint8_t> ordering;
  std::int32_t supplement = 0;

  // Registry "Adobe" with one of the five orderings (exact bytes) gives that kind.
  [[nodiscard]] static CharacterCollection from_parts(std::span<const std::uint8_t> registry,
                                                      std::span<const std::uint8_t> ordering, std::int32_t supplement);
  friend bool operator==(const CharacterCollection&, const CharacterCollection&) = default;
};

// A font the PDF does not embed, described for the font resolver.
struct FontRequest {
  std::optional<std::string> base_font;           // BaseFont without its subset prefix
  std::optional<std::string> font_name;           // descriptor FontName without its subset prefix
  std::optional<std::string> font_family;         // descriptor FontFamily
  std::optional<CharacterCollection> collection;  // only Type 0 fonts set it
  std::uint32_t weight = 400;
  bool fixed_pitch = false;
  bool serif = false;
  bool italic = false;
  bool bold = false;
  bool small_cap = false;
  FontStretch stretch = FontStretch::Normal;

  // Reads BaseFont from `dict` and the descriptor's FontName, FontFamily, FontStretch,
  // FontWeight and Flags; "Italic" and "Bold" in BaseFont (case-sensitive) set the style.
  // `collection` stays absent. Never fails: missing or mistyped entries keep the defaults.
  [[nodiscard]] static FontRequest read(const SyntaxDict& dict, const std::optional<SyntaxDict>& descriptor);
};

// What the font resolver is asked.
struct FontQuery {
  struct Standard {
    StandardFont font;
  };
  struct Fallback {
    FontRequest request;
  };
  std::variant<Standard, Fallback> value;
};

// A font program handed out by a resolver: its bytes and the face to open in them.
struct FontProgram {
  base::SharedBytes bytes;
  std::uint32_t face_index = 0;
};

// The interpreter settings' font resolver: a shared callable, safe to call from any worker
// thread. A default-constructed resolver is `default_font_resolver`.
class FontResolver {
 public:
  using Function = std::function<std::optional<FontProgram>(const FontQuery&)>;

  FontResolver();
  explicit FontResolver(Function function);

  // Nothing when the function gives nothing (or was empty).
  [[nodiscard]] std::optional<FontProgram> operator()(const FontQuery& query) const;

 private:
  std::shared_ptr<const Function> function_;
};

// The standard font that stands in for a requested font: Courier for fixed pitch, else Times for
// serif, else Helvetica, the member chosen by bold and italic. The default resolver and the
// Type 1 and TrueType substitutes share this rule.
[[nodiscard]] StandardFont substitute_standard_font(const FontRequest& request) noexcept;

// The built-in program (bare CFF) of a standard font; the bytes are shared, never copied.
[[nodiscard]] const base::SharedBytes& standard_font_program(StandardFont font);

// Answers every query with a built-in program at face index 0: a standard query with that
// font's program, a fallback with Courier for fixed pitch, else Times for serif, else Helvetica,
// the member chosen by bold and italic. Holds no state.
[[nodiscard]] std::optional<FontProgram> default_font_resolver(const FontQuery& query);

// BaseFont of `dict` as text (bytes that are not UTF-8 give "{non-ascii key}"), with a subset
// prefix dropped when its "+" is the seventh character; nothing when BaseFont is no name.
[[nodiscard]] std::optional<std::string> read_base_font(const SyntaxDict& dict);
// Drops a six-letter subset prefix ("ABCDEF+") when the first "+" is at index 6.
[[nodiscard]] std::string_view strip_subset_prefix(std::string_view name) noexcept;

struct StandardMatch {
  StandardFont font;
  // True for an exact standard name and for names holding "helvetica", "courier" or "times".
  bool exact;
  friend bool operator==(const StandardMatch&, const StandardMatch&) = default;
};
// The standard font that BaseFont names or resembles, with style from the descriptor's
// FontWeight and ItalicAngle where present; nothing when no family word fits.
[[nodiscard]] std::optional<StandardMatch> match_standard_font(const SyntaxDict& dict,
                                                               const std::optional<SyntaxDict>& descriptor);

}  // namespace quirelet::pdf_interpret
