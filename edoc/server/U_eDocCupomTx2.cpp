// The document-server screen's coupon text and the invoice's part writers: the builders both
// manager screens share, with what this screen writes differently (the layout's spelling of the
// keys, a card's operator only once the intermediary note is in force, no paying and receiving
// parties in a coupon); the technical-note dates, the intermediary look-ups, the series rule, the
// server's taxable-unit switch, and the screen checks of the mode list, the certificate and the
// SIGSIF slaughter map.
#include "edoc/common/ConsultasEdoc.h"
#include "edoc/common/GeradorTx2Cupom.h"
#include "edoc/common/GeradorTx2NFe.h"
#include "edoc/common/PagamentosTx2.h"
#include "edoc/common/ProgressoEdoc.h"
#include "edoc/common/RegrasTx2NFe.h"
#include "edoc/common/TextoTx2.h"
#include "edoc/control/U_SAT.h"
#include "edoc/events/GestorEdoc.h"
#include "edoc/server/U_eDoc.h"
#include "frame/U_KORDA.h"
#include "platform/data/Field.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace U_eDoc {

namespace {

// The payment groups need no component setting (the CSRT goes only into the header's hash).
class SemConfiguracaoTx2 : public Edoc::IConfiguracaoTx2NFe {
 public:
  std::string CSRT() const override { return {}; }
};

// The invoice builder's options of this screen: its environment and the server's spelling of
// the invoice's parts.
Edoc::TOpcoesTx2NFe OpcoesServidor(const std::string& ambiente) {
  Edoc::TOpcoesTx2NFe opcoes;
  opcoes.ambiente = ambiente;
  opcoes.modoServidor = true;
  return opcoes;
}

// A note's version as the database keeps it ("1.10").
std::string Versao(double versao) { return rtl::FormatFloat("0.00", versao, rtl::TFormatSettings::Invariant()); }

std::string Texto(db::TQuery& q, const char* campo) {
  auto* f = q.Active() && !q.IsEmpty() ? q.FindField(campo) : nullptr;
  return f && !f->IsNull() ? rtl::Trim(f->AsString()) : std::string();
}

// The first column of the one-parameter query's first row as text ("" when none or NULL).
std::string Valor(const char* sql, double chave) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(sql);
  q.ParamByName("chave").SetAsFloat(chave);
  q.Open();
  return q.IsEmpty() || q.Fields(0)->IsNull() ? std::string() : rtl::Trim(q.Fields(0)->AsString());
}

constexpr rtl::TDateTime k01012021 = 44197;

}  // namespace

// ---- the coupon's text

Edoc::TOpcoesTx2Cupom TF_eDoc::opcoesTx2Cupom() {
  Edoc::TOpcoesTx2Cupom o = TF_eDoc_Nativo::opcoesTx2Cupom();
  o.grafiaLayout = true;
  o.cnpjOperadoraAntesDaNota = false;
  o.partesPagamentoCartao = false;
  return o;
}

void TF_eDoc::GerarTX2NFCe(Edoc::TNFCe& cupom, ui::TRichEdit* mmFita) { gerarTx2Cupom(cupom, mmFita); }

void TF_eDoc::GerarItensTX2NFCe(rtl::TStringList& linhas, ui::TRichEdit*, double idCupom) {
  const Edoc::TOpcoesTx2Cupom opcoes = opcoesTx2Cupom();
  conexaoPDV();
  Edoc::TGeradorTx2Cupom gerador(U_SAT::kAliasPDV, flog.get());
  gerador.incluirItensCupom(linhas, idCupom, gerador.modeloDocumentoCupom(idCupom), opcoes,
                            gerador.empresaCupom(idCupom));
}

void TF_eDoc::GerarEmailTX2NFCe(rtl::TStringList& linhas, ui::TRichEdit*, Edoc::TTipoEnvioNFCe TipoEnvio,
                                double idCupom) {
  conexaoPDV();
  Edoc::TGeradorTx2Cupom(U_SAT::kAliasPDV, flog.get()).incluirEmailCupom(linhas, TipoEnvio, idCupom);
}

void TF_eDoc::AdicionarCamposTX2(rtl::TStringList& linhas, data::TDataSet& query) {
  Edoc::adicionarCamposTx2(linhas, query);
}

void TF_eDoc::GravarTX2NFCe(const Edoc::TNFCe& cupom) {
  if (cupom.NFCe) gravarTx2Cupom(cupom.id_NFCe, cupom.NFCe->Text());
}

void TF_eDoc::GerarPagamentosTX2NFCe(rtl::TStringList& linhas, double idCupom) {
  const Edoc::TOpcoesTx2Cupom opcoes = opcoesTx2Cupom();
  conexaoPDV();
  Edoc::TGeradorTx2Cupom gerador(U_SAT::kAliasPDV, flog.get());
  gerador.incluirPagamentosCupom(linhas, idCupom, gerador.modeloDocumentoCupom(idCupom), opcoes,
                                 gerador.empresaCupom(idCupom));
}

void TF_eDoc::GerarPagamentosTX2NFe(rtl::TStringList& linhas, double idNota) {
  SemConfiguracaoTx2 configuracao;
  Edoc::TGeradorTx2NFe("Data_Base", configuracao, *flog, OpcoesServidor(ambienteTx2()))
      .incluirPagamentosNFe(linhas, idNota);
}

