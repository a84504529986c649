/*
 * Checks the digest, HMAC and Base64 functions against fixed inputs with known answers, and checks
 * that bad input raises ECryptoError. The tables pair each input with its expected text, and some
 * calls run twice so that a result or a failure remembered from the first call is tested as well.
 */
#include "platform/crypto/Base64.h"
#include "platform/crypto/CryptoError.h"
#include "platform/crypto/Digest.h"

#include <gtest/gtest.h>

namespace {

TEST(Digest, KnownVectors) {
  struct Case {
    std::string data, sha1, sha256, md5;
  };
  const Case cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", "900150983cd24fb0d6963f7d28e17f72"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(crypto::Sha1Hex(c.data), c.sha1);
    EXPECT_EQ(crypto::Sha256Hex(c.data), c.sha256);
    EXPECT_EQ(crypto::Md5Hex(c.data), c.md5);
  }
  // RFC 4231 test cases 2 and 6 (a key longer than the block is hashed first), RFC 2202 test case 2;
  // each twice, the digest kept from the first use serving the second.
  struct Mac {
    const char* algorithm;
    std::string key, data, hex;
  };
  const Mac macs[] = {
      {"SHA256", "Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {"SHA256", std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {"SHA1", "Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {"SHA256", "", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
  };
  for (int vez = 0; vez < 2; ++vez)
    for (const auto& m : macs) EXPECT_EQ(crypto::HmacHex(m.algorithm, m.key, m.data), m.hex) << m.algorithm << vez;
  // A default string_view has a null data pointer as well as zero length. It must give the same
  // HMAC as the empty strings of the last row, so the index moves if rows are added before it.
  EXPECT_EQ(crypto::ToHex(crypto::Hmac("SHA256", std::string_view(), std::string_view())), macs[3].hex);
  // An unknown algorithm must throw on the second call too, so a failed lookup may not be kept as
  // if it were usable.
  for (int vez = 0; vez < 2; ++vez) {
    EXPECT_THROW(crypto::Digest("NAO-EXISTE", "x"), crypto::ECryptoError);
    EXPECT_THROW(crypto::Hmac("NAO-EXISTE", "k", "x"), crypto::ECryptoError);
    EXPECT_THROW(crypto::DigestStream("NAO-EXISTE"), crypto::ECryptoError);
  }
}

TEST(Base64, RoundTripsAndRejectsGarbage) {
  struct Case {
    std::string bytes, text;
  };
  // The last row needs its explicit length because the bytes start with a NUL. 00 FF FE splits
  // into the six-bit values 0, 15, 63 and 62, which are A, P, / and +, so both non-alphanumeric
  // digits are covered.
  const Case cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\0\xff\xfe", 3), "AP/+"}};
  for (const auto& c : cases) {
    EXPECT_EQ(crypto::Base64Encode(c.bytes), c.text);
    EXPECT_EQ(crypto::Base64Decode(c.text), c.bytes);
  }
  // With a width of 4 the break falls between the groups, and none follows the last one.
  EXPECT_EQ(crypto::Base64Encode("foobar", 4), "Zm9v\nYmFy");
  EXPECT_EQ(crypto::Base64Decode("Zm9v\r\nYmFy"), "foobar");
  // In order: a length that is no multiple of four, padding before a digit, a character outside
  // the alphabet, and a lone digit whose six bits cannot make a byte.
  for (const char* bad : {"Zm9", "Zm=v", "Zm9v!", "Z==="})
    EXPECT_THROW(crypto::Base64Decode(bad), crypto::ECryptoError) << bad;
}

}  // namespace
