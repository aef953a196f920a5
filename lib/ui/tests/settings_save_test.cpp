// Writing the settings record, and reading back what was written.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "quirelet/base/base64.hpp"
#include "quirelet/ui/settings/settings_io.hpp"

namespace quirelet::ui {
namespace {

using Json = nlohmann::json;

TEST(SettingsSave, FreshRecord) {
  // The author is passed beside the settings because it is not one of their fields.
  const std::string text = SettingsWriter{GuiSettings{}, "Guest"}.text();
  // Keys are written in alphabetical order without whitespace, so equal settings give equal texts.
  // The round trip below relies on that.
  EXPECT_TRUE(text.starts_with(
      R"({"actions":[],"author":"Guest","combine_columns":{"order":["name","pages","size","modified","warnings"],"widths":null},)"))
      << text;
  EXPECT_TRUE(text.ends_with(R"("trusted":[]})")) << text;
  // This can cover the whole text only because no default value contains a space.
  EXPECT_EQ(text.find(' '), std::string::npos);
  const Json record = Json::parse(text);
  EXPECT_EQ(record.size(), 25U);
  for (const char* key :
       {"signature", "signature_image", "signature_text", "initials", "date_language", "last_session"}) {
    // Unset values are written as null and not left out. The lookup depends on it too, since
    // operator[] on a const Json requires the key to exist.
    EXPECT_TRUE(record[key].is_null()) << key;
  }
  EXPECT_EQ(record["date_format"], "m/d/yyyy");
  EXPECT_EQ(record["default_zoom"], "fit-width");
  EXPECT_EQ(record["theme"], "Light");
  EXPECT_EQ(record["language"], "auto");
  EXPECT_EQ(record["javascript"], true);
}

// Sets values whose written form differs from the one in memory, then checks each form in the
// parsed record.
TEST(SettingsSave, ValuesInTheirWrittenForms) {
  GuiSettings s;
  s.reopen_last_session = true;
  s.default_zoom = {DefaultZoom::Kind::Custom, 0.333F};
  s.signature = SignatureMarkKind::Typed{"J. Doe"};
  s.initials = SignatureMarkKind::Drawn{{{{0.1F, 2}, {3, 4}}}};
  // Entries whose path starts with "windows:" or "keychain:" are not written, so only the one with
  // a file path reaches the record.
  s.digital_ids = {{"windows:ABCD", "Store", "", "", ""},
                   {"keychain:x", "K", "", "", ""},
                   {"/ids/me.p12", "Me", "CA", "m@x", "2030"}};
  s.combine_columns.widths = std::array<float, 5>{120, std::nanf(""), 60, 80, 100};
  s.actions = {{"A", "d", {{ActionStepKind::AddFooter, "foot"}, {ActionStepKind::Sanitize, "stray"}}, false}};
  s.custom_stamps = {{"C", "N", "f.png", 3, base::SharedBytes(std::vector<std::uint8_t>{0xFF, 0x00})}};
  const Json record = Json::parse(SettingsWriter{s}.text());
  // With reopening on, the session is written even when it has no files; with it off, the key is
  // null.
  EXPECT_EQ(record["last_session"], Json::parse(R"({"active":null,"files":[]})"));
  // 0.333 is 33.3 percent and is written as a whole number.
  EXPECT_EQ(record["default_zoom"], "33%");
  EXPECT_EQ(record["signature_text"], "J. Doe");
  EXPECT_TRUE(record["signature"].is_null());
  EXPECT_TRUE(record["signature_image"].is_null());
  // 0.1F is widened to a double before writing, which shows the float's real value.
  EXPECT_EQ(record["initials"].dump(), R"({"Drawn":[[[0.10000000149011612,2.0],[3.0,4.0]]]})");
  ASSERT_EQ(record["digital_ids"].size(), 1U);
  EXPECT_EQ(record["digital_ids"][0]["path"], "/ids/me.p12");
  // JSON has no NaN, so that width becomes null while the other four keep their places.
  EXPECT_EQ(record["combine_columns"]["widths"].dump(), "[120.0,null,60.0,80.0,100.0]");
  // Sanitize takes no text, so the stray one is written as an empty string.
  EXPECT_EQ(record["actions"].dump(),
            R"([{"description":"d","name":"A","steps":[["add_footer","foot"],["sanitize",""]]}])");
  EXPECT_EQ(record["custom_stamps"][0]["data"], "/wA=");
  EXPECT_EQ(record["custom_stamps"][0]["page"], 3);
}

TEST(SettingsSave, SessionOfAtMostSixtyFourFiles) {
  GuiSettings s;
  s.reopen_last_session = true;
  for (int i = 0; i < 70; ++i) s.last_session.files.push_back({"/f" + std::to_string(i), 0});
  s.last_session.active = "/f3";
  const Json record = Json::parse(SettingsWriter{s}.text());
  // The writer applies the same limit of 64 as the reader, so a saved session is not shortened
  // further on restore.
  EXPECT_EQ(record["last_session"]["files"].size(), 64U);
  EXPECT_EQ(record["last_session"]["active"], "/f3");
  s.reopen_last_session = false;
  // The 70 files are still in the settings; the switch alone decides whether they are written.
  EXPECT_TRUE(Json::parse(SettingsWriter{s}.text())["last_session"].is_null());
}

TEST(SettingsSave, ZoomTextsRoundHalvesAwayFromZero) {
  EXPECT_EQ(format_default_zoom({DefaultZoom::Kind::Custom, 1.25F}), "125%");
  // 0.125 is exact in binary, so this is a true half: 12.5 goes to 13, where rounding to even
  // would give 12.
  EXPECT_EQ(format_default_zoom({DefaultZoom::Kind::Custom, 0.125F}), "13%");
  // The factor counts only for a custom zoom, so the 3 is ignored.
  EXPECT_EQ(format_default_zoom({DefaultZoom::Kind::FitPage, 3}), "fit-page");
}

TEST(SettingsSave, WhatIsWrittenReadsBack) {
  GuiSettings s;
  s.combine_columns = {{CombineColumn::Warnings, CombineColumn::Name, CombineColumn::Pages, CombineColumn::Size,
                        CombineColumn::Modified},
                       std::array<float, 5>{130.5F, 110, 60, 80, 100}};
  // The path has to exist, because restoring drops recent files that are gone; the root directory
  // does.
  s.recent = {{"a.pdf", "/", 3, 1234}};
  s.reopen_last_session = true;
  s.last_session = {{{"/a.pdf", 2}, {"/b.pdf", 0}}, "/b.pdf"};
  s.pinned_folders = {"/home/u/Scans", "/srv"};
  s.theme = ThemePreference::Dark;
  // Has to agree with the theme: the reader derives the flag from Dark.
  s.dark_colours = true;
  s.default_mode = WorkspaceMode::Convert;
  s.default_layout = PageLayout::Single;
  s.highlight_fields = true;
  s.comments_panel_closed = true;
  s.default_zoom = {DefaultZoom::Kind::Custom, 1.5F};
  s.language = "uk";
  s.flatten_fill_sign = true;
  s.date_format = "d mmmm yyyy";
  s.date_language = "ja";
  // The second stroke is empty and must survive the trip.
  s.signature = SignatureMarkKind::Drawn{{{{1, 2}, {3, 4}}, {}}};
  s.initials = SignatureMarkKind::Typed{"AL"};
  s.digital_ids = {{"/ids/me.p12", "Me", "CA", "m@x", "2030"}};
  s.certificate_store = "/home/u/Digital IDs";
  s.custom_stamps = {{"C", "N", "f.png", 1, base::SharedBytes(std::vector<std::uint8_t>{1, 2, 3, 4})}};
  s.actions = {{"A", "d", {{ActionStepKind::RunJavascript, "app.alert(1)"}, {ActionStepKind::Sanitize, ""}}, false}};
  s.javascript_disabled = true;
  s.trusted_certificates = {"-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n"};

  const std::string text = SettingsWriter{s, "Ада"}.text();
  GuiSettings back;
  const auto result = SettingsReader{default_settings_services()}.restore(back, text);
  EXPECT_TRUE(result.read);
  ASSERT_TRUE(result.author.has_value());
  // Equal texts cover each written key at once, but a value the writer lost would be missing from
  // both. The comparisons below therefore check fields directly.
  EXPECT_EQ((SettingsWriter{back, *result.author}.text()), text);
  EXPECT_EQ(back.recent, s.recent);
  EXPECT_EQ(back.last_session, s.last_session);
  EXPECT_EQ(back.combine_columns, s.combine_columns);
  EXPECT_EQ(back.actions, s.actions);
  EXPECT_TRUE(back.dark_colours);
  EXPECT_EQ(back.certificate_store, s.certificate_store);
}

TEST(Base64, CanonicalOnly) {
  EXPECT_EQ(base::base64_encode(std::vector<std::uint8_t>{}), "");
  EXPECT_EQ(base::base64_encode(std::vector<std::uint8_t>{'f', 'o', 'o', 'b'}), "Zm9vYg==");
  // Each byte sequence has exactly one accepted text, so decoding and encoding again cannot change
  // it.
  EXPECT_EQ(base::base64_decode("Zm9vYg=="), (std::vector<std::uint8_t>{'f', 'o', 'o', 'b'}));
  EXPECT_EQ(base::base64_decode("Zm9vYmE="), (std::vector<std::uint8_t>{'f', 'o', 'o', 'b', 'a'}));
  // An empty text decodes to no bytes, which is a success and not the empty optional of a failure.
  EXPECT_EQ(base::base64_decode(""), std::vector<std::uint8_t>{});
  // The cases are a missing pad, leftover bits that are not zero, padding inside or in excess, a
  // space, text after the padding, padding alone and the URL alphabet.
  for (const char* bad : {"Zm9vYg=", "Zm9vYh==", "Zm9=Yg==", "Zm9vY===", "Zm 9vYg==", "Zm9vYg==Zm9v", "====", "-_=="}) {
    EXPECT_EQ(base::base64_decode(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace quirelet::ui
