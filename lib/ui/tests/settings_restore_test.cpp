// Restoring the settings record: every key on its own, lenient about what it cannot use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "quirelet/ui/settings/settings_io.hpp"

namespace quirelet::ui {
namespace {

using Json = nlohmann::json;

// A decoder that takes any picture starting with the PNG signature, as one pixel.
std::expected<SignatureImage, std::string> fake_png_decoder(std::span<const std::uint8_t> bytes) {
  constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G'};
  // The length is tested first because std::equal is given no end for its second range and would
  // read past an input shorter than four bytes.
  if (bytes.size() < 4 || !std::equal(kSignature, kSignature + 4, bytes.begin()))
    return std::unexpected("Choose a PNG or JPEG image.");
  // The input bytes are kept as they came, so a test can count them afterwards. The single pixel
  // is four zero bytes.
  return SignatureImage{base::SharedBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end())),
                        base::SharedBytes(std::vector<std::uint8_t>(4, 0)), 1, 1};
}

// GoogleTest builds a new fixture for each test, so neither a decoder that one test swaps in nor
// the result in last_ reaches the next. The fake decoder lets a picture be as short as four bytes,
// and the file on disk gives the recent files a path that exists.
class SettingsRestoreTest : public testing::Test {
 protected:
  SettingsRestoreTest() : services_(default_settings_services()) {
    services_.decode_signature_image = fake_png_decoder;
    // The process id keeps test processes that run side by side from removing each other's file.
    existing_ = std::filesystem::temp_directory_path() / ("ui_settings_" + std::to_string(::getpid()) + ".pdf");
    // The unnamed stream closes at the end of this statement, so the file is on disk before a test
    // body starts.
    std::ofstream(existing_) << "%PDF-1.7\n";
  }
  ~SettingsRestoreTest() override { std::filesystem::remove(existing_); }

  // Dumping the value sends it through the same parsing as a stored text. nlohmann objects sort
  // their keys, so the order written in a test is not the order the reader sees.
  GuiSettings restored(const Json& record) { return restored_text(record.dump()); }
  // Restores into fresh settings, so a skipped key shows as its default. Each call overwrites
  // last_, which must therefore be checked before the next restore.
  GuiSettings restored_text(std::string_view text) {
    GuiSettings settings;
    last_ = SettingsReader{services_}.restore(settings, text);
    return settings;
  }

  // Handed to a new reader at each restore, so a test may replace a service right up to that call.
  SettingsServices services_;
  std::filesystem::path existing_;
  SettingsRestore last_;
};

// The starting values a record leaves alone, compared through the writer.
std::string untouched() {
  // Comparing whole texts also catches a change in a key that the test does not name.
  return SettingsWriter{GuiSettings{}}.text();
}

// The stamp is a witness: a text that parsed, even {}, would clear the stamps, so finding it still
// there proves that nothing was assigned. The cases are an empty text, cut-off values, content
// after the value, a trailing comma and a byte that is not UTF-8.
TEST_F(SettingsRestoreTest, TextThatIsNotOneJsonValueChangesNothing) {
  for (const std::string_view text : {"", "{", "{} x", "{\"theme\": \"Dark\"} {}", "nul", "{\"a\":1,}", "\xff"}) {
    GuiSettings settings;
    settings.custom_stamps.push_back({"c", "n", "f", 0, {}});
    const auto result = SettingsReader{services_}.restore(settings, text);
    EXPECT_FALSE(result.read) << text;
    EXPECT_EQ(settings.custom_stamps.size(), 1U) << text;
    EXPECT_EQ(settings.theme, ThemePreference::Light);
  }
  // Whitespace around the value is valid JSON and must not be taken for trailing content.
  EXPECT_TRUE(restored_text(" {}\r\n\t").theme == ThemePreference::Light);
  EXPECT_TRUE(last_.read);
}

