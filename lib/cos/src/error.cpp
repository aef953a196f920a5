#include "quirelet/cos/error.hpp"

#include <utility>

namespace quirelet::cos {

std::string ObjectId::to_string() const {
  return std::to_string(number) + " " + std::to_string(generation) + " R";
}

std::string CosError::describe() const {
  switch (kind) {
    case CosErrorKind::NotPdf: return "not a PDF file (no %PDF- header)";
    case CosErrorKind::Syntax: return "syntax error at byte " + std::to_string(offset) + ": " + text;
    case CosErrorKind::MissingObject: return "object " + std::to_string(id.number) + " is missing";
    case CosErrorKind::NotDictionary: return "object " + id.to_string() + " is not a dictionary";
    case CosErrorKind::StreamDecode: return "stream data could not be decoded: " + text;
    case CosErrorKind::PasswordRequired: return "the document is protected by a password";
    case CosErrorKind::WrongPassword: return "the password is incorrect";
    case CosErrorKind::UnsupportedSecurity: return "unsupported security: " + text;
    case CosErrorKind::LockPoisoned: return "internal lock poisoned";
    case CosErrorKind::ReadOnly: return "this document was opened read-only with a decode limit and cannot be saved";
    case CosErrorKind::UnusablePassword: return text;
  }
  std::unreachable();
}

}  // namespace quirelet::cos
