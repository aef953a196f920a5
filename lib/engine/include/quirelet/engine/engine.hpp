#pragma once
// The document session engine: the facade through which both programs work on open documents.
// It owns one DocumentSession per open document, found by its numeric id, and the settings that
// apply to all of them. The engine and its sessions belong to one thread and are not locked;
// only immutable shared buffers and the render service's own queue cross threads.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "quirelet/annot/links.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/edit/added_items.hpp"
#include "quirelet/edit/stamp_marks.hpp"
#include "quirelet/engine/command_table.hpp"
#include "quirelet/engine/edit_rules.hpp"
#include "quirelet/engine/engine_error.hpp"
#include "quirelet/engine/opening_stages.hpp"
#include "quirelet/engine/script_effects.hpp"
#include "quirelet/engine/split_plan.hpp"
#include "quirelet/forms/field_model.hpp"
#include "quirelet/measure/scale.hpp"
#include "quirelet/print/print_options.hpp"
#include "quirelet/render/inspection.hpp"
#include "quirelet/render/render_document.hpp"
#include "quirelet/render/render_request.hpp"
#include "quirelet/render/render_service.hpp"
#include "quirelet/sign/certificate.hpp"
#include "quirelet/sign/pdf_signing.hpp"

namespace quirelet::sign {
struct ValidationCache;
}  // namespace quirelet::sign

namespace quirelet::optimize {
struct OptimizeOptions;
}  // namespace quirelet::optimize

namespace quirelet::organize {
struct PageBoxRects;
}  // namespace quirelet::organize

namespace quirelet::edit {
struct TextParagraph;
}  // namespace quirelet::edit

namespace quirelet::engine {

// The certificates signatures are checked against, shared read-only by the engine and every open
// document; replaced whole, never changed in place.
using TrustedCertificates = std::shared_ptr<const std::vector<sign::Certificate>>;

// The passwords of one document state: `open` opens its bytes for viewing (inspection,
// rendering, loading the saved bytes again); `owner` loads its source bytes for editing.
struct DocumentPasswords {
  std::optional<std::string> open;
  std::optional<std::string> owner;
  friend bool operator==(const DocumentPasswords&, const DocumentPasswords&) = default;
};

// One undo or redo step: the document state on the other side of the step.
struct HistoryEntry {
  std::string label;
  cos::CosDocument document;
  DocumentPasswords passwords;
  EditKind kind = EditKind::Other;
};

class Engine;
struct LayerStateChange;
struct LinkCandidate;
struct RecoverySnapshot;
struct ImageInput;
struct OptimizeOutcome;
struct PageMeasureInfo;
enum class SummaryOrder : std::uint8_t;

// One open document.
struct DocumentSession {
  // The first-level outline items with a target page, one per page (the first in outline
  // order), by page index; empty for an unknown id.
  [[nodiscard]] static std::vector<std::pair<std::uint64_t, std::string>> top_level_bookmarks(const Engine& engine,
                                                                                              std::uint64_t id);

  std::uint64_t id = 0;
  std::string display_name;
  std::optional<std::filesystem::path> path;
  // The bytes the current document state was read from.
  base::SharedBytes file_bytes;
  // The bytes the render service draws.
  base::SharedBytes render_source;
  render::DocumentInspection inspection;
  // The document's render workers and result cache; dropping the session stops them.
  std::unique_ptr<render::RenderService> render;
  // Opens `file_bytes` for inspection and for loading them again; equals `passwords.open` while
  // `document` is present.
  std::optional<std::string> reload_password;
  // Present exactly when `document` is absent.
  std::optional<std::string> read_only_reason;
  // What the document holds, read once per state so that readers share one list instead of
  // walking the objects again; all empty without a document. The terminal form fields, with the
  // push buttons that carry an XFA click script flagged; every rebuild and every refresh reads
  // them again.
  std::shared_ptr<const std::vector<forms::FormField>> fields = std::make_shared<const std::vector<forms::FormField>>();
  // The page stamps, text boxes and images this program added and the link annotations of every
  // page. The refresh after a comment or form-filling change leaves them as they were.
  std::vector<edit::StampKind> stamps;
  std::vector<edit::AddedItem> added_items;
  std::vector<annot::LinkInfo> links;
  // The editable document state. `undo`, `redo` and `passwords` belong to it: they are empty
  // whenever it is absent, so a read-only session has no history.
  std::optional<cos::CosDocument> document;
  std::vector<HistoryEntry> undo;
  std::vector<HistoryEntry> redo;
  DocumentPasswords passwords;
  render::RenderOpenOptions render_options;
  // What the form's scripts produced on opening and in edits, until the window program takes it;
  // the fourth list, `notices`, holds messages for the user.
  PendingScriptEffects script_outcome;
  // Warnings that outlive every rebuild of `inspection` (at most 50).
  std::vector<std::string> notices;
  // What the layout of the form's dynamic XFA produced; none for other documents.
  std::optional<xfa::XfaLayoutRecord> xfa_layout;
  // The laid-out form's template while its XFA scripts may run; none keeps them from running.
  std::shared_ptr<const xfa::XfaTemplate> script_state;
  // What the feature stages derived from the document; empty until those stages exist.
  FeatureState features;
  // The engine's trusted certificates at the time the features were last derived.
  TrustedCertificates trusted_certificates;
  // What validating this document's signatures keeps from one run to the next (digests, signed
  // revisions, where its time-stamps are): made when the document is opened, used by every
  // validation after edits, undo, redo, reloads and changes of the trusted certificates.
  std::shared_ptr<sign::ValidationCache> revision_cache;
  // Change counter: 0 at open, only grows.
  std::uint64_t revision = 0;
  std::uint64_t snapshot_revision = 0;
  bool modified = false;