// A value that parses but is not an object counts as an object without keys. Stamps, actions, the
// session and the column layout then go back to their defaults even though no key names them,
// which matters when restoring over settings already in use.
TEST_F(SettingsRestoreTest, EmptyObjectAndNonObjectsAssignOnlyTheAlwaysAssignedKeys) {
  for (const std::string_view text : {"{}", "[]", "42", "\"Dark\"", "null"}) {
    GuiSettings settings;
    // Each of the four starts away from its default, since a reader that assigned nothing would
    // otherwise pass as well.
    settings.custom_stamps.push_back({"c", "n", "f", 0, {}});
    settings.actions.push_back({"a", "", {}});
    settings.last_session.files.push_back({"/x.pdf", 1});
    settings.combine_columns.widths = std::array<float, 5>{200, 200, 200, 200, 200};
    SettingsReader{services_}.restore(settings, text);
    EXPECT_TRUE(settings.custom_stamps.empty()) << text;
    EXPECT_TRUE(settings.actions.empty()) << text;
    EXPECT_EQ(settings.last_session, LastSession{}) << text;
    EXPECT_EQ(settings.combine_columns, CombineColumnLayout{}) << text;
    EXPECT_EQ(SettingsWriter{settings}.text(), untouched()) << text;
  }
}

// The first text wins whenever it is present, even when it does not parse: "broken{" is returned
// as it stands. The second counts only when the first is absent, and with neither there is no text
// rather than an empty one.
TEST_F(SettingsRestoreTest, StorageKeys) {
  EXPECT_EQ(stored_settings_text("{\"a\":1}", "{\"b\":1}"), "{\"a\":1}");
  EXPECT_EQ(stored_settings_text(std::nullopt, "{\"b\":1}"), "{\"b\":1}");
  EXPECT_EQ(stored_settings_text("broken{", "{\"b\":1}"), "broken{");
  EXPECT_EQ(stored_settings_text(std::nullopt, std::nullopt), std::nullopt);
}

struct EnumCase {
  const char* json;
  std::optional<ThemePreference> theme;  // none: unchanged (Light, light colours)
};

TEST_F(SettingsRestoreTest, ThemeNamesAreExact) {
  // A name counts as a string or as an object with exactly one key whose value is null. So
  // {"Dark":null} selects Dark, while a value of 1, a second key or an empty object leaves the
  // theme as it was.
  const EnumCase cases[] = {
      {R"({"theme":"Dark"})", ThemePreference::Dark},
      {R"({"theme":"dark"})", std::nullopt},
      {R"({"theme":{"Dark":null}})", ThemePreference::Dark},
      {R"({"theme":{"Dark":1}})", std::nullopt},
      {R"({"theme":{"Dark":null,"Light":null}})", std::nullopt},
      {R"({"theme":"System"})", ThemePreference::System},
      {R"({"theme":3})", std::nullopt},
      {R"({"theme":{}})", std::nullopt},
  };
  for (const auto& c : cases) {
    const GuiSettings s = restored_text(c.json);
    EXPECT_EQ(s.theme, c.theme.value_or(ThemePreference::Light)) << c.json;
    // An empty optional is unequal to Dark, so the skipped values expect light colours too.
    EXPECT_EQ(s.dark_colours, c.theme == ThemePreference::Dark) << c.json;
  }
  // Starts dark because false is the default and could not show whether the flag was left alone or
  // reset.
  GuiSettings dark;
  dark.dark_colours = true;
  SettingsReader{services_}.restore(dark, R"({"theme":"System"})");
  EXPECT_TRUE(dark.dark_colours);  // System leaves the colours to the window system
}

TEST_F(SettingsRestoreTest, PlainValues) {
  // Layout and zoom names are trimmed and matched without regard to case, so " TWO-UP " is TwoUp.
  // The language is only lower-cased: "AUTO" is taken here, but " de" with its leading space is
  // skipped in the next test.
  const GuiSettings s = restored(Json{{"default_mode", "sign"},
                                      {"default_layout", " TWO-UP "},
                                      {"highlight_fields", true},
                                      {"comments_panel_closed", true},
                                      {"reopen_last_session", true},
                                      {"flatten_fill_sign", true},
                                      {"default_zoom", " Fit-Page "},
                                      {"language", "AUTO"},
                                      {"javascript", false},
                                      {"date_format", "d mmmm yyyy"},
                                      {"date_language", "de"}});
  EXPECT_EQ(s.default_mode, WorkspaceMode::Sign);
  EXPECT_EQ(s.default_layout, PageLayout::TwoUp);
  EXPECT_TRUE(s.highlight_fields);
  EXPECT_TRUE(s.comments_panel_closed);
  EXPECT_TRUE(s.reopen_last_session);
  EXPECT_TRUE(s.flatten_fill_sign);
  EXPECT_EQ(s.default_zoom.kind, DefaultZoom::Kind::FitPage);
  EXPECT_EQ(s.language, "auto");
  // The record says whether JavaScript runs and the setting says whether it is off, so the value
  // is inverted on the way in.
  EXPECT_TRUE(s.javascript_disabled);
  EXPECT_EQ(s.date_format, "d mmmm yyyy");
  EXPECT_EQ(s.date_language, "de");
}

