// Random sequences of edits, undos and redos on a small document: every edit applies or fails
// without touching the current state, and the state an input ends in saves and loads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/engine/edit_dispatcher.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/organize/page_list.hpp"

namespace {

using namespace quirelet;
using engine::EditOperation;
using Op = EditOperation;

constexpr std::size_t kMaxSteps = 8;

const std::string kDocument =
    "%PDF-1.7\n"
    "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
    "2 0 obj << /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >> endobj\n"
    "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >> endobj\n"
    "4 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Rotate 90 >> endobj\n"
    "trailer << /Root 1 0 R /Size 5 >>\n%%EOF\n";

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  [[nodiscard]] bool done() const { return pos_ >= size_; }
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::string text() {
    const std::size_t length = byte() % 12;
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out += static_cast<char>(byte());
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Page lists reach one past the pages a document has, so out-of-range refusals are exercised too.
engine::PageList page_list(Reader& in) {
  engine::PageList pages(1 + in.byte() % 3);
  for (std::uint64_t& page : pages) page = in.byte() % 5;
  return pages;
}

EditOperation make_operation(Reader& in, int depth) {
  const std::uint8_t page = in.byte() % 3;  // page 2 does not exist
  const std::uint8_t index = in.byte() % 3;
  switch (in.byte() % 14) {
    case 10: return Op::DeletePages{page_list(in)};
    case 11: return Op::MovePages{page_list(in), std::uint64_t{in.byte() % 6u}};
    case 12: return Op::InsertBlankPage{std::uint64_t{in.byte() % 6u}, {double(in.byte()), double(in.byte())}};
    case 13: return Op::DuplicatePages{page_list(in)};
    case 0: return Op::SetInfoEntry{in.byte() % 2 == 0 ? "Title" : "Subject", in.text()};
    case 1: {
      annot::NewComment note;
      note.kind = annot::StickyNote{annot::NoteIcon::Note, {double(in.byte()), double(in.byte())}};
      note.contents = in.text();
      note.page = page;
      return Op::AddComment{note};
    }
    case 2: return Op::DeleteComment{page, index};
    case 3: return Op::MoveComment{page, index, {double(int(in.byte()) - 128), double(in.byte())}};
    case 4: return Op::SetCommentLocked{page, index, in.byte() % 2 == 0};
    case 5: {
      engine::ProtectionSettings settings;
      if (in.byte() % 2 == 0) settings.open_password = in.text();
      if (in.byte() % 2 == 0) settings.permissions_password = in.text();
      // 256-bit AES derives its keys through thousands of hash rounds on every save and load;
      // the three older levels exercise the same protection steps at a fraction of the cost.
      settings.compatibility = static_cast<engine::EncryptionLevel>(in.byte() % 3);
      return Op::ProtectWithPassword{settings};
    }
    case 6: return Op::RemoveSecurity{};
    case 7: return Op::RotatePages{{page}, 90};
    case 8: return Op::EditComment{in.text(), page, index};
    default: {
      Op::Batch batch{in.text(), {}};
      const std::size_t members = depth < 2 ? in.byte() % 3 : 0;
      for (std::size_t i = 0; i < members; ++i) batch.operations.push_back(make_operation(in, depth + 1));
      return batch;
    }
  }
}

// A saved state must load again, with its passwords, and keep every page it had.
void check_saved(const cos::CosDocument& document, const std::optional<std::string>& owner) {
  const auto pages = organize::page_count(document);
  if (!pages) std::abort();
  // Plain objects: compressing object streams would cost more than the edits themselves, and
  // the writer's object streams have their own fuzz target.
  auto saved = cos::save(document, cos::SaveOptions{.modification_date = {}, .object_streams = false});
  if (!saved) std::abort();  // a state the dispatcher accepted must save
  std::optional<std::span<const std::uint8_t>> password;
  if (owner) password = std::span(reinterpret_cast<const std::uint8_t*>(owner->data()), owner->size());
  const auto loaded = cos::load_document(base::SharedBytes(std::move(*saved)), password, cos::kMaxDocumentDecodeLimit);
  if (!loaded) std::abort();
  const auto reloaded_pages = organize::page_count(*loaded);
  if (!reloaded_pages || *reloaded_pages != *pages) std::abort();
}

struct State {
  cos::CosDocument document;
  std::optional<std::string> owner;
};

}  // namespace

// The session engine rebuilds a render service after every step, too slow for a fixed count of
// inputs; this target drives the dispatcher and whole-document history states the same way the
// session edit does, on private copies that a failure drops.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Loaded once; every input starts from a copy, which shares only what edits never change.
  static const cos::CosDocument kLoaded = [] {
    auto loaded = cos::load_document(base::SharedBytes(std::vector<std::uint8_t>(kDocument.begin(), kDocument.end())),
                                     std::nullopt, cos::kMaxDocumentDecodeLimit);
    if (!loaded) std::abort();
    return std::move(*loaded);
  }();
  State current{engine::clone_cos_document(kLoaded), std::nullopt};
  std::vector<State> undo;
  std::vector<State> redo;
  engine::EditContext context;
  context.now_date = "D:20231114221320Z";
  context.page_count = 2;
  Reader in(data, size);
  for (std::size_t step = 0; step < kMaxSteps && !in.done(); ++step) {
    const std::uint8_t action = in.byte() % 4;
    if (action == 0 || action == 1) {
      std::vector<State>& from = action == 0 ? undo : redo;
      std::vector<State>& to = action == 0 ? redo : undo;
      if (from.empty()) continue;
      // Every state on either stack was saved and loaded when it was made.
      to.push_back(std::exchange(current, std::move(from.back())));
      from.pop_back();
      if (const auto pages = organize::page_count(current.document)) context.page_count = *pages;
      continue;
    }
    {
      const EditOperation operation = make_operation(in, 0);
      cos::CosDocument work = engine::clone_cos_document(current.document);
      const std::size_t changes_before = current.document.changes().size();
      if (!engine::apply_edit_operation(work, operation, context)) {
        // The failed copy is dropped; the current state never saw it.
        if (current.document.changes().size() != changes_before) std::abort();
        continue;
      }
      // Page operations change what later steps may name, as the session's inspection would.
      const auto pages = organize::page_count(work);
      if (!pages || *pages == 0) std::abort();  // a page operation never leaves a document without pages
      context.page_count = *pages;
      std::optional<std::string> owner = current.owner;
      if (const auto passwords = engine::passwords_after_edit(operation)) owner = passwords->owner;
      undo.push_back(std::exchange(current, State{std::move(work), owner}));
      redo.clear();
    }
  }
  // Saving and loading dominate the cost of an input, so only the state it ends in is saved;
  // the states it passed through are the end states of shorter inputs.
  check_saved(current.document, current.owner);
  return 0;
}
