// The engine clock, its date texts, new files dated by it, split plans and password rules.
#include "quirelet/engine/engine_clock.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

#include "quirelet/cos/writer.hpp"
#include "quirelet/engine/new_documents.hpp"
#include "quirelet/engine/password_rules.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

// 1700000000 is 22:13:20 UTC on 14 November 2023. A fixed clock is read as UTC, so the text ends
// in Z and the result is the same on every machine.
TEST(EngineClock, AFixedClockGivesItsDateWhateverTheTimeZone) {
  Engine engine;
  engine.clock = [] { return std::uint64_t{1700000000}; };
  EXPECT_EQ(current_local_date(engine), (LocalDate{2023, 11, 14}));
  EXPECT_EQ(engine.now_seconds(), 1700000000u);
  EXPECT_EQ(local_pdf_date_now(engine), "D:20231114221320Z");
  // The clock is asked anew on each call, so replacing it takes effect at once. Zero is a real
  // time, the start of 1970, and not a sign for "no clock".
  engine.clock = [] { return std::uint64_t{0}; };
  EXPECT_EQ(local_pdf_date_now(engine), "D:19700101000000Z");
}

// SOURCE_DATE_EPOCH fixes every engine made while it is set; anything but plain digits that fit
// leaves the system clock.
TEST(EngineClock, SourceDateEpochFixesTheClockOfNewEngines) {
  const struct {
    const char* value;
    // The time the engine must report, or nullopt when the text is rejected and the clock stays
    // unset. The last text has twenty digits and is above the largest 64-bit value.
    std::optional<std::uint64_t> seconds;
  } cases[] = {{"1781870400", 1781870400}, {"0", 0},
               {"", std::nullopt},         {"-5", std::nullopt},
               {"+5", std::nullopt},       {" 5", std::nullopt},
               {"12a", std::nullopt},      {"99999999999999999999", std::nullopt}};
  for (const auto& c : cases) {
    // The variable must be set before the engine is made. The final 1 lets each pass overwrite the
    // value of the one before.
    ASSERT_EQ(::setenv("SOURCE_DATE_EPOCH", c.value, 1), 0);
    const Engine engine;
    EXPECT_EQ(static_cast<bool>(engine.clock), c.seconds.has_value()) << c.value;
    if (c.seconds) {
      EXPECT_EQ(engine.current_time(), c.seconds) << c.value;
    }
  }
  ASSERT_EQ(::setenv("SOURCE_DATE_EPOCH", "1781870400", 1), 0);
  EXPECT_EQ(local_pdf_date_now(Engine{}), "D:20260619120000Z");
  // The environment belongs to the whole process, so the variable is removed again; otherwise
  // engines made by later tests would keep the fixed time.
  ASSERT_EQ(::unsetenv("SOURCE_DATE_EPOCH"), 0);
  EXPECT_FALSE(Engine{}.clock);
}

TEST(EngineClock, LocalDatesAndOffsets) {
  // 03:00 UTC five hours west of UTC is still the day before.
  EXPECT_EQ(local_date_of(1700017200, -5 * 3600), (LocalDate{2023, 11, 14}));
  // The text shows local time followed by its offset: second 0 at 5:30 east is 05:30, and at three
  // hours west it is 21:00 on the last day of 1969.
  EXPECT_EQ(local_pdf_date({0, 5 * 3600 + 30 * 60}), "D:19700101053000+05'30'");
  EXPECT_EQ(local_pdf_date({0, -3 * 3600}), "D:19691231210000-03'00'");
}

TEST(EngineClock, StampTimeTexts) {
  // 2024-03-05 14:07 and 00:15 local time.
  constexpr std::int64_t kMarch5 = 1709596800;
  // Blanks around the name are trimmed, and 14:07 becomes 2:07 pm.
  EXPECT_EQ(stamp_time_text_at({kMarch5 + 14 * 3600 + 7 * 60, 0}, "  Ann Lee  "),
            "By Ann Lee at 2:07 pm, Mar 05, 2024");
  // Without a name the "By" part is dropped, and the hour after midnight is written as 12 am.
  EXPECT_EQ(stamp_time_text_at({kMarch5 + 15 * 60, 0}, ""), "at 12:15 am, Mar 05, 2024");
}

