// The native manager's NF-e road in the host's tour: the manager on load manifest 4480 of company
// 44 (the demo invoices 4401, 4403, 4404 and 4405 in typing), "Envia" to the tax authority played
// in-process (batch, receipt, each invoice authorised with its XML stored and mailed to the
// recipient's billing addresses at an in-process SMTP server, the carrier notified through the
// outbox), "Preview" writing the batch's merged DANFE, a correction letter for invoice 4403 sent
// from the invoice list through the NF-e component's letter screen, and invoice 4401 cancelled by
// event.
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "host/DemoCamadas.h"

#if KORDA_DEMO_SEFAZ
#include "edoc/control/ComponenteNFeNativo.h"
#include "edoc/events/U_CartaCorrecaoEletronicaComponente.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "erpdb/Schema.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "frame/U_KORDA.h"
#include "host/DemoNFeHomologacao.h"
#include "host/DemoRoteiro.h"
#include "invoices/U_NotasFiscais.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/db/Query.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "platform/xml/SchemaValidator.h"
#include "peers/SefazPeer.h"
#include "peers/SmtpSink.h"
#endif

namespace fs = std::filesystem;

namespace host {

#if KORDA_DEMO_SEFAZ
namespace {

// The NF-e component of company 44 on the tour's folder, talking to its tax authority.
std::unique_ptr<U_ControleEdoc::TComponenteNFeNativo> ComponenteDemo(HomologacaoLocal& h) {
  auto c = std::make_unique<U_ControleEdoc::TComponenteNFeNativo>();
  vizNFe::TvizNFe& n = c->Componente();
  ConfigurarComponenteDemo(n, h);
  n.AtualizarArquivoServidores = false;
  n.ValidarEsquemaAntesEnvio = true;
  n.SetArquivoServidoresHom((h.base / "nfeServidoresHom.ini").string());
  return c;
}

// The user opens the invoice list on company 44's December invoices, goes to the invoice and presses
// "Carta Correção": the letter screen of the NF-e component, where `acoes` types and sends the
// letter. Answers the letter count the list then shows.
int CartaCorrecaoPelaLista(HomologacaoLocal& h, int id, const std::string& acoes) {
  U_NotasFiscais::DefineCartaCorrecao([&h](int, int nota) -> int {
    auto* f = ui::Create<U_CartaCorrecaoEletronicaComponente::TF_CartaCorrecaoEletronicaComponente>(ui::Application());
    f->vizNFe = ComponenteDemo(h);
    int16_t qtde = 0;
    try {
      f->gerenciarCCE(nota, qtde);
    } catch (...) {
      f->Free();
      throw;
    }
    f->Free();
    return qtde;
  });
  struct Desfaz {
    U_NotasFiscais::TF_NotasFiscais* lista = nullptr;
    ~Desfaz() {
      if (lista) lista->Free();
      U_NotasFiscais::DefineCartaCorrecao(nullptr);
    }
  } desfaz;
  auto usuario = ui::ScriptedUiDriver::FromText(acoes);
  ui::ScopedUiDriver scoped(usuario);
  auto* lista = desfaz.lista = ui::Create<U_NotasFiscais::TF_NotasFiscais>(ui::Application());
  lista->Show();
  if (!lista->Q_Empresa.Locate("CODIGO_EMPRESA", rtl::Variant(44)))
    throw std::runtime_error("a empresa 44 não aparece na lista de notas");
  lista->AdrockDateTimeEdit1->SetDate(rtl::EncodeDate(2026, 12, 1));
  lista->AdrockDateTimeEdit2->SetDate(rtl::EncodeDate(2026, 12, 31));
  lista->CkbEmitidas->SetChecked(true);
  lista->B_Localiza->Click();
  if (!lista->Q_Grid.Locate("ID_NOTA_FISCAL", rtl::Variant(id)))
    throw std::runtime_error("a nota " + std::to_string(id) + " não aparece na lista de notas");
  lista->btnCartaCorrecao->Click();
  if (!usuario->Finished()) throw std::runtime_error("o roteiro da carta de correção não chegou ao fim");
  return lista->Q_Grid.FieldByName("CCE")->AsInteger();
}

// The manager on the manifest with the NF-e component of the tour's folder, the user playing `acoes`.
U_eDoc_Nativo::TF_eDoc_Nativo& Gerenciador(HomologacaoLocal& h, const std::string& acoes, std::string& pdf,
                                           std::vector<std::string>& falhas) {
  auto* f = ui::Create<U_eDoc_Nativo::TF_eDoc_Nativo>(ui::Application());
  f->DefinirComponentes(ComponenteDemo(h), nullptr, nullptr);
  // The peer answers at once: the receipt waits are kept short.
  f->FIntervaloConsultaSefaz = 200;
  auto dormir = f->Dormir;
  f->Dormir = [dormir](int ms) { dormir(ms > 200 ? 200 : ms); };
  f->AbrirArquivo = [&pdf](const std::string& a) {
    pdf = a;
    return true;
  };
  // The screen clears its log when it closes: its red lines are kept for the tour's output.
  GuardarFalhas(*f, falhas);
  TocarRoteiro("F_eDoc_Nativo", acoes, [f] {
    U_KORDA::LimpaClausulaIn(14);
    U_KORDA::InsereClausulaIn(14, rtl::Variant(4480));
    f->gerenciarRomaneio();
  });
  return *f;
}

}  // namespace
#endif

void DemoCamadas::EnvioNFeGerenciador() {
#if KORDA_DEMO_SEFAZ
  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base");
  HomologacaoLocal h = PrepararHomologacao(fs::path(out_) / "gerenciador-envio", [this](const std::string& l) {
    Linha("korda-host: " + l);
  });
  // The in-process SMTP server with the tour's server certificate (the mail goes over STARTTLS).
  peers::SmtpSinkOptions so;
  so.CertFile = (h.base / "certs" / "server.pem").string();
  so.KeyFile = (h.base / "certs" / "server.key").string();
  peers::SmtpSink smtp(so);
  {
    db::TQuery q("Data_Base");
    q.SQL.Add("UPDATE KORDA_NFE.PARAMETROS SET PORTA_SMTP = :porta WHERE CODIGO_EMPRESA = 44");
    q.ParamByName("porta").SetAsInteger(smtp.Port());
    q.ExecSQL();
  }
  std::string pdf;
  std::vector<std::string> falhas;
  Gerenciador(h, "click btnEnvia\nclick btnPreview\n", pdf, falhas);
  for (const auto& l : falhas) Linha("korda-host:   (progresso) " + l);
  ui::Application()->ProcessMessages();
  const fs::path pasta = fs::path(out_) / "gerenciador-envio";
  xml::SchemaValidator proc(h.esquemasOficiais.string());
  proc.AddSchema("http://www.portalfiscal.inf.br/nfe", "procNFe_v4.00.xsd");
  for (int id : {4401, 4403, 4404, 4405}) {
    const std::string w = " from korda_nfe.nota_fiscal where id_nota_fiscal = " + std::to_string(id);
    const std::string xml = ValorSql("select arquivo_nfe" + w);
    const bool valido = !xml.empty() && proc.ValidateText(xml).empty() && crypto::VerifyXmlSignature(xml).valid;
    Linha("korda-host:   nota " + std::to_string(id) + ": situação " + ValorSql("select situacao" + w) + ", protocolo " +
          ValorSql("select protocolo" + w) + ", recibo " + ValorSql("select numero_recibo" + w) + ", XML " +
          (valido ? "procNFe válido e assinatura conferida" : "INVÁLIDO"));
    if (!valido) throw std::runtime_error("XML da nota " + std::to_string(id) + " inválido");
  }
  if (pdf.empty() || !fs::exists(pdf)) throw std::runtime_error("o DANFE unido não foi gerado");
  fs::copy_file(pdf, pasta / "danfe-romaneio-4480.pdf", fs::copy_options::overwrite_existing);
  Linha("korda-host:   DANFE unido das quatro notas: gerenciador-envio/danfe-romaneio-4480.pdf");
  Linha("korda-host:   e-mails ao destinatário: " + std::to_string(smtp.Messages().size()) +
        "; notificações da transportadora na fila: " +
        ValorSql("select count(*) from korda.notificacao where tabela = 'KORDA_NFE.NOTA_FISCAL'"));

  // A correction letter for invoice 4403, from the invoice list; the letter's processed event is
  // stored with it.
  // The tour's user may see company 44, and the list shows the issued invoice (state "I", with the
  // price index the list joins; the manifest's invoices of the demo database carry neither).
  for (const char* sql :
       {"INSERT INTO KORDA.USUARIO_EMPRESA (USERNAME, CODIGO_EMPRESA) SELECT 'DEMO', 44 FROM DUAL WHERE NOT EXISTS "
        "(SELECT 1 FROM KORDA.USUARIO_EMPRESA WHERE USERNAME = 'DEMO' AND CODIGO_EMPRESA = 44)",
        "UPDATE KORDA_MAT.NOTA_SAIDA SET SITUACAO = 'I', CODIGO_INDICE = NVL(CODIGO_INDICE, "
        "(SELECT MIN(CODIGO_INDICE) FROM KORDA_FIN.INDICE)) WHERE ID_NOTA_FISCAL = 4403"}) {
    db::TQuery q("Data_Base");
    q.SQL.SetText(sql);
    q.ExecSQL();
  }
  const std::size_t mensagens = smtp.Messages().size();
  const int cartas = CartaCorrecaoPelaLista(
      h, 4403,
      "expect-form F_NotasFiscais\nexpect-form F_CartaCorrecaoEletronicaComponente\n"
      "click B_Novo\n"
      "type cxMemoTextoCorrecao \"Peso bruto correto: 1.040,500 kg; 40 volumes em caixas de papelão\"\n"
      "click B_Grava\n"
      "expect-message \"Carta de Correção enviada com sucesso! \"\n"
      "answer OK\n");
  const std::string wc = " from korda_nfe.nota_fiscal_cce where id_nota_fiscal = 4403 order by sequencial_evento desc";
  const std::string cce = ValorSql("select xml" + wc);
  xml::SchemaValidator evCCe(h.esquemasOficiais.string());
  evCCe.AddSchema("http://www.portalfiscal.inf.br/nfe", "procCCeNFe_v1.00.xsd");
  const bool cceValida = !cce.empty() && evCCe.ValidateText(cce).empty() && crypto::VerifyXmlSignature(cce).valid &&
                         cce.find("<cStat>135</cStat>") != std::string::npos;
  Linha("korda-host:   carta de correção da nota 4403 pela lista de notas: sequência " +
        ValorSql("select sequencial_evento" + wc) + ", protocolo " + ValorSql("select numero_protocolo" + wc) +
        ", XML " + (cceValida ? "procEventoNFe (135) válido e assinatura conferida" : "INVÁLIDO") + "; a lista mostra " +
        std::to_string(cartas) + " carta(s); e-mails ao destinatário: " +
        std::to_string(smtp.Messages().size() - mensagens));
  if (!cceValida || cartas < 1) throw std::runtime_error("carta de correção da nota 4403 não registrada");
  vizPaths::SaveToFile(cce, (pasta / "nota-4403-cce.xml").string());

  // Invoice 4401 cancelled from the same manifest (a fresh list: the authorised rows start unticked).
  Gerenciador(h,
              "tick cxGridDBTRomaneio 1\nclick btnCancela\nanswer Sim\n"
              "type MemoJustificativaCancelamento \"Pedido cancelado pelo cliente antes da entrega\"\n"
              "click B_Sair\n",
              pdf, falhas);
  ui::Application()->ProcessMessages();
  const std::string canc = ValorSql("select xml_cancelamento from korda_nfe.nota_fiscal where id_nota_fiscal = 4401");
  xml::SchemaValidator ev(h.esquemasOficiais.string());
  ev.AddSchema("http://www.portalfiscal.inf.br/nfe", "procEventoCancNFe_v1.00.xsd");
  const bool cancValido = !canc.empty() && ev.ValidateText(canc).empty();
  Linha("korda-host:   nota 4401 cancelada: situação " +
        ValorSql("select situacao from korda_nfe.nota_fiscal where id_nota_fiscal = 4401") + ", protocolo " +
        ValorSql("select protocolo_cancelamento from korda_nfe.nota_fiscal where id_nota_fiscal = 4401") + ", XML " +
        (cancValido ? "procEventoCancNFe válido" : "INVÁLIDO"));
  if (!cancValido) throw std::runtime_error("cancelamento da nota 4401 não registrado");
  vizPaths::SaveToFile(canc, (pasta / "nota-4401-cancelamento.xml").string());
#else
  Linha("korda-host:   (o par da SEFAZ não faz parte desta instalação)");
#endif
}

}  // namespace host