TEST_F(SettingsRestoreTest, ValuesOfTheWrongKindAreSkipped) {
  // These are near misses: "Sign" fails where "sign" is a mode, "true" is a string and not a
  // boolean, and 7% lies just below the smallest zoom. Skipping one key does not stop the reading
  // of the others.
  const GuiSettings s = restored(Json{{"default_mode", "Sign"},
                                      {"default_layout", "double"},
                                      {"highlight_fields", "true"},
                                      {"javascript", "false"},
                                      {"default_zoom", "7%"},
                                      {"language", " de"},
                                      {"date_language", "xx"},
                                      {"date_format", ""},
                                      {"author", " \t "}});
  EXPECT_EQ(SettingsWriter{s}.text(), untouched());
  EXPECT_FALSE(last_.author.has_value()) << "a blank author keeps the name the tools have";
}

TEST_F(SettingsRestoreTest, ZoomAndLanguageValues) {
  struct ZoomCase {
    const char* text;
    // Empty when the text is refused and the zoom keeps its default.
    std::optional<float> factor;
  };
  // The text is a percentage from 8 to 6400 with an optional sign, divided by 100: "150" gives
  // 1.5, and both " 8 % " and "6400" sit on a limit. Exponents are read, so "1e2" is 100 percent,
  // but "nan" is not a zoom.
  for (const auto& c :
       {ZoomCase{"150%", 1.5F}, ZoomCase{"150", 1.5F}, ZoomCase{"6400", 64.0F}, ZoomCase{" 8 % ", 0.08F},
        ZoomCase{"7%", std::nullopt}, ZoomCase{"6401", std::nullopt}, ZoomCase{"%", std::nullopt},
        ZoomCase{"150%%", std::nullopt}, ZoomCase{"nan", std::nullopt}, ZoomCase{"1e2", 1.0F}}) {
    const GuiSettings s = restored(Json{{"default_zoom", c.text}});
    if (c.factor) {
      EXPECT_EQ(s.default_zoom.kind, DefaultZoom::Kind::Custom) << c.text;
      EXPECT_FLOAT_EQ(s.default_zoom.factor, *c.factor) << c.text;
    } else {
      EXPECT_EQ(s.default_zoom, DefaultZoom{}) << c.text;
    }
  }
  // The code is stored in lower case. One that is not offered, such as "pt", leaves "auto" in
  // place.
  EXPECT_EQ(restored(Json{{"language", "ZH-hans"}}).language, "zh-hans");
  EXPECT_EQ(restored(Json{{"language", "pt"}}).language, "auto");
}

// Two kinds of bad entry are treated differently: a well-formed one whose file is gone is dropped
// alone, while a malformed one makes the reader refuse the whole list.
TEST_F(SettingsRestoreTest, RecentFilesAreAStrictListOfFilesStillThere) {
  const std::string path = existing_.string();
  const Json good = {{"name", "a.pdf"}, {"path", path}, {"pages", 3}, {"size", 10}};
  const Json gone = {{"name", "b.pdf"}, {"path", path + ".gone"}, {"pages", 1}, {"size", 1}};
  // An entry may also be an array with its fields in the order name, path, pages, size.
  const Json as_array = Json::array({"c.pdf", path, 2, 20});
  GuiSettings s = restored(Json{{"recent", {good, gone, as_array}}});
  ASSERT_EQ(s.recent.size(), 2U);
  EXPECT_EQ(s.recent[0], (RecentFile{"a.pdf", path, 3, 10}));
  EXPECT_EQ(s.recent[1], (RecentFile{"c.pdf", path, 2, 20}));
  // A missing field, a field too many, a negative count, a fraction and a bare string each count
  // as malformed.
  for (const Json& bad : {Json{{"name", "x"}, {"path", path}, {"pages", 1}}, Json::array({"c.pdf", path, 2, 20, 0}),
                          Json{{"name", "x"}, {"path", path}, {"pages", -1}, {"size", 1}},
                          Json{{"name", "x"}, {"path", path}, {"pages", 1.5}, {"size", 1}}, Json("x")}) {
    GuiSettings before;
    before.recent.push_back({"kept", "/kept", 1, 1});
    // The bad entry comes last, so this also shows that the three good ones read before it are not
    // kept.
    SettingsReader{services_}.restore(before, Json{{"recent", {good, good, good, bad}}}.dump());
    ASSERT_EQ(before.recent.size(), 1U) << bad.dump();
    EXPECT_EQ(before.recent[0].name, "kept");
  }
}