  // Writes the document, inspects the written bytes and rebuilds everything derived from them:
  // the inspection (layer visibility and notices carried over), the features' state, the render
  // bytes and the render service. Fails with WriteFailed or ReopenFailed and then changes nothing.
  // Without a document it does nothing.
  [[nodiscard]] std::expected<void, EngineError> rebuild_derived_state(const OpeningStages& stages);
  // `reload_password` and the render password follow `passwords.open`; the render service is
  // not recreated here.
  void sync_passwords();

  // What the window asks of an open document without changing it; each gives its empty answer
  // when the document has no object model (session_queries.cpp).
  // The Info title, trimmed, when the viewer preferences ask for it (DisplayDocTitle); a title that
  // is a placeholder ("untitled", or one word starting "about:", "blob:" or "data:", in any case)
  // falls back to the session's name like a missing one.
  [[nodiscard]] std::string display_title() const;
  // Copies of the trailer's ID strings.
  [[nodiscard]] std::vector<std::vector<std::uint8_t>> file_ids() const;
  // The listed comments whose Subtype is exactly Redact.
  [[nodiscard]] std::uint64_t redaction_mark_count() const;
  // The organiser's box listing of every page; empty also when the listing fails.
  [[nodiscard]] std::vector<organize::PageBoxRects> page_boxes() const;
  // The text paragraphs of the page at `page` (0-based); empty also when the listing fails.
  [[nodiscard]] std::vector<edit::TextParagraph> page_paragraphs(std::uint64_t page) const;
};

// Why an open failed: the inspection's four kinds, with its texts ("the file is not a readable
// PDF: {text}", "the document is protected by a password", "the password is incorrect", or the
// carried text).
using DocumentLoadError = render::InspectError;

// A clock that always reads the instant SOURCE_DATE_EPOCH names (seconds since 1970, decimal
// digits only), the reproducible-output convention; none when it is unset or not such a number.
[[nodiscard]] std::function<std::uint64_t()> clock_from_environment();

class Engine {
 public:
  Engine() = default;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  Engine(Engine&&) = default;
  Engine& operator=(Engine&&) = default;

  // The open documents in the order they were opened; ids ascend along it.
  std::vector<DocumentSession> sessions;
  std::optional<std::string> date_format;
  std::optional<std::string> date_language;
  // Id of the most recently opened session; ids are never given twice.
  std::uint64_t last_id = 0;
  // Replaces the system clock (seconds since 1970-01-01 UTC) in every date the engine writes;
  // SOURCE_DATE_EPOCH sets it for a whole process.
  std::function<std::uint64_t()> clock = clock_from_environment();
  // Keeps form scripts from running, while opening and after edits.
  bool javascript_off = false;
  // The later stages of opening; an absent stage did not run and left its state empty.
  OpeningStages stages;

  // The session with this id, or null.
  [[nodiscard]] DocumentSession* find(std::uint64_t id) noexcept;
  [[nodiscard]] const DocumentSession* find(std::uint64_t id) const noexcept;

  // Opens `bytes` as a new session and returns its id; a crash while reading becomes
  // Unreadable "reading it failed unexpectedly ({message})".
  [[nodiscard]] std::expected<std::uint64_t, DocumentLoadError> open_bytes(std::string display_name,
                                                                           base::SharedBytes bytes,
                                                                           const std::optional<std::string>& password);
  // Opens revision `n` (1-based) of an open document as a new document, or a text.
  [[nodiscard]] std::expected<std::uint64_t, std::string> open_revision(std::uint64_t id, std::uint64_t n);
  // Removes the session and drops it whole, its render service with it; false for an unknown id.
  bool close(std::uint64_t id);

