/*
 * Builds small NF-e XML texts by plain concatenation, so arguments go in unescaped and the
 * signature is only a placeholder. Notes from NFeAssinada go into EnviNFe and protocols from
 * ProtNFe into RetConsReci; a note and its protocol correspond when both get the same chave and
 * digest.
 */
#include "Fixtures.h"

#include <string>

namespace fixtures {

// 43 fixed digits and one from n make the 44 of a key; the last is not a computed check digit.
// Chave(3) and Chave(13) are equal, and a negative n would add a minus sign.
std::string Chave(int n) {
  std::string s = "3526011234567800019955001000000001100000000";
  return s + std::to_string(n % 10);
}

std::string NFeAssinada(const std::string& chave, const std::string& digest) {
  return "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe" + chave +
         "\"><ide><cUF>35</cUF></ide></infNFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"
         "<SignedInfo><Reference URI=\"#NFe" +
         chave + "\"><DigestValue>" + digest +
         "</DigestValue></Reference></SignedInfo><SignatureValue>abc</SignatureValue></Signature></NFe>";
}

std::string EnviNFe(const std::vector<std::string>& notas) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
      "versao=\"4.00\"><idLote>1</idLote><indSinc>0</indSinc>";
  for (const auto& n : notas) s += n;
  return s + "</enviNFe>";
}

std::string ProtNFe(const std::string& chave, const std::string& cStat, const std::string& digVal) {
  return "<protNFe versao=\"4.00\"><infProt Id=\"ID135260000000001\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009</verAplic>"
         "<chNFe>" +
         chave +
         "</chNFe><dhRecbto>2026-01-10T10:00:00-03:00</dhRecbto><nProt>135260000000001</nProt>"
         "<digVal>" +
         digVal + "</digVal><cStat>" + cStat + "</cStat><xMotivo>Motivo " + cStat + "</xMotivo></infProt></protNFe>";
}

std::string RetConsReci(const std::vector<std::string>& prots) {
  std::string s =
      "<retConsReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
      "<verAplic>SP_NFE_PL009</verAplic><nRec>351000000000001</nRec><cStat>104</cStat>"
      "<xMotivo>Lote processado</xMotivo><cUF>35</cUF>";
  for (const auto& p : prots) s += p;
  return s + "</retConsReciNFe>";
}

// The first %s takes the note; the second sits inside protNFe already, so it takes only the inner
// content.
std::string TemplateNFeProc() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
         "versao=\"4.00\">%s<protNFe versao=\"4.00\">%s</protNFe></nfeProc>";
}

}  // namespace fixtures
