// The document prints of the host's tour, each written into "impressao/" of the output folder: the
// freight letter of CT-e 4831, the paper invoice 1001 of company 8 on its 18 x 18 cm form, the
// expedition file of that invoice in each text format, a transit guide through the certificate
// and guide print parameters, and the CT-e's merged contract and declaration.
#include "host/DemoCamadas.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "certificates/guides/U_GuiaTransito.h"
#include "certificates/sanitary/frame/RotinasCertificado.h"
#include "erpdb/Schema.h"
#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "printing/ImpressoraAplicacao.h"
#include "printing/U_ArquivoLayoutExpedicao.h"
#include "printing/U_CartaFrete.h"
#include "printing/U_ImpressaoNotaLayout.h"
#include "printing/U_ImprimeDocumento.h"
#include "printing/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"
#include "printing/U_eDocImpressaoDocumentos.h"

namespace host {

namespace {

namespace fs = std::filesystem;
namespace P = U_Rel_Nota_Avulsa_Certificado_Inspecao;

// The module's print exports by name, with the routine each one runs (the same list the module's
// export table is generated from): the tour is no module, so it offers the routines itself.
struct Exportacao {
  const char* nome;
  const char* rotina;
};
const Exportacao kExportacoes[] = {
#define KORDA_PRINT(exportName, routine, formClass) {#exportName, #routine},
#include "module/PrintExports.def"
#undef KORDA_PRINT
};

template <std::size_t I>
void Chama(KordaCertificateForm** f) {
  certificados::RotinasImpressao().at(kExportacoes[I].rotina)(*f);
}

template <std::size_t... I>
P::TExportacaoImpressao Procura(const std::string& nome, std::index_sequence<I...>) {
  P::TExportacaoImpressao r = nullptr;
  ((nome == kExportacoes[I].nome ? (r = &Chama<I>, 0) : 0), ...);
  return r;
}

P::TExportacaoImpressao ExportacaoDaDemo(const std::string& nome) {
  return Procura(nome, std::make_index_sequence<std::size(kExportacoes)>());
}

// Moves the file the printer wrote to its name in the folder.
std::string Guarda(const std::string& gravado, const fs::path& destino) {
  if (gravado.empty() || !fs::exists(gravado)) throw std::runtime_error("a impressão não gravou " + destino.string());
  fs::rename(gravado, destino);
  return destino.filename().string();
}

}  // namespace

void DemoCamadas::Impressao() {
  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base");
  const fs::path pasta = fs::path(out_) / "impressao";
  fs::create_directories(pasta);
  // Every print of this step becomes a file of the folder, never a job on this machine's printer.
  auto& impressora = ImpressoraAplicacao::Printer();
  impressora.PastaSaida = (pasta / "spool").string();
  impressora.Spooler.clear();
  fs::create_directories(impressora.PastaSaida);
  struct Limpa {
    fs::path p;
    ~Limpa() {
      std::error_code ec;
      fs::remove_all(p, ec);
    }
  } limpa{impressora.PastaSaida};
  auto ultimo = [&] {
    std::string r;
    for (const auto& e : fs::directory_iterator(impressora.PastaSaida)) r = e.path().string();
    return r;
  };

  // The freight letter of CT-e 4831 (series 1, number 2345), printed the first time.
  {
    U_KORDA::LimpaClausulaIn(1);
    U_KORDA::InsereClausulaIn(1, rtl::Variant(4831.0));
    U_CartaFrete::TCartaFrete carta;
    carta.imprimeCartaFrete(true);
    Linha("korda-host:   carta frete nº 0000000012345 (CT-e 4831): " +
          Guarda(ultimo(), pasta / "carta-frete-0000000012345.pdf"));
  }
  // The paper invoice 1001 of company 8, after the user typed the form's number.
  {
    auto usuario = ui::ScriptedUiDriver::FromText("type Edit1 1001\nclick SpeedButton2\n");
    ui::ScopedUiDriver scoped(usuario);
    U_KORDA::LimpaClausulaIn(1);
    U_KORDA::InsereClausulaIn(1, rtl::Variant(4821.0));
    U_ImpressaoNotaLayout::TImpressaoNotaLayout nota;
    nota.imprimeNotaLayout();
    const std::string arquivo = Guarda(ultimo(), pasta / "nota-formulario-1001.pdf");
    db::TQuery q("Data_Base");
    q.SQL.Add("SELECT SITUACAO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4821");
    q.Open();
    Linha("korda-host:   nota 1001 da empresa 8 no formulário 18 x 18 cm: " + arquivo + ", situação " +
          q.Fields(0)->AsString());
  }
  // The invoice's expedition file in each text format.
  for (const auto& [layout, formato] : {std::pair{4811, "F"}, {4812, "P"}, {4813, "T"}, {4814, "I"}}) {
    auto dados = U_ArquivoLayoutExpedicao::consultaDadosLayout(layout, 4821);
    dados->First();
    const fs::path arquivo = pasta / (std::string("expedicao-") + formato + ".txt");
    U_ArquivoLayoutExpedicao::TArquivoLayoutExpedicao().gravaArquivoLayout(*dados, formato, layout, arquivo.string());
    Linha("korda-host:   arquivo de expedição da nota 1001, formato " + std::string(formato) + ": " +
          arquivo.filename().string());
  }
  // A transit guide of invoice 1004 through the print parameters, with the export the configuration names.
  {
    certificados::RegistraRotinasImpressao();
    P::DefineTabelaExportacoes(&ExportacaoDaDemo);
    auto usuario = std::make_shared<ui::ScriptedUiDriver>();
    ui::ScopedUiDriver scoped(usuario);
    auto* tela = ui::Create<P::TF_Rel_Nota_Avulsa_Certificado_Inspecao>(ui::Application());
    std::string resultado;
    try {
      tela->SequencialNotaSaida = 4;
      tela->NotaSaida = 1004;
      tela->CodigoEmpresa = 1;
      tela->FormShow(nullptr);
      tela->rgTipoDocumento->SetItemIndex(0);
      tela->edNumeroLacre->SetText("L-77");
      try {
        tela->B_VisualizaClick(tela->B_Imprime);
        resultado = "impressa";
      } catch (const std::exception& e) {
        resultado = e.what();
      }
      std::ofstream f(pasta / "guia-parametros.txt", std::ios::binary);
      f << "exportação: " << rtl::VarToStr(U_KORDA::ValorConfiguracao("imprime_guia_transito")) << "\n"
        << "série: " << tela->edSerie->Text() << "\ngraus: " << tela->edGrau1->Text() << " " << tela->edGrau2->Text()
        << "\nvias: " << tela->edVias->Text() << "\nSIF: " << tela->EdtSif->Text()
        << "\npágina: " << tela->RDprint1.TamanhoQteLinhas << " linhas, " << tela->RDprint1.TamanhoQteColunas
        << " colunas, " << (tela->RDprint1.TamanhoQteLPP == report::TTamanhoQteLPP::Oito ? 8 : 6)
        << " linhas por polegada\nresultado: " << resultado << "\n";
    } catch (...) {
      tela->Free();
      P::DefineTabelaExportacoes({});
      throw;
    }
    tela->Free();
    P::DefineTabelaExportacoes({});
    Linha("korda-host:   guia de trânsito da nota 1004 (parâmetros de impressão): " + resultado +
          " -> guia-parametros.txt");
  }
  // The CT-e's contract (merged in LibreOffice) and declaration (a report model).
  {
    auto usuario = std::make_shared<ui::ScriptedUiDriver>();
    ui::ScopedUiDriver scoped(usuario);
    U_KORDA::LimpaClausulaIn(16);
    U_KORDA::InsereClausulaIn(16, rtl::Variant(4831.0));
    auto* tela = ui::Create<U_eDocImpressaoDocumentos::TF_eDocImpressaoDocumentos>(ui::Application());
    std::vector<std::string> gravados;
    std::string software;
    try {
      tela->FormShow(nullptr);
      software = tela->Software;
      tela->chkCartaFrete->SetChecked(false);
      tela->B_VisualizaClick(tela->B_Imprime);
      gravados = tela->Gravados;
    } catch (...) {
      tela->Free();
      throw;
    }
    tela->Free();
    std::string nomes;
    for (const auto& g : gravados) {
      const bool contrato = fs::path(g).filename().string().rfind("contrato", 0) == 0;
      nomes += " " + Guarda(g, pasta / (contrato ? "contrato-2345.pdf" : "declaracao-2345.pdf"));
    }
    Linha("korda-host:   documentos do CT-e 2345 (" + software + "):" + nomes);
    if (software == "NENHUM") Linha("korda-host:   sem o LibreOffice o contrato não foi gerado");
  }
}

}  // namespace host
