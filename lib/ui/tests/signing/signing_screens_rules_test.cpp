// The signing screens' rules without a window: the proposed file name, the appearance preview's
// lines and the options a Sign hands the engine, a new self-signed ID from the form to its file,
// the digital-ID list's entries, the certificate viewer's rows and trust cases, and the
// Signatures panel's menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "quirelet/sign/certificate.hpp"
#include "quirelet/sign/pkcs12.hpp"
#include "quirelet/sign/self_signed.hpp"
#include "quirelet/testing/testing.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "signing/certificate_viewer_rules.hpp"
#include "signing/digital_id_rules.hpp"
#include "signing/signature_panel_rules.hpp"
#include "signing/signing_rules.hpp"
#include "window_harness.hpp"

namespace quirelet::gui {
namespace {

namespace fs = std::filesystem;

// 2026-03-01 12:30:45 UTC.
constexpr std::uint64_t kNow = 1772368245;

// Leaves every other field at its default, so a test adds only the country, organization or email
// it needs. The name is passed on untrimmed because the trimming rules are among the things
// tested.
DigitalIdSetup form(std::string name, std::string password, std::string confirm) {
  DigitalIdSetup setup;
  setup.name = std::move(name);
  setup.password = std::move(password);
  setup.confirm_password = std::move(confirm);
  setup.key_kind = 3;  // P-256 keeps the tests quick
  return setup;
}

// Takes kNow as the clock for every ID, which makes serials and validity dates repeatable. The
// setup is taken by value, so callers can pass a temporary from form() or reuse their own. The
// error text is read only when the expectation fails, so error() is not called on a result that
// holds a value.
NewDigitalId made(DigitalIdSetup setup) {
  auto id = make_new_digital_id(setup, kNow);
  EXPECT_TRUE(id.has_value()) << id.error();
  return std::move(*id);
}

// Endings are stripped repeatedly, but only when wholly lower or wholly upper case: "a.PDF.pdf"
// loses ".pdf", then ".PDF", and becomes "a_signed.pdf", while "Scan.Pdf" keeps its ending. An
// empty name still yields a usable file name.
TEST(SigningScreensRules, SignedFileNameDropsPdfEndingsOnly) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"report.pdf.pdf", "report_signed.pdf"}, {"Scan.PDF", "Scan_signed.pdf"}, {"notes", "notes_signed.pdf"},
      {"Scan.Pdf", "Scan.Pdf_signed.pdf"},     {"a.PDF.pdf", "a_signed.pdf"},   {"", "_signed.pdf"}};
  for (const auto& [name, expected] : cases) EXPECT_EQ(signed_file_name(name), expected) << name;
}

TEST(SigningScreensRules, PreviewLinesFollowTheFlags) {
  SignDialogState state = new_sign_dialog({}, 1);
  // A reason of spaces only must count as no reason, even once its flag is switched on below.
  state.reason = "   ";
  state.location = " Paris ";
  // The location has text but no line yet, because its flag starts off. Name, date and labels
  // start on.
  EXPECT_EQ(preview_detail_lines(state, "Jane"),
            (std::vector<std::string>{"Digitally signed by Jane", "Date: (the signing time)"}));
  // With all three flags on, only the location appears, trimmed. The blank reason still gives no
  // line, and show_dn adds none to the preview.
  state.show_reason = state.show_location = state.show_dn = true;
  EXPECT_EQ(preview_detail_lines(state, "Jane"),
            (std::vector<std::string>{"Digitally signed by Jane", "Location: Paris", "Date: (the signing time)"}));
  // Without labels the prefixes go, but the values keep their order and the date keeps its
  // placeholder.
  state.show_labels = false;
  EXPECT_EQ(preview_detail_lines(state, "Jane"), (std::vector<std::string>{"Jane", "Paris", "(the signing time)"}));
  state.show_name = false;
  EXPECT_EQ(preview_detail_lines(state, "Jane"), (std::vector<std::string>{"Paris", "(the signing time)"}));
}

