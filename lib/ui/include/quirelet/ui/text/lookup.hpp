#pragma once
// Turning the English texts of the code into the current language's.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "quirelet/ui/text/language.hpp"

namespace quirelet::ui {

// The interface language of the calling thread; every thread starts in English. The UI
// thread sets it each step; a background job that writes interface texts takes the UI
// thread's language at its start.
[[nodiscard]] const UiLanguage& current_language() noexcept;
void set_current_language(const UiLanguage& language) noexcept;

// The current language's translation of `text`, or `text` itself. Borrowed: it lives as long
// as the catalog (the whole program) or the caller's text.
[[nodiscard]] std::string_view tr(std::string_view text);
// The translation for `context`, else the plain one, else the English text.
[[nodiscard]] std::string_view tr_ctx(const UiLanguage& language, std::string_view context, std::string_view text);
// The form for `n` of the pair ("{n} page", "{n} pages"), filled with n.
[[nodiscard]] std::string plural(const UiLanguage& language, std::uint64_t n, std::string_view one,
                                 std::string_view other);
// `plural` in the current language.
[[nodiscard]] std::string tr_plural(std::string_view one, std::string_view other, std::uint64_t n);
// The catalog's title for a command identifier, else the English title translated.
[[nodiscard]] std::string tr_command_title(std::string_view command_id, std::string_view english_title);

struct Placeholder {
  std::string_view name;
  std::string_view value;
};
// Replaces each `{name}` that a pair names with its value; other braces stay as they are.
[[nodiscard]] std::string fill_placeholders(std::string_view template_text, std::span<const Placeholder> pairs);
[[nodiscard]] inline std::string fill_placeholders(std::string_view template_text,
                                                   std::initializer_list<Placeholder> pairs) {
  return fill_placeholders(template_text, std::span<const Placeholder>(pairs.begin(), pairs.size()));
}

}  // namespace quirelet::ui
