#pragma once
// An e-mail message with attachments, written out as MIME text.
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
  std::string Data;      // the bytes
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
  // The full message text (CRLF lines); raises EIdException on an address holding a line break.
  std::string ToMime() const;
};

}  // namespace net
