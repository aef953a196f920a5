/*
 * Starts the programs a window test needs, namely a virtual X server, a program run to its end or
 * one left running, and reads back the files they leave. The starts go through environment_with,
 * which builds the child's variables, and spawn, which ties its standard streams to files. Waiting
 * is done by polling waitpid without blocking, so a time limit can be kept. XServer and
 * RunningProgram each own a child through pid_, where -1 means none: once a child is reaped or
 * moved to another owner the id is cleared, and otherwise the destructor ends and reaps it.
 */
#include "window_harness.hpp"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "quirelet/testing/testing.hpp"

extern char** environ;

namespace quirelet::ui::testing {
namespace {

// Builds the child's variables from this process's own, with `set` laid over them and `unset` left
// out. A name in both lists ends up set, because the values of `set` are added after the
// filtering.
std::vector<std::string> environment_with(const std::map<std::string, std::string>& set,
                                          const std::vector<std::string>& unset) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    // The inherited entry is dropped because the new value is appended below; two entries of one
    // name would leave it to the child which one counts.
    if (set.contains(name)) continue;
    if (std::find(unset.begin(), unset.end(), name) != unset.end()) continue;
    out.push_back(entry);
  }
  for (const auto& [name, value] : set) out.push_back(name + "=" + value);
  // Every program a window test starts dates what it writes at one fixed instant, unless the
  // test names another or asks for the system clock.
  const bool clock_chosen =
      set.contains("SOURCE_DATE_EPOCH") || std::find(unset.begin(), unset.end(), "SOURCE_DATE_EPOCH") != unset.end();
  // Naming the variable in `unset` counts as a choice too: the loop above has then removed it, and
  // the child falls back to the system clock. Otherwise an inherited value is replaced by the
  // fixed one.
  if (!clock_chosen) {
    std::erase_if(out, [](const std::string& entry) { return entry.starts_with("SOURCE_DATE_EPOCH="); });
    out.push_back(std::string("SOURCE_DATE_EPOCH=") + quirelet::testing::kFixedNowText);
  }
  // The window's tests read each area's own state from ui.state, not only a driving script's
  // members, and send the members only tests use (double clicks, held keys and drags).
  for (const std::string name : {"QUIRELET_STATE_DETAILS", "QUIRELET_TEST_HOOKS"}) {
    // A test keeps the last word: {"QUIRELET_TEST_HOOKS", "0"} in `set` stays 0, and a name in
    // `unset` stays absent. In the other cases the value becomes 1, whatever was inherited.
    if (set.contains(name) || std::find(unset.begin(), unset.end(), name) != unset.end()) continue;
    std::erase_if(out, [&](const std::string& entry) { return entry.starts_with(name + "="); });
    out.push_back(name + "=1");
  }
  return out;
}

// Starts `program` by its path, with no search along PATH, and returns its process id. The caller
// must reap that process with waitpid. Standard input is /dev/null, so a child that reads it meets
// the end of the file at once.
std::expected<pid_t, std::string> spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                        const std::vector<std::string>& environment, const std::string& out_file,
                                        const std::string& err_file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of `words`, so that vector must not grow or change between
  // here and the spawn. The same holds for `env` and `envp` below.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // A copy, because posix_spawn takes pointers to non-const characters and `environment` is const.
  std::vector<std::string> env = environment;
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself and does not report through errno.
  if (rc != 0) return std::unexpected(program.string() + ": " + std::strerror(rc));
  return pid;
}

