// The native manager in contingency, in the host's tour, each on a database of its own (the tour's
// main database keeps load manifest 4480 for the send step): the manager opened, as the invoice
// list's e&Doc does, on an invoice without a document model row; the manifest's four invoices
// stamped and built in EPEC, their EPEC events registered by the national environment (the invoices
// waiting in processing, each event kept and checked against the official schema) and settled back
// in normal mode by Resolve, which sends each on its own; the same batch sent in SVC-AN by a company of São Paulo
// with the answer lost, and settled by Resolve. Every settled invoice's stored XML is checked
// against the official schema and its signature verified.
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "edoc/control/ComponenteNFeNativo.h"
#include "edoc/control/U_ControleEdoc.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "erpdb/Schema.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "frame/U_KORDA.h"
#include "host/DemoCamadas.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"

#if KORDA_DEMO_SEFAZ
#include "host/DemoGerenciadorNFe.h"
#include "host/DemoNFeHomologacao.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/xml/SchemaValidator.h"
#include "peers/SefazPeer.h"
#endif

namespace fs = std::filesystem;

namespace host {

#if KORDA_DEMO_SEFAZ
namespace {

// The EPEC events the send registered at the national environment, as each invoice's event list
// keeps them: each stored event is checked against the official schema, written beside the notes
// and told; the invoice count without a registered EPEC is the result.
int EventosEPEC(const HomologacaoLocal& h, const fs::path& pasta, const std::function<void(const std::string&)>& linha) {
  xml::SchemaValidator epec(h.esquemasOficiais.string());
  epec.AddSchema("http://www.portalfiscal.inf.br/nfe", "procEPEC_v1.00.xsd");
  int faltam = 0;
  for (int id : {4401, 4403, 4404, 4405}) {
    const std::string w = " from korda_nfe.nota_fiscal_eventos where tipo = 'EPEC' and id_nota_fiscal = " +
                          std::to_string(id);
    const std::string xml = ValorSql("select xml" + w);
    const bool valido = !xml.empty() && epec.ValidateText(xml).empty() && crypto::VerifyXmlSignature(xml).valid;
    if (!valido) ++faltam;
    linha("korda-host:     nota " + std::to_string(id) + ": EPEC " + ValorSql("select situacao" + w) +
          " protocolo " + ValorSql("select protocolo" + w) + " (" + ValorSql("select motivo" + w) + "), " +
          (valido ? "procEventoNFe válido e assinatura conferida" : "SEM EVENTO VÁLIDO"));
    if (valido) vizPaths::SaveToFile(xml, (pasta / ("epec-" + std::to_string(id) + ".xml")).string());
  }
  return faltam;
}

}  // namespace
#endif

void DemoCamadas::ContingenciaGerenciador() {
#if KORDA_DEMO_SEFAZ
  const fs::path pasta = fs::path(out_) / "gerenciador-contingencia";
  const std::string motivo = "Falha de comunicação com a SEFAZ";
  const std::string modo = "select comboModo ";
  const std::string motivoAcao = "answer Sim\nanswer OK\nselect ComboBoxMotivoContingencia \"" + motivo + "\"\n";
  struct Rodada {
    const char* nome;
    const char* uf;      // the company's state: its virtual contingency service
    bool respostaPerdida;  // the batch's answer is lost after the authority did the work
  };
  for (const Rodada& r : {Rodada{"EPEC", "MS", false}, Rodada{"SVC-AN", "SP", true}}) {
    const fs::path p = pasta / r.nome;
    auto banco = BancoProprio(p / "banco");
    HomologacaoLocal h = PrepararHomologacao(p, [this](const std::string& l) { Linha("korda-host: " + l); });
    Executa(std::string("UPDATE KORDA_FIS.EMPRESA SET UF = '") + r.uf + "' WHERE CODIGO_EMPRESA = 44");
    U_ControleEdoc::RegistrarComponenteNFeNativo();
    U_eDoc_Nativo::RegistrarGerenciadorNativo();

    if (std::string(r.nome) == "EPEC") {
      // As the invoice list's e&Doc: the manager on an invoice of the list without a model row.
      const std::string id =
          ValorSql("select min(n.id_nota_fiscal) from korda_nfe.nota_fiscal n where n.id_modelo_documento_efd is null");
      if (id.empty()) throw std::runtime_error("nenhuma nota sem modelo de documento no banco da demonstração");
      auto usuario = ui::ScriptedUiDriver::FromText("expect-form F_eDoc_Nativo\nclose\n");
      ui::ScopedUiDriver scoped(usuario);
      const std::string empresa =
          ValorSql("select codigo_empresa from korda_nfe.nota_fiscal where id_nota_fiscal = " + id);
      auto* g = dynamic_cast<U_eDoc_Nativo::TF_eDoc_Nativo*>(U_ControleEdoc::criarGerenciadorEdoc(std::stoi(empresa)));
      if (!g) throw std::runtime_error("o controlador não escolheu o gerenciador nativo");
      const Edoc::TNFe n = g->gerenciarNFe(std::stoi(id));
      if (n.id_nota != std::stoi(id) || !usuario->Finished())
        throw std::runtime_error("o gerenciador não abriu a nota " + id + " sem modelo de documento");
      Linha("korda-host:   nota " + id + " (sem modelo de documento) aberta pela lista: aba NFe, situação " +
            n.descricao_situacao);
      ui::Application()->ProcessMessages();
    }

    // The recipients' mail goes to an in-process SMTP server.
    const auto smtp = CorreioDemo(h);
    if (r.respostaPerdida)
      // The screen's status query comes first, then the batch, whose answer is lost.
      h.sefaz->FalharProximos({{peers::SefazFalha::Nenhuma}, {peers::SefazFalha::QuedaAposGravar}});
    for (const auto& l : Romaneio4480(h, modo + r.nome + "\n" + motivoAcao + "click btnEnvia\n"))
      Linha("korda-host:   (progresso) " + l);
    const std::string enviadas = Situacoes4480();
    if (std::string(r.nome) == "EPEC" &&
        EventosEPEC(h, p, [this](const std::string& l) { Linha(l); }) != 0)
      throw std::runtime_error("o envio em EPEC não registrou o evento de cada nota");
    // Back in normal mode (a new screen opens in it), Resolve settles what waits in processing.
    for (const auto& l : Romaneio4480(h, "click btnResolve\n")) Linha("korda-host:   (progresso) " + l);
    const std::string resolvidas = Situacoes4480();
    Linha(std::string("korda-host:   lote em ") + r.nome + (r.respostaPerdida ? " (resposta perdida)" : "") +
          ": situações depois do envio " + enviadas + ", depois do Resolve no modo Normal " + resolvidas);

    xml::SchemaValidator proc(h.esquemasOficiais.string());
    proc.AddSchema("http://www.portalfiscal.inf.br/nfe", "procNFe_v4.00.xsd");
    for (int id : {4401, 4403, 4404, 4405}) {
      const std::string w = " from korda_nfe.nota_fiscal where id_nota_fiscal = " + std::to_string(id);
      const std::string xml = ValorSql("select arquivo_nfe" + w);
      const bool valido = !xml.empty() && proc.ValidateText(xml).empty() && crypto::VerifyXmlSignature(xml).valid &&
                          xml.find("<xJust>") != std::string::npos && xml.find("<dhCont>") != std::string::npos;
      Linha("korda-host:     nota " + std::to_string(id) + ": situação " + ValorSql("select situacao" + w) +
            ", forma de emissão " + ValorSql("select forma_emissao" + w) + ", protocolo " +
            ValorSql("select protocolo" + w) + ", XML " +
            (valido ? "procNFe válido (dhCont e xJust da contingência) e assinatura conferida" : "INVÁLIDO"));
      if (!valido) throw std::runtime_error(std::string("XML da nota ") + std::to_string(id) + " inválido em " + r.nome);
      vizPaths::SaveToFile(xml, (p / ("nota-" + std::to_string(id) + ".xml")).string());
    }
    if (resolvidas != "AAAA") throw std::runtime_error(std::string("lote em ") + r.nome + " não foi resolvido");
    for (const auto& [chave, n] : h.sefaz->AutorizacoesPorChave())
      if (n != 1) throw std::runtime_error("a chave " + chave + " foi autorizada " + std::to_string(n) + " vezes");
  }
#else
  Linha("korda-host:   (o par da SEFAZ não faz parte desta instalação)");
#endif
}

void DemoCamadas::AbaMDFeRomaneio() {
  // Load manifest 4790, whose MDF-e the earlier steps issued and closed: the manager on the
  // manifest shows them on its MDF-e tab; what it lists is written to the output folder.
  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base");
  U_ControleEdoc::RegistrarComponenteNFeNativo();
  U_eDoc_Nativo::RegistrarGerenciadorNativo();
  // The user closes the screen once it is shown.
  auto usuario = std::make_shared<ui::ScriptedUiDriver>();
  ui::ScopedUiDriver scoped(usuario);
  auto* f = dynamic_cast<U_eDoc_Nativo::TF_eDoc_Nativo*>(U_ControleEdoc::criarGerenciadorEdoc(1));
  if (!f) throw std::runtime_error("o controlador não escolheu o gerenciador nativo para a empresa 1");
  U_KORDA::LimpaClausulaIn(14);
  U_KORDA::InsereClausulaIn(14, rtl::Variant(4790));
  f->gerenciarRomaneio();
  if (!f->TabSheetMDFe->TabVisible) throw std::runtime_error("o romaneio 4790 não mostrou a aba MDF-e");
  std::string texto = "romaneio: 4790\naba MDF-e: " + f->TabSheetMDFe->Caption + "\n";
  int n = 0;
  for (f->Q_MDFe.First(); !f->Q_MDFe.Eof(); f->Q_MDFe.Next(), ++n)
    texto += "MDF-e " + f->Q_MDFe.FieldByName("NUMERO_MDFE")->AsString() + ": " +
             f->Q_MDFe.FieldByName("DESCRICAO_SITUACAO")->AsString() + ", chave " +
             f->Q_MDFe.FieldByName("CHAVE_ACESSO")->AsString() + "\n";
  const fs::path pasta = fs::path(out_) / "gerenciador";
  fs::create_directories(pasta);
  vizPaths::SaveToFile(texto, (pasta / "romaneio-4790-mdfe.txt").string());
  Linha("korda-host:   romaneio 4790: aba MDF-e com " + std::to_string(n) +
        " manifesto(s) (gerenciador/romaneio-4790-mdfe.txt)");
  ui::Application()->ProcessMessages();
  if (n == 0) throw std::runtime_error("a aba MDF-e do romaneio 4790 está vazia");
}

}  // namespace host
