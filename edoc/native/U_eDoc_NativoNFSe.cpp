// The NFS-e road of both manager screens: the tab's list, the RPS text (the generic layout, or the city of Tiferno's
// own with invoices and service items), the batch sent to the document server and its answer
// lines read back, the resolve of RPS in processing, the discard of an RPS on the server and the
// states its answers bring. The server-mode screen runs the same routines; where it differs (the
// status panel reset, the printer of its own box) the screen's transport flag decides.
//
// A document is never lost nor issued twice: every RPS is in processing before the batch goes, so
// an answer lost after the server's work, a late one or a 5xx leaves it there, and "Resolve" asks
// the server for it by integration id and by number and series before anything is decided. Only
// the server's own word sends an RPS back to typing. The mail and the PDFs of the preview are the
// server's too, asked by the RPS's handle and by its number and series.
#include <fstream>
#include <string>
#include <vector>

#include "edoc/common/GeradorTx2NFe.h"
#include "edoc/common/ProgressoEdoc.h"
#include "edoc/common/SituacaoNFe.h"
#include "edoc/common/TextoTx2.h"
#include "edoc/events/GestorEdoc.h"
#include "edoc/events/U_eDocSetaChaveNFSe.h"
#include "edoc/native/CamposNativo.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "frame/U_KORDA.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace U_eDoc_Nativo {

using U_KORDA::TRetornoManager;
using namespace campos;

