// The e-document manager step of the host's tour: the controller chooses the native manager for the
// demo company, which shows the NF-e tab of invoice 1005 (state, emission mode, environment) and the
// tab of the billed load manifest 1501 (its invoices and the trip of its CT-e); what each tab shows
// is written to the output folder. With an NF-e TX2 builder bound, each demo invoice's TX2 is
// written beside them.
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "edoc/common/GeradorTx2NFe.h"
#include "edoc/common/ProgressoEdoc.h"
#include "edoc/control/ComponenteNFeNativo.h"
#include "edoc/control/U_ControleEdoc.h"
#include "edoc/native/GeradorTx2NFe.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "erpdb/Schema.h"
#include "frame/U_KORDA.h"
#include "host/DemoCamadas.h"
#include "platform/db/Query.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"

namespace fs = std::filesystem;

namespace host {

namespace {

// The e-documents of the demo company whose manager the tour opens.
constexpr int kNFeDemo = 505;
constexpr int kRomaneioDemo = 1501;
// An invoice id no e-document has, and a manifest without invoices.
constexpr int kNotaSemEdoc = 999999;
constexpr int kRomaneioSemNotas = 999998;

void Escreve(const fs::path& arquivo, const std::string& texto) {
  fs::create_directories(arquivo.parent_path());
  std::ofstream f(arquivo, std::ios::binary);
  f << texto;
  if (!f.flush()) throw std::runtime_error("não foi possível gravar " + arquivo.string());
}

// Creates the manager for the company through the controller, as the invoice list's e&Doc does.
U_eDoc_Nativo::TF_eDoc_Nativo& Gerenciador() {
  auto* f = dynamic_cast<U_eDoc_Nativo::TF_eDoc_Nativo*>(U_ControleEdoc::criarGerenciadorEdoc(1));
  if (!f) throw std::runtime_error("o controlador não escolheu o gerenciador nativo para a empresa 1");
  return *f;
}

}  // namespace

void DemoCamadas::GerenciadorEdoc() {
  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base");
  U_ControleEdoc::RegistrarComponenteNFeNativo();
  U_eDoc_Nativo::RegistrarGerenciadorNativo();
  // The user closes each screen once it is shown.
  auto usuario = std::make_shared<ui::ScriptedUiDriver>();
  ui::ScopedUiDriver scoped(usuario);
  const fs::path pasta = fs::path(out_) / "gerenciador";

  auto& nfe = Gerenciador();
  Edoc::TNFe r = nfe.gerenciarNFe(kNFeDemo);
  if (r.id_nota != kNFeDemo) throw std::runtime_error("o gerenciador não mostrou a NF-e " + std::to_string(kNFeDemo));
  const std::string aba = nfe.PageControl1->ActivePage()->Caption;
  const std::string situacao = nfe.Q_NFe.FieldByName("SITUACAO_NOTA")->AsString();
  const std::string modo = nfe.Q_NFe.FieldByName("MODO")->AsString();
  const std::string chave = nfe.Q_NFe.FieldByName("CHAVE_ACESSO")->AsString();
  std::string texto = "aba: " + aba + "\nnota: " + std::to_string(r.id_nota) + "\nchave de acesso: " + chave +
                      "\nsituação: " + situacao + "\nmodo: " + modo + "\nambiente: " + nfe.lblAmbiente->Caption +
                      "\nmodos de emissão: ";
  for (int i = 0; i < nfe.comboModo->Items.Count(); ++i) texto += (i ? ", " : "") + nfe.comboModo->Items.Strings(i);
  texto += "\n";
  Escreve(pasta / ("nfe-" + std::to_string(kNFeDemo) + ".txt"), texto);
  Linha("korda-host:   NF-e " + std::to_string(r.id_nota) + " na aba " + aba + ": " + situacao + ", modo " + modo +
        ", ambiente " + nfe.lblAmbiente->Caption);
  ui::Application()->ProcessMessages();

  U_KORDA::LimpaClausulaIn(14);
  U_KORDA::InsereClausulaIn(14, rtl::Variant(kRomaneioDemo));
  auto& rom = Gerenciador();
  rom.gerenciarRomaneio();
  std::string linhas =
      "aba: " + rom.PageControl1->ActivePage()->Caption + "\nromaneio: " + std::to_string(kRomaneioDemo) + "\n";
  int notas = 0;
  for (rom.Q_Romaneio.First(); !rom.Q_Romaneio.Eof(); rom.Q_Romaneio.Next(), ++notas)
    linhas += "nota " + rom.Q_Romaneio.FieldByName("NUMERO")->AsString() + ": " +
              rom.Q_Romaneio.FieldByName("SITUACAO_NOTA")->AsString() + ", " +
              rom.Q_Romaneio.FieldByName("RAZAO")->AsString() + ", R$ " +
              rom.Q_Romaneio.FieldByName("VALOR_TOTAL")->DisplayText() + "\n";
  std::string viagem = "não";
  if (rom.TabSheetViagem->TabVisible) {
    viagem = "sim";
    for (rom.Q_Viagem.First(); !rom.Q_Viagem.Eof(); rom.Q_Viagem.Next())
      viagem += ", CT-e " + rom.Q_Viagem.FieldByName("NUMERO")->AsString();
  }
  linhas += "aba Viagem: " + viagem + "\n";
  Escreve(pasta / ("romaneio-" + std::to_string(kRomaneioDemo) + ".txt"), linhas);
  Linha("korda-host:   romaneio " + std::to_string(kRomaneioDemo) + ": " + std::to_string(notas) +
        " notas; aba Viagem: " + viagem);
  ui::Application()->ProcessMessages();
  if (notas == 0) throw std::runtime_error("o romaneio " + std::to_string(kRomaneioDemo) + " não mostrou notas");

  // An invoice without e-document: the warning and an empty record; a manifest without invoices:
  // nothing shown, and its IN-list cleared all the same.
  Edoc::TNFe nenhuma = Gerenciador().gerenciarNFe(kNotaSemEdoc);
  const auto mensagens = usuario->Messages();
  Linha("korda-host:   nota " + std::to_string(kNotaSemEdoc) + ": \"" + (mensagens.empty() ? "" : mensagens.back()) +
        "\", registro " + (nenhuma.id_nota == 0 && nenhuma.situacao.empty() ? "vazio" : "preenchido"));
  ui::Application()->ProcessMessages();
  U_KORDA::LimpaClausulaIn(14);
  U_KORDA::InsereClausulaIn(14, rtl::Variant(kRomaneioSemNotas));
  Gerenciador().gerenciarRomaneio();
  ui::Application()->ProcessMessages();
  db::TQuery chave14("Data_Base");
  chave14.SQL.Add("select count(*) n from korda.clausula_in where chave = 14");
  chave14.Open();
  Linha("korda-host:   romaneio " + std::to_string(kRomaneioSemNotas) + " sem notas: nada mostrado, chave 14 com " +
        chave14.FieldByName("n")->AsString() + " linha(s)");

  EscreveTx2Notas(pasta.string());
}

void DemoCamadas::EscreveTx2Notas(const std::string& pasta) {
  // The builder an installation bound, else the one that reads the invoice from the database (the
  // demo company has no CSRT: the technical responsible's hash is left out).
  struct SemCSRT : Edoc::IConfiguracaoTx2NFe {
    std::string CSRT() const override { return {}; }
  } semCsrt;
  ui::TRichEdit rich{nullptr};
  Edoc::TLogProgresso log{rich};
  db::TQuery q("Data_Base");
  q.SQL.Add("select id_nota_fiscal from korda_nfe.nota_fiscal where codigo_empresa in (44, 45, 46) order by id_nota_fiscal");
  q.Open();
  for (; !q.Eof(); q.Next()) {
    Edoc::TNFe nfe;
    nfe.id_nota = static_cast<int>(q.FieldByName("id_nota_fiscal")->AsInteger());
    if (U_eDoc_Nativo::GeradorTx2NFeRegistrado())
      U_eDoc_Nativo::gerarTx2NFe(nfe);
    else
      Edoc::gerarTx2NFe("Data_Base", nfe, semCsrt, log, Edoc::TOpcoesTx2NFe{"H", "", false});
    const fs::path arquivo = fs::path(pasta) / ("nfe-" + std::to_string(nfe.id_nota) + ".tx2");
    Escreve(arquivo, nfe.NFe->Text());
    Linha("korda-host:   TX2 da nota " + std::to_string(nfe.id_nota) + ": " + arquivo.filename().string());
  }
}

}  // namespace host
