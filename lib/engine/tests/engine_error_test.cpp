#include "quirelet/engine/engine_error.hpp"

#include <gtest/gtest.h>

namespace quirelet::engine {
namespace {

TEST(EngineError, TextsWordForWord) {
  const std::pair<EngineError, std::string> cases[] = {
      {EngineError::NoSuchDocument{}, "no such document"},
      {EngineError::CannotEdit{"broken xref"}, "this document can't be edited: broken xref"},
      {EngineError::NotPermitted{"comments"},
       "the document's security settings don't allow comments; open it with the owner password to make this change"},
      {EngineError::Measure{measure::MeasureError::message("the scale must be positive")},
       "the scale must be positive"},
      {EngineError::Measure{measure::MeasureError::annot(annot::AnnotError::page_missing(4))},
       annot::AnnotError::page_missing(4).describe()},
      {EngineError::Organize{organize::OrganizeError::last_page()}, "a document must keep at least one page"},
      {EngineError::FormData{xfdf::FormDataError::nothing_matches(), {}}, "nothing in the file matches this document"},
      {EngineError::FormData{xfdf::FormDataError::nothing_matches(), "b.xfdf"},
       "b.xfdf: nothing in the file matches this document"},
      {EngineError::Open{{"", "the file is not a readable PDF"}}, "the file is not a readable PDF"},
      {EngineError::Open{{"reading page 3", "bad stream"}}, "reading page 3: bad stream"},
      {EngineError::WriteFailed{"disk full"}, "the edited document could not be written: disk full"},
      {EngineError::ReopenFailed{"the saved file can't be opened"},
       "the edited document could not be reopened: the saved file can't be opened"},
      {EngineError::could_not_use("a.pdf", SourceOpenError::PasswordProtected{}),
       "couldn't use a.pdf: it is password-protected"},
      {EngineError::could_not_use("b.pdf", SourceOpenError::CopyingNotAllowed{}),
       "couldn't use b.pdf: its security settings don't allow copying pages"},
      {EngineError::could_not_use("c.pdf", SourceOpenError::Other{"no pages"}), "couldn't use c.pdf: no pages"},
      {EngineError::NothingToUndo{}, "nothing to undo"},
      {EngineError::NothingToRedo{}, "nothing to redo"},
      {EngineError::Cancelled{}, "cancelled"},
      {EngineError::SignedDocumentChange{"Removing pages"},
       "Removing pages isn't possible in a signed document: it would rewrite the file and invalidate the signatures"},
      {EngineError::SignedDocumentRewrite{},
       "this document is signed: rewriting it would invalidate its signatures (save it incrementally instead)"},
      {EngineError::Script{"JavaScript is turned off"}, "JavaScript is turned off"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(error.describe(), text);
}

TEST(EngineError, VariantsKeepTheirOrder) {
  EXPECT_EQ(EngineError(EngineError::NoSuchDocument{}).kind().index(), 0u);
  EXPECT_EQ(EngineError(EngineError::Open{}).kind().index(), 14u);
  EXPECT_EQ(EngineError(EngineError::Script{}).kind().index(), 25u);
  EXPECT_EQ(std::variant_size_v<EngineError::Kind>, 26u);
}

}  // namespace
}  // namespace quirelet::engine