  // Shows or hides one layer of the inspection's list; false when the id or index is unknown or
  // the layer already has that state.
  bool set_layer_visible(std::uint64_t id, std::size_t layer_index, bool visible);
  // False when the id is unknown or the flag already has the value; otherwise the render
  // service is recreated and `revision` grows.
  bool set_comments_hidden(std::uint64_t id, bool hidden);
  // Switches layers as a set-layer-states action asks (layer_states.hpp). True when a layer's
  // visibility changed (the render service is then rebuilt); false also for an unknown document.
  // The document itself and its history are not touched.
  bool apply_layer_states(std::uint64_t document_id, std::span<const LayerStateChange> changes,
                          bool preserve_radio_groups);
  // Link areas for the web addresses in every page's text, in page order (web_links.hpp); empty
  // for an unknown document.
  [[nodiscard]] std::vector<LinkCandidate> find_web_links(std::uint64_t document_id) const;
  // One snapshot per modified session whose revision was not handed out yet, in session order
  // (recovery_snapshots.hpp).
  [[nodiscard]] std::vector<RecoverySnapshot> take_recovery_snapshots();

  // Undoes the newest step of the history and returns its label.
  [[nodiscard]] std::expected<std::string, EngineError> undo(std::uint64_t id);
  // Redoes the newest undone step and returns its label.
  [[nodiscard]] std::expected<std::string, EngineError> redo(std::uint64_t id);
  // Throws every change away: the document is loaded again from the bytes it was last loaded
  // from, with the first of the session's and the history's passwords that opens them.
  [[nodiscard]] std::expected<void, EngineError> revert_to_saved(std::uint64_t id);
  // The bytes to write when the document is saved: its source bytes while unchanged, else a
  // new save dated now (an incremental update unless the object layer must rewrite the file).
  // The session does not change.
  [[nodiscard]] std::expected<base::SharedBytes, EngineError> document_bytes(std::uint64_t id) const;
  // Whether `document_bytes` writes the whole file anew rather than keeping the loaded bytes
  // and appending an update to them (a damaged file rebuilt while loading, a new encryption).
  [[nodiscard]] bool document_bytes_rewritten(std::uint64_t id) const;
  // Whether a save to a file other than the document's own should be a full rewrite: edits since
  // loading took pages or content out, which an update would leave readable in the earlier
  // revision. Not for a signed document, whose update is what keeps its signatures.
  [[nodiscard]] bool rewrite_for_other_file(std::uint64_t id) const;
  // What to tell the user when `document_bytes` are an update written after edits that took
  // pages or content out: the earlier revision, still in the file, holds what they removed. None
  // when nothing was removed or the bytes are a full rewrite.
  [[nodiscard]] std::optional<std::string> earlier_revision_note(std::uint64_t id) const;
  // The document written out in full, dated now. A signed document is refused, since rewriting
  // it would invalidate its signatures.
  [[nodiscard]] std::expected<base::SharedBytes, EngineError> save_rewritten(std::uint64_t id) const;
  // The pages, in the order given, as a new file (new_documents.hpp). Needs the page
  // organisation library.
  [[nodiscard]] std::expected<base::SharedBytes, EngineError> extract_pages(
      std::uint64_t id, const std::vector<std::uint64_t>& pages) const;
  // The parts of a split of an open document, every one held at once.
  [[nodiscard]] std::expected<std::vector<SplitPart>, EngineError> split_document(std::uint64_t id,
                                                                                  const SplitPlan& plan) const;
  // Parts that each stay within `max_bytes` as far as the pages allow: every page is written
  // alone to learn its size, and a part ends before the page that would take it over the limit.
  // A page larger than the limit is a part of its own.
  [[nodiscard]] std::expected<std::vector<SplitPart>, EngineError> split_by_size(std::uint64_t id,
                                                                                 std::uint64_t max_bytes) const;
  // The print-ready PDF of the document laid out with `options`; the session does not change.
  // An encrypted document opened without the owner password needs the print permission.
  [[nodiscard]] std::expected<base::SharedBytes, EngineError> build_print_file(
      std::uint64_t id, const print::PrintOptions& options) const;
  // A smaller copy of the document made in one call, never cancelled (optimize_request.hpp);
  // a crash becomes Optimize with its text. The session does not change.
  [[nodiscard]] std::expected<OptimizeOutcome, EngineError> optimize_document_now(
      std::uint64_t id, const optimize::OptimizeOptions& options, const std::vector<HiddenInfoCategory>& hidden) const;
  // Takes new bytes of the document (saved elsewhere or changed outside): loads them with the
  // owner password, keeps the history, renames the session after `path` when given, and
  // rebuilds. Unloadable bytes give ReopenFailed and change nothing.
  [[nodiscard]] std::expected<void, EngineError> reload_from_bytes(std::uint64_t id, base::SharedBytes bytes,
                                                                   std::optional<std::filesystem::path> path);
  // The document's field values and/or comments as a file, written from a private copy: format 0
  // XFDF, 1 FDF, 2 XML field data, 3 CSV, any other tab-separated text. The session does not change.
  [[nodiscard]] std::expected<std::vector<std::uint8_t>, EngineError> export_form_data(std::uint64_t id,
                                                                                       std::uint8_t format,
                                                                                       bool comments,
                                                                                       bool fields) const;