namespace {

// Kept in capitals because cidadePropriaNFSe uppercases the parameter before comparing.
constexpr const char* kCidadePropria = "TIFERNO";

// The fields of an RPS line at the server, in the order the line reader takes them (the
// integration id stands where the other kinds carry the access key).
constexpr const char* kCamposNFSe =
    "nprotenvio,idintegracao,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,numero,serie,nprotcanc";

// The aggregates have no GROUP BY, so one row comes back even for a note without receivables.
// Exactly one receivable shows its due date; none or several show 'Parcelado'. Receivables of 100
// and 50.5 give ValorTotalLiquido=150.50.
const char* const kSqlDadosImpressaoNFSe =
    "SELECT 'NumeroFatura=' || NVL(MAX(T.NUMERO_TITULO), '') || '|ValorTotalLiquido=' ||\n"
    "       TO_CHAR(NVL(SUM(T.VALOR), 0), 'FM9999999990.00') || '|DataVencimentoFatura=' ||\n"
    "       (CASE WHEN COUNT(T.SEQUENCIAL_TITULO_RECEBER) = 1 THEN TO_CHAR(MAX(T.DATA_VENCIMENTO), 'DD/MM/YYYY')\n"
    "             ELSE 'Parcelado' END) || '|PrestacaoServ=xxxxx' || '|EndCobranca=' ||\n"
    "       NVL(MAX(X.LOGRADOURO_DEST), '') DADOSIMPRESSAO\n"
    "  FROM KORDA_NFE.NOTA_FISCAL N\n"
    "  JOIN KORDA_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
    "  LEFT JOIN KORDA_NFE.NOTA_FISCAL_NFE X ON X.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
    "  LEFT JOIN KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO\n"
    "  LEFT JOIN KORDA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER\n"
    " WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal";

// What both RPS layouts read: the invoice, its outgoing note and service items, the company and its
// fiscal registration, the recipient and the NF-e parameters.
#define KORDA_NFSE_ORIGEM                                                                              \
  "  FROM KORDA_NFE.NOTA_FISCAL N\n"                                                                   \
  "  JOIN KORDA_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"                             \
  "  JOIN KORDA_MAT.ITEM_NOTA_SERVICO I ON I.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA\n"         \
  "  JOIN KORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"                                \
  "  LEFT JOIN KORDA_FIS.EMPRESA_DADOS_NFE D ON D.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"                 \
  "  LEFT JOIN KORDA_NFE.NOTA_FISCAL_NFE X ON X.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"                   \
  "  LEFT JOIN KORDA_VEN.ENTIDADE T ON T.ID_ENTIDADE = N.ID_ENTIDADE_DEST\n"                           \
  "  LEFT JOIN KORDA_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"

// In environment 2, which a null parameter also means, a fixed registration takes the place of the
// company's. The expression reads two columns, so each grouped query that uses it must list both
// P.IDENTIFICACAO_AMBIENTE_NFE and E.INSCRICAO_MUNICIPAL in its GROUP BY.
#define KORDA_NFSE_PRESTADOR \
  "CASE WHEN NVL(P.IDENTIFICACAO_AMBIENTE_NFE, 2) = 2 THEN '555555' ELSE E.INSCRICAO_MUNICIPAL END"

// One row per invoice, its service items summed. Each tax is rounded per item before the sum: two
// items of 10.03 at 0.65% give 0.07 each and 0.14 in all, where rounding the total would give
// 0.13. The items come by an inner join, so an invoice without them gives no row. A new plain
// column has to go into the GROUP BY too.
const char* const kSqlTagsNFSe =
    "SELECT N.NUMERO_DOCUMENTO NumeroRps, N.SERIE SerieRps, TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') DataEmissao,\n"
    "       6 TipoTributacao, D.CODIGO_MUNICIPIO CodigoCidadePrestacao,\n"
    "       N.NOME_DEST RazaoSocialTomador, X.LOGRADOURO_DEST EnderecoTomador, X.NUMERO_DEST NumeroTomador,\n"
    "       X.MUNICIPIO_DEST DescricaoCidadeTomador, X.CODIGO_MUNICIPIO_DEST CodigoCidadeTomador, X.UF_DEST UfTomador,\n"
    "       X.PAIS_DEST PaisTomador, X.TELEFONE_DEST TelefoneTomador, X.CEP_DEST CepTomador,\n"
    "       X.BAIRRO_DEST BairroTomador, N.CNPJ_CPF_DEST CpfCnpjTomador,\n"
    "       X.INSCRICAO_ESTADUAL_DEST InscricaoEstadualTomador,\n"
    "       " KORDA_NFSE_PRESTADOR " InscricaoMunicipalPrestador,\n"
    "       E.RAZAO_SOCIAL razaoSocialPrestador, S.CODIGO_ATIVIDADE_SERVICO CodigoTributacaoMunicipio,\n"
    "       T.INSCRICAO_MUNICIPAL InscricaoMunicipalTomador,\n"
    "       SUM(ROUND(NVL(I.BASE_CALCULO_PIS, 0) * NVL(I.ALIQUOTA_PERCENTUAL_PIS, 0) / 100, 2)) ValorPis,\n"
    "       SUM(ROUND(NVL(I.BASE_CALCULO_COFINS, 0) * NVL(I.ALIQUOTA_PERCENTUAL_COFINS, 0) / 100, 2)) ValorCofins,\n"
    "       SUM(ROUND(NVL(I.VALOR_TOTAL, 0) * NVL(I.ALIQUOTA_CSLL, 0) / 100, 2)) ValorCsll,\n"
    "       SUM(ROUND(NVL(I.VALOR_TOTAL, 0) * NVL(I.IRRF, 0) / 100, 2)) ValorIr,\n"
    "       SUM(ROUND(NVL(I.VALOR_TOTAL, 0) * NVL(I.INSS, 0) / 100, 2)) ValorInss,\n"
    "       SUM(I.QUANTIDADE) QuantidadeServicos, MAX(I.DESCRICAO) DiscriminacaoServico,\n"
    "       MAX(I.VALOR_UNITARIO) ValorUnitarioServico, MAX(I.ISS) AliquotaISS, 2 IssRetido,\n"
    "       N.ID_NOTA_FISCAL idIntegracao,\n"
    "       :dados_impressao || '|Observacao=' || NVL(S.OBSERVACOES_CORPO, '') dadosimpressao,\n"
    "       N.ID_NOTA_FISCAL\n" KORDA_NFSE_ORIGEM " WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    " GROUP BY N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, N.SERIE, N.DATA_EMISSAO, D.CODIGO_MUNICIPIO, N.NOME_DEST,\n"
    "          X.LOGRADOURO_DEST, X.NUMERO_DEST, X.MUNICIPIO_DEST, X.CODIGO_MUNICIPIO_DEST, X.UF_DEST, X.PAIS_DEST,\n"
    "          X.TELEFONE_DEST, X.CEP_DEST, X.BAIRRO_DEST, N.CNPJ_CPF_DEST, X.INSCRICAO_ESTADUAL_DEST,\n"
    "          P.IDENTIFICACAO_AMBIENTE_NFE, E.INSCRICAO_MUNICIPAL, E.RAZAO_SOCIAL, S.CODIGO_ATIVIDADE_SERVICO,\n"
    "          T.INSCRICAO_MUNICIPAL, S.OBSERVACOES_CORPO";

// The header of the city's own layout, again one row per invoice; the items follow from
// kSqlItensNFSeTiferno. The carrier's columns are wrapped in MAX, so they need no place in the
// GROUP BY, and its left join keeps invoices without a carrier.
const char* const kSqlTagsNFSeTiferno =
    "SELECT N.NUMERO_DOCUMENTO Numerort, N.SERIE codigoseriert, TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') DataEmissaoRT,\n"
    "       0 NumeroNfd, N.SERIE CodSerieDocumento, MAX(I.CODIGO_NATUREZA_OPERACAO) CodNaturezaOperacao,\n"
    "       D.CODIGO_MUNICIPIO CodigoCidade, " KORDA_NFSE_PRESTADOR " InscricaoMunicipalEmissor,\n"
    "       TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') DataEmissao, N.NOME_DEST RazaoTomador,\n"
    "       N.NOME_DEST NomeFantasiaTomador, X.LOGRADOURO_DEST EnderecoTomador,\n"
    "       X.NUMERO_DEST NumeroEnderecoTomador, X.MUNICIPIO_DEST CidadeTomador, X.UF_DEST EstadoTomador,\n"
    "       X.PAIS_DEST PaisTomador, X.TELEFONE_DEST FoneTomador, X.TELEFONE_DEST FaxTomador, X.CEP_DEST CepTomador,\n"
    "       X.BAIRRO_DEST BairroTomador, E.EMAIL_FINANCEIRO EmailTomador, T.TIPO_ENTIDADE tppessoa,\n"
    "       N.CNPJ_CPF_DEST CpfCnpjTomador, X.INSCRICAO_ESTADUAL_DEST InscricaoEstadualTomador,\n"
    "       T.INSCRICAO_MUNICIPAL InscricaoMunicipalTomador, S.OBSERVACOES_CORPO Observacao,\n"
    "       MAX(TR.RAZAO_SOCIAL) RazaoTransportadora, MAX(TR.CNPJ) CpfCnpjTransportadora,\n"
    "       CAST(NULL AS VARCHAR2(1)) EnderecoTransportadora,\n"
    "       SUM(ROUND(NVL(I.BASE_CALCULO_PIS, 0) * NVL(I.ALIQUOTA_PERCENTUAL_PIS, 0) / 100, 2)) Pis,\n"
    "       SUM(ROUND(NVL(I.BASE_CALCULO_COFINS, 0) * NVL(I.ALIQUOTA_PERCENTUAL_COFINS, 0) / 100, 2)) Cofins,\n"
    "       SUM(ROUND(NVL(I.VALOR_TOTAL, 0) * NVL(I.ALIQUOTA_CSLL, 0) / 100, 2)) Csll,\n"
    "       SUM(ROUND(NVL(I.VALOR_TOTAL, 0) * NVL(I.IRRF, 0) / 100, 2)) Irrf,\n"
    "       SUM(ROUND(NVL(I.VALOR_TOTAL, 0) * NVL(I.INSS, 0) / 100, 2)) Inss,\n"
    "       CAST(NULL AS VARCHAR2(1)) DescDeducoesConstrucao, 0 TotalDeducoesConstrucao,\n"
    "       'True' TributadoNoMunicipio, :DADOS_IMPRESSAO DADOSIMPRESSAO, N.ID_NOTA_FISCAL idIntegracao,\n"
    "       N.ID_NOTA_FISCAL\n" KORDA_NFSE_ORIGEM
    "  LEFT JOIN KORDA_VEN.TRANSPORTADORA TR ON TR.SEQUENCIAL_TRANSPORTADORA = S.SEQUENCIAL_TRANSPORTADORA\n"
    " WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    " GROUP BY N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, N.SERIE, N.DATA_EMISSAO, D.CODIGO_MUNICIPIO,\n"
    "          P.IDENTIFICACAO_AMBIENTE_NFE, E.INSCRICAO_MUNICIPAL, N.NOME_DEST, X.LOGRADOURO_DEST, X.NUMERO_DEST,\n"
    "          X.MUNICIPIO_DEST, X.UF_DEST, X.PAIS_DEST, X.TELEFONE_DEST, X.CEP_DEST, X.BAIRRO_DEST,\n"
    "          E.EMAIL_FINANCEIRO, T.TIPO_ENTIDADE, N.CNPJ_CPF_DEST, X.INSCRICAO_ESTADUAL_DEST,\n"
    "          T.INSCRICAO_MUNICIPAL, S.OBSERVACOES_CORPO";

// CONT repeats on each row how many receivables the order has, so gerarNFSe can tell from the
// first row whether there are instalments. The due-date order is the order in which they enter the
// text.
const char* const kSqlFaturaNFSe =
    "SELECT T.VALOR, T.NUMERO_TITULO, T.DATA_VENCIMENTO,\n"
    "       (SELECT COUNT(*) FROM KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER R2\n"
    "         WHERE R2.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO) CONT\n"
    "  FROM KORDA_MAT.NOTA_SAIDA S\n"
    "  JOIN KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO\n"
    "  JOIN KORDA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER\n"
    " WHERE S.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    " ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO";

// One row per service item, not grouped; each row becomes one INCLUIRSERVICO block in gerarNFSe.
const char* const kSqlItensNFSeTiferno =
    "SELECT I.QUANTIDADE Quantidade, I.DESCRICAO Descricao, S.CODIGO_ATIVIDADE_SERVICO Codatividade,\n"
    "       I.VALOR_UNITARIO ValorUnitario, I.ISS Aliquota, 'False' ImpostoRetido\n"
    "  FROM KORDA_MAT.NOTA_SAIDA S\n"
    "  JOIN KORDA_MAT.ITEM_NOTA_SERVICO I ON I.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA\n"
    " WHERE S.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    " ORDER BY I.SEQUENCIAL_ITEM_NOTA_SERVICO";

// The service invoices of the tab, from the IN-list key the screen was given, with the model (the
// invoice's, else its category's) and the receivable of the note (else of its order).
const char* const kSqlNFSe =
    "SELECT CASE WHEN N.SITUACAO IN ('D', 'P') THEN 1 ELSE 0 END SEL,\n"
    "       NVL(M.CODIGO, MC.CODIGO) MODELO, S.ESPECIE, S.SERIE, N.NUMERO, N.NUMERO_DOCUMENTO,\n"
    "       SUBSTR(KORDA_NFE.DESCRICAO_SITUACAO(N.SITUACAO, 'NFE'), 1, 100) SITUACAO_NOTA,\n"
    "       SUBSTR(KORDA_NFE.DESCRICAO_FORMA_EMISSAO(N.FORMA_EMISSAO), 1, 100) MODO, CP.DESCRICAO CATEGORIA,\n"
    "       NVL(N.ID_ENTIDADE_DEST, S.CODIGO_CLIENTE) ENTIDADE, NVL(N.NOME_DEST, C.RAZAO_SOCIAL) RAZAO,\n"
    "       S.DATA_EMISSAO, S.DATA_SAIDA, NVL(N.VALOR_TOTAL, S.VALOR_TOTAL) VALOR_TOTAL,\n"
    "       N.USUARIO_CRIACAO, N.DATA_CRIACAO CRIACAO, N.ID_NOTA_FISCAL, N.CHAVE_ACESSO, N.SITUACAO,\n"
    "       N.CODIGO_EMPRESA, N.TIPO_DOCUMENTO, N.FORMA_EMISSAO, N.PROTOCOLO, S.SEQUENCIAL_ROMANEIO,\n"
    "       S.NOTA_SAIDA, P.NUMERO_PEDIDO,\n"
    "       NVL((SELECT MIN(RT.SEQUENCIAL_TITULO_RECEBER) FROM KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER RT\n"
    "             WHERE RT.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA),\n"
    "           (SELECT MIN(RT.SEQUENCIAL_TITULO_RECEBER) FROM KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER RT\n"
    "             WHERE RT.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO)) SEQUENCIAL_TITULO_RECEBER\n"
    "  FROM KORDA_NFE.NOTA_FISCAL N\n"
    "  JOIN KORDA_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
    "  LEFT JOIN KORDA_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = S.SEQUENCIAL_CATEGORIA_PEDIDO\n"
    "  LEFT JOIN KORDA_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD\n"
    "  LEFT JOIN KORDA_FIS.MODELO_DOCUMENTO_EFD MC ON MC.ID_MODELO_DOCUMENTO_EFD = CP.ID_MODELO_DOCUMENTO_EFD\n"
    "  LEFT JOIN KORDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = S.CODIGO_CLIENTE\n"
    "  LEFT JOIN KORDA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO\n"
    " WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = :id_nota_fiscal)\n"
    " ORDER BY S.ESPECIE, S.SERIE, S.NOTA_SAIDA";

// The billing addresses of the recipient (the document server holds the mail settings).
const char* const kSqlEmailTomadorNFSe =
    "SELECT DISTINCT E.EMAIL FROM KORDA_VEN.ENTIDADE_EMAIL E\n"
    " WHERE E.ID_ENTIDADE = :id_entidade AND E.TIPO_MAIL = 'FA'\n"
    " ORDER BY E.EMAIL";

// Works for texts whose one parameter is :id_nota_fiscal. The query is closed first, so the same
// object can be opened again for another invoice, and the reference returned is the caller's own
// query.
db::TQuery& Aberta(db::TQuery& q, const char* sql, double id) {
  q.Close();
  q.SQL.SetText(sql);
  q.ParamByName("id_nota_fiscal").SetAsFloat(id);
  q.Open();
  return q;
}

// The text between `abre` (from `inicio`) and the next ")"; empty when there is none.
std::string Entre(const std::string& s, const std::string& abre, std::size_t& inicio) {
  const std::size_t a = s.find(abre, inicio);
  if (a == std::string::npos) return {};
  const std::size_t b = s.find(')', a + abre.size());
  if (b == std::string::npos) return {};
  // The position moves past the ")" just on success, so a second call goes on from there. In
  // "rps(120) série(1)" the first call gives "120" and stops after its bracket, and the next finds
  // "1".
  inicio = b + 1;
  return s.substr(a + abre.size(), b - a - abre.size());
}

// The comparison is case-sensitive, so callers that want any case uppercase the text first.
bool Contem(const std::string& s, const char* parte) { return s.find(parte) != std::string::npos; }

}  // namespace

