// The interface language from locale names and the environment.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "quirelet/ui/text/locale.hpp"

namespace quirelet::ui {
namespace {

using Candidates = std::vector<std::string>;

// Follows the way from a locale name to an interface language in three stages. A name is first
// split into candidate codes, the most specific first; then a name is matched to a language or to
// none; last, a set of sources is searched, variables before preferred languages, with English as
// the end of the search. The sources are passed in by a helper, so those tests do not depend on
// the machine's environment, while the setting test compares against the real one.
TEST(LocaleCandidates, MostSpecificFirst) {
  EXPECT_EQ(locale_candidates("de_DE.UTF-8"), (Candidates{"de-de", "de"}));
  EXPECT_EQ(locale_candidates("de_DE@euro"), (Candidates{"de-de", "de"}));
  EXPECT_EQ(locale_candidates("zh-Hans-CN"), (Candidates{"zh-hans-cn", "zh-hans", "zh"}));
  EXPECT_EQ(locale_candidates("zh_TW"), (Candidates{"zh-tw", "zh-hant", "zh"}));
  EXPECT_EQ(locale_candidates("zh_CN"), (Candidates{"zh-cn", "zh-hans", "zh"}));
  EXPECT_EQ(locale_candidates("zh"), (Candidates{"zh-hans", "zh"}));
  EXPECT_EQ(locale_candidates("pt_PT"), (Candidates{"pt-pt", "pt-br", "pt"}));
  EXPECT_EQ(locale_candidates("pt_BR"), (Candidates{"pt-br", "pt"}));
  EXPECT_EQ(locale_candidates("pt"), (Candidates{"pt-br", "pt"}));
  EXPECT_EQ(locale_candidates("__en--US_"), (Candidates{"en-us", "en"}));
  EXPECT_EQ(locale_candidates(".UTF-8"), Candidates{});
  EXPECT_EQ(locale_candidates("-_-"), Candidates{});
  EXPECT_EQ(locale_candidates(""), Candidates{});
}

struct ResolveCase {
  const char* locale;
  const char* code;  // null: no language
};

class ResolveLocaleTest : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveLocaleTest, FindsTheLanguage) {
  const auto& c = GetParam();
  // Null means that the name matches no language. That differs from English, which C and POSIX
  // name explicitly: c-x merely begins with a C and gets null.
  const UiLanguage* found = language_of_locale(c.locale);
  if (c.code == nullptr) {
    EXPECT_EQ(found, nullptr) << c.locale;
  } else {
    ASSERT_NE(found, nullptr) << c.locale;
    EXPECT_EQ(found->code(), c.code) << c.locale;
  }
}

INSTANTIATE_TEST_SUITE_P(Names, ResolveLocaleTest,
                         testing::Values(ResolveCase{"C", "en"}, ResolveCase{"POSIX", "en"},
                                         ResolveCase{"C.UTF-8", "en"}, ResolveCase{"pt_BR.UTF-8", "pt-br"},
                                         ResolveCase{"pt_PT", "pt-br"}, ResolveCase{"zh_TW.Big5", "zh-hant"},
                                         ResolveCase{"zh_SG", "zh-hans"}, ResolveCase{"zh-Hant-HK", "zh-hant"},
                                         ResolveCase{"zh_HK", "zh-hant"}, ResolveCase{"ja_JP.eucJP", "ja"},
                                         ResolveCase{"uk_UA.UTF-8", "uk"}, ResolveCase{"EN_gb", "en"},
                                         ResolveCase{"te_IN", "te"}, ResolveCase{"sr_RS@latin", nullptr},
                                         ResolveCase{"", nullptr}, ResolveCase{"x-c", nullptr},
                                         ResolveCase{"c-x", nullptr}));

using Variables = std::map<std::string, std::string>;

// Builds sources from a map in place of the process environment. The closure owns the map, and a
// name that is absent gives no value, which is distinct from a variable set to an empty string.
std::string_view environment(Variables values, std::vector<std::string> preferred = {}) {
  LocaleSources sources;
  sources.variable = [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    const auto found = values.find(std::string(name));
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
  sources.preferred_languages = std::move(preferred);
  return language_from_sources(sources).code();
}

TEST(EnvironmentLanguage, VariablesInTurn) {
  EXPECT_EQ(environment(Variables{{"LANG", "pt_BR.UTF-8"}}), "pt-br");
  EXPECT_EQ(environment(Variables{{"LC_ALL", "fr_FR"}, {"LANG", "de_DE"}}), "fr");
  // C does not settle the search while a later variable names a language, so LANG decides. The
  // next case shows that surrounding spaces are ignored when C is recognized.
  EXPECT_EQ(environment(Variables{{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}), "de");
  EXPECT_EQ(environment(Variables{{"LC_ALL", " C "}, {"LC_MESSAGES", "ru_RU"}}), "ru");
  EXPECT_EQ(environment(Variables{{"LC_ALL", "sr_RS@latin"}, {"LANG", "cs_CZ"}}), "cs");
  EXPECT_EQ(environment(Variables{{"LC_ALL", ""}, {"LC_MESSAGES", " \t"}, {"LANG", " hu_HU "}}), "hu");
  // Bytes that are not valid UTF-8 are passed over like an unknown locale.
  EXPECT_EQ(environment(Variables{{"LC_ALL", "\xff\xfe"}, {"LANG", "bg_BG"}}), "bg");
}

TEST(EnvironmentLanguage, ThenThePreferredLanguages) {
  EXPECT_EQ(environment(Variables{{"LC_ALL", "POSIX"}}, {"es-ES"}), "es");
  EXPECT_EQ(environment(Variables{{"LC_ALL", "POSIX"}}), "en");
  // An element may itself be a comma-separated list with quoted entries. The first element has no
  // matching language, and the second yields uk before ja is reached.
  EXPECT_EQ(environment(Variables{}, {"sr-Latn", "\"uk-UA\", ja"}), "uk");
  EXPECT_EQ(environment(Variables{}, {"(x)", " ,zh-TW"}), "zh-hant");
  // Unlike in the variables, C in this list counts as English and ends the search, so de is not
  // reached.
  EXPECT_EQ(environment(Variables{}, {"sr", "C", "de"}), "en");
  EXPECT_EQ(environment(Variables{}, {"sr", "tlh"}), "en");
  EXPECT_EQ(environment(Variables{}), "en");
}

TEST(EnvironmentLanguage, SettingNamesALanguageOrDefersToTheEnvironment) {
  EXPECT_EQ(language_for_setting("ja").code(), "ja");
  EXPECT_EQ(language_for_setting("UK").code(), "uk");
  // Addresses are compared, so this demands the very same language object and holds whatever
  // language the test machine is set to.
  EXPECT_EQ(&language_for_setting("auto"), &environment_language());
  EXPECT_EQ(&language_for_setting("xx"), &environment_language());
}

}  // namespace
}  // namespace quirelet::ui
