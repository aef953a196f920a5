// The answers file of scripted runs: each dialog takes its first line. The rest is written to a
// temporary file and renamed over the answers, so a test that appends answers while the window
// runs never sees half a file.
#include <fstream>
#include <iterator>

#include "quirelet/platform/file_dialog.hpp"

namespace quirelet::platform {
namespace {

const char* kind_word(FileDialogKind kind) {
  switch (kind) {
    case FileDialogKind::OpenFile: return "open_file";
    case FileDialogKind::OpenFiles: return "open_files";
    case FileDialogKind::ChooseFolder: return "choose_folder";
    case FileDialogKind::SaveFile: return "save_file";
  }
  return "open_file";
}

// Kind, title, filters ("Name: ext ext; Name: ext") and proposed file name, tab-separated.
std::string describe_request(FileDialogKind kind, const FileDialogSpec& request) {
  std::string filters;
  for (const FileFilter& filter : request.filters) {
    if (!filters.empty()) filters += "; ";
    filters += filter.name + ":";
    for (const std::string& extension : filter.extensions) filters += " " + extension;
  }
  return std::string(kind_word(kind)) + "\t" + request.title + "\t" + filters + "\t" + request.file_name + "\n";
}

}  // namespace

std::expected<std::vector<std::string>, FileDialogFailure> take_scripted_answer(const std::string& answers_file,
                                                                                FileDialogKind kind,
                                                                                const FileDialogSpec& request) {
  {
    std::ofstream asked(answers_file + ".asked", std::ios::app | std::ios::binary);
    asked << describe_request(kind, request);
  }
  std::string text;
  {
    std::ifstream in(answers_file, std::ios::binary);
    // No file or no line left: the user cancelled.
    if (!in) return std::vector<std::string>{};
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (text.empty()) return std::vector<std::string>{};
  const std::size_t end = text.find('\n');
  const std::string line = text.substr(0, end);
  const std::string rest = end == std::string::npos ? std::string() : text.substr(end + 1);
  const std::string temporary = answers_file + ".rest";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << rest;
    if (!out) return std::unexpected(FileDialogFailure{FileDialogFailureKind::AnswersUnwritable, answers_file});
  }
  if (std::rename(temporary.c_str(), answers_file.c_str()) != 0) {
    return std::unexpected(FileDialogFailure{FileDialogFailureKind::AnswersUnwritable, answers_file});
  }
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start < line.size()) {
    const std::size_t tab = std::min(line.find('\t', start), line.size());
    if (tab > start) paths.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  if (kind == FileDialogKind::OpenFiles) return paths;
  return single_path_list(paths.empty() ? std::nullopt : std::optional<std::string>(std::move(paths.front())));
}

}  // namespace quirelet::platform
