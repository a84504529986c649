#include "fiscalkit/nfe/TvizValidadorClientX.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizGovX.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/Document.h"
#include "platform/xml/XmlError.h"

namespace vizNFe {

namespace {

struct Auditoria {
  std::string id;
  std::vector<std::string> rejeicoes;
};

std::vector<std::string> Documentos(const std::string& aXml, const std::string& aDelimitador) {
  std::vector<std::string> r;
  if (aDelimitador.empty()) {
    r.push_back(aXml);
  } else {
    std::size_t p = 0;
    for (std::size_t q; (q = aXml.find(aDelimitador, p)) != std::string::npos; p = q + aDelimitador.size())
      r.push_back(aXml.substr(p, q - p));
    r.push_back(aXml.substr(p));
  }
  std::vector<std::string> cheios;
  for (auto& d : r)
    if (!rtl::Trim(d).empty()) cheios.push_back(rtl::Trim(d));
  return cheios;
}

// The schema errors of a document in the folder or, when it holds no schema of the document's
// root, in its subfolders (a folder per manual version).
std::vector<std::string> ErrosDeEsquema(const std::string& aDocumento, const std::string& aPasta) {
  std::vector<std::string> pastas{aPasta};
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(aPasta, ec))
    if (e.is_directory(ec)) pastas.push_back(e.path().string());
  std::string ultima;
  for (const auto& p : pastas) {
    vizGov::TvizGovX gov;
    try {
      gov.ValidateSchemaByDirectory(aDocumento, p);
      return {};
    } catch (const std::exception& e) {
      if (!gov.GetValidatorErrors().empty()) return gov.GetValidatorErrors();
      ultima = e.what();
    }
  }
  return {ultima.empty() ? "nenhum esquema encontrado em " + aPasta : ultima};
}

// Whether the document is an NF-e (alone or with its protocol): the rule sets are the NF-e's, and
// an event or any other message of the layout has none.
bool DocumentoNFe(const std::string& aDocumento) {
  try {
    const std::string raiz = xml::Document::Parse(aDocumento).Root().Name();
    return raiz == "NFe" || raiz == "nfeProc";
  } catch (const xml::EXmlError&) {
    return false;
  }
}

}  // namespace

std::string TvizValidadorClientX::ValidarXml(const std::string& aXml, const std::string& aDelimitador) {
  std::vector<Auditoria> auditorias;
  int total = 0;
  for (std::string doc : Documentos(aXml, aDelimitador)) {
    if (doc.rfind("\xEF\xBB\xBF", 0) == 0) doc.erase(0, 3);
    Auditoria a;
    const auto p = doc.find("Id=\"");
    a.id = p == std::string::npos ? std::string() : doc.substr(p + 4, doc.find('"', p + 4) - p - 4);
    for (const auto& e : ErrosDeEsquema(doc, DiretorioEsquemas))
      a.rejeicoes.push_back("Rejeição: Falha no Schema XML: " + e);
    if (a.rejeicoes.empty() && ChecarRegras && DocumentoNFe(doc)) {
      const std::string regra = ChecarRegras(doc);
      if (!regra.empty()) a.rejeicoes.push_back(regra);
    }
    total += static_cast<int>(a.rejeicoes.size());
    auditorias.push_back(std::move(a));
  }
  std::string r;
  if (TipoResposta == trJSON) {
    nlohmann::json j;
    j["documentos"] = nlohmann::json::array();
    for (const auto& a : auditorias) j["documentos"].push_back({{"id", a.id}, {"rejeicoes", a.rejeicoes}});
    j["totalRejeicoes"] = total;
    r = j.dump();
  } else {
    for (const auto& a : auditorias) {
      r += (a.id.empty() ? std::string("documento") : a.id) + ": " +
           (a.rejeicoes.empty() ? std::string("sem rejeições") : std::to_string(a.rejeicoes.size()) + " rejeição(ões)") +
           "\r\n";
      for (const auto& x : a.rejeicoes) r += "  " + x + "\r\n";
    }
  }
  return r;
}

void TvizValidadorClientX::ShowHtml(const std::string& aAuditoria) {
  std::string corpo;
  try {
    const auto j = nlohmann::json::parse(aAuditoria);
    for (const auto& d : j.at("documentos")) {
      corpo += "<h2>" + vizNFeUtils::EscapeXml(d.value("id", std::string("documento"))) + "</h2><ul>";
      if (d.at("rejeicoes").empty()) corpo += "<li>sem rejeições</li>";
      for (const auto& x : d.at("rejeicoes")) corpo += "<li>" + vizNFeUtils::EscapeXml(x.get<std::string>()) + "</li>";
      corpo += "</ul>";
    }
  } catch (const std::exception&) {
    corpo = "<pre>" + vizNFeUtils::EscapeXml(aAuditoria) + "</pre>";
  }
  const std::string pasta = vizPaths::IncludeTrailingDelimiter(DiretorioLogErro.empty() ? vizPaths::WorkDir()
                                                                                        : DiretorioLogErro);
  vizPaths::ForceDirectories(pasta);
  fArquivoHtml = pasta + "auditoria.html";
  vizPaths::SaveToFile("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Auditoria do XML</title></head>"
                       "<body style=\"width:" +
                           std::to_string(WidthHtml) + "px;height:" + std::to_string(HeigthHtml) +
                           "px;overflow:auto\"><h1>Auditoria do XML: " + TotalRejeicao + " rejeição(ões)</h1>" + corpo +
                           "</body></html>",
                       fArquivoHtml);
}

}  // namespace vizNFe
