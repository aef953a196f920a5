#pragma once
// Writing a whole file so that whoever reads it sees the old file or the whole new one, never a
// fragment: the bytes go to a copy beside the target, are flushed to the disk, and the copy is
// renamed over the target in one step. A failure (a full disk, a killed process) leaves the old
// file as it was and no copy behind once the target is written again.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace quirelet::platform {

// The file the failed step was about (the folder, the temporary copy or the target) and why.
struct FileWriteError {
  std::filesystem::path path;
  std::error_code error;
};

// What a write reports when every name it tried for its copy was taken: of the kind "already
// exists" (it compares equal to std::errc::file_exists), with the text "every temporary file
// name tried is taken".
[[nodiscard]] std::error_code temporary_names_taken() noexcept;

// What a write reports for a target that the user may not write (a file of mode 444): of the
// kind "permission denied", with the text "the file is read-only". The folder's permission
// alone would let the copy replace it, but cp and editors refuse such a file, and so does this.
[[nodiscard]] std::error_code file_read_only() noexcept;

// File modes before the process's umask: anyone may read (and write, as a plain new file), or
// the owner only (secrets).
inline constexpr unsigned kEveryoneWrites = 0666;
inline constexpr unsigned kOwnerOnly = 0600;

// Whether the new file may take the place of one already there; a kept file makes the write fail
// with EEXIST (a secret must not be lost to a mistyped path).
enum class ExistingFile { Replace, Keep };

// How the copy beside the target is named, {name} being the target's file name cut to at most
// 128 bytes of whole characters and {hex} 16 random lower-case hexadecimal digits:
// - Tool: ".{name}.{hex}.quirelet-tmp", the form the command-line tools leave;
// - Window: ".{name}.quirelet-{hex}.tmp", the form the window program leaves, where a name that
//   is not UTF-8 text is replaced by "save";
// - Control: ".{name}.{hex}.tmp", the form of the window's control file.
enum class CopyName { Tool, Window, Control };

// The window program's copies take their digits from SipHash-1-3 of the attempt number (0 to 15,
// as eight little-endian bytes) under two keys each thread draws once from the system's random
// source; every window write moves the first key on by one, so names differ between writes and
// between attempts, and no system call is spent per name.
struct CopyNameKeys {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
};

// The keys this thread's next window write names its copies with.
[[nodiscard]] CopyNameKeys next_window_copy_keys();

// The 16 lower-case hexadecimal digits of the attempt `attempt` under `keys`.
[[nodiscard]] std::string window_copy_digits(CopyNameKeys keys, std::uint64_t attempt);

// The file name of the copy for `target` with the digits `hex`.
[[nodiscard]] std::string copy_file_name(const std::filesystem::path& target, CopyName form, std::string_view hex);

// Writes `pieces` one after another as the new content of `target`. The copy is written without
// a name where the file system allows it and named beside the target (in the form `naming`) only
// once whole, so a killed writer leaves nothing behind. Where the file system cannot (no unnamed
// files, or no /proc to name one), a killed writer's copy stays until the next write of the same
// target removes it: every writer holds a lock on its copy, and copies of the user's that nobody
// holds are removed. A new file gets `mode`; a file replaced keeps those of its permissions that
// `mode` allows, and its owner and group where the system allows the writer to give them. A
// target the user may not write is refused (file_read_only). A symbolic link is followed, so the
// file it names is replaced and the link stays. A target that is no regular file (a device, a
// pipe) cannot be replaced and is written in place.
[[nodiscard]] std::expected<void, FileWriteError> write_file_atomically(
    const std::filesystem::path& target, std::span<const std::span<const std::uint8_t>> pieces,
    unsigned mode = kEveryoneWrites, ExistingFile existing = ExistingFile::Replace, CopyName naming = CopyName::Tool);
[[nodiscard]] std::expected<void, FileWriteError> write_file_atomically(const std::filesystem::path& target,
                                                                        std::span<const std::uint8_t> bytes,
                                                                        unsigned mode = kEveryoneWrites,
                                                                        ExistingFile existing = ExistingFile::Replace,
                                                                        CopyName naming = CopyName::Tool);

// Whether `target` may be replaced by a rename for this user: a regular file the user may not
// write is refused (file_read_only), as write_file_atomically refuses it. A missing target and
// anything that is no regular file pass. Writers that rename copies of their own into place (the
// parts of a split) ask this of each name before taking it.
[[nodiscard]] std::expected<void, FileWriteError> refuse_read_only(const std::filesystem::path& target);

// For a batch of new files (the parts of a split) that take their names only once all are
// written: each is written in full under a name of the caller's without being flushed, and one
// flush of the file system that holds them, before the renames, does what a flush per file would.
// Writes `bytes` as the file `path` (created or truncated), unflushed.
[[nodiscard]] std::expected<void, FileWriteError> write_file_unflushed(const std::filesystem::path& path,
                                                                       std::span<const std::uint8_t> bytes,
                                                                       unsigned mode = kEveryoneWrites);
// Flushes every file written on the file system that holds `folder`, and the folder's entries.
[[nodiscard]] std::expected<void, FileWriteError> flush_file_system(const std::filesystem::path& folder);

}  // namespace quirelet::platform
