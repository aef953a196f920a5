// File dialogs run on a "file-picker" thread each; their answers wait in the inbox until the
// next frame takes them and hands each to its callback when it still applies.
#include <exception>
#include <string>

#include "app/app.hpp"
#include "quirelet/platform/thread.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// Frees the dialog slot unless the answer was queued: a dialog thread that fails before
// queuing must not keep every later dialog refused.
class SlotRelease {
 public:
  explicit SlotRelease(std::shared_ptr<std::atomic<bool>> busy) : busy_(std::move(busy)) {}
  ~SlotRelease() {
    if (busy_) busy_->store(false);
  }
  SlotRelease(const SlotRelease&) = delete;
  SlotRelease& operator=(const SlotRelease&) = delete;
  void keep_claimed() { busy_.reset(); }

 private:
  std::shared_ptr<std::atomic<bool>> busy_;
};

}  // namespace

DocumentBinding App::binding_of_active_tab() const {
  const auto id = active_document();
  if (!id) return {};
  if (const engine::DocumentSession* session = engine_.find(*id)) {
    return {DocumentBinding::Kind::AtRevision, *id, session->revision};
  }
  return {DocumentBinding::Kind::NotHeld, *id, 0};
}

bool App::request_file_dialog(platform::FileDialogKind kind, platform::FileDialogRequest dialog,
                              DocumentBinding binding, PickerCallback callback) {
  if (files_.picker_busy->exchange(true)) {
    set_status(std::string(ui::tr("Another file dialog is still open. Finish with it first.")));
    return false;
  }
  // The callback moves into the thread only through this holder, so a thread that cannot be
  // started leaves nothing behind but the holder.
  auto request = std::make_shared<PickerAnswer>(PickerAnswer{binding, {}, std::move(callback), std::nullopt});
  auto body = [kind, dialog = std::move(dialog), request, inbox = files_.inbox, busy = files_.picker_busy,
               handle = handle_]() {
    SlotRelease release(busy);
    auto chosen = platform::show_file_dialog(kind, dialog);
    PickerAnswer answer = std::move(*request);
    if (chosen) {
      answer.paths = std::move(*chosen);
    } else {
      answer.failure = chosen.error();
    }
    inbox->push(std::move(answer));
    release.keep_claimed();
    if (handle) handle->request_repaint();
  };
  auto thread = platform::Thread::spawn("file-picker", platform::Thread::kDefaultStackSize, std::move(body));
  if (!thread) {
    files_.picker_busy->store(false);
    set_status(std::string(ui::tr("Couldn't show the file picker. Please try again.")));
    return false;
  }
  thread->detach();
  return true;
}

void App::deliver_picker_answers() {
  for (PickerAnswer& answer : files_.inbox->take_all()) {
    files_.picker_busy->store(false);
    if (answer.failure) {
      set_status("Couldn't show the file picker: " + *answer.failure);
      continue;
    }
    if (answer.paths.empty()) continue;
    const auto active = active_document();
    std::optional<std::uint64_t> revision;
    if (const engine::DocumentSession* session = engine_.find(answer.binding.document_id)) {
      revision = session->revision;
    }
    if (!binding_holds(answer.binding, active, revision)) {
      set_status(std::string(ui::tr("The document changed while you were choosing a file, so nothing was changed.")));
      continue;
    }
    try {
      answer.callback(*this, std::move(answer.paths));
    } catch (const std::exception& fault) {
      set_status(ui::fill_placeholders(ui::tr("That didn't work: an internal error stopped it ({m})."),
                                       {{"m", fault.what()}}));
    } catch (...) {
      set_status(std::string(ui::tr("That didn't work: an internal error stopped it (unknown error).")));
    }
  }
}

}  // namespace quirelet::gui