std::string TF_eDoc::PerfilIntermediadorNFCe(double idCupom) {
  conexaoPDV();
  return Edoc::TGeradorTx2Cupom(U_SAT::kAliasPDV, flog.get()).perfilIntermediadorCupom(idCupom);
}

std::string TF_eDoc::PerfilIntermediadorNFe(double idNota) { return Edoc::perfilCategoriaNFe(idNota); }

// ---- the invoice's parts

void TF_eDoc::adicionaAutorizadosXMLTX2(rtl::TStringList& linhas, int id_nota) {
  SemConfiguracaoTx2 configuracao;
  Edoc::TGeradorTx2NFe("Data_Base", configuracao, *flog).adicionarAutorizadosXmlTx2(linhas, id_nota);
}

void TF_eDoc::adicionaExportacaoTX2(rtl::TStringList& linhas, int id_item_nota) {
  SemConfiguracaoTx2 configuracao;
  Edoc::TGeradorTx2NFe("Data_Base", configuracao, *flog, OpcoesServidor(ambienteTx2()))
      .adicionarExportacaoTx2(linhas, id_item_nota);
}

void TF_eDoc::adicionaOrigemCombustivelTX2(rtl::TStringList& linhas, int id_item_nota) {
  SemConfiguracaoTx2 configuracao;
  Edoc::TGeradorTx2NFe("Data_Base", configuracao, *flog).adicionarOrigemCombustivelTx2(linhas, id_item_nota);
}

// ---- technical notes

rtl::TDateTime TF_eDoc::dataVigenciaNotaTecnica(const std::string& codigo, const std::string& modelo,
                                                const std::string& ambiente, double versao, double empresa) {
  return Edoc::dataVigenciaNotaTecnica(codigo, modelo, ambiente, Versao(versao), empresa);
}

rtl::TDateTime TF_eDoc::dataVigenciaNotaTecnicaFD(const std::string& codigo, const std::string& modelo,
                                                  const std::string& ambiente, double versao, double empresa) {
  conexaoPDV();
  return Edoc::dataVigenciaNotaTecnica(U_SAT::kAliasPDV, codigo, modelo, ambiente, Versao(versao), empresa);
}

rtl::TDateTime TF_eDoc::dataVigenciaNotaTecnicaMDFe(const std::string& codigo, double versao, double id_mdfe) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(
      "SELECT codigo_empresa, NVL(t.modelo, '58') modelo FROM KORDA_FIS.mdfe t WHERE t.id_mdfe = :id_mdfe");
  q.ParamByName("id_mdfe").SetAsFloat(id_mdfe);
  q.Open();
  if (q.IsEmpty()) return k01012021;
  const std::string caption = rtl::Trim(lblAmbiente ? lblAmbiente->Caption : std::string());
  const std::string ambiente = caption.empty() ? "P" : caption.substr(0, 1);
  return Edoc::dataVigenciaNotaTecnica(codigo, Texto(q, "modelo"), ambiente, Versao(versao),
                                       q.FieldByName("codigo_empresa")->AsFloat());
}

bool TF_eDoc::notaTecnicaVigenteMDFe(const std::string& codigo, double versao, double id_mdfe) {
  return Edoc::notaTecnicaEmVigor(dataVigenciaNotaTecnicaMDFe(codigo, versao, id_mdfe), U_KORDA::DataHoraServidor());
}

bool TF_eDoc::notaTecnica2021001VigenteMDFe(double id_mdfe) { return notaTecnicaVigenteMDFe("2021.001", 1.01, id_mdfe); }

// ---- intermediary and series

double TF_eDoc::categoriaPedidoCupom(double id_cupom) {
  conexaoPDV();
  return Edoc::TGeradorTx2Cupom(U_SAT::kAliasPDV, flog.get()).categoriaPedidoCupom(id_cupom);
}

std::string TF_eDoc::cnpjIntermediadorCategoria(double categoria) {
  return Valor("SELECT cnpj_intermediador FROM KORDA_VEN.categoria_pedido WHERE sequencial_categoria_pedido = :chave",
               categoria);
}

std::string TF_eDoc::cnpjIntermediadorNFe(double id_nota_fiscal) { return Edoc::cnpjIntermediadorNFe(id_nota_fiscal); }

void TF_eDoc::validaSeriePessoaFisica(int serie, bool pessoaFisica) { Edoc::validarSeriePessoaFisica(serie, pessoaFisica); }

void TF_eDoc::configuraImpressaoUnidadeTributada() { definirModoImpressaoUnidadeTributada(); }

// ---- screen checks

void TF_eDoc::desabilitaItemModo(ui::TComboBox* combo, int index, bool marcar) {
  if (!combo || vPermiteContigenciaFSDA) return;
  desabilitarItemModo(*combo, index, marcar);
}

bool TF_eDoc::apuracaoAbateFechada(int id_ordem_compra_gado) {
  return Edoc::verificaApuracaoSigSifFechada(id_ordem_compra_gado);
}


}  // namespace U_eDoc
