/*
 * Pins what a TolerantError says about itself: the describe() message, the debug() text and the
 * number behind kind(). One table drives the text test, where a payload struct turns into a
 * TolerantError and both renderings must match to the character. The remaining tests cover the
 * numbering of the kinds and the describe() overload that writes into a string the caller
 * supplies. The fetch and load tests compare outcomes through debug(), so a changed debug spelling
 * breaks their expectations as well.
 */
#include "quirelet/pdf-reader/error.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quirelet::pdf_reader {
namespace {

// The string_view members point at string literals, which live as long as the program; filling one
// from a temporary std::string would leave it dangling by the time the loop reads it. The error
// member is built from a payload struct by implicit conversion.
struct MessageCase {
  std::string_view name;
  TolerantError error;
  // May leave payload details out: InvalidOffset{4096} reads "invalid byte offset" here and
  // "InvalidOffset(4096)" in debug.
  std::string_view describe;
  // Apart from TryFromInt, the shape follows the payload: a bare name without data, Name(value)
  // for a single value, Name { field: value } for named fields. Strings are quoted and escaped, so
  // a line feed in the payload shows up as a backslash and an n, whereas describe() writes it raw.
  std::string_view debug;
};

TEST(TolerantError, DescribeAndDebugTextsAreExact) {
  using namespace errors;
  // Counting a kind once, ReferenceLimit is number 23 and the last row number 34, the values
  // KindFollowsDeclarationOrder expects. Decompress, Decryption and ToUnicodeCMap have two rows
  // because their nested errors print differently in debug() while describe() gives one text for
  // both.
  const MessageCase cases[] = {
      {"unimplemented", Unimplemented{"decompression algorithms"}, "unsupported feature: decompression algorithms",
       "Unimplemented(\"decompression algorithms\")"},
      {"object type", ObjectType{"Dictionary", "Array"},
       "object has wrong type; expected type Dictionary but found type Array",
       "ObjectType { expected: \"Dictionary\", found: \"Array\" }"},
      {"dict type writes neither field", DictType{"Page", "Pages"},
       "dictionary has wrong type: ", "DictType { expected: \"Page\", found: \"Pages\" }"},
      {"already encrypted", AlreadyEncrypted{}, "PDF document is already encrypted", "AlreadyEncrypted"},
      {"character encoding", CharacterEncoding{}, "invalid character encoding", "CharacterEncoding"},
      {"decompress hides its kind", Decompress{DecompressError::memory_limit_exceeded(1024)},
       "couldn't decompress stream", "Decompress(MemoryLimitExceeded { limit: 1024 })"},
      {"decompress message in debug only", Decompress{DecompressError::ascii85("bad digit")},
       "couldn't decompress stream", "Decompress(Ascii85(\"bad digit\"))"},
      {"parse hides its kind", Parse{ParseErrorKind::InvalidXref}, "couldn't parse input", "Parse(InvalidXref)"},
      {"decryption hides its kind", Decryption{TolerantDecryptionError::Kind::IncorrectPassword}, "decryption error",
       "Decryption(IncorrectPassword)"},
      {"decryption string prep", Decryption{StringPrepFailure{StringPrepFailure::Kind::ProhibitedBidirectionalText, 0}},
       "decryption error", "Decryption(StringPrep(ProhibitedBidirectionalText))"},
      {"dict key", DictKey{"Root"}, "missing required dictionary key \"Root\"", "DictKey(\"Root\")"},
      {"inline image", InvalidInlineImage{"no EI"}, "invalid inline image: no EI", "InvalidInlineImage(\"no EI\")"},
      {"outline", InvalidOutline{"loop"}, "invalid document outline: loop", "InvalidOutline(\"loop\")"},
      {"stream", InvalidStream{"missing start position"}, "invalid stream: missing start position",
       "InvalidStream(\"missing start position\")"},
      {"object stream", InvalidObjectStream{"bad \"N\"\n"}, "invalid object stream: bad \"N\"\n",
       "InvalidObjectStream(\"bad \\\"N\\\"\\n\")"},
      {"offset is not written", InvalidOffset{4096}, "invalid byte offset", "InvalidOffset(4096)"},
      {"io", IO{IoError{"UnexpectedEof", "short row"}}, "IO error",
       "IO(IoError { kind: UnexpectedEof, message: \"short row\" })"},
      {"no outline", NoOutline{}, "PDF document does not have an outline", "NoOutline"},
      {"not encrypted", NotEncrypted{}, "PDF document is not encrypted", "NotEncrypted"},
      {"invalid password", InvalidPassword{}, "invalid password for encrypted PDF", "InvalidPassword"},
      {"missing xref entry", MissingXrefEntry{}, "missing xref entry", "MissingXrefEntry"},
      {"object not found", ObjectNotFound{{7, 2}}, "object ID 7 2 not found", "ObjectNotFound((7, 2))"},
      {"reference cycle", ReferenceCycle{{12, 0}}, "reference cycle with object ID 12 0", "ReferenceCycle((12, 0))"},
      {"page number is not written", PageNumberNotFound{9}, "page number not found", "PageNumberNotFound(9)"},
      {"numeric cast keeps its spelling", NumericCast{"number too small to fit in target type"},
       "numberic type cast failed: number too small to fit in target type",
       "NumericCast(\"number too small to fit in target type\")"},
      {"reference limit", ReferenceLimit{}, "dereferencing object reached limit, may indicate a reference cycle",
       "ReferenceLimit"},
      {"recursion limit", RecursionLimit{},
       "object graph traversal reached the nesting-depth limit, may indicate a reference cycle", "RecursionLimit"},
      {"text string", TextStringDecode{}, "decoding text string failed", "TextStringDecode"},
      {"xref hides its kind", Xref{XrefErrorKind::PrevStart}, "failed parsing cross reference table",
       "Xref(PrevStart)"},
      {"indirect object", IndirectObject{1234}, "invalid indirect object at byte offset 1234",
       "IndirectObject { offset: 1234 }"},
      {"id mismatch", ObjectIdMismatch{}, "found object ID does not match expected object ID", "ObjectIdMismatch"},
      {"syntax", Syntax{"unbalanced q"}, "syntax error in content stream: unbalanced q", "Syntax(\"unbalanced q\")"},
      {"cmap hides its kind", ToUnicodeCMap{{CMapParseError::Kind::Parse, CMapParseSubKind::Error}},
       "failed parsing ToUnicode CMap", "ToUnicodeCMap(Parse(Error))"},
      {"cmap code range", ToUnicodeCMap{{CMapParseError::Kind::InvalidCodeRange, CMapParseSubKind::Error}},
       "failed parsing ToUnicode CMap", "ToUnicodeCMap(InvalidCodeRange)"},
      {"try from int", TryFromInt{}, "converting integer", "TryFromInt(TryFromIntError(()))"},
      {"security handler name is not written", UnsupportedSecurityHandler{{'A', 'b'}}, "unsupported security handler",
       "UnsupportedSecurityHandler([65, 98])"},
      {"negative difference code", InvalidEncodingDifferenceCode{-5}, "invalid encoding difference code: -5",
       "InvalidEncodingDifferenceCode { code: -5 }"},
      {"difference glyph", InvalidEncodingDifferenceGlyph{"a b"}, "invalid encoding difference glyph name: a b",
       "InvalidEncodingDifferenceGlyph { name: \"a b\" }"},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // EXPECT rather than ASSERT, so a row with a wrong message still has its debug text compared
    // and later rows still run.
    EXPECT_EQ(c.error.describe(), c.describe);
    EXPECT_EQ(c.error.debug(), c.debug);
  }
}

// Inserting a kind ahead of ReferenceLimit would turn its 23 into 24 and fail here, so code that
// relies on the numeric values is covered against such shifts.
TEST(TolerantError, KindFollowsDeclarationOrder) {
  EXPECT_EQ(static_cast<int>(TolerantError(errors::Unimplemented{"x"}).kind()), 0);
  EXPECT_EQ(TolerantError(errors::DictKey{"Root"}).kind(), TolerantErrorKind::DictKey);
  EXPECT_EQ(static_cast<int>(TolerantError(errors::ReferenceLimit{}).kind()), 23);
  EXPECT_EQ(static_cast<int>(TolerantError(errors::InvalidEncodingDifferenceGlyph{"g"}).kind()), 34);
  // With 34 as the number of the glyph kind, a count of 35 makes it the last alternative. A kind
  // appended after it changes just this count, and it needs its own row in the table above.
  EXPECT_EQ(std::variant_size_v<TolerantError::Payload>, 35u);
}

TEST(TolerantError, DescribeAppendsToTheSink) {
  // The sink starts non-empty because an empty one could not tell appending from overwriting.
  std::string sink = "load failed: ";
  TolerantError(errors::MissingXrefEntry{}).describe(sink);
  EXPECT_EQ(sink, "load failed: missing xref entry");
}

}  // namespace
}  // namespace quirelet::pdf_reader
