#include "combine/action_job.hpp"

#include <set>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/platform/thread.hpp"
#include "quirelet/ui/shell/atomic_file.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// The output file of `name` in `folder`: two chosen files of one name from different folders
// would write the same file, the second silently replacing the first; it gets "{stem} (2)…"
// instead, the first number no earlier file of the run took.
std::filesystem::path distinct_output(const std::filesystem::path& folder, const std::string& name,
                                      std::set<std::filesystem::path>& taken) {
  std::filesystem::path target = folder / name;
  for (int n = 2; taken.contains(target); ++n) {
    const std::filesystem::path plain(name);
    target = folder / (plain.stem().string() + " (" + std::to_string(n) + ")" + plain.extension().string());
  }
  taken.insert(target);
  return target;
}

// The result of one file, or why it failed.
std::expected<base::SharedBytes, std::string> run_on_file(const ActionDefinition& action, ActionFile& file) {
  engine::Engine engine;
  auto opened = engine::open_session_guarded(engine, file.name, std::nullopt, base::SharedBytes(std::move(file.bytes)),
                                             std::nullopt);
  if (!opened) return std::unexpected(opened.error().describe());
  std::uint64_t id = *opened;
  // A file the engine could only show, not edit, would pass through the steps unchanged.
  if (const engine::DocumentSession* read = engine.find(id); read != nullptr && read->read_only_reason) {
    return std::unexpected(*read->read_only_reason);
  }
  for (const engine::ActionStep& step : action.steps) {
    std::vector<std::string> notices;
    auto ran = engine::run_action_step(engine, id, step, notices);
    if (!ran) {
      return std::unexpected(std::string(engine::action_step_label(step.kind)) + ": " + ran.error().describe());
    }
    if (*ran) id = **ran;
  }
  const engine::DocumentSession* session = engine.find(id);
  if (session == nullptr) return std::unexpected(std::string("the document was lost"));
  // A signed document keeps its signatures only as an update appended to its bytes; any other
  // is written out in full.
  const bool is_signed = session->document && engine::document_is_signed(*session->document);
  auto bytes = is_signed ? engine.document_bytes(id) : engine.save_rewritten(id);
  if (!bytes) return std::unexpected(bytes.error().describe());
  return std::move(*bytes);
}

}  // namespace

std::string run_action_job(BatchJob job) {
  if (job.catalog != nullptr) ui::set_current_language(*job.catalog);
  const ActionDefinition& action = job.action;
  std::vector<ActionFile>& files = job.files;
  const std::filesystem::path& folder = job.output_folder;
  BatchProgress& progress = *job.progress;
  std::size_t done = 0;
  std::string failures;
  std::set<std::filesystem::path> taken;
  for (std::size_t i = 0; i < files.size(); ++i) {
    {
      const std::lock_guard lock(progress.mutex);
      progress.current = i;
    }
    ActionFile& file = files[i];
    const std::string name = file.name;
    std::optional<std::string> failure;
    if (auto result = run_on_file(action, file); !result) {
      failure = result.error();
    } else {
      const auto span = result->span();
      const std::string_view text = base::text_view(span);
      if (auto written = ui::shell::write_file_atomically(distinct_output(folder, name, taken), text); !written) {
        failure = written.error();
      } else {
        ++done;
      }
    }
    if (failure) failures += (failures.empty() ? "" : "; ") + name + ": " + *failure;
  }
  // The summary is in the language of the run's start; the action's own name stays as stored.
  std::string message = action.name + ": " +
                        (done == 1 ? std::string(ui::tr("1 file done"))
                                   : ui::fill_placeholders(ui::tr("{n} files done"), {{"n", std::to_string(done)}}));
  if (!failures.empty()) message += ui::fill_placeholders(ui::tr("; failed: {list}"), {{"list", failures}});
  const std::lock_guard lock(progress.mutex);
  progress.current = progress.total;
  progress.result = message;
  return message;
}

bool launch_action_job(BatchJob job, std::function<void()> wake) {
  auto thread = platform::Thread::spawn("Quirelet-action", platform::Thread::kDefaultStackSize,
                                        [job = std::move(job), wake = std::move(wake)]() mutable {
                                          (void)run_action_job(std::move(job));
                                          wake();
                                        });
  if (!thread) return false;
  thread->detach();
  return true;
}

}  // namespace quirelet::gui
