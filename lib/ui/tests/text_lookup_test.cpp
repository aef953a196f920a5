// Looking texts up in the current language, with English wherever a translation is missing.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/text/sentence_noun.hpp"

namespace quirelet::ui {
namespace {

// Covers the path from an English text to the words shown: choose a language, look the text up in
// its catalog, fall back to English, then fill the placeholders. The current language belongs to
// the thread, so tests that set it use a fixture that puts English back, while tr_ctx and plural
// are handed a language directly. The language table behind these lookups is tested last. This
// helper dereferences what find() returns and must be given a code that exists.
const UiLanguage& language(std::string_view code) {
  return *UiLanguage::find(code);
}

// Each test leaves its thread in English again.
class LookupTest : public testing::Test {
 protected:
  void TearDown() override { set_current_language(english()); }
};

TEST_F(LookupTest, TrTranslatesIntoTheCurrentLanguageOnly) {
  EXPECT_EQ(tr("Cancel"), "Cancel");
  set_current_language(language("de"));
  EXPECT_EQ(tr("Cancel"), "Abbrechen");
  EXPECT_EQ(tr("Pin a folder…"), "Ordner anheften…");
  // The template is translated with its placeholder still in it and filled afterwards; filled
  // first, the text would no longer match a catalog key.
  EXPECT_EQ(fill_placeholders(tr("{n} min ago"), {{"n", "5"}}), "vor 5 Min.");
  EXPECT_EQ(tr(" · password-protected"), " · passwortgeschützt");
  EXPECT_EQ(tr("A text no catalog has"), "A text no catalog has");
  set_current_language(language("ja"));
  EXPECT_EQ(tr("Cancel"), "キャンセル");
}

TEST_F(LookupTest, TrBorrowsTheCallersTextWhenUntranslated) {
  set_current_language(language("fr"));
  const std::string text = "Nothing like this";
  // Comparing addresses shows that an untranslated text comes back as a view of the caller's own
  // characters. Such a result is valid only as long as the string passed in.
  EXPECT_EQ(tr(text).data(), text.data());
}

TEST_F(LookupTest, OtherThreadsStartInEnglish) {
  set_current_language(language("fr"));
  EXPECT_EQ(tr("Close"), "Fermer");
  // The async policy forces a new thread; a deferred call would run on this one and find French.
  auto other = std::async(std::launch::async, [] { return std::string(tr("Close")); });
  EXPECT_EQ(other.get(), "Close");
  // A job started from the UI thread takes its language along.
  const UiLanguage& ui = current_language();
  auto job = std::async(std::launch::async, [&ui] {
    set_current_language(ui);
    return std::string(tr("Close"));
  });
  EXPECT_EQ(job.get(), "Fermer");
}

TEST_F(LookupTest, TrCtxPrefersItsContextThenThePlainText) {
  const UiLanguage& de = language("de");
  // The same source has a translation under this context and a plain one. The lookups below go
  // from the context to the plain text, and from there to the English source.
  EXPECT_EQ(tr_ctx(de, "comment menu", "Edit"), "Kommentar bearbeiten");
  EXPECT_EQ(tr_ctx(de, "no such context", "Edit"), "Bearbeiten");
  EXPECT_EQ(tr_ctx(de, "comment menu", "Cancel"), "Abbrechen");
  EXPECT_EQ(tr_ctx(de, "comment menu", "Untranslated"), "Untranslated");
  const UiLanguage& uk = language("uk");
  EXPECT_EQ(tr_ctx(uk, "calendar date", "March"), "березня");
  // An empty context means the plain text, which here differs in both case ending and capital from
  // the word used in a date.
  EXPECT_EQ(tr_ctx(uk, "", "March"), "Березень");
}

struct PluralCase {
  const char* code;
  std::uint64_t n;
  const char* expected;
};

// Needs no cleanup fixture, as the language is an argument and the current one stays untouched.
class PluralLookupTest : public testing::TestWithParam<PluralCase> {};

TEST_P(PluralLookupTest, FillsTheFormOfTheCount) {
  const auto& c = GetParam();
  EXPECT_EQ(plural(language(c.code), c.n, "{n} page", "{n} pages"), c.expected);
}

// The Russian counts mark the edges of its rule: 21 takes the form of 1 and 24 that of 2, yet 11
// and 111 take the form of 5. French treats 0 as singular, where English uses the plural.
INSTANTIATE_TEST_SUITE_P(Forms, PluralLookupTest,
                         testing::Values(PluralCase{"en", 1, "1 page"}, PluralCase{"en", 0, "0 pages"},
                                         PluralCase{"en", 2, "2 pages"}, PluralCase{"ru", 1, "1 страница"},
                                         PluralCase{"ru", 21, "21 страница"}, PluralCase{"ru", 2, "2 страницы"},
                                         PluralCase{"ru", 24, "24 страницы"}, PluralCase{"ru", 0, "0 страниц"},
                                         PluralCase{"ru", 5, "5 страниц"}, PluralCase{"ru", 11, "11 страниц"},
                                         PluralCase{"ru", 111, "111 страниц"}, PluralCase{"ja", 1, "1 ページ"},
                                         PluralCase{"ja", 1000, "1000 ページ"}, PluralCase{"cs", 4, "4 stránky"},
                                         PluralCase{"cs", 5, "5 stránek"}, PluralCase{"fr", 0, "0 page"},
                                         PluralCase{"fr", 2, "2 pages"}, PluralCase{"uk", 22, "22 сторінки"},
                                         PluralCase{"de", 1000000, "1000000 Seiten"}));

TEST_F(LookupTest, PluralWithoutAnEntryUsesTheEnglishRule) {
  const UiLanguage& ru = language("ru");
  EXPECT_EQ(plural(ru, 1, "{n} apple", "{n} apples"), "1 apple");
  // With the Russian rule 21 would select the singular. Since the English forms are shown, the
  // English rule applies and gives the plural.
  EXPECT_EQ(plural(ru, 21, "{n} apple", "{n} apples"), "21 apples");
  EXPECT_EQ(plural(language("ja"), 0, "{n} field", "{n} fields"), "0 個のフィールド");
}

TEST_F(LookupTest, CommandTitleFallsBackToTheTranslatedEnglishTitle) {
  set_current_language(language("es"));
  EXPECT_EQ(tr_command_title("file.close", "Close"), "Cerrar");
  // Neither the command nor the title has a translation, so the English title passed in is shown.
  EXPECT_EQ(tr_command_title("file.frobnicate", "Frobnicate"), "Frobnicate");
}

// A tool's name inside a sentence: translated, lower case, except in German, whose nouns keep
// their capitals.
TEST_F(LookupTest, ToolNounsForSentencesAreLowerCaseExceptInGerman) {
  const struct {
    const char* language;
    const char* noun;
    const char* shown;
  } cases[] = {
      {"en", "Date field", "date field"},
      {"de", "Date field", "Datumsfeld"},
      {"fr", "Image field", "champ d\u2019image"},
      {"de", "Text field", "Textfeld"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.noun);
    set_current_language(language(c.language));
    // The noun is translated first, and the lowering then depends on the current language, so both
    // calls need it to be set beforehand.
    EXPECT_EQ(noun_in_sentence(tr(c.noun)), c.shown);
  }
}

// The comment text box and the form's text field are different tools side by side in the
// palette and the tools panel: no language may give them the same words.
TEST_F(LookupTest, TheTextBoxAndTheTextFieldToolsAreNamedApartInEveryLanguage) {
  for (const UiLanguage& each : ui_languages()) {
    SCOPED_TRACE(std::string(each.code()));
    set_current_language(each);
    EXPECT_NE(tr("Add a text box"), tr("Add a text field"));
  }
}

TEST(FillPlaceholders, ReplacesOnlyNamedPairs) {
  EXPECT_EQ(fill_placeholders("Couldn't read {name}: {e}", {{"name", "a.pdf"}}), "Couldn't read a.pdf: {e}");
  EXPECT_EQ(fill_placeholders("Couldn't read {name}: {e}", {{"e", "bad"}, {"name", "a.pdf"}}),
            "Couldn't read a.pdf: bad");
  EXPECT_EQ(fill_placeholders("{n} of {n}", {{"n", "3"}}), "3 of 3");
  // With two values for one name, the first pair wins.
  EXPECT_EQ(fill_placeholders("{a}", {{"a", "first"}, {"a", "second"}}), "first");
  EXPECT_EQ(fill_placeholders("ends {open", {{"open", "x"}}), "ends {open");
  EXPECT_EQ(fill_placeholders("{a} then {b", {{"a", "1"}, {"b", "2"}}), "1 then {b");
  // The name runs to the first closing brace, so it is the one that includes the inner brace. Its
  // value 2 is followed by the closing brace that is left over.
  EXPECT_EQ(fill_placeholders("{{a}}", {{"a", "1"}, {"{a", "2"}}), "2}");
  // Inserted values are not scanned again, so a file name containing braces stays as it is and
  // cannot cause endless replacement.
  EXPECT_EQ(fill_placeholders("{a}", {{"a", "{a}"}}), "{a}");
  EXPECT_EQ(fill_placeholders("{}", {{"", "empty"}}), "empty");
  EXPECT_EQ(fill_placeholders("", {}), "");
  EXPECT_EQ(fill_placeholders("}{", {}), "}{");
}

TEST_F(LookupTest, TranslatedTemplateThenFilled) {
  set_current_language(language("ja"));
  EXPECT_EQ(fill_placeholders(tr("Same as interface ({language})"), {{"language", current_language().native_name()}}),
            "インターフェースと同じ (日本語)");
}

TEST(LanguageTable, FindIgnoresAsciiCaseButWantsTheWholeCode) {
  EXPECT_EQ(UiLanguage::find("PT-BR")->code(), "pt-br");
  EXPECT_EQ(UiLanguage::find("ZH-HANS")->code(), "zh-hans");
  EXPECT_EQ(UiLanguage::find("pt"), nullptr);
  EXPECT_EQ(UiLanguage::find("pt_BR"), nullptr);
  EXPECT_EQ(UiLanguage::find(""), nullptr);
  EXPECT_EQ(ui_languages()[0].code(), "en");
  // Fixes the order of the table as well: a language inserted before this place shifts the index.
  EXPECT_EQ(ui_languages()[13].native_name(), "Українська");
}

TEST(LanguageTable, SettingValues) {
  EXPECT_EQ(normalize_language_word("AUTO"), "auto");
  EXPECT_EQ(normalize_language_word("Zh-Hant"), "zh-hant");
  // Surrounding spaces are not trimmed here, so the word is refused, as an unknown language is.
  EXPECT_EQ(normalize_language_word(" de"), std::nullopt);
  EXPECT_EQ(normalize_language_word("klingon"), std::nullopt);
}

TEST(LanguageTable, CatalogIsBuiltOnceForAllThreads) {
  const UiLanguage& hu = language("hu");
  std::vector<std::future<const Catalog*>> builds;
  // Four threads ask for the catalog at about the same time, and equal addresses show that they
  // all received one shared object and no thread got a copy of its own.
  for (int i = 0; i < 4; ++i) builds.push_back(std::async(std::launch::async, [&hu] { return &hu.catalog(); }));
  const Catalog* first = builds[0].get();
  for (std::size_t i = 1; i < builds.size(); ++i) EXPECT_EQ(builds[i].get(), first);
  EXPECT_EQ(*Catalog::lookup(first->plain, "Cancel"), "Mégse");
}

}  // namespace
}  // namespace quirelet::ui
