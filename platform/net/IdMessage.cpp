#include "platform/net/IdMessage.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/net/NetExceptions.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Encoding.h"

namespace net {

namespace {

bool PlainAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

std::string QuotedName(const std::string& s) {
  if (!PlainAscii(s)) return EncodeHeaderText(s, 1);
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

void CheckAddress(const std::string& a) {
  if (a.find_first_of("\r\n<>") != std::string::npos || a.empty())
    throw EIdException("Endereço de e-mail inválido: " + a);
}

std::string AddressList(const std::vector<TIdEmailAddressItem>& list) {
  std::string out;
  for (const auto& a : list) out += (out.empty() ? "" : ",\r\n ") + a.Text();
  return out;
}

std::string RandomToken() {
  std::random_device rd;
  std::ostringstream os;
  os << std::hex << rd() << rd() << rd();
  return os.str();
}

}  // namespace

std::string EncodeHeaderText(const std::string& text, std::size_t firstLineUsed) {
  if (PlainAscii(text)) return text;
  // A word is "=?UTF-8?B?" + base64 + "?=": at most 75 characters, and a line at most 76.
  auto maxBytes = [](std::size_t lineUsed) { return (std::min<std::size_t>(75, 76 - lineUsed) - 12) / 4 * 3; };
  std::size_t limit = maxBytes(std::min<std::size_t>(firstLineUsed, 40));
  std::string out, chunk;
  auto flush = [&] {
    if (chunk.empty()) return;
    out += (out.empty() ? "" : "\r\n ") + ("=?UTF-8?B?" + rtl::Base64Encode(chunk) + "?=");
    chunk.clear();
    limit = maxBytes(1);
  };
  std::u32string chars;
  try {
    chars = rtl::Utf8ToCodePoints(text);
  } catch (const rtl::Exception& e) {
    throw EIdException(std::string("Texto de cabeçalho: ") + e.what());
  }
  std::string one;
  for (char32_t cp : chars) {
    one.clear();
    rtl::AppendUtf8(one, cp);
    if (chunk.size() + one.size() > limit) flush();
    chunk += one;
  }
  flush();
  return out;
}

std::string TIdEmailAddressItem::Text() const {
  CheckAddress(Address);
  return Name.empty() ? Address : QuotedName(Name) + " <" + Address + ">";
}

void TIdMessage::AddAttachmentFile(const std::string& path, const std::string& contentType) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EIdException("Não foi possível ler o anexo: " + path);
  std::ostringstream data;
  data << in.rdbuf();
  AddAttachment(path.substr(path.find_last_of('/') + 1), data.str(), contentType);
}

void TIdMessage::AddAttachment(const std::string& fileName, const std::string& data, const std::string& contentType) {
  Attachments.push_back(TIdAttachment{fileName, contentType, data});
}

std::vector<std::string> TIdMessage::EnvelopeRecipients() const {
  std::vector<std::string> out;
  for (const auto* list : {&Recipients, &CCList, &BccList})
    for (const auto& a : *list) {
      CheckAddress(a.Address);
      out.push_back(a.Address);
    }
  return out;
}

std::vector<std::string> TIdMessage::HeaderFields() const {
  std::vector<std::string> h;
  h.push_back("From: " + From.Text());
  if (!ReplyTo.empty()) h.push_back("Reply-To: " + AddressList(ReplyTo));
  if (!Recipients.empty()) h.push_back("To: " + AddressList(Recipients));
  if (!CCList.empty()) h.push_back("Cc: " + AddressList(CCList));
  h.push_back("Subject: " + EncodeHeaderText(Subject, 9));
  h.push_back("Date: " + rtl::FormatRFC5322(rtl::Now()));
  h.push_back("Message-ID: <" + RandomToken() + "@" + From.Address.substr(From.Address.find('@') + 1) + ">");
  return h;
}

}  // namespace net
