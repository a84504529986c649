#pragma once
// Our own stand-in of the validator client the NF-e component's audit talks to: it audits each
// document of a text against the official schema of its version (found under DiretorioEsquemas or
// one of its subfolders) and against the NF-e rule sets the kit has, through ChecarRegras, and
// answers the findings, one "Rejeição" per finding. ShowHtml writes the HTML report.
#include <functional>
#include <string>

namespace vizNFe {

enum TEstagio { esProducao, esTeste };
enum TResposta { trTexto, trJSON };
enum TLinguagem { tlHtml, tlJavaScript };

class TvizValidadorClientX {
 public:
  int HeigthHtml = 0;
  int WidthHtml = 0;
  TEstagio Estagio = esTeste;
  int CodigoProduto = 0;
  std::string Servidor;
  TResposta TipoResposta = trTexto;
  TLinguagem LinguagemResposta = tlHtml;
  bool ExibirRegrasValidacao = false;
  std::string DiretorioEsquemas, DiretorioTemplates, DiretorioRegras, DiretorioLogErro;
  std::string TotalRejeicao;
  // The rules of one document (its NFe element): empty when it passes, else the failing rule's text.
  // Only NF-e documents (NFe, nfeProc) are given to it: events and the other messages have no rules.
  std::function<std::string(const std::string& aNFe)> ChecarRegras;

  // Audits each document of aXml (documents separated by aDelimitador when it is not empty). The
  // answer is JSON ({"documentos":[{"id","rejeicoes":[...]}]}) for trJSON, else one line a finding.
  std::string ValidarXml(const std::string& aXml, const std::string& aDelimitador);
  // Writes the report of an audit as an HTML page of WidthHtml x HeigthHtml pixels into
  // DiretorioLogErro ("auditoria.html"); its path is ArquivoHtml.
  void ShowHtml(const std::string& aAuditoria);
  const std::string& ArquivoHtml() const { return fArquivoHtml; }

 private:
  std::string fArquivoHtml;
};

}  // namespace vizNFe
