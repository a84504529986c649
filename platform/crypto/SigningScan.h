#pragma once
// One pass over the text of a document about to be signed: checks it, finds the element to sign,
// hashes that element's inclusive canonical form (C14N 1.0, no comments) and notes where the
// enveloped Signature goes, so the signer neither builds a tree nor writes the document again.
// It only takes on the plain shape fiscal documents have (UTF-8, no DOCTYPE, no CDATA or
// processing instructions, ASCII names, no xml:* attributes, no earlier signature beside the
// element); for anything else it answers `handled == false` and the caller uses the full parser.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace crypto {

// What ScanForSigning found.
struct SigningScan {
  bool handled = false;      // false: the text is outside the plain shape (or malformed); use the DOM path
  bool declaration = false;  // the text starts with <?xml version="1.0" encoding="UTF-8"?>
  std::string id;            // the signed element's Id
  std::string digest;        // raw SHA-1 of the element's inclusive canonical form
  size_t rootStart = 0;      // offset of the root element's '<'
  size_t insertAt = 0;       // offset of "</" closing the element that receives the Signature
  size_t rootEnd = 0;        // offset just past the root element's end tag
  // Prefixed namespaces in scope where the Signature goes, sorted by prefix (they appear in the
  // canonical form of SignedInfo).
  std::vector<std::pair<std::string, std::string>> prefixes;
};

// Scans xmlText for the element named elementTagOrId (first element with that local name, else
// the only element whose Id has that value).
SigningScan ScanForSigning(std::string_view xmlText, std::string_view elementTagOrId);

}  // namespace crypto