std::vector<std::pair<std::string, std::string>> TF_eDoc_Nativo::SqlDaNFSe() {
  // gerarNFSe and enviarEmailNFSe run the same constants through queries of their own, so a change
  // to a text reaches both them and the users of this list.
  return {{"Q_DadosImpressaoNFSe", kSqlDadosImpressaoNFSe}, {"Q_TagsNFSe", kSqlTagsNFSe},
          {"Q_TagsNFSeTiferno", kSqlTagsNFSeTiferno},       {"Q_FaturaNFSe", kSqlFaturaNFSe},
          {"Q_ItensNFSeTiferno", kSqlItensNFSeTiferno},
          {"Q_NFSe", kSqlNFSe},                             {"Q_email", kSqlEmailTomadorNFSe}};
}

// Chooses between the two RPS layouts and also decides whether the batch header carries a padrao
// line.
bool TF_eDoc_Nativo::cidadePropriaNFSe() { return rtl::UpperCase(Campo(Q_Parametros, "CIDADE")) == kCidadePropria; }

// ---- the tab's list

void TF_eDoc_Nativo::gerenciarNFSe(int id_nota_fiscal) {
  mostrarSomenteAba(TabSheetNFSe);
  Panel4->Visible = true;
  // Despite its name the argument is the IN-list key under which the invoices were stored:
  // kSqlNFSe reads them from CLAUSULA_IN by it.
  fChaveNFSe = id_nota_fiscal;
  Q_NFSe.Close();
  Q_NFSe.SQL.SetText(kSqlNFSe);
  Q_NFSe.ParamByName("id_nota_fiscal").SetAsInteger(id_nota_fiscal);
  Q_NFSe.Open();
  // With no service invoice under the key the screen is released without being shown, so nothing
  // may use the form after this branch.
  if (Q_NFSe.IsEmpty()) {
    avisar(kSemDocumentoProprio);
    Release();
    return;
  }
  // The list's company: its parameters and its connection to the document server.
  configurarConexaoEdoc();
  abrirParametrosVendas();
  VerificaVencimentoCertificado("nfse");
  carregarMotivosContingencia();
  aplicarLayoutUtilizaNFe(600);
  // The list is filled before the first mode is selected, as the selection needs an item to stand
  // on. Both come before ShowModal, which returns when the screen is closed.
  Modos().carregarModosNFSe();
  Modos().selecionarPrimeiroModo();
  ShowModal();
  Modos().carregarModosNFSe();
}

// ---- the RPS text