TEST_F(SettingsRestoreTest, LastSession) {
  Json files = Json::array();
  for (int i = 0; i < 70; ++i) files.push_back({{"path", "/f" + std::to_string(i)}, {"page", i}});
  LastSession session = restored(Json{{"last_session", {{"files", files}, {"active", ""}}}}).last_session;
  // Of 70 files the first 64 are kept, so the last one is /f63.
  ASSERT_EQ(session.files.size(), 64U);
  EXPECT_EQ(session.files[63], (SessionFile{"/f63", 63}));
  // An empty string is a value of its own here and is kept apart from no active file.
  EXPECT_EQ(session.active, "");
  session =
      restored(Json{{"last_session",
                     {{"files", Json::array({Json{{"path", "/a"}, {"page", -1}}, Json{{"path", "/b"}, {"page", "2"}},
                                             Json{{"path", ""}}, Json{{"page", 1}}, Json("/c"), Json{{"path", "/d"}}})},
                      {"active", 5}}}})
          .last_session;
  // A page that is negative, not a number or missing becomes 0, and the file stays. An entry
  // without a usable path is dropped, which leaves three of the six. An active value that is not a
  // string counts as none.
  EXPECT_EQ(session.files, (std::vector<SessionFile>{{"/a", 0}, {"/b", 0}, {"/d", 0}}));
  EXPECT_EQ(session.active, std::nullopt);
}

TEST_F(SettingsRestoreTest, PinnedFolders) {
  Json folders = Json::array({"/a", "/b/", "/b", 5, "relative", "/c", "/d", "/e", "/f", "/g", "/h", "/i", "/j"});
  GuiSettings s = restored(Json{{"pinned_folders", folders}});
  // The trailing slash goes first, so "/b/" becomes "/b" and the following "/b" is a duplicate.
  // The limit of eight counts folders kept, not entries read: "/h" is the eleventh entry and still
  // fits, "/i" does not.
  EXPECT_EQ(s.pinned_folders, (std::vector<std::string>{"/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h"}));
  EXPECT_TRUE(last_.pinned_folders);
  GuiSettings before;
  before.pinned_folders = {"/x"};
  // The flag separates an empty list, which is read and clears the folders, from a value that is
  // no list, which leaves them alone.
  last_ = SettingsReader{services_}.restore(before, R"({"pinned_folders":[]})");
  EXPECT_TRUE(before.pinned_folders.empty());
  EXPECT_TRUE(last_.pinned_folders);
  before.pinned_folders = {"/x"};
  last_ = SettingsReader{services_}.restore(before, R"({"pinned_folders":"/y"})");
  EXPECT_EQ(before.pinned_folders, std::vector<std::string>{"/x"});
  EXPECT_FALSE(last_.pinned_folders);
  // Trimming must not turn the root into an empty path, so " / " becomes "/", and "//" stays as it
  // is.
  EXPECT_EQ(restored(Json{{"pinned_folders", {" / ", "//"}}}).pinned_folders, (std::vector<std::string>{"/", "//"}));
}

