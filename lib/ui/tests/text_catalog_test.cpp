// The catalog reader: what each kind of line contributes, and the message a bad line gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "quirelet/base/log.hpp"
#include "quirelet/ui/text/catalog.hpp"
#include "quirelet/ui/text/language.hpp"

namespace quirelet::ui {
namespace {

// Feeds small catalog texts to CatalogLoader and checks the two things read() gives back: the
// messages about bad lines and the catalog of accepted entries. The table of line cases covers the
// messages, and the CatalogReader tests look entries up in the four maps. One test goes through
// load() instead, which sends the problems to the log sink. The escape resolver and the
// placeholder collector are also called directly. The last tests run the catalogs built into the
// program through the same reader, with the plural rule of their language.
struct LineCase {
  const char* what;
  std::string text;
  PluralRule rule;
  std::vector<std::string> messages;
};

class CatalogLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(CatalogLineTest, ReportsExactly) {
  const auto& c = GetParam();
  // The whole list is compared, so a case with an empty list states that its text is accepted, and
  // a surplus message fails a case just as a missing one does.
  EXPECT_EQ((CatalogLoader{"", c.text, c.rule}.read().messages), c.messages) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CatalogLineTest,
    testing::Values(
        LineCase{"four columns",
                 "\tOpen\tÖffnen\t\n",
                 plural_index_one_other,
                 {"line 1: expected `context<TAB>source<TAB>translation`"}},
        LineCase{"two columns",
                 "\tOpen\n",
                 plural_index_one_other,
                 {"line 1: expected `context<TAB>source<TAB>translation`"}},
        LineCase{"indented hash is an entry",
                 "  # not a comment\n",
                 plural_index_one_other,
                 {"line 1: expected `context<TAB>source<TAB>translation`"}},
        LineCase{"comment and blank lines count",
                 "# c\n \t \n\u3000\n\tOpen\n",
                 plural_index_one_other,
                 {"line 4: expected `context<TAB>source<TAB>translation`"}},
        LineCase{"ellipsis dropped",
                 "\tOpen…\tÖffnen\n",
                 plural_index_one_other,
                 {"line 1: trailing ellipsis differs from the English source"}},
        LineCase{"ellipsis kept", "\tOpen…\tÖffnen…\n", plural_index_one_other, {}},
        LineCase{"three full stops are not the ellipsis",
                 "\tOpen…\tÖffnen...\n",
                 plural_index_one_other,
                 {"line 1: trailing ellipsis differs from the English source"}},
        LineCase{"placeholder misspelt",
                 "\tRemove {name} from Recent\t{nmae} entfernen\n",
                 plural_index_one_other,
                 {"line 1: placeholders differ from the English source"}},
        LineCase{"placeholders in another order",
                 "\tThe newest {n} of {total} PDFs\t{total} / {n}\n",
                 plural_index_one_other,
                 {}},
        LineCase{"placeholder count matters",
                 "\t{n} of {n}\t{n}\n",
                 plural_index_one_other,
                 {"line 1: placeholders differ from the English source"}},
        LineCase{"command titles are not checked", "@id\tfile.open\tÖffnen {x}…\n", plural_index_one_other, {}},
        LineCase{"unknown reserved context",
                 "@menu\tOpen\tÖffnen\n",
                 plural_index_one_other,
                 {"line 1: unknown reserved context @menu"}},
        LineCase{"empty translation",
                 "\tOpen\t\n",
                 plural_index_one_other,
                 {"line 1: source and translation must be nonempty"}},
        LineCase{"empty source",
                 "\t\tÖffnen\n",
                 plural_index_one_other,
                 {"line 1: source and translation must be nonempty"}},
        LineCase{
            "one form where one is due", "@plural\t{n} page|{n} pages\t{n} ページ\n", plural_index_single_form, {}},
        LineCase{"two forms where one is due",
                 "@plural\t{n} page|{n} pages\t{n} a|{n} b\n",
                 plural_index_single_form,
                 {"line 1: expected 1 nonempty plural forms"}},
        LineCase{"two forms where three are due",
                 "@plural\t{n} page|{n} pages\t{n} a|{n} b\n",
                 plural_index_east_slavic,
                 {"line 1: expected 3 nonempty plural forms"}},
        LineCase{"an empty form",
                 "@plural\t{n} page|{n} pages\t{n} a||{n} c\n",
                 plural_index_czech,
                 {"line 1: expected 3 nonempty plural forms"}},
        LineCase{"a form without its count",
                 "@plural\t{n} page|{n} pages\t{n} a|b|{n} c\n",
                 plural_index_east_slavic,
                 {"line 1: plural placeholders differ from the English source"}},
        LineCase{"plural source of three pieces",
                 "@plural\ta|b|c\tx|y\n",
                 plural_index_one_other,
                 {"line 1: plural source must be one|other"}},
        LineCase{"English forms disagree",
                 "@plural\t{n} page|pages\tx|y\n",
                 plural_index_one_other,
                 {"line 1: English plural forms must be nonempty and have matching placeholders"}},
        LineCase{"English form empty",
                 "@plural\t|{n} pages\tx|y\n",
                 plural_index_one_other,
                 {"line 1: English plural forms must be nonempty and have matching placeholders"}},
        LineCase{"trailing backslash",
                 "\tOpen\tÖffnen\\\n",
                 plural_index_one_other,
                 {"line 1: trailing backslash; use \\\\ for a literal backslash"}},
        LineCase{"unknown escape",
                 "\tOpen\tÖff\\rnen\n",
                 plural_index_one_other,
                 {"line 1: unknown escape \\r; use \\n, \\t or \\\\"}},
        LineCase{"unknown escape of a wide character",
                 "\tOpen\t\\ö\n",
                 plural_index_one_other,
                 {"line 1: unknown escape \\ö; use \\n, \\t or \\\\"}},
        LineCase{"context is unescaped first",
                 "x\\\tOpen\tÖffnen\n",
                 plural_index_one_other,
                 {"line 1: trailing backslash; use \\\\ for a literal backslash"}},
        LineCase{"same source, two contexts",
                 "\tEdit\tBearbeiten\ncomment menu\tEdit\tÄndern\n",
                 plural_index_one_other,
                 {}},
        LineCase{
            "duplicate key", "\tEdit\tA\n# x\n\tEdit\tB\n", plural_index_one_other, {"line 3: duplicate key  / Edit"}},
        LineCase{"duplicate contextual key",
                 "comment menu\tEdit\tA\ncomment menu\tEdit\tB\n",
                 plural_index_one_other,
                 {"line 2: duplicate key comment menu / Edit"}},
        LineCase{"a rejected line is no duplicate",
                 "\tOpen\tÖffnen…\n\tOpen\tÖffnen\n",
                 plural_index_one_other,
                 {"line 1: trailing ellipsis differs from the English source"}},
        LineCase{
            "CRLF lines", "\tOpen\tÖffnen\r\n\tOpen\tB\r\n", plural_index_one_other, {"line 2: duplicate key  / Open"}},
        LineCase{"empty text", "", plural_index_one_other, {}}));

TEST(CatalogReader, SortsEntriesIntoTheirMaps) {
  // One text holds a line for each map, and its lines end in CR LF, so a carriage return left on a
  // value would break the comparisons below.
  const auto load =
      CatalogLoader{
          "",
          "# header\r\n\tEdit\tBearbeiten\r\ncomment menu\tEdit\tÄndern\r\n@id\tfile.save_as\tSpeichern unter…\r\n"
          "@plural\t{n} page|{n} pages\t{n} Seite|{n} Seiten\r\n\tTwo\\nlines\\tand \\\\\tZwei\\nZeilen\\tund \\\\\r\n",
          plural_index_one_other}
          .read();
  // Asserted first because a rejected line would leave its key out, and the lookups below
  // dereference their result.
  ASSERT_TRUE(load.messages.empty());
  const Catalog& c = load.catalog;
  EXPECT_EQ(*Catalog::lookup(c.plain, "Edit"), "Bearbeiten");
  EXPECT_EQ(*Catalog::lookup(c.contexts.at("comment menu"), "Edit"), "Ändern");
  EXPECT_EQ(*Catalog::lookup(c.command_titles, "file.save_as"), "Speichern unter…");
  // The key of a plural entry is the source column as written, both English forms joined by the
  // bar, while the translation is split into its forms.
  EXPECT_EQ(c.plural_forms.at("{n} page|{n} pages"), (std::vector<std::string>{"{n} Seite", "{n} Seiten"}));
  // Escapes are resolved in the source as well as in the translation, so the key to look up holds
  // a real line feed, tab and single backslash, as the program's own text does.
  EXPECT_EQ(*Catalog::lookup(c.plain, "Two\nlines\tand \\"), "Zwei\nZeilen\tund \\");
  // Keys match by exact case, and a missing key gives a null pointer.
  EXPECT_EQ(Catalog::lookup(c.plain, "edit"), nullptr);
}

TEST(CatalogReader, OnlyACarriageReturnBeforeALineFeedEndsTheLine) {
  // The three texts differ only in how the last line ends. With CR LF or with nothing the value is
  // D; with a lone carriage return at the end of the text, that character stays in the value,
  // giving D and a carriage return.
  for (const auto& [text, last] : {std::pair{"\tA\tB\r\n\tC\tD\r\n", "D"}, std::pair{"\tA\tB\r\n\tC\tD\r", "D\r"},
                                   std::pair{"\tA\tB\r\n\tC\tD", "D"}}) {
    const auto load = CatalogLoader{"", text, plural_index_one_other}.read();
    EXPECT_TRUE(load.messages.empty()) << text;
    EXPECT_EQ(*Catalog::lookup(load.catalog.plain, "A"), "B") << text;
    EXPECT_EQ(*Catalog::lookup(load.catalog.plain, "C"), last) << text;
  }
}

TEST(CatalogReader, FirstOfTwoEqualKeysWins) {
  // The second line is reported as a duplicate and dropped, so it does not overwrite the A stored
  // by the first.
  const auto load = CatalogLoader{"", "\tEdit\tA\n\tEdit\tB\n", plural_index_one_other}.read();
  EXPECT_EQ(*Catalog::lookup(load.catalog.plain, "Edit"), "A");
}

TEST(CatalogReader, EmptyTextGivesFourEmptyMaps) {
  // An empty text is valid input and not an error. The built-in English catalog depends on this,
  // since its text is empty.
  const auto load = CatalogLoader{"", "", plural_index_one_other}.read();
  EXPECT_TRUE(load.catalog.plain.empty());
  EXPECT_TRUE(load.catalog.contexts.empty());
  EXPECT_TRUE(load.catalog.command_titles.empty());
  EXPECT_TRUE(load.catalog.plural_forms.empty());
}

TEST(CatalogReader, SpacesBelongToTheText) {
  // The columns are not trimmed: the key is the word with a space on both sides, and looking it up
  // without them finds nothing.
  const auto load = CatalogLoader{"", "\t Open \t Öffnen \n", plural_index_one_other}.read();
  EXPECT_EQ(*Catalog::lookup(load.catalog.plain, " Open "), " Öffnen ");
  EXPECT_EQ(Catalog::lookup(load.catalog.plain, "Open"), nullptr);
}

TEST(CatalogLoader, LogsEachProblemAsAWarning) {
  std::vector<base::LogRecord> records;
  // The sink writes into the local vector by reference, so the previous sink has to be put back
  // before the vector goes out of scope. It is restored right after the load, ahead of the
  // assertion that may leave the test early.
  const auto previous = base::set_log_sink([&](const base::LogRecord& record) { records.push_back(record); });
  // Both lines are bad on purpose: the first drops the ellipsis of its source, the second has two
  // columns. The code given as first argument appears at the head of each logged message.
  const Catalog catalog = CatalogLoader{"ja", "\tOpen…\tA\n\tx\n", plural_index_single_form}.load();
  base::set_log_sink(previous);
  // Stops the test here on a wrong count, because the lines below index both records.
  ASSERT_EQ(records.size(), 2U);
  EXPECT_EQ(records[0].level, base::LogLevel::Warn);
  EXPECT_EQ(records[0].target, "Quirelet_ui::i18n");
  EXPECT_EQ(
      records[0].message,
      "ja interface catalog: line 1: trailing ellipsis differs from the English source; that entry shows in English");
  EXPECT_EQ(records[1].message,
            "ja interface catalog: line 2: expected `context<TAB>source<TAB>translation`; that entry shows in English");
  // A rejected entry is absent from the catalog, which is what makes its text show in English.
  EXPECT_TRUE(catalog.plain.empty());
}

TEST(CatalogTextEscapes, ResolveThreeEscapesAndNameAnyOther) {
  struct Case {
    std::string_view field;
    std::expected<std::string, std::string> wanted;
  };
  // The message itself contains two backslashes, written as four in this literal.
  const std::string trailing = "trailing backslash; use \\\\ for a literal backslash";
  const Case cases[] = {
      {"", ""},
      {"\\\\", "\\"},
      {"a\\nb\\tc", "a\nb\tc"},
      {"\\\\\\", std::unexpected(trailing)},
      {"caf\\\u00e9", std::unexpected("unknown escape \\\u00e9; use \\n, \\t or \\\\")},
  };
  // The field of three backslashes shows the reading order: the first two resolve to one, and the
  // third is left with nothing after it, which is the trailing case. The last field checks that
  // the message names the whole accented character and not just its first UTF-8 byte.
  for (const Case& c : cases) {
    EXPECT_EQ(unescape_catalog_text(c.field), c.wanted) << c.field;
  }
  // Guards the literal above: the length is 50 only if the message shows exactly two backslashes.
  EXPECT_EQ(trailing.size(), 50U);
}

TEST(PlaceholderNames, CollectsSortedUntilAnUnclosedBrace) {
  using Names = std::vector<std::string_view>;
  // Sorting makes two texts comparable whatever the order of their placeholders, while keeping
  // repeats lets a text that uses b twice differ from one that uses it once.
  EXPECT_EQ(catalog_placeholders("{b} and {a} and {b}"), (Names{"a", "b", "b"}));
  // An opening brace without a closing one ends the collection, but names found before it stay.
  EXPECT_EQ(catalog_placeholders("{a} {open"), (Names{"a"}));
  // A name runs from an opening brace to the next closing one. The inner brace therefore becomes
  // part of the name, and the second closing brace is plain text.
  EXPECT_EQ(catalog_placeholders("{{x}}"), (Names{"{x"}));
  EXPECT_EQ(catalog_placeholders("{a{b}"), (Names{"a{b"}));
  EXPECT_EQ(catalog_placeholders("{}"), (Names{""}));
  // The closing brace has no opening one before it and the opening brace is never closed, so
  // neither gives a name.
  EXPECT_TRUE(catalog_placeholders("no braces }{").empty());
}

// Every catalog the program carries reads without a rejected line, and holds the texts its
// language must have.
TEST(CompiledCatalogs, EveryLineIsAccepted) {
  for (const UiLanguage& language : ui_languages()) {
    SCOPED_TRACE(std::string(language.code()));
    // Reads the text directly, not through the language's own catalog(), so that the messages can
    // be inspected.
    const auto load = CatalogLoader{"", language.catalog_text(), language.plural_rule()}.read();
    // The first message is shown on failure. The inner check is needed because the stream operand
    // must not call front() on an empty list.
    EXPECT_TRUE(load.messages.empty()) << (load.messages.empty() ? "" : load.messages.front());
    // English is the source language and has no catalog text, so the checks on headers, line ends
    // and sizes do not apply to it.
    if (language.code() == "en") {
      EXPECT_TRUE(language.catalog_text().empty());
      continue;
    }
    EXPECT_TRUE(language.catalog_text().starts_with("# "));
    // Shipped catalogs end every line, the last included, with a carriage return and a line feed.
    const std::string_view text = language.catalog_text();
    EXPECT_TRUE(text.ends_with("\r\n"));
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
      // The test for position 0 comes first so that the byte before the text is not read. The loop
      // stops at the first bare line feed, so a file with wrong line ends gives one failure and
      // not one per line.
      if (at == 0 || text[at - 1] != '\r') {
        ADD_FAILURE() << "a bare line feed after byte " << at;
        break;
      }
    }
    // A lower bound, so catalogs may gain plain texts freely. The number of plural entries is
    // exact: adding a plural text to the catalogs means changing the 4 here.
    EXPECT_GE(load.catalog.plain.size(), 45U);
    EXPECT_EQ(load.catalog.plural_forms.size(), 4U);
    EXPECT_TRUE(load.catalog.command_titles.empty());
    for (const auto& [key, forms] : load.catalog.plural_forms) {
      // Each entry must have as many forms as the language's rule can select, or a count could
      // pick a form that is not there.
      EXPECT_EQ(forms.size(), plural_form_count(language.plural_rule())) << key;
    }
  }
}

TEST(CompiledCatalogs, ContextsAsEachLanguageUsesThem) {
  using Contexts = std::vector<std::string>;
  const std::vector<std::pair<std::string_view, Contexts>> expected = {
      {"ja", {"calendar date", "signature pad"}},
      {"zh-hans", {"calendar date"}},
      {"de", {"action wizard", "certificate", "comment menu", "signature pad"}},
      {"fr", {"action wizard", "certificate", "comment menu", "signature pad"}},
      {"bg", {"action wizard", "comment menu", "signature pad"}},
      {"te", {"action wizard", "comment menu", "signature pad"}},
      {"hu", {"action wizard", "comment menu", "signature pad"}},
      {"uk", {"action wizard", "calendar date", "certificate", "comment menu", "signature pad"}},
  };
  for (const auto& [code, contexts] : expected) {
    // find() gives null for an unknown code, so the codes in the table above must be codes of real
    // languages.
    const Catalog& catalog = UiLanguage::find(code)->catalog();
    Contexts found;
    for (const auto& [name, texts] : catalog.contexts) found.push_back(name);
    // Sorted so that the result does not depend on the order in which the map is walked; the
    // expected lists must be kept in alphabetical order to match.
    std::ranges::sort(found);
    EXPECT_EQ(found, contexts) << code;
  }
  EXPECT_EQ(UiLanguage::find("uk")->catalog().contexts.at("calendar date").size(), 12U);
}

}  // namespace
}  // namespace quirelet::ui
