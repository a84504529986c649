#pragma once
// An e-mail message with attachments; the SMTP client turns it into MIME parts.
#include <cstddef>
#include <string>
#include <vector>

namespace net {

// One address with an optional display name.
struct TIdEmailAddressItem {
  std::string Address;
  std::string Name;
  // "Name <address>" (the name encoded when not plain ASCII), or the bare address.
  std::string Text() const;
};

// One attached file.
struct TIdAttachment {
  std::string FileName;  // the name the recipient sees
  std::string ContentType = "application/octet-stream";
  std::string Data;  // the bytes
};

// The message: addresses, subject, body and attachments.
class TIdMessage {
 public:
  TIdEmailAddressItem From;
  std::vector<TIdEmailAddressItem> Recipients;
  std::vector<TIdEmailAddressItem> CCList;
  std::vector<TIdEmailAddressItem> BccList;  // in the envelope only, never in the headers
  std::vector<TIdEmailAddressItem> ReplyTo;
  std::string Subject;
  std::string Body;
  std::string ContentType = "text/plain";  // or "text/html"
  std::string CharSet = "utf-8";
  std::vector<TIdAttachment> Attachments;

  // Attaches a file read from disk; raises EIdException when it cannot be read.
  void AddAttachmentFile(const std::string& path, const std::string& contentType = "application/octet-stream");
  // Attaches bytes under a file name.
  void AddAttachment(const std::string& fileName, const std::string& data,
                     const std::string& contentType = "application/octet-stream");
  // Every envelope recipient: To, Cc and Bcc addresses.
  std::vector<std::string> EnvelopeRecipients() const;
  // The message's own header fields (From, Reply-To, To, Cc, Subject, Date, Message-ID), each a
  // whole field that may be folded over CRLF lines; raises EIdException on an address holding a
  // line break. The MIME fields come with the parts.
  std::vector<std::string> HeaderFields() const;
};

// A header text as it may stand in a field: kept when plain ASCII, else RFC 2047 encoded words of
// at most 75 characters (whole UTF-8 characters each), folded onto continuation lines so that no
// line passes 76 characters; firstLineUsed counts what precedes it on its first line ("Subject: ").
// Raises EIdException for invalid UTF-8, naming the byte.
std::string EncodeHeaderText(const std::string& text, std::size_t firstLineUsed = 0);

}  // namespace net
