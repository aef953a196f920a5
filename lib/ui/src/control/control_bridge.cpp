/*
 * Carries control calls from the connection threads to the window's frames and hands the answers
 * back through futures. Callers queue under the mutex of the shared ControlCalls;
 * run_control_calls empties that queue, runs the handler on each call, and either answers at once
 * or parks the reply in pending_ until a screenshot or the queued input has come through. Parked
 * replies are checked again on later runs and fail after kReplyLimitSeconds. Closing answers what
 * is still queued or parked with kAppClosed.
 */
#include "quirelet/ui/control/control_bridge.hpp"

#include <cmath>
#include <utility>

#include "quirelet/base/base64.hpp"

namespace quirelet::ui::control {
namespace {

// Screenshot numbers of this bridge are told apart from other requests of the frame by their
// top bit.
constexpr std::uint64_t kBridgeTag = 1ULL << 63;

}  // namespace

std::future<ControlReply> forward_control_call(const ControlSender& sender, std::string method, nlohmann::json params) {
  ControlCalls& calls = *sender;
  ControlCall call{std::move(method), std::move(params), {}};
  // The future is taken before the call is queued, because queuing moves the promise away and the
  // window may answer it at once.
  std::future<ControlReply> reply = call.reply.get_future();
  bool closed = false;
  {
    // The closed flag is read and the call pushed under one lock; otherwise close() could empty
    // the queue in between and leave this call unanswered.
    const std::lock_guard lock(calls.mutex_);
    closed = calls.closed_;
    if (!closed) calls.calls_.push_back(std::move(call));
  }
  // A refused call was not moved, so its promise is still here to be answered.
  if (closed) call.reply.set_value(std::unexpected(std::string(kAppClosed)));
  if (calls.wake_) calls.wake_->request_repaint();
  return reply;
}

// Refuses later calls and fails the waiting ones. The promises are answered after the lock is
// released, and a second close finds an empty queue.
void ControlCalls::close() {
  std::deque<ControlCall> waiting;
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    waiting.swap(calls_);
  }
  for (ControlCall& call : waiting) call.reply.set_value(std::unexpected(std::string(kAppClosed)));
}

std::vector<ControlCall> ControlCalls::take_all() {
  const std::lock_guard lock(mutex_);
  // Calls are moved out since a promise cannot be copied; clear() then drops the emptied shells.
  std::vector<ControlCall> taken(std::make_move_iterator(calls_.begin()), std::make_move_iterator(calls_.end()));
  calls_.clear();
  return taken;
}

std::string timeout_error(std::string_view subject) {
  return std::string(subject) + " did not happen within " + std::to_string(static_cast<int>(kReplyLimitSeconds)) +
         " s: the window is not being drawn (it may be hidden, minimized or covered); bring it to the front and retry";
}

ControlReply complete_screenshot(const shell::Image& image, const std::optional<shell::PointRegion>& region,
                                 double ppp) {
  shell::Image area = image;
  if (region) {
    auto cut = shell::crop_to_region(image, *region, ppp);
    if (!cut) return std::unexpected(cut.error());
    area = std::move(*cut);
  }
  // PNG stores colour that is not multiplied by alpha, so this must come before encoding.
  shell::unpremultiply(area);
  auto png = shell::encode_png(area);
  if (!png) return std::unexpected(png.error());
  // Width and height are those of the cut area. JSON has no infinity or NaN, so a scale that is
  // not finite is sent as null.
  return nlohmann::json{{"png_base64", base::base64_encode(*png)},
                        {"width", area.width},
                        {"height", area.height},
                        {"pixels_per_point", std::isfinite(ppp) ? nlohmann::json(ppp) : nlohmann::json(nullptr)}};
}

InstalledControl install_control_plugin(std::shared_ptr<shell::UiHandle> ui) {
  auto calls = std::make_shared<ControlCalls>(std::move(ui));
  return {std::make_unique<ControlInbox>(calls), std::move(calls)};
}

// The queue closes first, so no new call can slip in while the parked replies are failed.
ControlInbox::~ControlInbox() {
  if (calls_) calls_->close();
  for (PendingReply& entry : pending_) entry.reply.set_value(std::unexpected(std::string(kAppClosed)));
}

void ControlInbox::run_control_calls(shell::Context& context, const ControlHandler& handler) {
  const double ppp = context.pixels_per_point();
  const double now = context.time();
  const std::uint64_t fed = context.synthetic_input()->fed();
  std::vector<PendingReply> kept;
  // Parked replies are looked at before new calls are taken, so a reply parked in this run is
  // first checked in the next one.
  for (PendingReply& entry : pending_) {
    bool answered = false;
    if (auto* shot = std::get_if<AwaitScreenshot>(&entry.kind)) {
      for (const auto& [number, image] : context.screenshots()) {
        // Request 3 comes back as 2^63 + 3; other numbers belong to other requesters.
        if (number != (shot->number | kBridgeTag)) continue;
        entry.reply.set_value(complete_screenshot(image, shot->region, ppp));
        answered = true;
        break;
      }
      if (!answered && now - entry.requested > kReplyLimitSeconds) {
        entry.reply.set_value(std::unexpected(timeout_error("the screenshot")));
        answered = true;
      }
    } else {
      auto& input = std::get<AwaitInput>(entry.kind);
      // Both conditions must hold: 2 batches queued at frame 100 with 10 already fed wait for 12
      // fed and frame 103.
      if (fed >= input.target && context.frame_number() >= input.frame) {
        entry.reply.set_value(std::move(input.value));
        answered = true;
      } else if (now - entry.requested > kReplyLimitSeconds) {
        // Input meant for a window that is not drawn must not arrive later by surprise.
        context.synthetic_input()->clear();
        entry.reply.set_value(std::unexpected(timeout_error("handling the input")));
        answered = true;
      }
    }
    if (!answered) kept.push_back(std::move(entry));
  }
  pending_ = std::move(kept);
  for (ControlCall& call : calls_->take_all()) {
    ControlOutcome outcome = handler(call, context);
    if (auto* now_value = std::get_if<Reply>(&outcome)) {
      call.reply.set_value(std::move(now_value->value));
    } else if (auto* failure = std::get_if<Failed>(&outcome)) {
      call.reply.set_value(std::unexpected(std::move(failure->error)));
    } else if (auto* after = std::get_if<AfterInput>(&outcome)) {
      // n batches are answered n + 1 frames on, once the last was handled; the count of batches
      // fed is waited for as well, so batches queued ahead of these by an earlier call cannot
      // make the answer come before this call's input has reached the window.
      pending_.push_back(
          {std::move(call.reply), now,
           AwaitInput{std::move(after->value), fed + after->batches, context.frame_number() + after->batches + 1}});
    } else {
      const auto& shot = std::get<Screenshot>(outcome);
      const std::uint64_t number = next_screenshot_++;
      context.request_screenshot(number | kBridgeTag);
      pending_.push_back({std::move(call.reply), now, AwaitScreenshot{number, shot.region}});
    }
  }
  // Without another frame a parked reply could neither be completed nor time out.
  if (!pending_.empty()) context.request_repaint();
}

}  // namespace quirelet::ui::control
