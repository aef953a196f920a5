// Opening a file's bytes into a new session, and opening an earlier revision of an open one.
#include <algorithm>
#include <memory>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/exception_text.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/sign/validation_cache.hpp"
#include "shown_pages.hpp"

namespace quirelet::engine {
namespace {

// The limit is 2 to the 30th power, 1,073,741,824, and is handed to the object layer's loader with
// each file opened here.
constexpr std::uint64_t kOpenDecodeLimit = 1ULL << 30;

// Turns the three ways a load can end into one value: the document, the loader's own error, or
// LoadCrashed for an exception. Since a throw ends here, a file the object layer chokes on can
// still be shown, without editing.
LoadOutcome load_contained(const base::SharedBytes& bytes, const std::optional<std::string>& password) {
  try {
    auto loaded = cos::load_document(bytes, base::optional_byte_view(password), kOpenDecodeLimit);
    if (!loaded) return std::move(loaded.error());
    return std::move(*loaded);
  } catch (...) {
    return LoadCrashed{};
  }
}

// The password bytes the object layer's security handler accepted, each byte read as the
// character with that code (0x80-0xFF become U+0080-U+00FF).
std::optional<std::string> accepted_password_text(const LoadOutcome& outcome) {
  // get_if gives null when the load failed or crashed. That case, a document without a security
  // handler and a handler that kept no user password all return nullopt, which tells the caller
  // there is nothing to retry with.
  const auto* document = std::get_if<cos::CosDocument>(&outcome);
  if (document == nullptr || document->security() == nullptr || !document->security()->user_password) {
    return std::nullopt;
  }
  std::string text;
  // Widening each byte to a character makes the text valid UTF-8: the byte 0xE9 becomes U+00E9,
  // stored as the two bytes C3 A9.
  for (const std::uint8_t byte : *document->security()->user_password) base::append_utf8(text, byte);
  return text;
}

}  // namespace

// Two readers take the same bytes. The inspection decides whether the file opens at all, while a
// failed object load just leaves the session read-only with a reason. The session is built as a
// local value and joins engine.sessions as the last step, so an early return or an exception on
// the way leaves no half-built session behind.
std::expected<std::uint64_t, DocumentLoadError> run_form_scripts_on_open(Engine& engine, std::string display_name,
                                                                         std::optional<std::filesystem::path> path,
                                                                         base::SharedBytes bytes,
                                                                         const std::optional<std::string>& password) {
  LoadOutcome loaded = load_contained(bytes, password);
  auto inspection = render::inspect_document(bytes, base::optional_byte_view(password));
  std::optional<std::string> view_password = password;
  if (!inspection) {
    // Another kind of failure has nothing to do with the password, so it is returned at once
    // without a second attempt.
    if (inspection.error().kind != render::InspectErrorKind::WrongPassword) return std::unexpected(inspection.error());
    // The object layer may accept a password the inspection's reader does not take as typed:
    // try once more with the bytes the security handler kept.
    view_password = accepted_password_text(loaded);
    // Without a kept password the first WrongPassword error goes back to the caller, who can ask
    // for another one.
    if (!view_password) return std::unexpected(inspection.error());
    inspection = render::inspect_document(bytes, base::optional_byte_view(view_password));
    if (!inspection) return std::unexpected(inspection.error());
  }

  // The bytes, the inspection and the load result move into the state here; from this point on
  // they must be read through it, as the locals are left moved-from.
  OpenState state{std::move(*inspection), std::move(loaded), std::move(bytes)};
  std::optional<std::string> modification_date;
  // Without a clock the date stays empty rather than being made up.
  if (const auto now = engine.current_time()) modification_date = cos::format_pdf_date(static_cast<std::int64_t>(*now));
  FormProcessing forms{
      state, std::move(modification_date), view_password, password, engine.javascript_off, {}, false, {}, {}};
  // The stage is optional. When it is not set, the forms value keeps its initial contents and the
  // steps below run on those.
  if (engine.stages.process_forms) engine.stages.process_forms(forms);

  // Only an XFA form's opening warnings are worth keeping across rebuilds.
  std::vector<std::string> notices;
  if (state.inspection.xfa) notices = state.inspection.warnings;

  DocumentSession session;
  auto* document = std::get_if<cos::CosDocument>(&state.document);
  // Edits name pages by the numbers the file shows; a document whose objects hold other pages
  // is shown but not changed.
  std::expected<void, std::string> pages_taken;
  // A default-constructed expected<void> counts as success, so when no document was loaded the
  // test below passes and the later branches choose the reason from the load error or the crash.
  if (document != nullptr) pages_taken = take_shown_pages(*document, state.inspection.pages.size());
  if (!pages_taken) {
    // session.document stays empty in this branch although the load succeeded; that emptiness is
    // what makes open_revision and optimization_job treat the session as having no document.
    session.read_only_reason = pages_taken.error();
  } else if (document != nullptr) {
    session.document = std::move(*document);
    // Both passwords are kept because they can differ: the one the inspection accepted, and the
    // one the caller gave.
    session.passwords = DocumentPasswords{view_password, password};
  } else if (const auto* error = std::get_if<cos::CosError>(&state.document)) {
    session.read_only_reason = error->describe();
  } else {
    session.read_only_reason = "the document structure could not be read for editing";
  }
  // This has to follow the choice above, since it reads session.document, and come before
  // state.bytes is moved into the session further down. The source and the options are both set
  // before the render service is created from the session.
  session.render_source = build_render_source(engine.stages, session.document, state.bytes);
  session.render_options.layer_overrides = std::make_shared<const render::LayerOverrides>();
  if (view_password) session.render_options.password = std::make_shared<const std::string>(*view_password);
  session.render_options.hide_comments = false;
  recreate_render_service(session);
  session.trusted_certificates = engine.shared_trusted_certificates();
  session.revision_cache = std::make_shared<sign::ValidationCache>();
  read_document_lists(session);
  if (session.document && engine.stages.derive_features) engine.stages.derive_features(session);

  // The id is raised just before it is used, so an opening that was refused earlier consumes no
  // number.
  session.id = ++engine.last_id;
  session.display_name = std::move(display_name);
  session.path = std::move(path);
  session.file_bytes = std::move(state.bytes);
  session.inspection = std::move(state.inspection);
  // This is the password that the inspection accepted, possibly the converted one, and
  // open_revision uses it again for the earlier bytes.
  session.reload_password = view_password;
  // What the opening scripts produced waits with the rest of the scripts' output until the window
  // program takes it, so their messages reach the user as an edit's do.
  merge_script_outcome(session.script_outcome, std::move(forms.script_outcome));
  session.xfa_layout = std::move(forms.xfa_layout);
  // The state of abandoned scripts is dropped and a notice takes its place, but the outcome merged
  // above is kept in both cases.
  if (!forms.script_abandoned) session.script_state = std::move(forms.script_state);
  if (forms.script_abandoned) session.script_outcome.notices.emplace_back(kScriptsAbandonedNotice);
  add_unique_messages(session.notices, notices);
  validate_session_signatures(session);
  engine.sessions.push_back(std::move(session));
  // The session has been moved into the list by now, so the id is read from the engine.
  return engine.last_id;
}

// The boundary where an exception becomes an ordinary load error. The exception's text is taken
// inside the handler, while the exception is still the current one.
std::expected<std::uint64_t, DocumentLoadError> open_session_guarded(Engine& engine, std::string display_name,
                                                                     std::optional<std::filesystem::path> path,
                                                                     base::SharedBytes bytes,
                                                                     const std::optional<std::string>& password) {
  try {
    return run_form_scripts_on_open(engine, std::move(display_name), std::move(path), std::move(bytes), password);
  } catch (...) {
    return std::unexpected(
        DocumentLoadError{render::InspectErrorKind::Unreadable,
                          "reading it failed unexpectedly (" + base::current_exception_text() + ")"});
  }
}

std::expected<std::uint64_t, DocumentLoadError> Engine::open_bytes(std::string display_name, base::SharedBytes bytes,
                                                                   const std::optional<std::string>& password) {
  // Bytes opened this way carry no path, so the session has none.
  return open_session_guarded(*this, std::move(display_name), std::nullopt, std::move(bytes), password);
}

std::expected<std::uint64_t, std::string> Engine::open_revision(std::uint64_t id, std::uint64_t n) {
  const DocumentSession* session = find(id);
  if (session == nullptr) return std::unexpected("no such document");
  // A read-only session has no document and gets an empty list, so any n is answered with "the
  // document has 0 revision(s)".
  const std::vector<std::uint64_t> ends =
      session->document ? session->document->revision_ends() : std::vector<std::uint64_t>{};
  // Revisions count from 1 while the list counts from 0; refusing 0 here keeps ends[n - 1] from
  // wrapping round to a huge index.
  if (n == 0 || n > ends.size()) {
    return std::unexpected("the document has " + std::to_string(ends.size()) + " revision(s)");
  }
  const std::span<const std::uint8_t> file = session->file_bytes.span();
  // A revision is the file cut at its end offset: with ends 5000 and 9000, n = 1 gives the first
  // 5000 bytes. The minimum keeps the copy within the file if an offset lies beyond it.
  const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(ends[n - 1], file.size()));
  base::SharedBytes earlier(
      std::vector<std::uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)));
  // Trailing extensions are stripped repeatedly before the suffix goes on: "a.pdf.pdf" at revision
  // 2 becomes "a (revision 2).pdf".
  std::string name = session->display_name;
  while (name.ends_with(".pdf")) name.resize(name.size() - 4);
  name += " (revision " + std::to_string(n) + ").pdf";
  // Copied, not passed as a reference into the session: opening appends to engine.sessions, and
  // the pointer from find must not be relied on after that.
  const std::optional<std::string> password = session->reload_password;
  auto opened = open_session_guarded(*this, std::move(name), std::nullopt, std::move(earlier), password);
  if (!opened) return std::unexpected(opened.error().describe());
  return *opened;
}

}  // namespace quirelet::engine