  // Whether the command applies now to the document `active` (none: no active document), by the
  // command's enablement class. A pure query.
  [[nodiscard]] bool command_available(const CommandSpec& command, std::optional<std::uint64_t> active) const;
  // The title a menu shows: "Undo {label}" and "Redo {label}" after the step they would take,
  // otherwise the command's own label.
  [[nodiscard]] std::string command_title(const CommandSpec& command, std::optional<std::uint64_t> active) const;

  // What the measuring tools ask of one page (measurements.cpp): the scale of the viewport
  // holding a point of user space, the mappings between the displayed page and user space, and
  // the page's measurements. Each fails with "the document can't be read" when the session has
  // no object model, else with the measurement library's text.
  [[nodiscard]] static std::expected<measure::MeasureScale, std::string> viewport_scale_at(
      const DocumentSession& session, std::uint64_t page, measure::Point user);
  [[nodiscard]] static std::expected<measure::Point, std::string> transform_page_point(const DocumentSession& session,
                                                                                       std::uint64_t page,
                                                                                       measure::Point display);
  [[nodiscard]] static std::expected<measure::Point, std::string> inverse_transform_page_point(
      const DocumentSession& session, std::uint64_t page, measure::Point user);
  [[nodiscard]] static std::expected<PageMeasureInfo, std::string> page_measure_info(const DocumentSession& session,
                                                                                     std::uint64_t page,
                                                                                     measure::Point user);

  // Seconds since 1970-01-01 UTC from `clock` or the system; none before 1970.
  [[nodiscard]] std::optional<std::uint64_t> current_time() const;
  // The same, 0 before 1970.
  [[nodiscard]] std::uint64_t now_seconds() const;

  // The trusted certificates in the order they were given.
  [[nodiscard]] const std::vector<sign::Certificate>& trusted_certificates() const noexcept;
  // The same list as the handle a newly opened document keeps.
  [[nodiscard]] TrustedCertificates shared_trusted_certificates() const noexcept { return trusted_; }
  // Replaces the trusted list, hands it to every open document and derives their features again,
  // so signature checks follow the new list at once.
  void set_trusted_certificates(std::vector<sign::Certificate> certificates);

  // The bytes of the document signed into a signature field as an incremental update; the
  // session does not change. An empty date is filled with the local time now.
  [[nodiscard]] std::expected<base::SharedBytes, EngineError> sign_field(std::uint64_t id,
                                                                         const sign::DigitalId& digital_id,
                                                                         sign::SignOptions options) const;
  // One new PDF with a page per picture of `images`, each at the picture's own resolution.
  [[nodiscard]] std::expected<base::SharedBytes, EngineError> create_document_from_images(
      const std::vector<ImageInput>& images) const;
  // The same at `dpi` for every picture when given ("image DPI must be finite and between 1 and
  // 1200" otherwise).
  [[nodiscard]] std::expected<base::SharedBytes, EngineError> create_image_pdf(const std::vector<ImageInput>& images,
                                                                               std::optional<double> dpi) const;
  // The summary of the document's comments in `order` as a new PDF titled "Summary of Comments
  // on {name}".
  [[nodiscard]] std::expected<base::SharedBytes, EngineError> create_comments_summary_document(
      std::uint64_t id, SummaryOrder order) const;

  // Makes the session show a signed file written to `path`: loaded from `bytes`, named after the
  // path, unmodified, with an empty history.
  [[nodiscard]] std::expected<void, EngineError> reload_signed_document(std::uint64_t id, base::SharedBytes bytes,
                                                                        std::filesystem::path path);

