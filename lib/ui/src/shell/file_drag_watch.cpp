#include "file_drag_watch.hpp"

#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>

#include <cstdlib>
#include <utility>

// GLFW's native access on X11, declared here: its own header also wants the headers of display
// extensions the shell does not use.
extern "C" {
Display* glfwGetX11Display(void);
::Window glfwGetX11Window(GLFWwindow* window);
}

namespace quirelet::ui::shell {
namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// What the display connection keeps for the watch. Xlib's hook for turning wire events into
// events carries no pointer of the caller's, so this record hangs on the display's own list of
// extension data, found again by its release function, and goes with the display when it closes.
struct DragRecord {
  ::Window window = 0;
  Atom enter = 0;
  Atom position = 0;
  Atom leave = 0;
  Atom drop = 0;
  WireToEvent previous = nullptr;
  bool hovered = false;
  bool changed = false;
};

int release_record(XExtData* data) {
  delete static_cast<DragRecord*>(static_cast<void*>(data->private_data));
  data->private_data = nullptr;
  return 0;
}

DragRecord* record_of(Display* display) {
  XEDataObject object;
  object.display = display;
  for (XExtData* data = *XEHeadOfExtensionList(object); data != nullptr; data = data->next) {
    if (data->free_private == release_record) return static_cast<DragRecord*>(static_cast<void*>(data->private_data));
  }
  return nullptr;
}

Bool on_client_message(Display* display, XEvent* event, xEvent* wire) {
  DragRecord* record = record_of(display);
  if (record == nullptr) return _XWireToEvent(display, event, wire);
  const Bool kept = record->previous(display, event, wire);
  if (event->type != ClientMessage || event->xclient.window != record->window) return kept;
  const Atom kind = event->xclient.message_type;
  bool hovered = record->hovered;
  if (kind == record->enter || kind == record->position) hovered = true;
  if (kind == record->leave || kind == record->drop) hovered = false;
  if (hovered != record->hovered) {
    record->hovered = hovered;
    record->changed = true;
  }
  return kept;
}

}  // namespace

struct FileDragWatch::Connection {
  Display* display = nullptr;
};

FileDragWatch::FileDragWatch(GLFWwindow* window) {
  Display* display = window != nullptr ? glfwGetX11Display() : nullptr;
  if (display == nullptr) return;
  DragRecord* record = record_of(display);
  if (record == nullptr) {
    auto* data = static_cast<XExtData*>(std::calloc(1, sizeof(XExtData)));
    if (data == nullptr) return;
    record = new DragRecord;
    record->enter = XInternAtom(display, "XdndEnter", False);
    record->position = XInternAtom(display, "XdndPosition", False);
    record->leave = XInternAtom(display, "XdndLeave", False);
    record->drop = XInternAtom(display, "XdndDrop", False);
    data->free_private = release_record;
    data->private_data = static_cast<XPointer>(static_cast<void*>(record));
    XEDataObject object;
    object.display = display;
    XAddToExtensionList(XEHeadOfExtensionList(object), data);
  }
  record->window = glfwGetX11Window(window);
  record->hovered = false;
  record->previous = XESetWireToEvent(display, ClientMessage, on_client_message);
  if (record->previous == nullptr) record->previous = _XWireToEvent;
  connection_ = std::make_unique<Connection>(Connection{display});
}

FileDragWatch::~FileDragWatch() {
  if (!connection_) return;
  // The record stays with the display until it closes; the hook lets go of it here.
  if (DragRecord* record = record_of(connection_->display)) {
    XESetWireToEvent(connection_->display, ClientMessage, record->previous);
    record->window = 0;
  }
}

bool FileDragWatch::hovered() const {
  const DragRecord* record = connection_ ? record_of(connection_->display) : nullptr;
  return record != nullptr && record->hovered;
}

bool FileDragWatch::take_changed() {
  DragRecord* record = connection_ ? record_of(connection_->display) : nullptr;
  return record != nullptr && std::exchange(record->changed, false);
}

}  // namespace quirelet::ui::shell