TEST(SigningScreensRules, OptionsCarryTheStateAndTrimmedTexts) {
  // Page index 3, no rectangle, and certification with permission 1. The final 0 is the number of
  // known IDs: with none to choose from, the dialog starts at Configure and has no selection.
  SignDialogState invisible = new_sign_dialog({3, std::nullopt, std::nullopt, true, 1}, 0);
  EXPECT_EQ(invisible.step, SignDialogStep::Configure);
  EXPECT_FALSE(invisible.selected_id.has_value());
  invisible.reason = " \t ";
  invisible.location = "  Lyon ";
  const sign::SignOptions a = sign_options_from(invisible);
  EXPECT_FALSE(a.visible);
  // Whitespace-only text becomes an absent option, not an empty string; other text is trimmed at
  // both ends.
  EXPECT_FALSE(a.reason.has_value());
  EXPECT_EQ(a.location, "Lyon");
  EXPECT_TRUE(a.certify);
  EXPECT_EQ(a.mdp_permission, 1);
  EXPECT_EQ(a.page_index, 3u);
  // The date text stays empty even though show_date is on, so the preview's placeholder never
  // reaches these options.
  EXPECT_TRUE(a.date.empty());
  EXPECT_TRUE(a.show_name && a.show_date && a.show_labels && !a.show_reason && !a.show_location && !a.show_dn);

  // A rectangle alone makes the signature visible. With two known IDs the dialog opens at ChooseId
  // with the first one preselected.
  SignDialogState drawn = new_sign_dialog({0, std::array<double, 4>{10, 20, 210, 80}, std::nullopt, false, 2}, 2);
  EXPECT_EQ(drawn.step, SignDialogStep::ChooseId);
  EXPECT_EQ(drawn.selected_id, 0u);
  drawn.show_dn = true;
  const sign::SignOptions b = sign_options_from(drawn);
  EXPECT_TRUE(b.visible);
  EXPECT_EQ(b.rect, (std::array<double, 4>{10, 20, 210, 80}));
  EXPECT_FALSE(b.certify);
  EXPECT_TRUE(b.show_dn);
  EXPECT_FALSE(b.field_name.has_value());
  EXPECT_TRUE(signature_is_visible(drawn));
  EXPECT_FALSE(signature_is_visible(invisible));
}

// Only the first broken rule is reported, in the order name, length, match. The first case breaks
// all three and gets the name message; the second has five characters and a mismatch and gets the
// length message. Passwords are compared with case, so "abcdef" and "abcdeF" differ.
TEST(SigningScreensRules, NewIdFormRefusesInOrder) {
  const struct {
    DigitalIdSetup setup;
    std::optional<std::string> error;
  } cases[] = {
      {form("   ", "abc", "abd"), "Enter a name."},
      {form("Jane", "abcde", "abcdef"), "The password must have at least 6 characters."},
      {form("Jane", "abcdef", "abcdeF"), "The passwords do not match."},
      // Six characters of twelve bytes are enough; five characters of eight bytes are not.
      {form("Jane", "éééééé", "éééééé"), std::nullopt},
      {form("Jane", "éééab", "éééab"), "The password must have at least 6 characters."},
  };
  for (const auto& c : cases) EXPECT_EQ(new_id_form_error(c.setup), c.error) << c.setup.password;
}

// Slash, colon and a trailing dot each become one underscore, while spaces, hyphens and digits
// stay. The Cyrillic and Greek names are multi-byte in UTF-8, so a filter that looked at single
// bytes as ASCII would damage them.
TEST(SigningScreensRules, FileStemsKeepLettersOfEveryScript) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"A/B:C", "A_B_C"}, {"Jane Doe-2", "Jane Doe-2"}, {"Иван Петров", "Иван Петров"}, {"Ελένη.", "Ελένη_"}};
  for (const auto& [name, stem] : cases) EXPECT_EQ(file_stem_from_name(name), stem) << name;
}