// Saves a new document and loads it back, so the date is checked in the written bytes and not in
// memory.
TEST(NewDocuments, NewFilesCarryTheClocksDate) {
  const auto bytes = save_new_document([] { return std::uint64_t{1700000000}; }, cos::CosDocument::create());
  ASSERT_TRUE(bytes) << bytes.error().describe();
  const auto loaded = cos::load_document(*bytes, std::nullopt, cos::kMaxDocumentDecodeLimit);
  ASSERT_TRUE(loaded);
  const auto info = loaded->trailer().get_reference("Info");
  ASSERT_TRUE(info);
  const cos::ObjectRef dict = loaded->get_object(info->number);
  ASSERT_NE(dict->as_dictionary(), nullptr);
  const cos::CosObject* date = dict->as_dictionary()->get("ModDate");
  ASSERT_NE(date, nullptr);
  ASSERT_NE(date->as_string(), nullptr);
  EXPECT_EQ(date->as_string()->view(), cos::format_pdf_date(1700000000));
}

// Ranges count pages from 0 and leave out their end, so three pages in steps of two give 0 to 2
// and a shorter 2 to 3.
TEST(NewDocuments, SplitPlansCoverEveryPageInOrder) {
  using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
  EXPECT_EQ(plan_split_ranges(3, EveryPages{2}), (Ranges{{0, 2}, {2, 3}}));
  // A step of zero acts as one.
  EXPECT_EQ(plan_split_ranges(3, EveryPages{0}), (Ranges{{0, 1}, {1, 2}, {2, 3}}));
  // Cuts are sorted and repeats merged; 0, 5 and 9 drop out because they don't fall inside the
  // five pages, which leaves cuts at 1 and 3.
  EXPECT_EQ(plan_split_ranges(5, AtPages{{0, 3, 3, 9, 5, 1}}), (Ranges{{0, 1}, {1, 3}, {3, 5}}));
  EXPECT_EQ(plan_split_ranges(4, AtPages{}), (Ranges{{0, 4}}));
}

TEST(PasswordRules, SettingsAreCheckedInOrder) {
  struct Case {
    ProtectionSettings settings;
    std::string text;  // empty: accepted
  };
  // Two empty passwords are reported as equal, not as empty, so that comparison comes first. A tab
  // is refused like a non-ASCII letter at the older levels, while AES-256 takes the accented one.
  const std::vector<Case> cases = {
      {{}, "enter a password to open the document, a permissions password, or both"},
      {{.open_password = "", .permissions_password = ""},
       "the open password and the permissions password must be different"},
      {{.open_password = ""}, "passwords can't be empty"},
      {{.open_password = "caf\xc3\xa9", .compatibility = EncryptionLevel::Aes128},
       "this compatibility level supports only plain ASCII passwords; use AES-256 (Acrobat X and later)"},
      {{.open_password = "a\tb", .compatibility = EncryptionLevel::Rc4_40},
       "this compatibility level supports only plain ASCII passwords; use AES-256 (Acrobat X and later)"},
      {{.open_password = "caf\xc3\xa9", .compatibility = EncryptionLevel::Aes256}, ""},
  };
  for (const Case& c : cases) {
    const auto checked = check_password_settings(c.settings);
    if (c.text.empty()) {
      EXPECT_TRUE(checked);
    } else {
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error().describe(), c.text);
    }
  }
}

TEST(PasswordRules, PermissionBits) {
  // 2852 is 0xB24. It holds 0x20 and 0x100 but neither 0x8 nor 0x400.
  EXPECT_EQ(permission_flags({.permissions_password = "o",
                              .printing = PrintingPermission::High,
                              .changes = ChangesPermission::CommentFillSign,
                              .copying = false,
                              .accessibility = true}),
            2852u);
  // With no permissions password the restrictions are ignored and all bits are set.
  EXPECT_EQ(
      permission_flags({.printing = PrintingPermission::None, .changes = ChangesPermission::None, .copying = false}),
      0xFFFFFFFFu);
}

}  // namespace
}  // namespace quirelet::engine
