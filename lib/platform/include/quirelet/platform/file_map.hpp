#pragma once
// A whole file mapped read-only into memory, for a job that reads a file once and may touch only
// a little of it (one page of a long document): the file's pages are read as they are first
// touched instead of all at the start, and they stay the system's file cache instead of a copy.
//
// Another program that shrinks the file while it is mapped would make a read past the new end
// end the process with a bus error. Reads there give zeros instead, and the mapping says so
// (`changed`), so that the job can fail cleanly; a job that must see one consistent version of a
// file, or that may write the file it reads, reads it with read_file instead.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <system_error>

namespace quirelet::platform {

class MappedFile {
 public:
  // The file at `path` mapped. Fails with ENODEV for anything that is no regular file (a pipe, a
  // device: read those with read_file), EISDIR for a folder, ENFILE when too many files are
  // mapped at once, and the system's error otherwise. An empty file maps to no bytes.
  [[nodiscard]] static std::expected<std::shared_ptr<const MappedFile>, std::error_code> open(const std::string& path);

  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  [[nodiscard]] std::span<const std::uint8_t> bytes() const noexcept;
  // Whether the file shrank under the mapping and a read past its new end got zeros.
  [[nodiscard]] bool changed() const noexcept;

 private:
  MappedFile(const std::uint8_t* data, std::size_t size, std::size_t slot) noexcept;

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t slot_;  // in the table the bus-error handler reads
};

}  // namespace quirelet::platform