void TF_eDoc_Nativo::gerarNFSe(Edoc::TNFe& rNFe) {
  // A new list on each call, so a second run for the same record does not add to the old text. The
  // record shares ownership, and enviarLoteNFSe copies the lines from there.
  rNFe.NFe = std::make_shared<rtl::TStringList>();
  rtl::TStringList& l = *rNFe.NFe;
  // The text is a run of blocks, each between an INCLUIR and a SALVAR line, and the order of the
  // Add calls is the order of the text.
  l.Add("INCLUIRRPS");
  db::TQuery dados("Data_Base"), tags("Data_Base");
  Aberta(dados, kSqlDadosImpressaoNFSe, rNFe.id_nota);
  auto* fDados = dados.IsEmpty() ? nullptr : dados.FieldByName("DADOSIMPRESSAO");
  const bool temDados = fDados && !fDados->IsNull();
  if (!cidadePropriaNFSe()) {
    tags.SQL.SetText(kSqlTagsNFSe);
    // Without print data this layout binds a single blank where the city's layout binds null. The
    // SQL appends the note's observation to it.
    tags.ParamByName("dados_impressao").SetAsString(temDados ? fDados->AsString() : " ");
    tags.ParamByName("id_nota_fiscal").SetAsFloat(rNFe.id_nota);
    tags.Open();
    // The exception leaves enviarLoteNFSe as well, since its building loop does not catch: nothing
    // of the batch is posted, and the facade logs the message.
    if (tags.IsEmpty()) throw rtl::Exception("A NFSe " + std::to_string(rNFe.id_nota) + " não tem itens de serviço.");
    Edoc::adicionarCamposTx2(l, tags);
    adicionarImpressoraNFSe(rNFe);
    // In this layout the mail lines stand inside the RPS block, so they have to come before
    // SALVARRPS.
    adicionarEmailTx2NFSe(rNFe);
    l.Add("SALVARRPS");
  } else {
    tags.SQL.SetText(kSqlTagsNFSeTiferno);
    if (temDados) tags.ParamByName("DADOS_IMPRESSAO").SetAsString(fDados->AsString());
    else tags.ParamByName("DADOS_IMPRESSAO").Clear();
    tags.ParamByName("id_nota_fiscal").SetAsFloat(rNFe.id_nota);
    tags.Open();
    if (tags.IsEmpty()) throw rtl::Exception("A NFSe " + std::to_string(rNFe.id_nota) + " não tem itens de serviço.");
    Edoc::adicionarCamposTx2(l, tags);
    adicionarImpressoraNFSe(rNFe);
    // In the city's layout the RPS block closes here, before the invoice and service blocks; the
    // mail lines come at the very end.
    l.Add("SALVARRPS");
    db::TQuery fatura("Data_Base"), itens("Data_Base");
    Aberta(fatura, kSqlFaturaNFSe, rNFe.id_nota);
    // Invoice blocks are written just for two or more receivables. With one or none the print data
    // already says what there is.
    if (!fatura.IsEmpty() && fatura.FieldByName("CONT")->AsInteger() > 1)
      for (; !fatura.Eof(); fatura.Next()) {
        l.Add("INCLUIRFATURA");
        l.Add("NumFatura=" + fatura.FieldByName("NUMERO_TITULO")->AsString());
        l.Add("VencimentoFatura=" + fatura.FieldByName("DATA_VENCIMENTO")->AsString());
        l.Add("ValorFatura=" + fatura.FieldByName("VALOR")->AsString());
        l.Add("SALVARFATURA");
      }
    Aberta(itens, kSqlItensNFSeTiferno, rNFe.id_nota);
    // Each item gets a block of its own, in the order of its sequence number; the header query
    // holds no item lines for this layout.
    for (; !itens.Eof(); itens.Next()) {
      l.Add("INCLUIRSERVICO");
      Edoc::adicionarCamposTx2(l, itens);
      l.Add("SALVARSERVICO");
    }
    adicionarEmailTx2NFSe(rNFe);
  }
  // The text is kept with the invoice; a failure there is logged and the send goes on.
  Edoc::gravarTx2NFe(rNFe, *flog);
}

// This screen has no printer box to ask, so the user's preference alone decides in
// adicionarImpressoraNFSe.
bool TF_eDoc_Nativo::impressoraNFSeEscolhida() { return true; }

void TF_eDoc_Nativo::adicionarImpressoraNFSe(Edoc::TNFe& rNFe) {
  db::TQuery& p = Q_UsuarioPreferencias;
  // Without a preference row no printer line is written and the server's own choice stands.
  if (!p.Active() || p.IsEmpty()) return;
  // The document server prints an RPS on the user's printer only for a preference other than 0
  // and 1 (with 1 the server's own printing stands).
  const int preferencia = p.FieldByName("UTILIZA_IMPRESSAO_EDOC")->IsNull()
                              ? 0
                              : static_cast<int>(p.FieldByName("UTILIZA_IMPRESSAO_EDOC")->AsInteger());
  if (preferencia == 0 || preferencia == 1 || !impressoraNFSeEscolhida()) return;
  const std::string impressora = rtl::Trim(Campo(p, "IMPRESSORA"));
  // A preference of 2 with the printer "Fiscal1" adds IMPRESSORA=Fiscal1. The line has to enter
  // before SALVARRPS, which is why both layouts call this method first.
  if (!impressora.empty()) rNFe.NFe->Add("IMPRESSORA=" + impressora);
}

void TF_eDoc_Nativo::adicionarEmailTx2NFSe(Edoc::TNFe& rNFe) {
  Edoc::adicionarEmailTx2("Data_Base", *rNFe.NFe, rNFe.id_nota, Edoc::kMensagemEmailNFSe);
}

// ---- the selection and the status panel

db::TQuery* TF_eDoc_Nativo::selecionarNFSe() {
  // The RPS ticked on the tab's grid (every row of its list, shown or not) go under IN-list key 1;
  // without the list (a caller that fills the key itself) the key stands as it is.
  if (Q_NFSe.Active()) {
    // The key is emptied first, otherwise invoices ticked in an earlier run would still be in the
    // selection.
    U_KORDA::LimpaClausulaIn(1);
    for (Q_NFSe.First(); !Q_NFSe.Eof(); Q_NFSe.Next())
      if (Numero(Q_NFSe, "SEL") == 1) U_KORDA::InsereClausulaIn(1, rtl::Variant(Numero(Q_NFSe, "ID_NOTA_FISCAL")));
    // The walk leaves the list at its end, so it goes back to the first row, not to the row the
    // user was on.
    Q_NFSe.First();
  }
  // Closed and opened again because the rows under the key may have changed since the last run.
  // The pointer returned is to a member of the screen; the caller does not free it.
  Q_NFeSelecionada.Close();
  Q_NFeSelecionada.Open();
  return &Q_NFeSelecionada;
}

void TF_eDoc_Nativo::limparStatusNFSe() {
  try {
    // The disabled button marks the reset as already done, so sending and resolving may both call
    // this method and the second call does nothing.
    if (!btnAtualizaStatus->Enabled) return;
    btnAtualizaStatus->Enabled = false;
    // An empty text holds no expiry message, so this hides the communication panel and brings the
    // buttons and boxes back.
    verificarCertificadoVencido("");
    lblAmbiente->Caption = "Produção";
    // An empty box has no item 0 to select, hence the count. The box is then disabled, as an NFS-e
    // has just the normal mode.
    if (comboModo->Items.Count() > 0) comboModo->SetItemIndex(0);
    comboModo->Enabled = false;
    GroupBoxMotivoContingencia->Visible = false;
    lblSefaz->Caption = "-";
    lblScan->Caption = "-";
    // The periodic status query is stopped, otherwise it could write over the labels just cleared.
    TimerAtualizaStatus->Enabled = false;
  } catch (const std::exception& e) {
    throw rtl::Exception(e.what());
  }
}

// ---- send

void TF_eDoc_Nativo::enviarNFSeFacade(db::TQuery& rows) {
  try {
    if (servidorEdoc() && rows.Active() && !rows.IsEmpty()) limparStatusNFSe();
    // A refused selection ends the run before the progress text is cleared, so earlier messages
    // stay readable.
    if (!verificaSelecaoEnvio("E")) return;
    RichProgresso->Clear();
    enviarLoteNFSe(rows);
    exibirLog("", ui::clBlack);
    // Comes after the batch, so it runs once the answers have been applied. An exception that
    // leaves enviarLoteNFSe skips it and the refresh below.
    Passos().gerarBoletosFaturamento(*this, rows);
    atualizarSelecao(rows);
  } catch (const rtl::EAbort&) {
    // An Abort goes up untouched and unlogged; the other errors end here as a red line in the
    // progress box.
    throw;
  } catch (const std::exception& e) {
    exibirLog(e.what(), ui::clRed);
  }
}

