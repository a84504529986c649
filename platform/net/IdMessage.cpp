#include "platform/net/IdMessage.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/net/NetExceptions.h"

namespace net {

namespace {

std::string Base64(const std::string& in) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
    out += t[v >> 18], out += t[(v >> 12) & 63], out += t[(v >> 6) & 63], out += t[v & 63];
  }
  if (i + 1 == in.size()) {
    unsigned v = (unsigned char)in[i] << 16;
    out += t[v >> 18], out += t[(v >> 12) & 63], out += "==";
  } else if (i + 2 == in.size()) {
    unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
    out += t[v >> 18], out += t[(v >> 12) & 63], out += t[(v >> 6) & 63], out += '=';
  }
  return out;
}

// Base64 in lines of 76 characters, as MIME asks.
std::string Base64Lines(const std::string& in) {
  std::string b = Base64(in), out;
  for (size_t i = 0; i < b.size(); i += 76) out += b.substr(i, 76) + "\r\n";
  return out;
}

bool PlainAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

// RFC 2047 encoded word for header texts that are not plain ASCII (a line break included).
std::string HeaderText(const std::string& s) {
  return PlainAscii(s) ? s : "=?UTF-8?B?" + Base64(s) + "?=";
}

std::string QuotedName(const std::string& s) {
  if (!PlainAscii(s)) return HeaderText(s);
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
  for (const auto& a : list) out += (out.empty() ? "" : ", ") + a.Text();
  return out;
}

std::string RfcDate() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S %z", &tm);
  return buf;
}

std::string RandomToken() {
  std::random_device rd;
  std::ostringstream os;
  os << std::hex << rd() << rd() << rd();
  return os.str();
}

}  // namespace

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

std::string TIdMessage::ToMime() const {
  std::string h;
  h += "From: " + From.Text() + "\r\n";
  if (!ReplyTo.empty()) h += "Reply-To: " + AddressList(ReplyTo) + "\r\n";
  if (!Recipients.empty()) h += "To: " + AddressList(Recipients) + "\r\n";
  if (!CCList.empty()) h += "Cc: " + AddressList(CCList) + "\r\n";
  h += "Subject: " + HeaderText(Subject) + "\r\n";
  h += "Date: " + RfcDate() + "\r\n";
  std::string domain = From.Address.substr(From.Address.find('@') + 1);
  h += "Message-ID: <" + RandomToken() + "@" + domain + ">\r\n";
  h += "MIME-Version: 1.0\r\n";
  std::string bodyPart = "Content-Type: " + ContentType + "; charset=" + CharSet +
                         "\r\nContent-Transfer-Encoding: base64\r\n\r\n" + Base64Lines(Body);
  if (Attachments.empty()) return h + bodyPart;
  std::string boundary = "=_korda_" + RandomToken();
  std::string out = h + "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n" +
                    "This is a multi-part message in MIME format.\r\n";
  out += "--" + boundary + "\r\n" + bodyPart;
  for (const auto& a : Attachments) {
    std::string name = QuotedName(a.FileName);
    out += "--" + boundary + "\r\n";
    out += "Content-Type: " + a.ContentType + "; name=" + name + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; filename=" + name + "\r\n\r\n";
    out += Base64Lines(a.Data);
  }
  return out + "--" + boundary + "--\r\n";
}

}  // namespace net