// The serial is a pure function of name and second, eight bytes long. A trailing space changes it,
// so it depends on the name as typed, before trimming.
TEST(SigningScreensRules, SerialFollowsTheTypedNameAndTheSecond) {
  EXPECT_EQ(sign::new_id_serial("Jane", kNow), sign::new_id_serial("Jane", kNow));
  EXPECT_NE(sign::new_id_serial("Jane", kNow), sign::new_id_serial("Jane ", kNow));
  EXPECT_NE(sign::new_id_serial("Jane", kNow), sign::new_id_serial("Jane", kNow + 1));
  EXPECT_EQ(sign::new_id_serial("Jane", kNow).size(), 8u);
}

TEST(SigningScreensRules, NewIdOpensWithItsPasswordAndNamesItsSubject) {
  // The outer spaces are deliberate: the subject must come out trimmed, while the serial checked
  // below is computed from the untrimmed name.
  DigitalIdSetup setup = form(" Jane Tester ", "secret1", "secret1");
  // Country is trimmed and upper-cased, giving "C=US" in the subject.
  setup.country = " us ";
  setup.organization = "Acme";
  setup.email = "jane@example.com";
  const NewDigitalId id = made(setup);
  EXPECT_EQ(id.certificate.subject.format(), "C=US, O=Acme, CN=Jane Tester, E=jane@example.com");
  EXPECT_EQ(id.certificate.not_before.to_text(), "2026.03.01 12:30:45 UTC");
  EXPECT_EQ(id.certificate.not_after.to_text(), "2031.03.01 12:30:45 UTC");
  EXPECT_EQ(id.certificate.serial, sign::new_id_serial(" Jane Tester ", kNow));

  // Reads the file bytes back with the same password. Equal DER shows the file carries the very
  // certificate that was returned beside it.
  auto opened = sign::read_digital_id(id.file, "secret1");
  ASSERT_TRUE(opened.has_value()) << opened.error().fmt();
  EXPECT_EQ(opened->certificate.der, id.certificate.der);
  EXPECT_EQ(opened->name, "Jane Tester");
  // A wrong password must fail with an error that maps to the password message, not a general one.
  auto wrong = sign::read_digital_id(id.file, "secret2");
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(digital_id_error_text(wrong.error()), "The password is incorrect.");

  // The certificate is self-signed, so the name and the issuer in the entry are both "Jane
  // Tester". The expiry keeps only the date part of not_after.
  const DigitalIdEntry entry = DigitalIdEntry::from_certificate("/ids/jane.p12", id.certificate);
  EXPECT_EQ(entry, (DigitalIdEntry{"/ids/jane.p12", "Jane Tester", "Jane Tester", "jane@example.com", "2031.03.01"}));
  EXPECT_EQ(digital_id_detail_line(entry), "jane@example.com  \u00b7  Issued by: Jane Tester, Expires: 2031.03.01");
  // The row's words are the language's; the store's name and the separator frame them.
  ui::set_current_language(*ui::UiLanguage::find("de"));
  // Only the path changes: its "windows:" prefix is what puts the store's name at the front of the
  // line.
  DigitalIdEntry stored = entry;
  stored.path = "windows:" + std::string(64, 'a');
  EXPECT_EQ(digital_id_detail_line(stored),
            "Windows-Speicher  \u00b7  jane@example.com  \u00b7  Ausgestellt von: Jane "
            "Tester, Läuft ab: 2031.03.01");
  // The current language is shared state, so it is set back here; otherwise later tests in the
  // same process would compare English text with German.
  ui::set_current_language(ui::english());

  // A single letter of country is left out; without a common name the organization names it.
  DigitalIdSetup other = form("x", "secret1", "secret1");
  other.country = "u";
  EXPECT_EQ(made(other).certificate.subject.format(), "CN=x");
}

