#pragma once
// The commands this build of Vellumor-cli can run, by command word.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli.hpp"
#include "quirelet/engine/page_image_encoding.hpp"

namespace quirelet::cli {

using CommandFunction = std::function<CommandResult(Words)>;

[[nodiscard]] std::vector<std::pair<std::string, CommandFunction>> available_commands();

// `info <file.pdf> [--password PW]`: the document summary as JSON.
[[nodiscard]] CommandResult run_info(Words words);
// `render <file.pdf> --out x.png [--page N] [--dpi D] [--password PW]`: one page as an image.
[[nodiscard]] CommandResult run_render(Words words);
// `text <file.pdf> [--page N] [--password PW]`: page text, pages separated by form-feed lines.
[[nodiscard]] CommandResult run_text(Words words);

// `edit <in.pdf> --out out.pdf [--rotate P:D] [--delete P] [--move P:T] [--insert-blank N]
// [--title T] [--author A] [--password PW] [--full]`: page and metadata changes, saved.
[[nodiscard]] CommandResult run_edit(Words words);
// `combine <a.pdf> <b.pdf> ... --out combined.pdf`: the files' pages in turn as one file.
[[nodiscard]] CommandResult run_combine(Words words);
// `extract <in.pdf> --pages 1,3 --out out.pdf [--password PW]`: chosen pages as a new file.
[[nodiscard]] CommandResult run_extract(Words words);
// `split <in.pdf> (--every N | --before 3,7) [--out-dir DIR] [--password PW]`: one file per part.
[[nodiscard]] CommandResult run_split(Words words);
// `check <files or dirs…> [--timeout S] [--dpi D] [--json out.json]`: every PDF file checked in
// a child process of its own, with a time limit.
[[nodiscard]] CommandResult run_check(Words words);
// `check-one <file.pdf> [--dpi D] [--edit]`: the check record of one file on standard output.
[[nodiscard]] CommandResult run_check_one(Words words);

// `tools`: every automation tool with its JSON Schema, as one JSON array.
[[nodiscard]] CommandResult run_tools(Words words);
// `run <tool> key=value ... [--root DIR] [--out PATH]` or `run --script steps.json [--root DIR]`.
[[nodiscard]] CommandResult run_run(Words words);
// `mcp [--root DIR] [--compact]`: the MCP server on standard input and output until input ends.
[[nodiscard]] CommandResult run_mcp(Words words);
// `ui --control FILE <method> [key=value …] [--out shot.png]`: one call to a running window.
[[nodiscard]] CommandResult ui_client(Words words);
// The server's line loop; success at the end of input, else the text that ends the run.
[[nodiscard]] CommandResult mcp_stdio_loop(Words words);
// The image files `render` writes, chosen by the output name's extension.
enum class PageImageFormat : std::uint8_t { Png, Jpeg, Tiff, Pam };
// By the extension of the last component, ignoring case: png, jpg/jpeg, tif/tiff, pam.
[[nodiscard]] std::optional<PageImageFormat> page_image_format(const std::string& out_path);
// The file bytes of the RGBA pixels in that format; `quality` matters only for JPEG. PAM holds
// the pixels as they are, after a seven-line header.
[[nodiscard]] engine::EncodedImage encode_page_image(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                     std::uint32_t height, PageImageFormat format,
                                                     std::uint8_t quality);

}  // namespace quirelet::cli
