/*
 * Converts bytes to Base64 and back by regrouping 24 bits as three bytes or four six-bit values.
 * Encoding writes unbroken output directly and goes through a column counter when lines are
 * wanted. Decoding uses a table derived from the same alphabet and emits a byte whenever eight
 * bits have gathered.
 */
#include "platform/rtl/Base64.h"

#include <array>

namespace rtl {

namespace {
const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::array<int, 256> DecodeTable() {
  std::array<int, 256> t{};
  // -1 marks characters outside the alphabet, which the decoder rejects.
  t.fill(-1);
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i;
  return t;
}
}  // namespace

std::string Base64Encode(std::string_view bytes, size_t lineLength) {
  std::string out;
  if (!lineLength) {
    // One line: every group of three bytes written straight into its four characters.
    out.resize((bytes.size() + 2) / 3 * 4);
    // The size set above is exact, so the pointer stays in bounds: 5 bytes give (5 + 2) / 3 * 4 =
    // 8 characters.
    char* o = out.data();
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3, o += 4) {
      const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                         (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
      o[0] = kAlphabet[v >> 18];
      o[1] = kAlphabet[(v >> 12) & 63];
      o[2] = kAlphabet[(v >> 6) & 63];
      o[3] = kAlphabet[v & 63];
    }
    // One byte left over gives two characters and "==", two give three and "=": "M" becomes
    // "TQ==".
    if (i < bytes.size()) {
      unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
      if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
      o[0] = kAlphabet[v >> 18];
      o[1] = kAlphabet[(v >> 12) & 63];
      o[2] = i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
      o[3] = '=';
    }
    return out;
  }
  out.reserve((bytes.size() + 2) / 3 * 4 + bytes.size() / lineLength + 1);
  size_t column = 0;
  auto put = [&](char c) {
    // The break goes in before the next character, so the output never ends with one: 8 characters
    // at lineLength 4 contain a single break.
    if (lineLength && column == lineLength) {
      out += '\n';
      column = 0;
    }
    out += c;
    ++column;
  };
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    put(kAlphabet[v >> 18]);
    put(kAlphabet[(v >> 12) & 63]);
    put(kAlphabet[(v >> 6) & 63]);
    put(kAlphabet[v & 63]);
  }
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    put(kAlphabet[v >> 18]);
    put(kAlphabet[(v >> 12) & 63]);
    put(i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=');
    put('=');
  }
  return out;
}

bool TryBase64Decode(std::string_view text, std::string& out, bool paddingRequired) {
  static const std::array<int, 256> table = DecodeTable();
  out.clear();
  out.reserve(text.size() / 4 * 3);
  unsigned buffer = 0;
  int bits = 0, padding = 0, count = 0;
  for (unsigned char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') {
      ++padding;
      ++count;
      continue;
    }
    // On failure out keeps the bytes decoded so far, so callers must go by the result.
    if (padding || table[c] < 0) return false;
    // Old bits shift out at the top harmlessly, as only the lowest ones are read back.
    buffer = (buffer << 6) | static_cast<unsigned>(table[c]);
    bits += 6;
    ++count;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  // Padding counts toward the multiple of 4. When it is optional, "TQ" decodes to "M" and the four
  // spare bits are dropped.
  if (padding > 2 || (paddingRequired && count % 4 != 0)) return false;
  return true;
}

}  // namespace rtl