 private:
  TrustedCertificates trusted_ = std::make_shared<const std::vector<sign::Certificate>>();
};

// Applies one edit to the session `id`: permissions, a private copy, the operation, one history
// step, the derived state. Either the whole edit takes effect or the session stays as it was.
[[nodiscard]] std::expected<void, EngineError> apply_session_edit(Engine& engine, std::uint64_t id,
                                                                  const EditOperation& operation);
// The passwords of the document state an operation leaves behind: those it sets when it
// protects or unprotects the document (the last such member of a batch), none when it keeps them.
[[nodiscard]] std::optional<DocumentPasswords> passwords_after_edit(const EditOperation& operation);
// Pushes `entry` on the undo stack, dropping the oldest step beyond 100, and empties redo.
void push_history(DocumentSession& session, HistoryEntry entry);
inline constexpr std::size_t kMaxHistorySteps = 100;
// The rebuild after a change of the given kind. After comment and form-filling changes the
// written bytes, the render source, the render service and the signatures (when there are any)
// are made again, but not the inspection: only its comment list (comments) or its fields' values
// (form filling; a check box or radio group without a value reads "Off", a field without one none)
// and the file size are brought up to date. A change of encryption, or a comment change where an
// attachment annotation is listed, gets the full rebuild.
[[nodiscard]] std::expected<void, EngineError> refresh_session_state(DocumentSession& session, EditKind kind,
                                                                     const OpeningStages& stages);
// A copy of `document` for the history: it shares the file bytes, index and caches and owns its
// trailer and change map, so later edits of either never show in the other.
[[nodiscard]] cos::CosDocument clone_cos_document(const cos::CosDocument& document);
// Validates every signature of the session's document against its trusted certificates and keeps
// the reports in its feature state; a session without a document has none.
void validate_session_signatures(DocumentSession& session);
// True when the document carries a signature field with a signature value, or carried one when it
// was loaded: the signed revisions of such a file are kept by saving it only as an update.
[[nodiscard]] bool document_is_signed(const cos::CosDocument& document);
// Whether a whole rewrite would invalidate a signature of the session: one of its validated
// signatures is signed (also when the document did not load for editing), or its document is.
[[nodiscard]] bool session_is_signed(const DocumentSession& session);

// The whole open of a document into a new session (loading, inspection, form processing,
// derived state, registration). Fails only when the file cannot be inspected.
[[nodiscard]] std::expected<std::uint64_t, DocumentLoadError> run_form_scripts_on_open(
    Engine& engine, std::string display_name, std::optional<std::filesystem::path> path, base::SharedBytes bytes,
    const std::optional<std::string>& password);
// The same with a crash turned into Unreadable "reading it failed unexpectedly ({message})".
[[nodiscard]] std::expected<std::uint64_t, DocumentLoadError> open_session_guarded(
    Engine& engine, std::string display_name, std::optional<std::filesystem::path> path, base::SharedBytes bytes,
    const std::optional<std::string>& password);

// Render workers for a machine reporting `processors` logical processors: min(max(p, 2), 8) - 1,
// and 3 when it reports 0.
[[nodiscard]] std::size_t render_worker_count(std::uint32_t processors) noexcept;
// The same for this machine.
[[nodiscard]] std::size_t render_worker_count() noexcept;

// Replaces the session's render service by a new one over `render_source` and `render_options`.
void recreate_render_service(DocumentSession& session);
// Rebuilds the layer overrides from the inspection's layers, then recreates the render service.
void restart_render_service(DocumentSession& session);

// The bytes the render service draws: the document with comment appearances made by the
// comments stage when it has one, and with its form fields' values drawn when the form asks
// viewers to make their appearances; `file_bytes` when neither changes anything.
[[nodiscard]] base::SharedBytes build_render_source(const OpeningStages& stages,
                                                    const std::optional<cos::CosDocument>& document,
                                                    const base::SharedBytes& file_bytes);

// A render document over the session's render source, the bytes its window and render tools
// draw, opened with the password its file opens with. Readers of the shown pages (the text
// tools, the search of a redaction) open it instead of making those bytes again, so what they
// read is what is drawn; layers stay as the file sets them.
[[nodiscard]] render::RenderDocument open_for_reading(const DocumentSession& session);

// The session's form fields as a new shared list: those of its document, XFA click buttons
// flagged; an empty list without a document.
[[nodiscard]] std::shared_ptr<const std::vector<forms::FormField>> read_session_fields(const DocumentSession& session);
// Reads the fields, stamps, added items and links of the session's document again.
void read_document_lists(DocumentSession& session);

// Appends each new message not yet in `list` while it holds fewer than 50.
void add_unique_messages(std::vector<std::string>& list, const std::vector<std::string>& messages);

}  // namespace quirelet::engine
