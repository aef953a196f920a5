/*
 * Gives the signing code one compile-time spelling for each key type, curve, name part, extension
 * and CMS identifier it handles, so that recognising one is a plain comparison of text. Equality
 * is by characters, so a value must stay in plain dotted decimal without spaces or leading zeros.
 */
#pragma once
// Object identifiers the signing code writes or compares, as dotted text.
#include <string_view>

namespace quirelet::sign::oid {

inline constexpr std::string_view kRsaEncryption = "1.2.840.113549.1.1.1";
// RSA-PSS has an identifier apart from the plain RSA one, so a match on kRsaEncryption does not
// cover it.
inline constexpr std::string_view kRsaPss = "1.2.840.113549.1.1.10";
inline constexpr std::string_view kMgf1 = "1.2.840.113549.1.1.8";
// Says only that a key is an elliptic curve key; the curve is named by a second identifier, such
// as those below.
inline constexpr std::string_view kEcPublicKey = "1.2.840.10045.2.1";
inline constexpr std::string_view kP256 = "1.2.840.10045.3.1.7";
inline constexpr std::string_view kP384 = "1.3.132.0.34";
inline constexpr std::string_view kP521 = "1.3.132.0.35";
inline constexpr std::string_view kBrainpoolP256r1 = "1.3.36.3.3.2.8.1.1.7";
inline constexpr std::string_view kBrainpoolP384r1 = "1.3.36.3.3.2.8.1.1.11";
inline constexpr std::string_view kBrainpoolP512r1 = "1.3.36.3.3.2.8.1.1.13";
// Stands for both the key type and the signature scheme, with no separate curve identifier.
inline constexpr std::string_view kEd25519 = "1.3.101.112";

inline constexpr std::string_view kCommonName = "2.5.4.3";
inline constexpr std::string_view kCountryName = "2.5.4.6";
inline constexpr std::string_view kOrganizationName = "2.5.4.10";
inline constexpr std::string_view kOrganizationalUnitName = "2.5.4.11";
inline constexpr std::string_view kEmailAddress = "1.2.840.113549.1.9.1";

inline constexpr std::string_view kAuthorityInfoAccess = "1.3.6.1.5.5.7.1.1";
// An access method found inside the authority information access extension, not an extension
// itself.
inline constexpr std::string_view kOcspAccess = "1.3.6.1.5.5.7.48.1";
inline constexpr std::string_view kBasicConstraints = "2.5.29.19";
inline constexpr std::string_view kKeyUsage = "2.5.29.15";
inline constexpr std::string_view kSubjectKeyIdentifier = "2.5.29.14";
inline constexpr std::string_view kAuthorityKeyIdentifier = "2.5.29.35";
inline constexpr std::string_view kExtKeyUsage = "2.5.29.37";
inline constexpr std::string_view kCrlDistributionPoints = "2.5.29.31";

inline constexpr std::string_view kData = "1.2.840.113549.1.7.1";
inline constexpr std::string_view kSignedData = "1.2.840.113549.1.7.2";
inline constexpr std::string_view kEncryptedData = "1.2.840.113549.1.7.6";
inline constexpr std::string_view kContentTypeAttr = "1.2.840.113549.1.9.3";
inline constexpr std::string_view kMessageDigestAttr = "1.2.840.113549.1.9.4";
inline constexpr std::string_view kSigningTimeAttr = "1.2.840.113549.1.9.5";
inline constexpr std::string_view kSigningCertificate = "1.2.840.113549.1.9.16.2.12";
inline constexpr std::string_view kSigningCertificateV2 = "1.2.840.113549.1.9.16.2.47";
inline constexpr std::string_view kTimeStampTokenAttr = "1.2.840.113549.1.9.16.2.14";
// The content type inside a time-stamp token, whereas kTimeStampTokenAttr names the attribute that
// carries the whole token.
inline constexpr std::string_view kTstInfo = "1.2.840.113549.1.9.16.1.4";

}  // namespace quirelet::sign::oid