void TF_eDoc_Nativo::enviarLoteNFSe(db::TQuery& rows) {
  exibirLog("Montando lote de envio NFSe...", ui::clBlack);
  rtl::TStringList lote;
  // The header lines go once, before the first RPS, and hold for the whole batch. The padrao line
  // belongs to the generic layout and is left out for the city with its own.
  lote.Add("formato=tx2");
  if (!cidadePropriaNFSe()) lote.Add("padrao=VizNFSe");
  lote.Add("nomecidade=" + Campo(Q_Parametros, "CIDADE"));
  for (rows.First(); !rows.Eof(); rows.Next()) {
    Edoc::TNFe rNFe;
    rNFe.id_nota = static_cast<int>(Numero(rows, "ID_NOTA_FISCAL"));
    // In processing before the batch goes: whatever happens to the answer, "Resolve" finds it.
    setarSituacaoNFeProcessamento(rNFe.id_nota);
    // Stands before gerarNFSe because that method's SQL reads NUMERO_DOCUMENTO from the invoice
    // table and not from this row.
    atualizarNumeroNota(rows);
    gerarNFSe(rNFe);
    // All documents go into one list and are posted together, so nothing has reached the server
    // until the loop is over.
    for (const std::string& linha : rNFe.NFe->Lines()) lote.Add(linha);
    exibirLog("NFSe " + Campo(rows, "NUMERO_DOCUMENTO") + " adicionada ao lote.", ui::clBlack);
  }
  exibirLog("Enviando Lote...aguardando retorno...", ui::clBlack);
  const std::string resposta =
      postEdoc("/EdocAPIWeb/nfse/envia", {"arquivo=" + GestorEdoc::CodificarUrl(lote.Text())});
  const char d = delimitadorEdoc();
  // The line is taken by copy because it is reused: the queries below replace the batch answer
  // with the server's full line for that RPS, and that is what gets read and applied.
  for (std::string linha : GestorEdoc::LinhasResposta(resposta)) {
    try {
      // An RPS the server already holds is not an error here: its present state is fetched and
      // applied like any other, which makes sending the same RPS twice harmless to its record.
      if (Contem(rtl::UpperCase(linha), "EVIZMANNFSEJAEXISTE")) {
        // Already at the server: its line by the RPS number and series the answer names.
        consultarNFSeExistente(linha, linha);
      } else {
        const std::vector<std::string> campos = GestorEdoc::DividirCampos(linha, d);
        // The first field is a handle just when others follow it. A line with a single field gives
        // no handle, and the next test then ends the reading of the answer.
        const std::string handle = campos.size() > 1 ? campos[0] : std::string();
        if (handle.empty()) break;
        // Checked before the dialog opens, so an error line goes to the log instead of asking the
        // user for a key.
        Edoc::validaException(linha, delimitador);
        // The line's own RPS (its third field) is the one whose key the user may have to type.
        const std::string rps = campos.size() > 2 ? campos[2] : Campo(rows, "NUMERO_DOCUMENTO");
        auto* dialogo = ui::Create<U_eDocSetaChaveNFSe::TF_eDocSetaChaveNFSe>(this);
        dialogo->edNFSe->SetText(rps);
        try {
          // The dialog comes before the resolve request, and it is released on both paths: here by
          // the catch when ShowModal raises, below when it returns.
          dialogo->ShowModal();
        } catch (...) {
          dialogo->Release();
          throw;
        }
        dialogo->Release();
        // The server's resolve names its city "TifernoSP" whatever the company's (the handle names
        // the RPS); its answer is not read: the line of the handle's query tells.
        postEdoc("/EdocAPIWeb/nfse/resolve", {"NomeCidade=TifernoSP", "Handle=" + GestorEdoc::CodificarUrl(handle)});
        // Overwrites the line with the server's current record in the field order of kCamposNFSe,
        // the order lerRetornoNFSe expects; the batch line itself has other fields.
        consultarNFSePorHandle(handle, linha);
      }
      // Tested again because the line now holds the answer of a second request, which may have
      // failed on its own.
      Edoc::validaException(linha, delimitador);
      TRetornoManager r;
      lerRetornoNFSe(linha, r);
      // The state is written before the log line, so a failure while applying it is logged as an
      // error and not as a result.
      aplicarRetornoNFSe(r);
      registrarRetornoLog(r, "NFS-e");
    } catch (const rtl::EAbort&) {
      // An Abort ends the reading of the whole answer, while any other error is logged, the list
      // is refreshed and the next line is read. The RPS of a failed line stays in processing, and
      // resolverNFSe can settle it.
      throw;
    } catch (const std::exception& e) {
      exibirLog(e.what(), ui::clRed);
      atualizarSelecao(rows);
    }
  }
}

// ---- answer lines and states

void TF_eDoc_Nativo::lerRetornoNFSe(const std::string& texto, TRetornoManager& retorno) {
  // Just the first line is read; the queries behind it ask for limite=1. An empty answer gives an
  // empty line, not an error.
  const std::vector<std::string> linhas = GestorEdoc::LinhasResposta(texto);
  const std::string linha = linhas.empty() ? std::string() : linhas.front();
  TRetornoManager r = GestorEdoc::LerLinhaCupom(linha, delimitadorEdoc());
  const std::vector<std::string> campos = GestorEdoc::DividirCampos(linha, delimitadorEdoc());
  // The fifth field is the server's own word for the state, in capitals for the comparison below.
  // In "55,4567,100,Ok,PENDENTE" it is PENDENTE, and the second field, 4567, is the integration
  // id.
  const std::string servidor = campos.size() > 4 ? rtl::UpperCase(rtl::Trim(campos[4])) : std::string();
  r.id_documento = 0;
  // A blank id stays 0 and is left to the caller: resolverNFSe puts the row's own id in, while
  // aplicarRetornoNFSe refuses it. A text that is no number raises.
  if (!rtl::Trim(r.chaveAcesso).empty()) {
    double id = 0;
    if (!rtl::TryStrToFloat(rtl::Trim(r.chaveAcesso), id))
      throw rtl::Exception("Identificação de integração inválida na resposta do Gestor eDoc: \"" + r.chaveAcesso + "\"");
    r.id_documento = id;
  }
  // Registered or pending at the server: not yet an NFS-e.
  if (servidor == "REGISTRADA" || servidor == "PENDENTE") r.situacao = "D";
  r.descricaoSituacao = servidor;
  // The log needs some text, so without a reason the state word takes its place.
  if (r.descricaoRetorno.empty()) r.descricaoRetorno = r.descricaoSituacao;
  retorno = r;
}

