// `edit`: page and metadata changes to one file, applied in command-line order and saved under
// another name, incrementally unless a full rewrite is asked for or the edits removed something
// that an update would keep in the file.
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "commands.hpp"
#include "engine_document.hpp"
#include "quirelet/engine/edit_operation.hpp"

namespace quirelet::cli {
namespace {

using engine::EditOperation;

struct EditRequest {
  std::optional<std::string> input;
  std::optional<std::string> out;
  std::optional<std::string> password;
  bool full = false;
  std::vector<EditOperation> operations;
};

// Whether both paths name one existing file; an output that does not exist yet is another file.
bool names_same_file(const std::string& input, const std::string& output) {
  std::error_code error;
  return std::filesystem::equivalent(input, output, error) && !error;
}

CliError failure(std::string text) {
  return CliError::message(std::move(text));
}

std::expected<engine::PageList, CliError> page_list(std::string_view text) {
  auto indices = parse_page_numbers(text);
  if (!indices) return std::unexpected(indices.error());
  return engine::PageList(indices->begin(), indices->end());
}

std::expected<EditOperation, CliError> rotate_operation(std::string_view value) {
  const std::size_t colon = value.find(':');
  if (colon == std::string_view::npos) return std::unexpected(failure("--rotate PAGES:DEGREES"));
  auto pages = page_list(value.substr(0, colon));
  if (!pages) return std::unexpected(pages.error());
  const auto degrees = read_signed(value.substr(colon + 1));
  if (!degrees) return std::unexpected(failure("bad degrees"));
  // A page turns only in quarter turns; any other angle would be saved as no turn at all.
  if (*degrees % 90 != 0) {
    return std::unexpected(failure("--rotate " + std::string(value) + ": degrees must be a multiple of 90"));
  }
  return EditOperation::RotatePages{std::move(*pages), *degrees};
}

std::expected<EditOperation, CliError> move_operation(std::string_view value) {
  const std::size_t colon = value.find(':');
  if (colon == std::string_view::npos) return std::unexpected(failure("--move PAGES:TO"));
  const auto target = read_unsigned(value.substr(colon + 1));
  if (!target) return std::unexpected(failure("bad target"));
  auto pages = page_list(value.substr(0, colon));
  if (!pages) return std::unexpected(pages.error());
  if (*target == 0) return std::unexpected(failure("--move target must be at least 1"));
  return EditOperation::MovePages{std::move(*pages), *target - 1};
}

std::expected<EditOperation, CliError> insert_blank_operation(std::string_view value) {
  const auto position = read_unsigned(value);
  if (!position) return std::unexpected(failure("bad position"));
  if (*position == 0) return std::unexpected(failure("--insert-blank must be at least 1"));
  return EditOperation::InsertBlankPage{*position - 1, engine::PageSize{612, 792}};
}

// The operation an option names, checked at once so that a bad value stops the command before
// any file is read; none when the option names no operation.
std::expected<std::optional<EditOperation>, CliError> operation_of(std::string_view option, const std::string& value) {
  const auto some =
      [](std::expected<EditOperation, CliError> made) -> std::expected<std::optional<EditOperation>, CliError> {
    if (!made) return std::unexpected(made.error());
    return std::move(*made);
  };
  if (option == "--rotate") return some(rotate_operation(value));
  if (option == "--delete") {
    auto pages = page_list(value);
    if (!pages) return std::unexpected(pages.error());
    return EditOperation::DeletePages{std::move(*pages)};
  }
  if (option == "--move") return some(move_operation(value));
  if (option == "--insert-blank") return some(insert_blank_operation(value));
  if (option == "--title") return EditOperation::SetInfoEntry{"Title", value};
  if (option == "--author") return EditOperation::SetInfoEntry{"Author", value};
  return std::nullopt;
}

constexpr std::string_view kEditOptions[] = {"--out",  "--password",     "--full",  "--rotate", "--delete",
                                             "--move", "--insert-blank", "--title", "--author"};

std::string edit_options_hint() {
  std::string list;
  for (const std::string_view option : kEditOptions) list += (list.empty() ? "" : ", ") + std::string(option);
  return " (expected one of: " + list + ")";
}

// The edit command walks its words itself: "--full" is its one flag, every other word beginning
// with "--" takes the next word as its value, the last --out and --password count, and each
// operation option is an operation of its own, checked at once in command-line order.
std::expected<EditRequest, CliError> read_edit_words(Words words) {
  EditRequest request;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--full") {
      request.full = true;
      continue;
    }
    if (word.size() < 2 || !word.starts_with("--")) {
      if (request.input) {
        return std::unexpected(failure("edit: unexpected argument " + word + " (one input file, then options)"));
      }
      request.input = word;
      continue;
    }
    // Asked before the name is looked at: an option in last place has no value, whatever it is.
    if (i + 1 == words.size()) return std::unexpected(failure("edit: " + word + " needs a value"));
    const std::string& value = words[++i];
    if (std::ranges::find(kEditOptions, std::string_view(word)) == std::end(kEditOptions)) {
      return std::unexpected(failure("edit: unknown option " + word + edit_options_hint()));
    }
    if (word == "--out") {
      // Elsewhere "-" may mean standard output; here it would quietly become a file named "-".
      if (value == "-") {
        return std::unexpected(
            failure("edit: --out -: standard output is not written; give the name of a file to write"));
      }
      request.out = value;
    } else if (word == "--password") {
      request.password = value;
    } else {
      auto operation = operation_of(word, value);
      if (!operation) return std::unexpected(operation.error());
      if (*operation) request.operations.push_back(std::move(**operation));
    }
  }
  if (!request.input) return std::unexpected(failure("edit: missing file"));
  if (!request.out) return std::unexpected(failure("edit: missing --out"));
  return request;
}

}  // namespace

CommandResult run_edit(Words words) {
  const auto request = read_edit_words(words);
  if (!request) return std::unexpected(request.error());
  auto opened = open_engine_document(*request->input, request->password);
  if (!opened) return std::unexpected(opened.error());
  for (const EditOperation& operation : request->operations) {
    if (auto applied = engine::apply_session_edit(opened->engine, opened->id, operation); !applied) {
      return std::unexpected(CliError::message(engine_error_text(applied.error())));
    }
  }
  const engine::Engine& engine = opened->engine;
  // A copy in another file leaves out what the edits removed, unless only an update keeps the
  // document's signatures; the input overwritten in place keeps its update.
  const bool full =
      request->full || (!names_same_file(*request->input, *request->out) && engine.rewrite_for_other_file(opened->id));
  const auto written =
      write_engine_output(*request->out, full ? engine.save_rewritten(opened->id) : engine.document_bytes(opened->id));
  if (!written) return written;
  if (!full) {
    if (const auto note = engine.earlier_revision_note(opened->id)) return print_line(*request->out + ": " + *note);
  }
  return {};
}

}  // namespace quirelet::cli
