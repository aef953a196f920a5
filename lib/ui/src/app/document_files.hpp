#pragma once
// The documents area's state beside the tabs: the file dialog slot and the inbox through which
// dialog threads hand their answers to the UI thread and the pending password prompt; the choices
// of the create-from-images dialog. Also the naming rules of new documents.
#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/engine/created_documents.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/platform/file_dialog.hpp"

namespace quirelet::gui {

class App;
class AreaContext;

// Why the engine could not open a document: the password kinds ask for the password prompt, the
// others are told in the status line.
struct OpenFailure {
  enum class Kind : std::uint8_t { NotReadable, PasswordRequired, WrongPassword, Other };
  Kind kind = Kind::Other;
  // The reader's reason for NotReadable, the whole text for Other; empty otherwise.
  std::string detail;

  [[nodiscard]] static OpenFailure of(const engine::DocumentLoadError& error);
  // The text shown to users after "Couldn't open {name}: ".
  [[nodiscard]] std::string text() const;
  friend bool operator==(const OpenFailure&, const OpenFailure&) = default;
};

// Bytes opened as a new document inside the engine's crash guard: a crash while reading them is a
// failure to open, never the end of the window.
[[nodiscard]] std::expected<std::uint64_t, OpenFailure> open_document_guarded(
    engine::Engine& engine, std::string display_name, base::SharedBytes bytes, std::optional<std::string> path,
    const std::optional<std::string>& password);

// Which document a dialog's answer is meant for, noted when the dialog was asked for.
struct DocumentBinding {
  enum class Kind : std::uint8_t { NotHeld = 0, AtRevision = 1, Unbound = 2 };
  Kind kind = Kind::Unbound;
  std::uint64_t document_id = 0;
  std::uint64_t revision = 0;

  // The active tab's document at its present revision (NotHeld when the engine holds no such
  // document); unbound with no tab on show.
  [[nodiscard]] static DocumentBinding of_active_tab(const AreaContext& app);
};

// Whether an answer still applies: always when unbound; else the active tab must show the bound
// document and the engine's revision of it (none when it holds no such document) must equal the
// noted one (none for NotHeld).
[[nodiscard]] bool binding_holds(const DocumentBinding& binding, std::optional<std::uint64_t> active_document,
                                 std::optional<std::uint64_t> current_revision);

// Receives the chosen paths on the UI thread, at most once.
using PickerCallback = std::function<void(App&, std::vector<std::string>)>;

struct PickerAnswer {
  DocumentBinding binding;
  std::vector<std::string> paths;
  PickerCallback callback;
  // Set when no dialog could be shown at all.
  std::optional<platform::FileDialogFailure> failure;
};

// Answers in arrival order; pushed by dialog threads, emptied by the UI thread once per frame.
class PickerInbox {
 public:
  void push(PickerAnswer answer);
  [[nodiscard]] std::vector<PickerAnswer> take_all();

 private:
  std::mutex mutex_;
  std::vector<PickerAnswer> answers_;
};

// A document that needs its open password before it can be shown.
struct PasswordPrompt {
  std::string name;
  std::string password;
  std::optional<std::string> path;
  std::optional<std::string> error;
  base::SharedBytes bytes;
  bool activate = true;
  // Whether the field held the keyboard on the last frame: the prompt takes it back whenever it
  // has lost it, so typing always goes into the field.
  bool field_active = false;
};

// Images chosen for a new PDF and the create-from-images dialog's choices.
enum class ImageResolution : int { OwnResolution = 0, SeventyTwo = 1, Custom = 2 };
// One image handed to the builder of image documents: the file's name and its whole content.
using ImageFile = engine::ImageInput;

struct DocumentFiles {
  std::shared_ptr<PickerInbox> picker_inbox = std::make_shared<PickerInbox>();
  // Claimed from a dialog's request until its answer leaves the inbox: one dialog at a time.
  std::shared_ptr<std::atomic<bool>> picker_busy = std::make_shared<std::atomic<bool>>(false);
  std::optional<PasswordPrompt> password_prompt;
  // A prompt that waits for the one shown to be answered: one prompt is on screen at a time.
  std::optional<PasswordPrompt> next_password_prompt;
  // Set from outside (automation) to stand in for the picture pickers' dialog; kept until unset.
  std::optional<std::string> preset_path;
  // Set from outside (automation) to stand in for every picker dialog: queued as the dialog's
  // answer would be (an empty list is a cancelled dialog); kept until unset.
  std::optional<std::vector<std::string>> preset_picker_answers;
  // A window close that waited for a save dialog's answer goes on in the next update.
  bool close_window = false;
};

// The path made absolute with "." and ".." resolved (symbolic links are not followed); the
// empty text for an empty path, the path itself when it cannot be resolved.
[[nodiscard]] std::string absolute_path_text(const std::string& path);

// "{stem}.pdf": the name up to its last full stop (all of it without one), then ".pdf".
[[nodiscard]] std::string pdf_name_for(std::string_view file_name);
// One image gives its own name as a PDF; several give "Images.pdf".
[[nodiscard]] std::string image_document_name(const std::vector<ImageFile>& files);
// The file's bytes, at most `at_most` of them (one past a limit tells a file is larger); the
// error is the reason, a folder's too.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> read_file_bytes(
    const std::string& path, std::size_t at_most = std::numeric_limits<std::size_t>::max());
// The file's bytes, read whole; the error is the reason.
[[nodiscard]] std::expected<base::SharedBytes, std::string> read_whole_file(const std::string& path);
// A path's last named component as text (bytes that are no UTF-8 become U+FFFD): "scans" for
// "scans/" too, as the file manager names that folder. None for a path that names no component:
// the root alone, or one ending in "..".
[[nodiscard]] std::optional<std::string> last_path_name(const std::string& path);
// The name shown for a file: its last path component, or the whole path when it has none.
[[nodiscard]] std::string display_file_name(const std::string& path);
// A picture file's bytes and the name messages give it; the error is the reason.
[[nodiscard]] std::expected<ImageFile, std::string> read_image_file(const std::string& path);
// The name the save dialog proposes: the display name when it ends in ".pdf" in any case, else
// the display name with ".pdf" added.
[[nodiscard]] std::string proposed_save_name(std::string_view display_name);
// The resolution handed to the image builder for the dialog's choice: none for each image's own.
[[nodiscard]] std::optional<double> chosen_image_dpi(std::uint8_t resolution, double custom_dpi);

}  // namespace quirelet::gui