TEST_F(SettingsRestoreTest, CombineColumns) {
  using Order = std::array<CombineColumn, 5>;
  using enum CombineColumn;
  auto layout =
      restored(
          Json{{"combine_columns",
                {{"order", {"size", "name", "pages", "modified", "warnings"}}, {"widths", {10, 10, 10, 10, 10000}}}}})
          .combine_columns;
  EXPECT_EQ(layout.order, (Order{Size, Name, Pages, Modified, Warnings}));
  // Widths out of range are moved to the nearest limit instead of refused: 10 rises to 120, 110,
  // 60 and 80 in the first four slots, and 10000 falls to 4000.
  EXPECT_EQ(layout.widths, (std::array<float, 5>{120, 110, 60, 80, 4000}));
  // An order counts only if it names each of the five columns once, in lower case. A duplicate, a
  // missing column, "Name" or a lone string brings back the default order, without costing the
  // widths beside it.
  for (const Json& order :
       {Json{"name", "name", "pages", "size", "modified"}, Json{"name", "pages", "size", "modified"},
        Json{"Name", "pages", "size", "modified", "warnings"}, Json("name")}) {
    layout = restored(Json{{"combine_columns", {{"order", order}, {"widths", {200, 200.5, 200, 200, 200}}}}})
                 .combine_columns;
    EXPECT_EQ(layout.order, CombineColumnLayout{}.order) << order.dump();
    EXPECT_EQ(layout.widths, (std::array<float, 5>{200, 200.5F, 200, 200, 200})) << order.dump();
  }
  // The widths stand or fall together: a wrong count, a string or a number too large for a float,
  // such as 1e39, leaves none set. The order beside them is still taken.
  for (const Json& widths : {Json{1, 2, 3, 4}, Json{1, 2, 3, 4, 1e39}, Json{1, 2, 3, 4, "5"}, Json(nullptr)}) {
    layout = restored(Json{{"combine_columns",
                            {{"order", {"warnings", "modified", "size", "pages", "name"}}, {"widths", widths}}}})
                 .combine_columns;
    EXPECT_EQ(layout.widths, std::nullopt) << widths.dump();
    EXPECT_EQ(layout.order, (Order{Warnings, Modified, Size, Pages, Name}));
  }
}

TEST_F(SettingsRestoreTest, AuthorIsTrimmedAndCut) {
  (void)restored(Json{{"author", "  Ada Lovelace \n"}});
  // The author comes back in the result and not in the settings, so the caller has to pass it on.
  EXPECT_EQ(last_.author, "Ada Lovelace");
  std::string long_name;
  for (int i = 0; i < 250; ++i) long_name += "é";
  (void)restored(Json{{"author", " " + long_name}});
  ASSERT_TRUE(last_.author.has_value());
  // The limit counts characters, not bytes, so no character is split. Trimming comes before
  // cutting: otherwise the leading space would use up one place and leave 199 characters, or 398
  // bytes.
  EXPECT_EQ(last_.author->size(), 400U);  // 200 two-byte characters
}

TEST_F(SettingsRestoreTest, SignatureKeysWriteOneSlotAndTheLaterWins) {
  // An empty list is a drawn signature without strokes, not a missing one.
  EXPECT_TRUE(
      std::get<SignatureMarkKind::Drawn>(*restored(Json{{"signature", Json::array()}}).signature).strokes.empty());
  auto s = restored(Json{{"signature", {{{1, 2}, {3.5, 4}}}}});
  EXPECT_EQ(std::get<SignatureMarkKind::Drawn>(*s.signature).strokes,
            (std::vector<SignatureStroke>{{{1, 2}, {3.5F, 4}}}));
  // 1e39 does not fit a float, and a point needs exactly two numbers. One bad point costs the
  // whole signature.
  EXPECT_FALSE(restored(Json{{"signature", {{{1e39, 0}}}}}).signature.has_value());
  EXPECT_FALSE(restored(Json{{"signature", {{{1, 2, 3}}}}}).signature.has_value());
  EXPECT_FALSE(restored(Json{{"signature", {{{1}}}}}).signature.has_value());
  s = restored(Json{{"signature", {{{1, 2}}}}, {"signature_text", " J. Doe "}});
  // The text is stored with its spaces, although one made of nothing but spaces is refused below.
  EXPECT_EQ(std::get<SignatureMarkKind::Typed>(*s.signature).text, " J. Doe ");
  EXPECT_FALSE(restored(Json{{"signature_text", "  "}}).signature.has_value());
  // "\x89PNG" in Base64.
  s = restored(Json{{"signature_text", "J"}, {"signature_image", {{"Image", "iVBORw=="}}}});
  // The picture wins over the text although sorting puts signature_image before signature_text in
  // the record. Precedence therefore comes from the reader: strokes, then text, then picture.
  ASSERT_TRUE(std::holds_alternative<SignatureMarkKind::Image>(*s.signature));
  EXPECT_EQ(std::get<SignatureMarkKind::Image>(*s.signature).image.png.size(), 4U);
  // This key takes pictures only, whereas initials has a single key whose object names the kind.
  EXPECT_FALSE(restored(Json{{"signature_image", {{"Typed", "J"}}}}).signature.has_value());
  EXPECT_EQ(std::get<SignatureMarkKind::Typed>(*restored(Json{{"initials", {{"Typed", "J"}}}}).initials).text, "J");
  EXPECT_FALSE(restored(Json{{"initials", "Typed"}}).initials.has_value());
  EXPECT_FALSE(restored(Json{{"initials", {{"Image", "R0lGODlh"}}}}).initials.has_value());  // a GIF
  EXPECT_FALSE(restored(Json{{"initials", {{"Image", "iVBORw="}}}}).initials.has_value());   // not canonical
  EXPECT_FALSE(restored(Json{{"initials", {{"Image", "iVBORx=="}}}}).initials.has_value());  // stray bits
}

