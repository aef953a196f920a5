#pragma once
// The interface languages, each with its catalog built once on first use.
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "quirelet/ui/text/catalog.hpp"
#include "quirelet/ui/text/plural.hpp"

namespace quirelet::ui {

class UiLanguage {
 public:
  UiLanguage(std::string_view code, std::string_view native_name, std::string_view catalog_text, PluralRule rule);
  UiLanguage(const UiLanguage&) = delete;
  UiLanguage& operator=(const UiLanguage&) = delete;
  ~UiLanguage();

  [[nodiscard]] std::string_view code() const noexcept { return code_; }
  [[nodiscard]] std::string_view native_name() const noexcept { return native_name_; }
  [[nodiscard]] std::string_view catalog_text() const noexcept { return catalog_text_; }
  [[nodiscard]] PluralRule plural_rule() const noexcept { return rule_; }
  // Built the first time it is asked for, on whichever thread asks first; others wait.
  [[nodiscard]] const Catalog& catalog() const;

  // The language whose code equals `code` ignoring ASCII case, searched in table order.
  [[nodiscard]] static const UiLanguage* find(std::string_view code) noexcept;

 private:
  struct Lazy;
  std::string_view code_;
  std::string_view native_name_;
  std::string_view catalog_text_;
  PluralRule rule_;
  std::unique_ptr<Lazy> lazy_;
};

inline constexpr std::size_t kUiLanguageCount = 14;

// The fourteen languages in table order; entry 0, English, is the fallback everywhere.
[[nodiscard]] std::span<const UiLanguage, kUiLanguageCount> ui_languages() noexcept;
[[nodiscard]] const UiLanguage& english() noexcept;

// The language setting as stored: "auto" in any ASCII case gives "auto", a language code in
// any ASCII case gives the code as the table spells it, anything else (untrimmed) none.
[[nodiscard]] std::optional<std::string_view> normalize_language_word(std::string_view text) noexcept;

}  // namespace quirelet::ui
