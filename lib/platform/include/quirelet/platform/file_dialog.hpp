#pragma once
// The desktop's file dialogs (open one file, open several, choose a folder, save a file), shown
// by a dialog program run as a child process: zenity, else kdialog, else yad. The call blocks
// until the user closes the dialog, so callers run it on a thread of their own.
//
// With the environment variable QUIRELET_DIALOG_ANSWERS naming a file, no program is run: each
// dialog takes the first line of that file as its answer and removes it (paths separated by
// tabs; an empty line, or no line left, is a cancelled dialog), and appends a line describing
// the request to the same path with ".asked" added. Tests and scripted runs answer dialogs so.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace quirelet::platform {

enum class FileDialogKind : std::uint8_t { OpenFile, OpenFiles, ChooseFolder, SaveFile };

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct FileDialogSpec {
  std::string title;
  std::vector<FileFilter> filters;
  std::string file_name;
  std::string starting_folder;
};

inline constexpr const char* kDialogAnswersVariable = "QUIRELET_DIALOG_ANSWERS";

// Why no dialog could be shown; the window words each cause in its own language.
enum class FileDialogFailureKind : std::uint8_t {
  NoProgram,          // none of the dialog programs is installed
  NotStarted,         // the program was found but could not be run; detail: the system's reason
  AnswersUnwritable,  // the scripted answers file could not be rewritten; detail: its path
};

struct FileDialogFailure {
  FileDialogFailureKind kind = FileDialogFailureKind::NoProgram;
  std::string detail;
};

enum class DialogProgram : std::uint8_t { Zenity, Kdialog, Yad };

// The words after the program name that ask `program` for this dialog; paths come back one a line.
[[nodiscard]] std::vector<std::string> dialog_program_words(DialogProgram program, FileDialogKind kind,
                                                            const FileDialogSpec& request);
// The answer of a dialog that chooses one path as the list every dialog answers with: that path
// alone, or nothing when none was chosen.
[[nodiscard]] std::vector<std::string> single_path_list(std::optional<std::string> chosen);
// The chosen paths in a program's output: one a line, empty lines skipped, at most one unless
// the dialog chose several files.
[[nodiscard]] std::vector<std::string> parse_dialog_output(FileDialogKind kind, const std::string& output);

// The first executable named `name` along PATH, or along `search_path` when given.
[[nodiscard]] std::optional<std::string> find_on_path(const std::string& name,
                                                      const std::optional<std::string>& search_path = std::nullopt);

// Shows the dialog and waits: the chosen paths, empty when cancelled. Fails only when no dialog
// can be shown at all.
[[nodiscard]] std::expected<std::vector<std::string>, FileDialogFailure> show_file_dialog(
    FileDialogKind kind, const FileDialogSpec& request);

// The scripted answer for one request, read from and removed from `answers_file`.
[[nodiscard]] std::expected<std::vector<std::string>, FileDialogFailure> take_scripted_answer(
    const std::string& answers_file, FileDialogKind kind, const FileDialogSpec& request);

}  // namespace quirelet::platform