TEST(SigningScreensRules, NewIdFilesNeverOverwrite) {
  ui::testing::ScratchFolder folder;
  // The two contents differ in length, so the file sizes below show which bytes each file holds
  // and that the second write left the first file alone.
  const std::vector<std::uint8_t> first = {1, 2, 3};
  const std::vector<std::uint8_t> second = {4, 5};
  auto a = write_new_digital_id_file(folder.path(), "Jane", first);
  auto b = write_new_digital_id_file(folder.path(), "Jane", second);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->filename(), "Jane.p12");
  // A taken name gets a space and a number before the extension, starting at 2.
  EXPECT_EQ(b->filename(), "Jane 2.p12");
  EXPECT_EQ(fs::file_size(*a), 3u);
  EXPECT_EQ(fs::file_size(*b), 2u);
  // A folder that does not exist is not created; the system's own message comes back as the error.
  auto missing = write_new_digital_id_file(folder.path() / "absent", "Jane", first);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "No such file or directory");
  // The last component of the given folder is replaced, so the IDs lie beside it, not inside it.
  // Without a folder there is no result.
  EXPECT_EQ(digital_ids_folder(fs::path("/data/Vellumor/Recovery")), fs::path("/data/Vellumor/Digital IDs"));
  EXPECT_FALSE(digital_ids_folder(std::nullopt).has_value());
}

TEST(SigningScreensRules, ListReplacesByExactPathAndDropsStoreEntries) {
  const sign::Certificate certificate = made(form("Jane", "secret1", "secret1")).certificate;
  std::vector<DigitalIdEntry> ids = {{"windows:ab", "Store", "CA", "", "2030.01.01"},
                                     {"/ids/a.p12", "Old", "", "", ""},
                                     {"keychain:x", "Mac", "", "", ""}};
  // An empty email is left out together with its separator.
  EXPECT_EQ(digital_id_detail_line(ids[0]), "Windows store  \u00b7  Issued by: CA, Expires: 2030.01.01");
  // Entries whose path starts with "windows:" or "keychain:" go, leaving only "/ids/a.p12" at
  // index 0.
  drop_store_entries(ids);
  ASSERT_EQ(ids.size(), 1u);
  // The return value is the entry's index. A new path is appended at 1, while a known one is
  // overwritten in place at 0, turning "Old" into "Jane".
  EXPECT_EQ(remember_digital_id(ids, "/ids/b.p12", certificate), 1u);
  EXPECT_EQ(remember_digital_id(ids, "/ids/a.p12", certificate), 0u);
  EXPECT_EQ(ids[0].name, "Jane");
  // Paths are compared exactly, so a difference in case alone makes a third entry.
  EXPECT_EQ(remember_digital_id(ids, "/ids/A.p12", certificate), 2u);
  EXPECT_EQ(ids.size(), 3u);
}

TEST(SigningScreensRules, CertificateRowsAndKeyUsage) {
  // Bit 0 is Digital Signature and names follow in rising bit order: 0x0160 sets bits 5, 6 and 8.
  // Bits 9 to 15 have no name, so 0xFE00 reads the same as no bits at all.
  const std::pair<std::uint16_t, std::string_view> usages[] = {
      {0, "None"},
      {0x0003, "Digital Signature, Non-Repudiation"},
      {0x0160, "Certificate Signing, CRL Signing, Decipher Only"},
      {0xFE00, "None"}};
  for (const auto& [bits, text] : usages) EXPECT_EQ(key_usage_names(bits), text) << bits;
  // Each byte keeps two digits, so a leading zero is not lost.
  EXPECT_EQ(sign::spaced_hex_upper(std::vector<std::uint8_t>{0x0A, 0xFF, 0x00}), "0A FF 00");
  EXPECT_EQ(format_digest_hex(std::vector<std::uint8_t>{0x0A, 0xFF, 0x00}), "0A FF 00");
  EXPECT_EQ(format_digest_hex({}), "");

  sign::Certificate certificate = made(form("Jane", "secret1", "secret1")).certificate;
  const CertificateRows details = certificate_details_rows(certificate);
  // Rows are addressed by index from here on, so their number and order are part of what is
  // tested. The assertion stops the test before an index could run past the end.
  ASSERT_EQ(details.size(), 12u);
  EXPECT_EQ(details[9], (std::pair<std::string_view, std::string>{"Self-signed", "Yes"}));
  EXPECT_EQ(details[7].second, "End entity");
  // Same names but a signature that no longer verifies with its own key.
  sign::Certificate altered = certificate.clone();
  // Flipping one bit always changes the byte. Subject and issuer still match, so the "No" below
  // can come only from checking the signature. The clone leaves the original intact for the later
  // checks.
  altered.signature_value.back() ^= 1;
  EXPECT_EQ(certificate_details_rows(altered)[9].second, "No");
  // An absent key usage is not the same as one with no bits set: it reads "Any" in the summary and
  // "Not present" in the details, where zero bits would read "None".
  altered.key_usage.reset();
  EXPECT_EQ(certificate_summary_rows(altered)[4].second, "Any");
  EXPECT_EQ(certificate_details_rows(altered)[8].second, "Not present");
  EXPECT_EQ(certificate_file_name(certificate), "Jane.cer");
  EXPECT_EQ(details[0], (std::pair<std::string_view, std::string>{"Version", "3"}));
}

