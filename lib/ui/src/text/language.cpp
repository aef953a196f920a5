/*
 * Holds the fixed table of interface languages and finds entries in it by code. table() builds
 * every UiLanguage from kRows on first use, pairing each with its compiled catalog text but not
 * loading it. Loading waits for the first catalog() call on that language, so unused languages
 * cost no load. References and pointers handed out here point into that table and stay valid until
 * static destruction.
 */
#include "quirelet/ui/text/language.hpp"

#include <mutex>
#include <optional>

#include "text/catalog_texts.hpp"

namespace quirelet::ui {
namespace {

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  // Folds only A to Z, so the result does not depend on the C locale.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

struct LanguageRow {
  std::string_view code;
  std::string_view native_name;
  PluralRule rule;
};

// English must stay first, because english() returns entry 0. Fewer rows than kUiLanguageCount
// would still compile and leave empty codes and null rules at the end.
constexpr std::array<LanguageRow, kUiLanguageCount> kRows = {{
    {"en", "English", plural_index_one_other},
    {"ja", "日本語", plural_index_single_form},
    {"zh-hans", "简体中文", plural_index_single_form},
    {"zh-hant", "繁體中文", plural_index_single_form},
    {"cs", "Čeština", plural_index_czech},
    {"pt-br", "Português (Brasil)", plural_index_one_below_two},
    {"de", "Deutsch", plural_index_one_other},
    {"es", "Español", plural_index_one_other},
    {"fr", "Français", plural_index_one_below_two},
    {"ru", "Русский", plural_index_east_slavic},
    {"bg", "Български", plural_index_one_other},
    {"te", "తెలుగు", plural_index_one_other},
    {"hu", "Magyar", plural_index_one_other},
    {"uk", "Українська", plural_index_east_slavic},
}};

template <std::size_t... I>
std::array<UiLanguage, kUiLanguageCount> make_table(std::index_sequence<I...>) {
  return {UiLanguage(kRows[I].code, kRows[I].native_name, compiled_catalog_text(kRows[I].code), kRows[I].rule)...};
}

// Built on first use and never changed afterwards; each entry's catalog has its own once-only
// initialiser.
const std::array<UiLanguage, kUiLanguageCount>& table() {
  static const auto languages = make_table(std::make_index_sequence<kUiLanguageCount>{});
  return languages;
}

}  // namespace

struct UiLanguage::Lazy {
  std::once_flag once;
  std::optional<Catalog> catalog;
};

UiLanguage::UiLanguage(std::string_view code, std::string_view native_name, std::string_view catalog_text,
                       PluralRule rule)
    : code_(code),
      native_name_(native_name),
      catalog_text_(catalog_text),
      rule_(rule),
      lazy_(std::make_unique<Lazy>()) {}

// Defaulted here because the unique_ptr needs Lazy to be complete to delete it.
UiLanguage::~UiLanguage() = default;

// Concurrent first calls wait for one load; if it throws, the next call tries again.
const Catalog& UiLanguage::catalog() const {
  std::call_once(lazy_->once, [this] { lazy_->catalog = CatalogLoader{code_, catalog_text_, rule_}.load(); });
  return *lazy_->catalog;
}

const UiLanguage* UiLanguage::find(std::string_view code) noexcept {
  for (const auto& language : table()) {
    if (equal_ignoring_ascii_case(language.code(), code)) return &language;
  }
  return nullptr;
}

std::span<const UiLanguage, kUiLanguageCount> ui_languages() noexcept {
  return table();
}

const UiLanguage& english() noexcept {
  return table()[0];
}

// Returns the table's own spelling, so "PT-BR" becomes "pt-br"; the view never points into the
// argument.
std::optional<std::string_view> normalize_language_word(std::string_view text) noexcept {
  if (equal_ignoring_ascii_case(text, "auto")) return "auto";
  if (const UiLanguage* language = UiLanguage::find(text)) return language->code();
  return std::nullopt;
}

}  // namespace quirelet::ui
