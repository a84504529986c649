/*
 * Turns the operation lists on disk into the expectations that the loopback peer holds requests
 * against, and gives the tests sample arguments and a schema check. ExpectAll walks the port
 * types, parses each list with PeerTable and hands the entries to the peer. SampleArgs works from
 * the client's catalogue instead, so the two readings meet in the request on the wire. For the
 * schema, a captured envelope is cut down to its request element, written to a temporary file and
 * judged by the exit status of xmllint. Lists and schema are found under KORDA_SOURCE_DIR.
 */
#pragma once
// The loopback peer's tables of operations, read from the operation lists with a parser of its
// own, and sample arguments of every parameter kind.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/NetExceptions.h"
#include "peers/TmsPeer.h"
#include "tests/tms/TmsSupport.h"

namespace tmstest {

// The count is written by hand and not derived from the list, which lets a test notice lines that
// the parser passed over.
struct PortTypeFile {
  const char* PortType;
  const char* File;  // under tms/
  size_t Operations;
};

inline const std::vector<PortTypeFile>& PortTypes() {
  // A static inside an inline function is one object for the whole program, built on first use, so
  // the returned reference stays valid.
  static const std::vector<PortTypeFile> all = {{"ICargas", "cargo/ICargas.txt", 101},
                                                {"INFe", "documents/INFe.txt", 34},
                                                {"ICTe", "documents/ICTe.txt", 42},
                                                {"IMDFe", "documents/IMDFe.txt", 11}};
  return all;
}

inline std::vector<peers::TmsExpectedOperation> PeerTable(const std::string& portType, const std::string& file) {
  // A list that can't be opened gives an empty table and no error here; the comparison with the
  // expected count reports it.
  std::ifstream in(std::string(KORDA_SOURCE_DIR) + "/tms/" + file);
  std::vector<peers::TmsExpectedOperation> out;
  static const std::regex opLine(R"(^- `(\w+)`\((.*)\) -> `\w+`$)");
  static const std::regex param(
      R"(`(\w+)` [^;]*?(?:\(ns (`([\w.]+)`|serialization[^,]*), items `(\w+)`, nil\))?(?:; |$))");
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    // The whole line has to match, so headings and prose between the operations are passed over.
    if (!std::regex_match(line, m, opLine)) continue;
    peers::TmsExpectedOperation esperada{m[1], portType, {}};
    std::string params = m[2];
    // The iterator points into params, hence the named copy that outlives the loop. Parameters are
    // appended as they stand in the line, which keeps their declared order.
    for (std::sregex_iterator it(params.begin(), params.end(), param), end; it != end; ++it) {
      peers::TmsParamSpec p{(*it)[1], (*it)[5], ""};
      if ((*it)[5].matched) p.ItemNamespace = (*it)[4].matched ? Dc((*it)[4]) : kArrays;
      esperada.Params.push_back(p);
    }
    out.push_back(esperada);
  }
  return out;
}

inline std::vector<peers::TmsExpectedOperation> PeerTable() { return PeerTable("ICargas", "cargo/ICargas.txt"); }

inline void ExpectAll(peers::TmsPeer& peer) {
  // The table is a temporary that the inner loop keeps alive until its last entry has been handed
  // over.
  for (const auto& pt : PortTypes())
    for (auto& esperada : PeerTable(pt.PortType, pt.File)) peer.Expect(esperada);
}

inline peers::TmsPeerOptions PeerOptions() {
  peers::TmsPeerOptions o;
  o.ServiceNamespace = kSvc;
  o.DataContractBase = kDc;
  return o;
}

