/*
 * Asks the user for files or a folder by running an external dialog program and reading the paths
 * it prints. A request is turned into that program's own argument words, the program found on the
 * search path is run to its end, and its output is split back into paths. The word builders and
 * the output parser depend on each other: a multiple selection is requested with one path per line
 * because the parser splits at line ends. An empty list means that nothing was chosen, while an
 * error means that no dialog could be run.
 */
#include "quirelet/platform/file_dialog.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "quirelet/platform/child_process.hpp"

namespace quirelet::platform {
namespace {

// "*.pdf *.PDF": the dialog programs match case-sensitively.
std::string patterns(const FileFilter& filter) {
  std::string out;
  for (const std::string& extension : filter.extensions) {
    std::string upper = extension;
    for (char& c : upper) {
      // Only ASCII letters change, so the bytes of a multi-byte UTF-8 character stay intact. An
      // extension without lowercase letters, such as "001", equals its upper form and gets one
      // pattern instead of two.
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    out += (out.empty() ? "*." : " *.") + extension;
    if (upper != extension) out += " *." + upper;
  }
  return out;
}

std::string proposed_path(const FileDialogSpec& request) {
  if (request.starting_folder.empty()) return request.file_name;
  // The trailing slash marks the path as a folder to open in; without it the last component would
  // be taken as a proposed file name.
  if (request.file_name.empty()) return request.starting_folder + "/";
  return (std::filesystem::path(request.starting_folder) / request.file_name).string();
}

// zenity and yad share their words; yad only lacks the selection word.
std::vector<std::string> gtk_words(bool zenity, FileDialogKind kind, const FileDialogSpec& request) {
  std::vector<std::string> words = {zenity ? "--file-selection" : "--file"};
  if (!request.title.empty()) words.push_back("--title=" + request.title);
  switch (kind) {
    // The separator replaces zenity's default "|", which may itself occur in a file name.
    case FileDialogKind::OpenFiles: words.insert(words.end(), {"--multiple", "--separator=\n"}); break;
    case FileDialogKind::ChooseFolder: words.push_back("--directory"); break;
    case FileDialogKind::SaveFile: words.insert(words.end(), {"--save", "--confirm-overwrite"}); break;
    case FileDialogKind::OpenFile: break;
  }
  if (const std::string proposed = proposed_path(request); !proposed.empty()) words.push_back("--filename=" + proposed);
  if (kind != FileDialogKind::ChooseFolder) {
    for (const FileFilter& filter : request.filters)
      words.push_back("--file-filter=" + filter.name + " | " + patterns(filter));
  }
  return words;
}

// The start path and the filter are positional, so the filter has to come directly after the start
// path. Filters are joined by newlines, each in the form "Documents (*.pdf *.PDF)".
std::vector<std::string> kdialog_words(FileDialogKind kind, const FileDialogSpec& request) {
  std::vector<std::string> words;
  if (!request.title.empty()) words.insert(words.end(), {"--title", request.title});
  std::string filters;
  for (const FileFilter& filter : request.filters) {
    if (!filters.empty()) filters += '\n';
    filters += filter.name + " (" + patterns(filter) + ")";
  }
  // With nothing proposed, "." fills the start position; otherwise the filter pushed later would
  // be read as the start path.
  const std::string start = proposed_path(request).empty() ? std::string(".") : proposed_path(request);
  switch (kind) {
    case FileDialogKind::OpenFile: words.insert(words.end(), {"--getopenfilename", start}); break;
    case FileDialogKind::OpenFiles: words.insert(words.end(), {"--getopenfilename", start}); break;
    case FileDialogKind::ChooseFolder: words.insert(words.end(), {"--getexistingdirectory", start}); break;
    case FileDialogKind::SaveFile: words.insert(words.end(), {"--getsavefilename", start}); break;
  }
  if (kind != FileDialogKind::ChooseFolder && !filters.empty()) words.push_back(filters);
  if (kind == FileDialogKind::OpenFiles) words.insert(words.end(), {"--multiple", "--separate-output"});
  return words;
}

}  // namespace

std::vector<std::string> dialog_program_words(DialogProgram program, FileDialogKind kind,
                                              const FileDialogSpec& request) {
  switch (program) {
    case DialogProgram::Zenity: return gtk_words(true, kind, request);
    case DialogProgram::Yad: return gtk_words(false, kind, request);
    case DialogProgram::Kdialog: return kdialog_words(kind, request);
  }
  // Reached only for a value outside the enumerators, since each case above returns.
  return {};
}

std::vector<std::string> single_path_list(std::optional<std::string> chosen) {
  if (!chosen) return {};
  return {std::move(*chosen)};
}

// For the kinds that yield one path, the first non-empty line is the answer and the rest is
// ignored. For OpenFiles every non-empty line is kept in order, and empty output gives an empty
// list.
std::vector<std::string> parse_dialog_output(FileDialogKind kind, const std::string& output) {
  std::vector<std::string> paths;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (kind != FileDialogKind::OpenFiles) return single_path_list(std::move(line));
    paths.push_back(line);
  }
  if (kind != FileDialogKind::OpenFiles) return single_path_list(std::nullopt);
  return paths;
}

// Returns the first match in folder order. An explicit search path, even an empty one, takes the
// place of PATH, and with neither set the result is empty.
std::optional<std::string> find_on_path(const std::string& name, const std::optional<std::string>& search_path) {
  std::string folders;
  if (search_path) {
    folders = *search_path;
  } else if (const char* path = std::getenv("PATH")) {
    folders = path;
  }
  std::size_t start = 0;
  while (start <= folders.size()) {
    // Without a further colon, find returns npos and the minimum cuts it to the string's length.
    // For "/usr/bin:/bin" (13 characters) the ends are 8 and 13; start then becomes 14 and the
    // loop stops.
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string folder = folders.substr(start, end - start);
    if (!folder.empty()) {
      const std::string candidate = (std::filesystem::path(folder) / name).string();
      std::error_code error;
      // The error_code overload reports an unreadable or missing entry as false instead of
      // throwing, so the search moves on to the next folder.
      if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::expected<std::vector<std::string>, FileDialogFailure> show_file_dialog(FileDialogKind kind,
                                                                            const FileDialogSpec& request) {
  // A non-empty variable answers before any program is looked for, so no dialog appears; an empty
  // one counts as unset.
  if (const char* answers = std::getenv(kDialogAnswersVariable); answers != nullptr && *answers != '\0') {
    return take_scripted_answer(answers, kind, request);
  }
  static constexpr std::pair<const char*, DialogProgram> kPrograms[] = {
      {"zenity", DialogProgram::Zenity}, {"kdialog", DialogProgram::Kdialog}, {"yad", DialogProgram::Yad}};
  // The order is the preference, and the first program found decides the outcome: if it cannot be
  // started, the failure is returned and the later ones are not tried.
  for (const auto& [name, program] : kPrograms) {
    const auto path = find_on_path(name);
    if (!path) continue;
    auto child = ChildProcess::start(*path, dialog_program_words(program, kind, request));
    if (!child) return std::unexpected(FileDialogFailure{FileDialogFailureKind::NotStarted, child.error().message()});
    auto ending = child->wait();
    const std::string output = child->take_output();
    // Every program ends with 1 when the user cancelled, and with other codes on failures.
    if (!ending || ending->signal || ending->exit_code != 0) return std::vector<std::string>{};
    return parse_dialog_output(kind, output);
  }
  return std::unexpected(FileDialogFailure{FileDialogFailureKind::NoProgram, {}});
}

}  // namespace quirelet::platform
