#pragma once
// The render service's font resolver. Pages in Japanese often name fonts they do not embed
// (MS-Mincho, Ryumin-Light, GothicBBB-Medium, ...); the interpreter's own resolver can only
// offer the Latin standard fonts for them, so their text would vanish. This resolver sits in
// front of it and answers such queries with one of the program's built-in Japanese faces;
// every other query goes to the wrapped resolver unchanged.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "quirelet/fonts/japanese_faces.hpp"
#include "quirelet/pdf-interpret/standard_fonts.hpp"

namespace quirelet::render {

// What the resolver decided for a named-font query, before any face is looked up.
enum class JapaneseFamily : std::uint8_t { Mincho, Gothic };

// Mincho or Gothic for a font name and its serif flag: "min" anywhere in the lower-cased name
// means Mincho; else "goth", "kakugo", "kozgo", "kaku" or "maru" means Gothic; else the serif
// flag decides (set: Mincho). Only ASCII letters are lower-cased.
[[nodiscard]] JapaneseFamily classify_japanese_family(std::string_view name, bool serif) noexcept;

// Whether the query carries the one entry that makes the resolver step aside: a character
// collection of another script (Adobe-GB1, -CNS1, -Korea1 or a registry of its own), whose
// text the Japanese faces are not made for. Adobe-Japan1 and Adobe-Identity do not count.
[[nodiscard]] bool has_other_script_collection(const pdf_interpret::FontRequest& request) noexcept;

// The program the resolver answers `query` with: a face of `faces` (the built-in table unless
// a caller brings its own) at index 0 for a named-font query that qualifies, else whatever
// `fallback` answers for the same query. Never fails on its own.
[[nodiscard]] std::optional<pdf_interpret::FontProgram> resolve_substituted_font(
    const pdf_interpret::FontResolver& fallback, const pdf_interpret::FontQuery& query,
    std::span<const fonts::JapaneseFallbackFont> faces = fonts::builtin_japanese_faces());

// A shared, thread-safe resolver holding `fallback` (normally the interpreter's default); it
// keeps no state between calls and shares the face bytes rather than copying them.
[[nodiscard]] pdf_interpret::FontResolver substitute_font(pdf_interpret::FontResolver fallback);

}  // namespace quirelet::render