// Arguments of every kind for an operation: scalars, an enumeration member, nil contracts, one array item.
inline std::vector<net::TSoapValue> SampleArgs(const tms::soap::TOperationInfo& op) {
  // One argument for each parameter, in the catalogue's order, since the values are passed to Call
  // by position.
  std::vector<net::TSoapValue> args;
  for (const auto& p : op.Params) {
    switch (p.Kind) {
      case net::TSoapKind::Int: args.emplace_back(1); break;
      // Above 32 bits, so a cut on the way would send 0.
      case net::TSoapKind::Long: args.emplace_back(std::int64_t{1} << 33); break;
      case net::TSoapKind::Boolean: args.emplace_back(true); break;
      case net::TSoapKind::Decimal: args.emplace_back("1.5"); break;
      case net::TSoapKind::DateTime: args.emplace_back("2024-05-01T10:00:00"); break;
      case net::TSoapKind::StreamBody: args.emplace_back(tms::soap::StreamBodyText("bytes")); break;
      case net::TSoapKind::Enum: {
        const auto* t = net::TRemotableRegistry::Instance().FindKey(p.TypeKey);
        // The last member, because the first is what an unset enumeration holds and would hide a
        // value that was never written. A registered enumeration needs at least one member here.
        args.emplace_back(t ? t->EnumMembers.back() : std::string("?"));
        break;
      }
      case net::TSoapKind::Contract: args.emplace_back(net::TRemotablePtr{}); break;
      case net::TSoapKind::Array: {
        net::TSoapArray items;
        // Two items show that order and repetition survive. A contract list gets one instance with
        // nothing set, and other item kinds or an unregistered type leave the list empty.
        if (p.ItemKind == net::TSoapKind::Int) items = {7, 8};
        else if (p.ItemKind == net::TSoapKind::String) items = {std::string("a"), std::string("b")};
        else if (const auto* t = net::TRemotableRegistry::Instance().FindKey(p.ItemTypeKey))
          items = {net::TRemotableRegistry::NewInstance(*t)};
        args.emplace_back(items);
        break;
      }
      default: args.emplace_back("texto");
    }
  }
  return args;
}

// The request element of a captured envelope, as a document of its own.
inline std::string RequestElement(const std::string& envelope) {
  std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
      xmlReadMemory(envelope.data(), static_cast<int>(envelope.size()), "r.xml", "UTF-8", 0), xmlFreeDoc);
  // The first element below the root is taken as the body, so the envelope must not begin with a
  // header. The loops step over whitespace nodes.
  xmlNode* body = doc ? xmlDocGetRootElement(doc.get())->children : nullptr;
  while (body && body->type != XML_ELEMENT_NODE) body = body->next;
  xmlNode* op = body ? body->children : nullptr;
  while (op && op->type != XML_ELEMENT_NODE) op = op->next;
  if (!op) return {};
  xmlBufferPtr buf = xmlBufferCreate();
  // Only namespace declarations on this element or below it are written, so the request can't lean
  // on one made by the envelope.
  xmlNodeDump(buf, doc.get(), op, 0, 0);
  std::string out = reinterpret_cast<const char*>(xmlBufferContent(buf));
  xmlBufferFree(buf);
  return out;
}

inline int XmllintSchema(const std::string& xml) {
  char tmpl[] = "/tmp/korda-tms-xsd-XXXXXX";
  int fd = mkstemp(tmpl);
  if (fd < 0) return -1;
  if (write(fd, xml.data(), xml.size()) != static_cast<ssize_t>(xml.size())) return -1;
  close(fd);
  const std::string cmd = "xmllint --noout --schema '" + std::string(KORDA_SOURCE_DIR) +
                          "/tests/tms/schemas/cargas-requests.xsd' '" + tmpl + "' >/dev/null 2>&1";
  // Callers compare the status with 0 only: 0 means that the document fits the schema. The tool's
  // messages are discarded, so the caller prints the request itself.
  int rc = std::system(cmd.c_str());
  unlink(tmpl);
  return rc;
}

// Calls that each send one request; every captured request element passes the hand-written schema.
using CapturedCall = std::pair<const char*, std::function<void()>>;
inline void ExpectCapturedRequestsPassTheSchema(peers::TmsPeer& peer, const std::vector<CapturedCall>& calls) {
  for (const auto& [kind, call] : calls) {
    SCOPED_TRACE(kind);
    const size_t before = peer.Requests().size();
    call();
    // A fatal assertion needs a function that returns void, and it leaves only this helper: the
    // remaining calls are dropped, but the calling test goes on.
    ASSERT_EQ(peer.Requests().size(), before + 1);
    const std::string request = RequestElement(peer.Requests().back().Body);
    EXPECT_EQ(XmllintSchema(request), 0) << request;
  }
}

}  // namespace tmstest