// A certificate made without extensions is version 1, and the viewer says so.
TEST(SigningScreensRules, CertificateVersionIsTheCertificatesOwn) {
  // The process number keeps test runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("quirelet-v1-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The first command writes this key and a request; the second signs that request with the same
  // key, so the order matters. Their results are ignored here, and success is judged by whether
  // the output parses.
  const std::string key = (dir / "k.pem").string();
  const std::string der = (dir / "v1.der").string();
  (void)testing::run_program({"/usr/bin/openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                              "-nodes", "-keyout", key, "-subj", "/CN=Old", "-out", (dir / "r.csr").string()});
  (void)testing::run_program({"/usr/bin/openssl", "x509", "-req", "-in", (dir / "r.csr").string(), "-signkey", key,
                              "-days", "30", "-outform", "DER", "-out", der});
  std::ifstream in(der, std::ios::binary);
  // Stream buffer iterators take the raw bytes, without skipping those that happen to be
  // whitespace.
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The bytes are already in memory. Removing the folder before the assertion means a failure,
  // which leaves the test at once, does not leave files behind.
  fs::remove_all(dir);
  auto certificate = sign::parse_certificate(bytes);
  ASSERT_TRUE(certificate.has_value()) << "openssl made no certificate";
  EXPECT_EQ(certificate_details_rows(*certificate)[0].second, "1");
}

TEST(SigningScreensRules, TrustCountsOnlyTheCertificateAndThoseAboveIt) {
  const sign::Certificate signer = made(form("Signer", "secret1", "secret1")).certificate;
  const sign::Certificate root = made(form("Root", "secret1", "secret1")).certificate;
  // The chain runs from the signer upwards. Both certificates are self-signed and neither issued
  // the other, so the results rest on position in the chain and on what is trusted.
  const std::vector<sign::Certificate> chain = {signer, root};
  const std::vector<sign::Certificate> root_trusted = {root};
  const std::vector<sign::Certificate> signer_trusted = {signer};
  EXPECT_EQ(certificate_trust_case(chain, 0, root_trusted), TrustCase::TrustedAbove);
  EXPECT_EQ(certificate_trust_case(chain, 1, root_trusted), TrustCase::Trusted);
  EXPECT_EQ(certificate_trust_case(chain, 0, signer_trusted), TrustCase::Trusted);
  // Trust does not pass upwards: trusting the signer at index 0 says nothing for the root at index
  // 1.
  EXPECT_EQ(certificate_trust_case(chain, 1, signer_trusted), TrustCase::NotTrusted);
  EXPECT_EQ(certificate_trust_case(chain, 0, {}), TrustCase::NotTrusted);
}

// The returned views outlive the temporary entry list, so a label must refer to text held
// elsewhere, such as a string literal.
std::vector<std::string_view> labels(const sign::SignatureReport& report) {
  std::vector<std::string_view> out;
  for (const SignatureMenuEntry& entry : signature_menu_entries(report)) out.push_back(entry.label);
  return out;
}

TEST(SigningScreensRules, MenuOffersWhatTheReportHolds) {
  const sign::Certificate signer = made(form("Signer", "secret1", "secret1")).certificate;
  const sign::Certificate root = made(form("Root", "secret1", "secret1")).certificate;
  sign::SignatureReport report;
  report.field_name = "Signature1";
  EXPECT_TRUE(labels(report).empty()) << "an empty field has no menu";

  // A signed report with a signed length but no certificates can offer only the signed version.
  report.is_signed = true;
  report.signed_end = 1234;
  report.status = sign::SignatureStatus::Unknown;
  EXPECT_EQ(labels(report), (std::vector<std::string_view>{"View signed version"}));
  // The chain brings in the trust entry, and the certificate offered is its last one, the root.
  // Showing and exporting need signer_certificate, so the chain alone does not add them.
  report.certificate_chain = {signer, root};
  EXPECT_EQ(labels(report), (std::vector<std::string_view>{"Add to trusted certificates", "View signed version"}));
  ASSERT_TRUE(certificate_to_trust(report).has_value());
  EXPECT_EQ(certificate_to_trust(report)->der, root.der);

  report.signer_certificate = signer;
  EXPECT_EQ(labels(report), (std::vector<std::string_view>{"Add to trusted certificates", "View signed version",
                                                           "Show certificate…", "Export certificate…"}));
  // The signer is now both in its own field and in the chain, yet must be listed once: two
  // certificates, not three.
  const auto shown = certificates_to_show(report);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].der, signer.der);
  EXPECT_EQ(shown[1].der, root.der);
  const auto entries = signature_menu_entries(report);
  // Index 1 is "View signed version", after the trust entry. Its length comes from signed_end, and
  // std::get throws if the entry holds another action.
  EXPECT_EQ(std::get<signature_action::OpenSignedVersion>(entries[1].action).length, 1234u);

  report.certificate_chain = {signer};
  EXPECT_EQ(certificates_to_show(report).size(), 1u);
  // The trust entry is offered for Unknown but not for these two statuses, so the signed version
  // moves to the front although the chain is still present.
  for (const auto status : {sign::SignatureStatus::Valid, sign::SignatureStatus::Invalid}) {
    report.status = status;
    EXPECT_EQ(labels(report).front(), "View signed version");
  }
}

