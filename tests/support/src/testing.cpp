/*
 * Runs child programs through posix_spawn and collects their output and exit code, reads the
 * corpus manifest, and assembles PDF files from object bodies. A child's pipes are read to their
 * end before the child is waited for. The corpus lookups start from the folder corpus_dir finds
 * and return empty containers without one. PdfBuilder only stores bodies; build replays them
 * through a PdfWriter, which works out the offsets.
 */
#include "quirelet/testing/testing.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <thread>

#include "quirelet/testing/pdf_writer.hpp"

extern char** environ;

namespace quirelet::testing {
namespace {

// Reaps the child, retrying when a signal interrupts the wait. A child killed by a signal has no
// exit status, so it yields -1 as a failed wait does.
int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ProgramResult run_program(const std::vector<std::string>& args, bool with_stderr) {
  ProgramResult result;
  if (args.empty()) return result;
  int pipe_fds[2];
  // Close-on-exec, so children spawned at the same time by other test threads do not hold this
  // pipe open; the dup2 below clears the flag on the child's own descriptors.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  if (with_stderr) {
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // The pointers borrow from `args`, which outlives the spawn; the list must end with a null
  // pointer.
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns the error number itself, so any nonzero value is a failure. It does no
  // PATH search, so argv[0] has to be a path.
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  // The parent's write end is closed before reading starts; while it stayed open, read would never
  // report the end of the output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (spawned != 0) {
    ::close(pipe_fds[0]);
    return result;
  }
  char buffer[4096];
  // Draining comes before waiting: a child that writes more than the pipe holds blocks until
  // someone reads, and waiting first would hang both.
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe_fds[0]);
  result.exit_code = wait_for(pid);
  return result;
}

namespace {

// Keeps what was read before an error; the caller still owns `fd` and closes it.
std::string read_to_end(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace

ProgramStreams run_program_streams(const std::vector<std::string>& args, bool reader_gone) {
  ProgramStreams result;
  if (args.empty()) return result;
  int out_fds[2];
  int err_fds[2];
  if (::pipe2(out_fds, O_CLOEXEC) != 0) return result;
  if (::pipe2(err_fds, O_CLOEXEC) != 0) {
    ::close(out_fds[0]);
    ::close(out_fds[1]);
    return result;
  }
  if (reader_gone) {
    ::close(out_fds[0]);
    // Marks the end as closed, so the steps below neither read it nor close the number again. A
    // child that dies of SIGPIPE reports -1.
    out_fds[0] = -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_fds[1], STDERR_FILENO);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_fds[1]);
  ::close(err_fds[1]);
  if (spawned == 0) {
    // Standard error is read on its own thread so that neither pipe can fill up and stall the child.
    std::thread err_reader([&] { result.err = read_to_end(err_fds[0]); });
    if (out_fds[0] >= 0) result.out = read_to_end(out_fds[0]);
    // The thread writes `result.err` and reads `err_fds[0]`, so it must finish before the
    // descriptor is closed and the result returned.
    err_reader.join();
    result.exit_code = wait_for(pid);
  }
  if (out_fds[0] >= 0) ::close(out_fds[0]);
  ::close(err_fds[0]);
  return result;
}

// The key is the row's first tab-separated cell, the value the text between the marker's quote and
// the next one. Rows without a closing quote are skipped, and a repeated path keeps its last
// password.
std::map<std::string, std::string> corpus_passwords() {
  std::map<std::string, std::string> passwords;
  const auto corpus = corpus_dir();
  if (!corpus) return passwords;
  constexpr std::string_view kMarker = "password that opens it: \"";
  std::ifstream manifest(*corpus / "manifest.tsv");
  for (std::string line; std::getline(manifest, line);) {
    const auto marker = line.find(kMarker);
    if (marker == std::string::npos) continue;
    const auto start = marker + kMarker.size();
    const auto close = line.find('"', start);
    if (close == std::string::npos) continue;
    passwords[line.substr(0, line.find('\t'))] = line.substr(start, close - start);
  }
  return passwords;
}

// Standard error is dropped unless the command redirects it itself, as run_qpdf does with "2>&1".
ProgramResult run_shell(const std::string& command) {
  return run_program({"/bin/sh", "-c", command});
}

// The folder counts only if it holds manifest.tsv; the error_code overload turns a failed lookup
// into "no corpus" instead of an exception.
std::optional<std::filesystem::path> corpus_dir() {
  const char* configured = std::getenv("QUIRELET_CORPUS");
  if (configured == nullptr || *configured == '\0') return std::nullopt;
  std::error_code ec;
  std::filesystem::path dir(configured);
  if (!std::filesystem::is_regular_file(dir / "manifest.tsv", ec)) return std::nullopt;
  return dir;
}

std::vector<std::filesystem::path> corpus_pdfs() {
  std::vector<std::filesystem::path> files;
  const auto dir = corpus_dir();
  if (!dir) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(*dir)) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF.
    std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".pdf") files.push_back(entry.path());
  }
  // Directory iteration has no specified order; sorting makes runs repeatable.
  std::ranges::sort(files);
  return files;
}

std::vector<std::string> corpus_files_with_theme(std::string_view theme) {
  std::vector<std::string> files;
  const auto dir = corpus_dir();
  if (!dir) return files;
  // Commas around both sides make only whole themes match: "form" becomes ",form,", which is not
  // found in ",forms,text,".
  const std::string wanted = "," + std::string(theme) + ",";
  std::ifstream manifest(*dir / "manifest.tsv");
  for (std::string line; std::getline(manifest, line);) {
    std::vector<std::string> cells;
    std::stringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    if (cells.size() < 6) continue;
    if (("," + cells[5] + ",").find(wanted) != std::string::npos) files.push_back(cells[0]);
  }
  return files;
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int PdfBuilder::add(std::string_view body) {
  bodies_.emplace_back(body);
  return static_cast<int>(bodies_.size());
}

// /Length counts the data alone, not the newline before "endstream": "abc" gives 3.
int PdfBuilder::add_stream(std::string_view dict_entries, std::string_view data) {
  std::string body = "<< " + std::string(dict_entries) + " /Length " + std::to_string(data.size()) + " >>\nstream\n" +
                     std::string(data) + "\nendstream";
  return add(body);
}

std::string PdfBuilder::build(std::string_view trailer_entries, std::string_view version) const {
  PdfWriter pdf("%PDF-" + std::string(version) + "\n%\xE2\xE3\xCF\xD3\n");
  // Numbers run from 1 without gaps, matching what add returned; dense_table looks up every number
  // and would throw on a missing one.
  for (std::size_t i = 0; i < bodies_.size(); ++i) pdf.object(static_cast<std::uint32_t>(i + 1), bodies_[i]);
  pdf.dense_table(trailer_entries);
  // `text` is a member, so without the move it would be copied.
  return std::move(pdf.text);
}

}  // namespace quirelet::testing
