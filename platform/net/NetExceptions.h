#pragma once
// Exceptions of the network layer, in the shape the module's callers catch.
#include <string>

#include "platform/rtl/SysUtils.h"

namespace net {

// Base of every failure of the HTTP, SOAP and SMTP clients.
class EIdException : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
  const char* ClassName() const override { return "EIdException"; }
};

// A socket-level failure; the text is "Socket Error # <code>" CR LF <reason>,
// with the Winsock code, because callers read the code back from the text.
class EIdSocketError : public EIdException {
 public:
  EIdSocketError(int lastError, const std::string& reason)
      : EIdException("Socket Error # " + std::to_string(lastError) + "\r\n" + reason), lastError_(lastError) {}
  // The Winsock-style error code (10061 connection refused, 11001 host not found...).
  int LastError() const { return lastError_; }
  const char* ClassName() const override { return "EIdSocketError"; }

 private:
  int lastError_;
};

// The peer closed the connection without answering.
KORDA_RTL_EXCEPTION(EIdConnClosedGracefully, EIdException);

// A time-out: the connection could not be made, or the answer stopped coming, in time.
KORDA_RTL_EXCEPTION(EIdTimeout, EIdException);
// The connection was not made within the connect time-out.
KORDA_RTL_EXCEPTION(EIdConnectTimeout, EIdTimeout);
// The answer did not arrive within the read time-out.
KORDA_RTL_EXCEPTION(EIdReadTimeout, EIdTimeout);

// The secure channel could not be set up (untrusted peer, bad client certificate...).
KORDA_RTL_EXCEPTION(EIdTLSError, EIdException);

// The transfer was cancelled by the caller's progress callback.
KORDA_RTL_EXCEPTION(EIdTransferAborted, EIdException);

// The answer's body passed the size the request allows; the transfer was stopped there.
KORDA_RTL_EXCEPTION(EIdResponseTooLarge, EIdException);

// A redirect pointed to another scheme, host or port than the address called; it was not followed.
KORDA_RTL_EXCEPTION(EIdRedirectRefused, EIdException);

// The server answered with an HTTP error status; Message() is the status line.
class EIdHTTPProtocolException : public EIdException {
 public:
  EIdHTTPProtocolException(int errorCode, const std::string& statusLine, std::string body)
      : EIdException(statusLine), errorCode_(errorCode), errorMessage_(std::move(body)) {}
  // The HTTP status code of the answer.
  int ErrorCode() const { return errorCode_; }
  // The body of the error answer, as received.
  const std::string& ErrorMessage() const { return errorMessage_; }
  const char* ClassName() const override { return "EIdHTTPProtocolException"; }

 private:
  int errorCode_;
  std::string errorMessage_;
};

// The SMTP server refused a command; Message() carries its reply.
class EIdSMTPReplyError : public EIdException {
 public:
  EIdSMTPReplyError(int replyCode, const std::string& msg) : EIdException(msg), replyCode_(replyCode) {}
  // The SMTP reply code (0 when the server's code was not available).
  int ReplyCode() const { return replyCode_; }
  const char* ClassName() const override { return "EIdSMTPReplyError"; }

 private:
  int replyCode_;
};

}  // namespace net
