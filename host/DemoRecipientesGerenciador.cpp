// The native manager's road with the recipient files, on a database of its own: the four invoices
// of load manifest 4480 sent in two batches (both numbered "1", as the manager numbers them), a
// correction letter of an invoice of the first from its letter screen, a cancellation whose answer
// is lost after the authority registered it, and Resolve, which settles it. Every authorised
// invoice and every registered event ends with its recipient file, checked against the official
// schema and its signature verified; so is the cancellation the invoice keeps.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "edoc/control/U_ControleEdoc.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "host/DemoCamadas.h"

#if KORDA_DEMO_SEFAZ
#include "edoc/events/U_CartaCorrecaoEletronicaComponente.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "host/DemoGerenciadorNFe.h"
#include "host/DemoNFeHomologacao.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "platform/xml/SchemaValidator.h"
#include "peers/SefazPeer.h"
#endif

namespace fs = std::filesystem;

namespace host {

void DemoCamadas::RecipientesGerenciador() {
#if KORDA_DEMO_SEFAZ
  const fs::path p = fs::path(out_) / "gerenciador-recipientes";
  auto banco = BancoProprio(p / "banco");
  HomologacaoLocal h = PrepararHomologacao(p, [this](const std::string& l) { Linha("korda-host: " + l); });
  U_ControleEdoc::RegistrarComponenteNFeNativo();
  U_eDoc_Nativo::RegistrarGerenciadorNativo();
  // The recipients' mail goes to an in-process SMTP server.
  const auto smtp = CorreioDemo(h);
  auto progresso = [this](const std::vector<std::string>& vermelhas) {
    for (const auto& l : vermelhas) Linha("korda-host:   (progresso) " + l);
  };
  auto esperar = [](const std::string& situacoes, const char* quando) {
    if (Situacoes4480() != situacoes)
      throw std::runtime_error(std::string("situações ") + Situacoes4480() + " " + quando + " (esperadas " +
                               situacoes + ")");
  };

  // Two batches: invoices 4401 and 4403 first (the other two unticked), then the other two.
  progresso(Romaneio4480(h, "untick cxGridDBTRomaneio 3\nuntick cxGridDBTRomaneio 4\nclick btnEnvia\n"));
  esperar("AADD", "depois do primeiro lote");
  progresso(Romaneio4480(h, "click btnEnvia\n"));
  esperar("AAAA", "depois do segundo lote");
  Linha("korda-host:   dois lotes 1 pelo Envia do romaneio 4480: situações " + Situacoes4480());

  // The letter of invoice 4403, from its letter screen with the tour's component.
  {
    auto usuario = ui::ScriptedUiDriver::FromText(
        "expect-form F_CartaCorrecaoEletronicaComponente\nclick B_Novo\n"
        "type cxMemoTextoCorrecao \"Peso bruto correto: 1.040,500 kg em 40 volumes\"\nclick B_Grava\n"
        "expect-message \"Carta de Correção enviada com sucesso! \"\nanswer OK\n");
    ui::ScopedUiDriver scoped(usuario);
    auto* carta =
        ui::Create<U_CartaCorrecaoEletronicaComponente::TF_CartaCorrecaoEletronicaComponente>(ui::Application());
    carta->vizNFe = ComponenteNFeDemo(h);
    int16_t cartas = 0;
    try {
      carta->gerenciarCCE(4403, cartas);
    } catch (...) {
      carta->Free();
      throw;
    }
    carta->Free();
    if (!usuario->Finished() || cartas != 1) throw std::runtime_error("a carta de correção da nota 4403 não foi enviada");
    ui::Application()->ProcessMessages();
    Linha("korda-host:   carta de correção da nota 4403 pela tela de cartas (lote 1)");
  }

  // Invoice 4401 cancelled, the answer lost after the authority registered it; Resolve settles it.
  // The screen's status query comes first, then the event.
  h.sefaz->FalharProximos({{peers::SefazFalha::Nenhuma}, {peers::SefazFalha::QuedaAposGravar}});
  progresso(Romaneio4480(h,
                         "tick cxGridDBTRomaneio 1\nclick btnCancela\nanswer Sim\nexpect-form TF_eDocNFeCancelamento\n"
                         "type MemoJustificativaCancelamento \"Pedido cancelado pelo cliente antes da entrega\"\n"
                         "click B_Sair\nanswer OK\n"));
  esperar("PAAA", "depois do cancelamento com a resposta perdida");
  Linha("korda-host:   cancelamento da nota 4401 com a resposta perdida: situações " + Situacoes4480());
  // Resolve asks whether to settle the whole batch by its receipt: no, this invoice by its key.
  progresso(Romaneio4480(h, "click btnResolve\nanswer Não\n"));
  esperar("CAAA", "depois do Resolve");
  Linha("korda-host:   Resolve: situações " + Situacoes4480());

  // Each recipient file against its official schema, with its signature verified.
  auto conferir = [&](const std::string& texto, const char* esquema, const std::string& oQue) {
    xml::SchemaValidator v(h.esquemasOficiais.string());
    v.AddSchema("http://www.portalfiscal.inf.br/nfe", esquema);
    const bool valido = !texto.empty() && v.ValidateText(texto).empty();
    const bool assinado = !texto.empty() && crypto::VerifyXmlSignature(texto).valid;
    Linha("korda-host:     " + oQue + " (" + esquema + " " + (valido ? "válido" : "INVÁLIDO") + ", assinatura " +
          (assinado ? "conferida" : "NÃO confere") + ")");
    if (!valido || !assinado) throw std::runtime_error(oQue + ": inválido");
  };
  const fs::path destino = h.base / "XmlDestinatario";
  auto arquivo = [&](const std::string& nome) {
    const fs::path f = destino / nome;
    if (!fs::exists(f)) throw std::runtime_error(f.string() + ": arquivo do destinatário não gravado");
    return vizPaths::LoadFromFile(f.string());
  };
  auto chave = [](int id) {
    return ValorSql("select chave_acesso from korda_nfe.nota_fiscal where id_nota_fiscal = " + std::to_string(id));
  };
  for (int id : {4401, 4403, 4404, 4405})
    conferir(arquivo(chave(id) + "-nfe.xml"), "procNFe_v4.00.xsd",
             "nota " + std::to_string(id) + ": XmlDestinatario/" + chave(id) + "-nfe.xml");
  conferir(arquivo(chave(4403) + "-cce.xml"), "procCCeNFe_v1.00.xsd",
           "carta de correção da nota 4403: XmlDestinatario/" + chave(4403) + "-cce.xml");
  conferir(arquivo(chave(4401) + "-caneve.xml"), "procEventoCancNFe_v1.00.xsd",
           "cancelamento da nota 4401: XmlDestinatario/" + chave(4401) + "-caneve.xml");
  conferir(ValorSql("select xml_cancelamento from korda_nfe.nota_fiscal where id_nota_fiscal = 4401"),
           "procEventoCancNFe_v1.00.xsd", "cancelamento guardado na nota 4401");
  for (const auto& [c, n] : h.sefaz->AutorizacoesPorChave())
    if (n != 1) throw std::runtime_error("a chave " + c + " foi autorizada " + std::to_string(n) + " vezes");
  Linha("korda-host:   4 NF-e autorizadas uma vez cada, com seus arquivos e os dos eventos");
#else
  Linha("korda-host:   (o par da SEFAZ não faz parte desta instalação)");
#endif
}

}  // namespace host