TEST_F(SettingsRestoreTest, OversizedImageIsRefusedBeforeDecoding) {
  int decoded = 0;
  // The lambda refers to the local counter while services_ outlives it, so nothing may restore
  // after this body returns.
  services_.decode_signature_image = [&](std::span<const std::uint8_t> bytes) {
    ++decoded;
    return fake_png_decoder(bytes);
  };
  // Past the limit but otherwise a valid Base64 text of a picture the decoder would take.
  std::string text = "iVBORwAA" + std::string(5'592'412 - 8, 'A');
  EXPECT_FALSE(restored(Json{{"initials", {{"Image", text}}}}).initials.has_value());
  // The count proves that the length of the text alone led to the refusal, before the decoder was
  // called.
  EXPECT_EQ(decoded, 0);
  // Removing one group of four characters keeps the Base64 valid and lands on the longest accepted
  // text: 1398102 groups, or 4194306 bytes.
  text.resize(5'592'408);
  EXPECT_TRUE(restored(Json{{"initials", {{"Image", text}}}}).initials.has_value());
  EXPECT_EQ(decoded, 1);
}

TEST_F(SettingsRestoreTest, DigitalIdsAreAStrictList) {
  const Json id = {{"path", "/ids/me.p12"}, {"name", "Me"}, {"issuer", "CA"}, {"email", "me@x"}, {"expires", "2030"}};
  // The array form has the order path, name, issuer, email, expires. Unlike recent files, these
  // paths are not looked up: neither file is created here, yet both entries are kept.
  auto s = restored(Json{{"digital_ids", {id, Json::array({"/b.pfx", "B", "CA", "", "2031"})}}});
  ASSERT_EQ(s.digital_ids.size(), 2U);
  EXPECT_EQ(s.digital_ids[1], (DigitalIdEntry{"/b.pfx", "B", "CA", "", "2031"}));
  GuiSettings before;
  before.digital_ids.push_back({"/kept", "", "", "", ""});
  // The second entry has only a path, and that refuses the good first one with it.
  SettingsReader{services_}.restore(before, Json{{"digital_ids", {id, {{"path", "/x"}}}}}.dump());
  ASSERT_EQ(before.digital_ids.size(), 1U);
  EXPECT_EQ(before.digital_ids[0].path, "/kept");
}

TEST_F(SettingsRestoreTest, CustomStampsAreALenientList) {
  const Json first = {{"category", "Mine"}, {"name", "A"}, {"file", "a.png"}, {"data", "AAEC"}};
  const Json no_data = {{"category", "Mine"}, {"name", "B"}, {"file", "b.png"}, {"page", 0}};
  const Json third = Json::array({"Mine", "C", "c.pdf", 2, "AA=="});
  const auto stamps = restored(Json{{"custom_stamps",
                                     {first, no_data, third, Json::array({"Mine", "D", "d.pdf", 2}), 7,
                                      Json{{"category", "M"}, {"name", "E"}, {"file", "e"}, {"data", "!!!!"}}}}})
                          .custom_stamps;
  // Two of six entries survive. Data is required and must decode, and the array form needs its
  // five fields, but each failure costs only its own stamp.
  ASSERT_EQ(stamps.size(), 2U);
  EXPECT_EQ(stamps[0].name, "A");
  // The first stamp names no page and gets page 0.
  EXPECT_EQ(stamps[0].page, 0U);
  EXPECT_EQ(std::vector<std::uint8_t>(stamps[0].data.span().begin(), stamps[0].data.span().end()),
            (std::vector<std::uint8_t>{0, 1, 2}));
  EXPECT_EQ(stamps[1].name, "C");
  EXPECT_EQ(stamps[1].page, 2U);
  EXPECT_EQ(stamps[1].data.size(), 1U);
}