void TF_eDoc_Nativo::aplicarRetornoNFSe(const TRetornoManager& r) {
  const double id = r.id_documento;
  // Without a valid id there is no telling which invoice to change, so nothing is written.
  if (id <= 0) throw rtl::Exception("A resposta do Gestor eDoc não identifica a NFSe.");
  const std::string& s = r.situacao;
  if (s == "A") {
    setarSituacaoNFeAutorizada(r.protocolo, r.dataAutorizacao, "A", id);
  } else if (s == "G") {
    setarSituacaoNFeDenegada(id);
  } else if (s == "C") {
    // Cancelled at the server: the ERP's record is made here unless the cancellation run made it.
    db::TQuery q("Data_Base");
    // The outgoing note shows whether the cancellation is already recorded. The flag passed below
    // is the opposite of it, so the record is not made a second time.
    q.SQL.SetText("SELECT NVL(SITUACAO, ' ') SITUACAO FROM KORDA_MAT.NOTA_SAIDA WHERE ID_NOTA_FISCAL = :id_nota_fiscal");
    q.ParamByName("id_nota_fiscal").SetAsFloat(id);
    q.Open();
    const bool registrado = !q.IsEmpty() && q.FieldByName("SITUACAO")->AsString() == "C";
    setarSituacaoNFeCancelada(id, r.protocoloCancelamento, r.dataCancelamento, "", !registrado);
  } else if (s == "P") {
    setarSituacaoNFeProcessamento(id);
  } else if (s == "D") {
    // The discard goes first: if it raises, the invoice is not returned to typing and cannot be
    // sent again while the server still holds the old RPS.
    descartarNFSe(id);
    setarSituacaoNFeDigitacao(id);
  }
}

void TF_eDoc_Nativo::buscarHandleNFSe(std::string& handle, double id_nota_fiscal) {
  const std::string id = rtl::FloatToStr(id_nota_fiscal);
  // The company's CNPJ goes with the integration id, so the search stays within one company's
  // documents. Just the handle is asked for, and the answer is that single field.
  const std::string r = getEdoc("/EdocAPIWeb/nfse/consulta?limite=1&Campos=handle&Visao=TvizNFSe&Filtro=cnpj=" +
                                Campo(Q_Parametros, "CNPJ") + "+and+idintegracao=" + id);
  Edoc::validaException(r, delimitador);
  // descartarNFSe recognises this case by the first words of the message, so the text has to
  // change in both places or in neither.
  if (!nfseEncontrada(r))
    throw rtl::Exception("NFSe não encontrada no Gestor e-Doc! CNPJ " + Campo(Q_Parametros, "CNPJ") +
                         "Código Integração: " + id);
  const std::vector<std::string> linhas = GestorEdoc::LinhasResposta(r);
  handle = linhas.empty() ? std::string() : rtl::Trim(linhas.front());
}

void TF_eDoc_Nativo::descartarNFSe(double id) {
  std::string handle;
  try {
    // The discard needs the server's handle, which the ERP side looks up each time by the
    // integration id.
    buscarHandleNFSe(handle, id);
  } catch (const std::exception& e) {
    // The server does not know the RPS: there is nothing to discard there.
    if (Contem(e.what(), "NFSe não encontrada no Gestor e-Doc!")) return;
    throw rtl::Exception(std::string("Problemas ao descartar NFse do Gestor e-Doc!") + e.what());
  }
  try {
    // The server's discard names its city "Tiferno" whatever the company's (the handle names the RPS).
    const std::string r =
        postEdoc("/EdocAPIWeb/nfse/descarta", {"NomeCidade=Tiferno", "handle=" + GestorEdoc::CodificarUrl(handle)});
    Edoc::validaException(r, delimitador);
  } catch (const std::exception& e) {
    // A handle that is gone between the lookup and this request counts as discarded, so the caller
    // goes on to set the invoice to typing. Other errors are raised again with a prefix.
    if (Contem(e.what(), "EvizManNFSeHandleNotFoundException")) return;
    throw rtl::Exception(std::string("Problemas ao descartar NFse do Gestor e-Doc!") + e.what());
  }
}

void TF_eDoc_Nativo::consultarNFSePorHandle(const std::string& handle, std::string& resposta) {
  // The three queries share kCamposNFSe, because lerRetornoNFSe finds the fields by position. The
  // answer is handed back unchecked; the caller runs validaException.
  resposta = getEdoc(std::string("/EdocAPIWeb/nfse/consulta?limite=1&Campos=") + kCamposNFSe +
                     "&Visao=TvizNFSe&Filtro=handle=" + handle);
}

void TF_eDoc_Nativo::consultarNFSePorIdIntegracao(const std::string& id, std::string& resposta) {
  // The integration id is the invoice's ID_NOTA_FISCAL, written into the text by both layouts, so
  // this search needs no number or series.
  resposta = getEdoc(std::string("/EdocAPIWeb/nfse/consulta?limite=1&Campos=") + kCamposNFSe +
                     "&Visao=TvizNFSe&Filtro=idintegracao=" + id);
}

void TF_eDoc_Nativo::consultarNFSePorRps(const std::string& cnpj, const std::string& numero, const std::string& serie,
                                         std::string& resposta) {
  // Number, series and CNPJ go together, since a number alone may repeat in another series or
  // company.
  resposta = getEdoc(std::string("/EdocAPIWeb/nfse/consulta?limite=1&Campos=") + kCamposNFSe +
                     "&Visao=TvizNFSe&Filtro=cnpj=" + cnpj + "+and+nrps=" + numero + "+and+serie=" + serie);
}

void TF_eDoc_Nativo::consultarNFSeExistente(const std::string& linha, std::string& resposta) {
  // The position is shared by both searches, so the series is looked for after the number's
  // bracket. Both values are copied out before the query, which matters because enviarLoteNFSe
  // passes the same string as input and output.
  std::size_t p = 0;
  const std::string numero = Entre(linha, "rps(", p);
  const std::string serie = Entre(linha, "série(", p);
  // The number is required; a missing series is let through and the query goes out with it empty.
  if (numero.empty()) throw rtl::Exception("O Gestor eDoc não informou o RPS já existente: " + linha);
  consultarNFSePorRps(Campo(Q_Parametros, "CNPJ"), numero, serie, resposta);
}

bool TF_eDoc_Nativo::nfseEncontrada(const std::string& resposta) {
  // Uppercased so that "Nenhum" and "NENHUM" both count. Whatever lacks the word counts as found,
  // error texts included, so callers run validaException first.
  return !Contem(rtl::UpperCase(resposta), "NENHUM");
}

// ---- export

std::string TF_eDoc_Nativo::baixarArquivoEdoc(const std::string& resposta, const std::string& tipo) {
  // The answer should be an address and not the file. Errors are sorted out first, then the start
  // of the text is checked, so a plain message is shown to the user and not used as an address.
  Edoc::validaException(resposta, delimitador);
  const std::string endereco = rtl::Trim(resposta);
  if (endereco.rfind("http://", 0) != 0 && endereco.rfind("https://", 0) != 0)
    throw rtl::Exception("O Gestor eDoc não informou o endereço do " + tipo + ": " + endereco.substr(0, 200));
  // Fetched by its address alone: the company's cookie line (with its password) stays with the
  // document server.
  net::TIdHTTP download;
  // The new client takes over the time limits of the screen's connection, which it would not have
  // by itself, and the size limit keeps an oversized answer from filling the memory.
  download.ConnectTimeout = IdHTTP1.ConnectTimeout;
  download.ReadTimeout = IdHTTP1.ReadTimeout;
  download.MaxResponseSize = net::kDownloadMaxResponseBytes;
  return download.Get(endereco);
}