std::string slurp(const std::filesystem::path& file) {
  // A file that cannot be opened reads as an empty string, with no error.
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::optional<std::filesystem::path> find_program(std::string_view name) {
  const char* path = std::getenv("PATH");
  // The fallback is for an unset PATH only; one that is set but empty finds nothing.
  std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    // For "/a:/b" the first round tries /a. In the last round there is no colon, and substr up to
    // npos takes all that is left.
    const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

// The process id an X server writes into its display's lock file, or none.
std::optional<pid_t> lock_holder(const std::string& lock) {
  std::ifstream in(lock);
  long pid = 0;
  // The number in the lock file is padded with blanks, which >> skips. A file that is missing or
  // still empty gives none, and XServer::start then asks again on its next round.
  if (!(in >> pid) || pid <= 0) return std::nullopt;
  return static_cast<pid_t>(pid);
}

}  // namespace

std::optional<std::filesystem::path> find_xvfb() {
  return find_program("Xvfb");
}

std::expected<XServer, std::string> XServer::start(int width, int height) {
  const auto xvfb = find_xvfb();
  if (!xvfb) return std::unexpected(std::string("Xvfb is not installed"));
  std::random_device random;
  // The first number lies between 100 and 499 and up to 40 numbers in a row are tried, so test
  // programs running side by side seldom start at the same display.
  const int first = 100 + static_cast<int>(random() % 400);
  for (int attempt = 0; attempt < 40; ++attempt) {
    const int number = first + attempt;
    const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    if (std::filesystem::exists(lock) || std::filesystem::exists(socket)) continue;
    const std::string display = ":" + std::to_string(number);
    // With -noreset the server keeps its state when its last client leaves. Without it, the
    // resources set_dpi merges could be gone as soon as xrdb disconnects.
    auto pid = spawn(*xvfb,
                     {display, "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24", "-noreset",
                      "-nolisten", "tcp"},
                     environment_with({}, {}), "/dev/null", "/dev/null");
    if (!pid) return std::unexpected(pid.error());
    // From here `server` owns the process, so a number that is given up also ends its Xvfb before
    // the next one is tried.
    XServer server(*pid, display);
    // 200 rounds of 50 ms give the server about ten seconds to come up.
    for (int wait = 0; wait < 200; ++wait) {
      int status = 0;
      if (::waitpid(*pid, &status, WNOHANG) == *pid) {
        server.pid_ = -1;  // another server took the number first
        break;
      }
      // The socket may be another server's that took the same number a moment earlier; the
      // lock file names the server that holds the display.
      if (std::filesystem::exists(socket) && lock_holder(lock) == *pid) return server;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  return std::unexpected(std::string("Xvfb did not start on any free display"));
}

// The id is taken out of `other`, so that its destructor does not stop the server that has just
// been handed over.
XServer::XServer(XServer&& other) noexcept : pid_(std::exchange(other.pid_, -1)), display_(std::move(other.display_)) {}

XServer::~XServer() {
  // More than a shortcut: kill with 0 signals the whole process group, and with -1 every process
  // it may reach. SIGTERM, unlike SIGKILL, lets Xvfb remove its lock file and socket.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

std::expected<void, std::string> XServer::set_dpi(int dpi) const {
  const auto xrdb = find_program("xrdb");
  if (!xrdb) return std::unexpected(std::string("xrdb is not installed"));
  const ScratchFolder scratch;
  const std::filesystem::path resources = scratch.path() / "resources";
  // The unnamed stream is closed at the end of this statement, so the file is complete before xrdb
  // opens it. A dpi of 144 writes "Xft.dpi: 144".
  std::ofstream(resources) << "Xft.dpi: " << dpi << "\n";
  auto run = run_program(*xrdb, {"-nocpp", "-merge", resources.string()}, {{"DISPLAY", display_}}, {},
                         std::chrono::seconds(10));
  if (!run) return std::unexpected(run.error());
  if (run->exit_code != 0) return std::unexpected("xrdb failed: " + run->standard_error);
  return {};
}

std::expected<ProgramRun, std::string> run_program(const std::filesystem::path& program,
                                                   const std::vector<std::string>& arguments,
                                                   const std::map<std::string, std::string>& set,
                                                   const std::vector<std::string>& unset,
                                                   std::chrono::milliseconds limit) {
  // The output goes to files and not to pipes, so a child that writes a lot never blocks on a
  // reader. The folder lives until the return, after both files have been read.
  const ScratchFolder scratch;
  const std::string out = (scratch.path() / "stdout").string();
  const std::string err = (scratch.path() / "stderr").string();
  auto pid = spawn(program, arguments, environment_with(set, unset), out, err);
  if (!pid) return std::unexpected(pid.error());
  ProgramRun run;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(*pid, &status, WNOHANG);
    if (done == *pid) break;
    // The child is checked before the clock, so one that has ended is reported as ended even if
    // the limit has just passed.
    if (std::chrono::steady_clock::now() > deadline) {
      run.timed_out = true;
      ::kill(*pid, SIGKILL);
      ::waitpid(*pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A child either exits or is ended by a signal, so only one of these two fields is filled in and
  // the other keeps its initial value. One killed at the limit normally shows SIGKILL here beside
  // timed_out.
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  run.standard_output = slurp(out);
  run.standard_error = slurp(err);
  return run;
}

std::expected<RunningProgram, std::string> RunningProgram::start(const std::filesystem::path& program,
                                                                 const std::vector<std::string>& arguments,
                                                                 const std::map<std::string, std::string>& set,
                                                                 const std::filesystem::path& standard_error) {
  // Standard output is thrown away; only standard error is kept, in the file the caller names.
  auto pid = spawn(program, arguments, environment_with(set, {}), "/dev/null", standard_error.string());
  if (!pid) return std::unexpected(pid.error());
  return RunningProgram(*pid);
}

std::expected<int, std::string> RunningProgram::wait(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (pid_ > 0) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // The id is free for reuse once the child is reaped, so it is forgotten here. The destructor
      // then signals nobody, and a second wait answers "not running".
      pid_ = -1;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      // Without WUNTRACED or WCONTINUED waitpid reports only ended children, so what did not exit
      // was ended by a signal.
      return std::unexpected("ended by signal " + std::to_string(WTERMSIG(status)));
    }
    // Running out of time leaves the program alive and owned, so wait may be called again.
    if (std::chrono::steady_clock::now() > deadline) return std::unexpected(std::string("still running"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::unexpected(std::string("not running"));
}

RunningProgram::~RunningProgram() {
  // A program that has not been waited for to its end is killed outright, with no chance to save
  // or tidy up.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

std::array<std::uint8_t, 4> Picture::at(int x, int y) const {
  // Rows follow each other without padding, four bytes a pixel: in a picture 10 wide, (3, 2)
  // starts at (2 * 10 + 3) * 4 = 92. Nothing checks the range, so x and y must lie inside the
  // picture.
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

std::expected<Picture, std::string> read_png(const std::filesystem::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, file.c_str()) == 0) {
    return std::unexpected(file.string() + ": " + image.message);
  }
  // Asks libpng to convert whatever the file holds to 8-bit RGBA. It must be set before
  // PNG_IMAGE_SIZE, which works out the buffer from it, and before the read is finished.
  image.format = PNG_FORMAT_RGBA;
  Picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without gaps, which is the layout Picture::at counts on.
  if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0) {
    const std::string message = image.message;
    png_image_free(&image);
    return std::unexpected(file.string() + ": " + message);
  }
  return picture;
}

std::expected<nlohmann::json, std::string> read_json(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::unexpected(file.string() + ": missing");
  // The last argument turns parse exceptions off, so an empty or half-written file comes back as a
  // discarded value and becomes an error below.
  nlohmann::json value = nlohmann::json::parse(in, nullptr, false);
  if (value.is_discarded()) return std::unexpected(file.string() + ": not JSON");
  return value;
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quirelet-ui-XXXXXX").string();
  // mkdtemp writes the name it chose over the X's in `pattern` itself. When it fails, path_ stays
  // empty and the destructor removes nothing.
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The overload with an error code is used so that a failed removal does not throw out of a
  // destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

// Polls for up to a minute until the file exists. That says nothing of its content, which its
// writer may still be filling in.
bool wait_for_file(const std::filesystem::path& file) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Looks once more instead of trusting the loop, so a file that appeared during the last sleep
  // still counts.
  return std::filesystem::exists(file);
}

}  // namespace quirelet::ui::testing