TEST(SigningScreensRules, DetailLinesAndSignedVersionNames) {
  sign::SignatureReport report;
  report.modification_text = "D:20260301123045Z";
  // The page index adds no line of its own, so the signing time stays the only one.
  report.page_index = 0;
  const auto lines = signature_detail_lines(report);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].first, "Signing time");
  // Year-month-day hours:minutes, as every date the window shows; seconds and zone are left out.
  EXPECT_EQ(lines[0].second, "2026-03-01 12:30");
  // The "D:" prefix is optional, and the offset is dropped without being applied: 12:30 at +01'00'
  // stays 12:30. A date too short to hold a time is shown unchanged.
  const std::pair<std::string_view, std::string_view> times[] = {{"20260301123045+01'00'", "2026-03-01 12:30"},
                                                                 {"D:2026", "D:2026"}};
  for (const auto& [date, text] : times) {
    report.modification_text = std::string(date);
    EXPECT_EQ(signature_detail_lines(report).front().second, text) << date;
  }
  // Only lower-case ".pdf" is stripped here, repeatedly. Unlike signed_file_name, this rule keeps
  // ".PDF" in the name.
  const std::pair<std::string_view, std::string_view> names[] = {{"Contract.pdf", "Contract (signed version).pdf"},
                                                                 {"a.pdf.pdf", "a (signed version).pdf"},
                                                                 {"Scan.PDF", "Scan.PDF (signed version).pdf"}};
  for (const auto& [name, expected] : names) EXPECT_EQ(signed_version_name(name), expected);
}

}  // namespace
}  // namespace quirelet::gui