void TF_eDoc_Nativo::exportarXmlNFSe(double id, const std::string& caminho) {
  // The work is passed to exportarXml as a function that returns the file's path and its content;
  // errors raised inside reach exportarXml.
  exportarXml([&] {
    abrirCancelamento(id);
    if (Q_cancelamento.IsEmpty()) throw rtl::Exception("NFSe " + rtl::FloatToStr(id) + " não encontrada.");
    // The date and number are both sent as a range with equal ends, which narrows the request to
    // this invoice. Number 120 goes as NInicial=120 and NFinal=120; a null date leaves both dates
    // empty.
    auto* emissao = Q_cancelamento.FieldByName("DATA_EMISSAO");
    const std::string data = emissao->IsNull() ? std::string() : rtl::FormatDateTime("dd/mm/yyyy", emissao->AsDateTime());
    const std::string numero = Campo(Q_cancelamento, "NUMERO_DOCUMENTO");
    // The whole field text goes URL-encoded as one line, as the server reads this request.
    const std::string campos = "DtInicial=" + data + "&DtFinal=" + data + "&NInicial=" + numero +
                               "&NFinal=" + numero + "&Tipo=EMISSAO&NomeCidade=" + Campo(Q_Parametros, "CIDADE") +
                               "&URL=1&CNPJ=" + Campo(Q_Parametros, "CNPJ");
    const std::string resposta = postEdoc("/EdocAPIWeb/nfse/exportaxml", {GestorEdoc::CodificarUrl(campos)});
    std::string xml = baixarArquivoEdoc(resposta, "XML");
    // An error page or a message would also arrive as text, so the first visible character has to
    // be "<". The empty test stands before the index, which needs at least one character.
    if (rtl::Trim(xml).empty() || rtl::Trim(xml)[0] != '<')
      throw rtl::Exception("O arquivo do Gestor eDoc não é um XML: " + xml.substr(0, 200));
    return std::pair<std::string, std::string>(caminho + "/" + numero + ".xml", std::move(xml));
  });
}

// ---- mail

void TF_eDoc_Nativo::verificaSelecaoReenviarEmailNFSe(db::TQuery& q) {
  // The %s in the message stands for the numbers of the invoices refused.
  verificaReenvio(q, false, "SITUACAO", "NUMERO_DOCUMENTO", false,
                  "Para a(s) NFSe(s) %s selecionada(s) não é permitido envio de email! Somente é permitido enviar "
                  "e-mail de NFSes Autorizadas ou Canceladas! ",
                  "Atenção! Selecione uma NFS-e para prosseguir! ");
}

void TF_eDoc_Nativo::gerenciaReenvioemailsNFSe(db::TQuery& q) {
  // The selection is checked before the question, so the user is not asked to confirm something
  // that would be refused.
  verificaSelecaoReenviarEmailNFSe(q);
  if (ui::MessageDlg("Deseja reenviar o email da NFS-e?", ui::TMsgDlgType::mtConfirmation, ui::mbYes | ui::mbNo) !=
      ui::mrYes)
    return;
  RichProgresso->Clear();
  gerenciaEnvioemailsNFSe(q);
}

void TF_eDoc_Nativo::gerenciaEnvioemailsNFSe(db::TQuery& q) {
  // The buttons are off during the run and come back on both ways out, hence the catch-all that
  // raises again.
  habilitarBotoes(false, false);
  try {
    // enviarEmailNFSe logs its own errors, so one invoice that fails does not stop the others; an
    // Abort does leave the loop.
    for (q.First(); !q.Eof(); q.Next())
      enviarEmailNFSe(static_cast<int>(Numero(q, "ID_NOTA_FISCAL")), Campo(q, "NOME_DEST"),
                      Campo(q, "NUMERO_DOCUMENTO"), Numero(q, "ID_ENTIDADE_DEST"));
  } catch (...) {
    habilitarBotoes(true, false);
    throw;
  }
  habilitarBotoes(true, false);
}

void TF_eDoc_Nativo::enviarEmailNFSe(int id_nota_fiscal, const std::string& nome_dest, const std::string& numero,
                                     double id_entidade_dest) {
  try {
    exibirLog("Configurando envio de email...", ui::clBlack);
    exibirLog("Carregando parâmetros...", ui::clBlack);
    db::TQuery email("Data_Base");
    email.SQL.SetText(kSqlEmailTomadorNFSe);
    email.ParamByName("id_entidade").SetAsFloat(id_entidade_dest);
    email.Open();
    // Without an address this message is all that happens: the loop below has no row to go through
    // and nothing is posted.
    if (email.IsEmpty())
      exibirLog("Não existe email cadastrado para destinatário: " + nome_dest + ", nota :" + numero, ui::clRed);
    for (; !email.Eof(); email.Next()) {
      std::string handle;
      // The handle is looked up for each address. An invoice the server does not know raises here,
      // before anything is sent, and ends the remaining addresses of this invoice.
      buscarHandleNFSe(handle, id_nota_fiscal);
      // One field list per address, each value encoded, and the whole text encoded once more.
      const std::pair<const char*, std::string> campos[] = {
          {"EmailTomador", rtl::Trim(Campo(email, "EMAIL"))},
          {"Handle", handle},
          {"CNPJ", Campo(Q_Parametros, "CNPJ")},
          {"NomeCidade", Campo(Q_Parametros, "CIDADE")},
          {"Assunto", "Envio de Nota de Serviço Eletronica - " + numero},
          {"Texto", "Segue em anexo o XML e o PDF da Nota de Servico Eletronica, numero documento: " + numero}};
      std::string texto;
      for (const auto& [nome, valor] : campos) texto += std::string(nome) + "=" + GestorEdoc::CodificarUrl(valor) + "\r\n";
      exibirLog("Enviando email...", ui::clBlack);
      const std::string resposta = postEdoc("/EdocAPIWeb/nfse/email", {GestorEdoc::CodificarUrl(texto)});
      exibirLog("Recuperando retorno...", ui::clBlack);
      // A refusal raises, so the green line below is reached just when the server took the
      // message.
      Edoc::validaException(resposta, delimitador);
      exibirLog(rtl::Trim(resposta) + "! Nota: " + numero + " ! Destinatário :" + nome_dest, ui::clGreen);
    }
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    habilitarBotoes(true, true);
    exibirLog(e.what(), ui::clRed);
  }
}

// ---- preview

std::string TF_eDoc_Nativo::baixarPdfNFSe(db::TQuery& q) {
  // Asks the server for the address of the PDF (url=1), fetches it and keeps it in the temporary
  // folder. The path goes back to previewNFSe, which joins the files.
  const std::string numero = Campo(q, "NUMERO_DOCUMENTO");
  const std::string resposta =
      getEdoc("/EdocAPIWeb/nfse/imprime?NomeCidade=" + GestorEdoc::CodificarUrl(Campo(Q_Parametros, "CIDADE")) +
              "&NumRPS=" + GestorEdoc::CodificarUrl(numero) + "&SerieRPS=" + GestorEdoc::CodificarUrl(Campo(q, "SERIE")) +
              "&ChaveNota=" + GestorEdoc::CodificarUrl(Campo(q, "CHAVE_ACESSO")) + "&url=1");
  const std::string pdf = baixarArquivoEdoc(resposta, "PDF da NFS-e " + numero);
  // A PDF begins with "%PDF-". The test comes before the file is written, so a message in place of
  // the document does not reach the joining step.
  if (pdf.rfind("%PDF-", 0) != 0)
    throw rtl::Exception("O arquivo do Gestor eDoc não é um PDF (NFS-e " + numero + "): " + pdf.substr(0, 200));
  const std::string arquivo = Edoc::GetNomeDiretorioTemp() + numero + ".pdf";
  rtl::SaveFileBytes(arquivo, pdf);
  return arquivo;
}