TEST_F(SettingsRestoreTest, SavedActions) {
  // nlohmann reads a braced list as an object when each item is a pair starting with a string. The
  // items that are not such pairs keep these steps an array.
  const Json actions = {
      {{"name", "Publish"},
       {"steps",
        {{"add_watermark", "DRAFT"}, {"frobnicate", ""}, {"sanitize", "ignored"}, Json::array(), {7}, {"set_title"}}}},
      {{"name", 5}, {"steps", Json::array()}},
      {{"name", "Empty"}, {"steps", Json::array()}, {"description", "Nothing"}},
      {{"name", "No steps"}},
      Json::object(),
  };
  const auto read = restored(Json{{"actions", actions}}).actions;
  // An action needs a name that is a string and a list of steps, though the list may be empty. Two
  // of the five qualify.
  ASSERT_EQ(read.size(), 2U);
  // Bad steps are dropped without losing the action. Sanitize takes no text, so "ignored" is
  // discarded, and set_title without a text gets an empty one.
  EXPECT_EQ(
      read[0],
      (ActionPreset{
          "Publish",
          "",
          {{ActionStepKind::AddWatermark, "DRAFT"}, {ActionStepKind::Sanitize, ""}, {ActionStepKind::SetTitle, ""}},
          false}));
  EXPECT_EQ(read[1], (ActionPreset{"Empty", "Nothing", {}, false}));
}

TEST_F(SettingsRestoreTest, TrustedCertificates) {
  // Three bytes cannot be a whole certificate, so restoring must go by the BEGIN and END lines and
  // not by the content.
  const std::string pem = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
  GuiSettings before;
  before.trusted_certificates = {pem};
  // An empty list is a list read, which empties the engine's; a bad one or none leaves it alone.
  EXPECT_TRUE(SettingsReader{services_}.restore(before, R"({"trusted":[]})").trusted);
  EXPECT_TRUE(before.trusted_certificates.empty());
  before.trusted_certificates = {pem};
  EXPECT_FALSE(SettingsReader{services_}.restore(before, R"({"trusted":[42]})").trusted);
  EXPECT_FALSE(SettingsReader{services_}.restore(before, R"({"trusted":{}})").trusted);
  EXPECT_FALSE(SettingsReader{services_}.restore(before, R"({})").trusted);
  // None of the three refused records has touched the list.
  EXPECT_EQ(before.trusted_certificates.size(), 1U);
  const auto s = restored(Json{{"trusted", {pem + pem, "no certificate"}}});
  // One string holding two blocks is split into two entries, and equal ones are both kept. A
  // string without a block adds nothing and does not spoil the list.
  EXPECT_EQ(s.trusted_certificates, (std::vector<std::string>{pem, pem}));
  EXPECT_TRUE(restored(Json{{"trusted", {"no certificate"}}}).trusted_certificates.empty());
}

TEST_F(SettingsRestoreTest, LaterDuplicateKeyCounts) {
  // Written as raw text because a Json object cannot hold the same key twice.
  EXPECT_EQ(restored_text(R"({"theme":"Dark","theme":"System"})").theme, ThemePreference::System);
}

TEST_F(SettingsRestoreTest, DeepNestingIsNoCrash) {
  // A reader that recursed without a limit would need 20000 stack frames here. Only a normal
  // return and the absence of a signature are checked, not whether the text as a whole was read.
  const std::string deep = "{\"signature\":" + std::string(20000, '[') + std::string(20000, ']') + "}";
  EXPECT_FALSE(restored_text(deep).signature.has_value());
}

}  // namespace
}  // namespace quirelet::ui