// Identifies the document with the same four values as baixarPdfNFSe, but with Url=0 and
// ModoImpressao=Impressora, so the server prints and no file comes back. A failure raises and is
// left to the caller.
void TF_eDoc_Nativo::imprimirNFSeNoServidor(db::TQuery& q) {
  // This screen names no printer (the server prints on its own); the server screen names the one
  // chosen in its box (none while its box is unticked or on the server's default).
  const std::string impressora = servidorEdoc() ? impressoraTx2() : std::string();
  const std::string resposta =
      getEdoc("/EdocAPIWeb/nfse/imprime?NomeCidade=" + GestorEdoc::CodificarUrl(Campo(Q_Parametros, "CIDADE")) +
              "&NumRPS=" + GestorEdoc::CodificarUrl(Campo(q, "NUMERO_DOCUMENTO")) +
              "&SerieRPS=" + GestorEdoc::CodificarUrl(Campo(q, "SERIE")) +
              "&ChaveNota=" + GestorEdoc::CodificarUrl(Campo(q, "CHAVE_ACESSO")) +
              "&Impressora=" + GestorEdoc::CodificarUrl(impressora) + "&ModoImpressao=Impressora&quantidade=1&Url=0");
  // A refusal of the server is a failure of this document, not a print.
  Edoc::validaException(resposta, delimitador);
}

void TF_eDoc_Nativo::previewNFSe() {
  // Key 5 gathers the documents meant for the conference report. It is emptied first, or those of
  // an earlier preview would be reported again.
  U_KORDA::LimpaClausulaIn(5);
  habilitarBotoes(false, false);
  selecionarNFSe();
  Q_NFSeSelecionada.Close();
  // The selection is opened a second time in a query of its own, with the same SQL, so moving
  // through it here does not move Q_NFeSelecionada.
  Q_NFSeSelecionada.SQL.SetText(Q_NFeSelecionada.SQL.Text());
  Q_NFSeSelecionada.Open();
  db::TQuery& q = Q_NFSeSelecionada;
  if (q.IsEmpty()) {
    ui::MessageDlg("Nenhum Documento Selecionado para ser Impresso!", ui::TMsgDlgType::mtWarning, ui::mbOK);
    rtl::Abort();
  }
  std::vector<std::string> arquivos;
  for (q.First(); !q.Eof(); q.Next()) {
    try {
      // Splits the selection in two: documents that can be printed are fetched as PDF, and the
      // others go under key 5 for the report below.
      if (!Impressao().imprimivel(q, "SITUACAO", "FORMA_EMISSAO", "")) U_KORDA::InsereClausulaIn(5, rtl::Variant(Numero(q, "ID_NOTA_FISCAL")));
      else arquivos.push_back(baixarPdfNFSe(q));
    } catch (const rtl::EAbort&) {
      throw;
    } catch (const std::exception& e) {
      // The document is left out of the file and told; the others go on.
      exibirLog(e.what(), ui::clRed);
    }
    // Lets the window repaint and show the log between downloads. The buttons were disabled above,
    // so the user cannot start another action from them meanwhile.
    ui::Application()->ProcessMessages();
  }
  if (!arquivos.empty()) {
    // The PDFs are joined under a name that carries the date and time to the second, so a preview
    // does not normally replace an earlier one. With no PDF fetched this is skipped and fUltimoPdf
    // keeps its value.
    fUltimoPdf = U_KORDA::UneArquivosPDF(arquivos, "NFSe" + rtl::FormatDateTime("ddmmyyyyhhnnss", rtl::Now()) + ".pdf");
    AbrirArquivo(fUltimoPdf);
  }
  habilitarBotoes(true, false);
  // The documents that are not NFS-e yet go to the conference report; a cancelled one only when
  // the company stamps cancelled documents.
  db::TQuery conferencia("Data_Base");
  conferencia.SQL.SetText(
      "SELECT N.SITUACAO FROM KORDA_NFE.NOTA_FISCAL N\n"
      " WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 5)\n"
      " ORDER BY N.ID_NOTA_FISCAL");
  conferencia.Open();
  // An empty key 5 means that no document was set aside, so the preview ends with the PDFs.
  if (conferencia.IsEmpty()) return;
  q.Last();
  if (Campo(conferencia, "SITUACAO") == "C" && Numero(q, "NFE_TARJA_CANCELADA") == 0) {
    ui::MessageDlg("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!",
                   ui::TMsgDlgType::mtWarning, ui::mbOK);
    rtl::Abort();
  }
  habilitarBotoes(false, false);
  try {
    // The buttons are off again while the report runs and are restored even when it raises.
    Passos().relatorioConferenciaNFSe(*this, true);
  } catch (...) {
    habilitarBotoes(true, false);
    throw;
  }
  habilitarBotoes(true, false);
}

// ---- resolve

void TF_eDoc_Nativo::resolverNFSeFacade(db::TQuery& rows) {
  try {
    if (servidorEdoc() && rows.Active() && !rows.IsEmpty()) limparStatusNFSe();
    // The same frame as enviarNFSeFacade, but with "R" for the check; no batch is built and the
    // billing step is not run.
    if (!verificaSelecaoEnvio("R")) return;
    RichProgresso->Clear();
    resolverNFSe(rows);
    exibirLog("", ui::clBlack);
    atualizarSelecao(rows);
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    exibirLog(e.what(), ui::clRed);
  }
}

void TF_eDoc_Nativo::resolverNFSe(db::TQuery& rows) {
  exibirLog("Resolvendo...", ui::clBlack);
  for (rows.First(); !rows.Eof(); rows.Next()) {
    try {
      const double id = Numero(rows, "ID_NOTA_FISCAL");
      exibirLog("NFSe " + Campo(rows, "NUMERO_DOCUMENTO"), ui::clBlack);
      exibirLog("Consultando primeira tentativa...", ui::clBlack);
      std::string resposta;
      // The first attempt goes by the integration id, which belongs to this invoice alone. The
      // second, by number and series, is made just when the first finds nothing.
      consultarNFSePorIdIntegracao(rtl::FloatToStr(id), resposta);
      // An error answer raises here and skips the rest of this row, so it is not mistaken for "not
      // found", which would send the invoice back to typing.
      Edoc::validaException(resposta, delimitador);
      if (!nfseEncontrada(resposta)) {
        exibirLog("  NFSe não localizada...", ui::clBlack);
        exibirLog("Consultando segunda tentativa......", ui::clBlack);
        consultarNFSePorRps(Campo(Q_Parametros, "CNPJ"), Campo(rows, "NUMERO_DOCUMENTO"), Campo(rows, "SERIE"),
                            resposta);
        Edoc::validaException(resposta, delimitador);
      }
      // Tests whichever answer came last: the first one when it found the RPS, otherwise the
      // second.
      if (nfseEncontrada(resposta)) {
        exibirLog("Resolvendo NFSe...", ui::clBlack);
        TRetornoManager r;
        lerRetornoNFSe(resposta, r);
        // A record found by number and series may come without an integration id; the row's own id
        // then says which invoice to update. aplicarRetornoNFSe would refuse a zero.
        if (r.id_documento <= 0) r.id_documento = id;
        aplicarRetornoNFSe(r);
        registrarRetornoLog(r, "NFS-e");
      } else {
        // Reached just when both searches were answered and neither found the RPS. A lost
        // connection or a server error raises earlier and leaves the invoice in processing.
        setarSituacaoNFeDigitacao(id);
        exibirLog("  NFSe não localizada, envie-a novamente...", ui::clBlack);
      }
    } catch (const rtl::EAbort&) {
      // An Abort stops the run, while other errors are logged for this row and the loop goes on
      // with the next.
      throw;
    } catch (const std::exception& e) {
      // The row keeps its state; the list is refreshed once the run is over.
      exibirLog(e.what(), ui::clRed);
    }
  }
}

}  // namespace U_eDoc_Nativo
