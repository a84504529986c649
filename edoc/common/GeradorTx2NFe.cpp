#include "edoc/common/GeradorTx2NFe.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "edoc/common/ConsultasEdoc.h"
#include "edoc/common/ConsultasTx2NFe.h"
#include "edoc/common/GruposTx2.h"
#include "edoc/common/PagamentosTx2.h"
#include "edoc/common/ProgressoEdoc.h"
#include "edoc/common/RegrasTx2NFe.h"
#include "edoc/common/TextoTx2.h"
#include "frame/U_KORDA.h"
#include "platform/data/Field.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace Edoc {

namespace {

// IN-list of the access keys already referenced by the invoice being built.
constexpr int kChavesReferenciadas = 33;

std::unique_ptr<db::TQuery> Consulta(const std::string& alias, const char* sql) {
  auto q = std::make_unique<db::TQuery>(alias);
  q->SQL.Add(sql);
  return q;
}

// The lines of one row inside "INCLUIRPARTE=grupo" ... "SALVARPARTE=grupo".
void Parte(rtl::TStringList& linhas, const std::string& grupo, data::TDataSet& q) {
  linhas.Add("INCLUIRPARTE=" + grupo);
  adicionarCamposTx2(linhas, q);
  linhas.Add("SALVARPARTE=" + grupo);
}

bool TemParametro(db::TQuery& q, const std::string& nome) { return q.Params().FindParam(nome) != nullptr; }

// Empties IN-list key 33 when it goes out of scope, also when the build fails.
struct LimpaChaves {
  bool ativo;
  explicit LimpaChaves(bool a) : ativo(a) {
    if (ativo) U_KORDA::LimpaClausulaIn(kChavesReferenciadas);
  }
  ~LimpaChaves() {
    if (!ativo) return;
    try {
      U_KORDA::LimpaClausulaIn(kChavesReferenciadas);
    } catch (...) {
      // The build's own failure is the one the caller must see.
    }
  }
};

// The first column of the first row for one numeric key; Null when no row.
rtl::Variant Valor(const std::string& alias, const char* sql, double chave) {
  db::TQuery q(alias);
  q.SQL.Add(sql);
  q.ParamByName("1").SetAsFloat(chave);
  q.Open();
  return q.IsEmpty() ? rtl::Variant::Null() : q.Fields(0)->AsVariant();
}

// The customer's order number goes whole into xPed (at most 15 characters in the layout): a
// longer one is refused, naming the item, instead of being cut to another order's number.
// The values an item row keeps, in this order.
enum ValorItem { kIdItem, kPedido, kNumeroItem, kProduto };
const std::vector<std::string> kValoresItem{"id_item_nota", "xPED_I60", "nItem_H02", "cProd_I02"};
enum ValorPartes { kParteItem, kTemDI, kTemCredito, kTemExportacao, kTemIndireta, kTemCombustivel, kDrawback, kTemContainer };
const std::vector<std::string> kValoresPartes{"id_item_nota",   "tem_di",          "tem_credito",      "tem_exportacao",
                                              "tem_indireta",   "tem_combustivel", "numero_drawnback", "tem_container"};
const std::vector<std::string> kValoresExiste{"existe900", "existe51", "existeMonofasica"};
// The company's parameters the text asks for, each read by the company or by the invoice.
const TValorEmpresaTx2 kEnviaHash{
    "SELECT NVL(p.envia_hash_resp_tecnico, 0) FROM KORDA_NFE.parametros p WHERE p.codigo_empresa = :1",
    "SELECT NVL(p.envia_hash_resp_tecnico, 0) FROM KORDA_NFE.parametros p, KORDA_NFE.nota_fiscal n "
    "WHERE p.codigo_empresa = n.codigo_empresa AND n.id_nota_fiscal = :1"};
const TValorEmpresaTx2 kNaoEnviaTransportador{
    "SELECT NVL(MAX(v.nao_enviar_transp_op_intermun), 0) FROM KORDA_VEN.parametros v WHERE v.codigo_empresa = :1",
    "SELECT NVL(MAX(v.nao_enviar_transp_op_intermun), 0) FROM KORDA_VEN.parametros v, KORDA_NFE.nota_fiscal n "
    "WHERE v.codigo_empresa = n.codigo_empresa AND n.id_nota_fiscal = :1"};
const TValorEmpresaTx2 kTipoPessoa{
    "SELECT d.tipo_pessoa FROM KORDA_FIS.empresa_dados_nfe d WHERE d.codigo_empresa = :1",
    "SELECT d.tipo_pessoa FROM KORDA_FIS.empresa_dados_nfe d, KORDA_NFE.nota_fiscal n "
    "WHERE d.codigo_empresa = n.codigo_empresa AND n.id_nota_fiscal = :1"};
const TValorEmpresaTx2 kAmbienteNFe{
    "SELECT p.identificacao_ambiente_nfe FROM KORDA_NFE.parametros p WHERE p.codigo_empresa = :1",
    "SELECT p.identificacao_ambiente_nfe FROM KORDA_NFE.parametros p, KORDA_NFE.nota_fiscal n "
    "WHERE p.codigo_empresa = n.codigo_empresa AND n.id_nota_fiscal = :1"};

enum ValorModelo { kModelo, kEmpresa, kTipoDocumento, kCnpjIntermediador, kPerfil };
const std::vector<std::string> kValoresModelo{"modelo", "empresa", "tipo_documento", "cnpj_intermediador",
                                             "identificacao_perfil"};
enum ValorCabecalho { kIdCabecalho, kTipoNota, kSerie };
const std::vector<std::string> kValoresCabecalho{"ID_A03", "tpNF_B11", "serie_B07"};

// A query of one invoice made a query of the batch: each text `de` found once and replaced.
std::string TextoDoLote(std::string s, std::initializer_list<std::pair<const char*, const char*>> trocas) {
  for (const auto& [de, para] : trocas) {
    const std::size_t p = s.find(de);
    if (p == std::string::npos || s.find(de, p + 1) != std::string::npos)
      throw rtl::Exception("Consulta de lote sem o trecho \"" + std::string(de) + "\".");
    s.replace(p, std::char_traits<char>::length(de), para);
  }
  return s;
}

// The header query of a batch: the invoices named by "(:ids)", each row ending with its invoice
// after the key the query of one invoice ends with.
const std::string& CabecalhoDoLote() {
  static const std::string sql =
      TextoDoLote(sql::kCabecalho, {{"r.id_nota_fiscal id_nota\n", "r.id_nota_fiscal id_nota, r.id_nota_fiscal id_lote\n"},
                                    {"WHERE v.id_nota_fiscal = :id_nota\n", "WHERE v.id_nota_fiscal IN (:ids)\n"}});
  return sql;
}

// The card payments of a batch's invoices.
enum ValorCartao { kTpagCartao, kVpagCartao, kXpag, kCnpjCredenciadora, kCnpjPag, kUfPag, kCnpjEmpresa, kTipoPessoaCartao,
                   kBandeira, kCautCartao };
const std::vector<std::string> kValoresCartao{"TPAG_YA02",  "VPAG_YA03",    "XPAG",        "CNPJ_CREDENCIADORA",
                                              "CNPJPAG",    "UFPAG",        "CNPJ_EMPRESA", "TIPO_PESSOA",
                                              "BANDEIRA",   "CAUT_YA07"};
const std::string& CartaoDoLote() {
  static const std::string sql =
      TextoDoLote(sql::kPagamentoCartao,
                  {{"h.codigo_autorizacao CAUT_YA07\n", "h.codigo_autorizacao CAUT_YA07, x.id_nota_fiscal chave, x.id_nota_fiscal id_lote\n"},
                   {"WHERE x.id_nota_fiscal = :id_nota AND", "WHERE x.id_nota_fiscal IN (:ids) AND"}});
  return sql;
}

// The payment rows of a batch's invoices: the intermediary's CNPJ each invoice's order category
// gives (as the query of one invoice is given it); the intermediary flag and the company's
// parameters are the same for the whole statement.
const std::string& PagamentoDoLote() {
  static const std::string sql = TextoDoLote(
      sql::kPagamento,
      {{"AND :CNPJ_INTERMED IS NOT NULL", "AND t.cnpj_intermed IS NOT NULL"},
       {"THEN :CNPJ_INTERMED END CNPJ_YA05", "THEN t.cnpj_intermed END CNPJ_YA05"},
       {"t.id_nota_fiscal chave\n", "t.id_nota_fiscal chave, t.id_nota_fiscal id_lote\n"},
       {"SELECT n.id_nota_fiscal, n.tipo_documento,",
        "SELECT n.id_nota_fiscal, n.tipo_documento, (SELECT c.cnpj_intermediador FROM KORDA_VEN.categoria_pedido c "
        "WHERE c.sequencial_categoria_pedido = n.categoria) cnpj_intermed,"},
       {"WHERE n.id_nota_fiscal = :id_nota AND", "WHERE n.id_nota_fiscal IN (:ids) AND"}});
  return sql;
}
const std::vector<std::string> kValoresPagamento{"TPAG_YA02"};
void ParametrosPagamento(db::TQuery& q, const std::string& flag, double empresa, const std::string& modelo,
                         const std::string& ambiente) {
  q.ParamByName("ENVIOU_B25C").SetAsString(flag);
  q.ParamByName("EMPRESA").SetAsFloat(empresa);
  q.ParamByName("MODELO_DOC").SetAsString(modelo);
  q.ParamByName("AMBIENTE").SetAsString(ambiente);
}

// The header's parameters that are not the invoice's own key, the same for a batch as alone.
void ParametrosCabecalho(db::TQuery& q, bool cst900, bool cst51, bool cstMonofasica, const std::string& impressora,
                         int naoEnviaTransportador, const std::string& ambiente, const std::string& hash) {
  q.ParamByName("existeCST900").SetAsInteger(cst900 ? 1 : 0);
  q.ParamByName("existeCST51").SetAsInteger(cst51 ? 1 : 0);
  q.ParamByName("existeCSTMonofasica").SetAsInteger(cstMonofasica ? 1 : 0);
  q.ParamByName("impressora_edoc").SetAsString(impressora);
  q.ParamByName("NAO_ENVIA_TRANSP").SetAsInteger(naoEnviaTransportador);
  q.ParamByName("AMBIENTE").SetAsString(ambiente);
  if (hash.empty()) q.ParamByName("hashCSRT").Clear();
  else q.ParamByName("hashCSRT").SetAsString(hash);
}
enum ValorEmail { kTipoEmail, kEmail, kNumeroEmail };
const std::vector<std::string> kValoresEmail{"tipo", "email", "numero"};

void validarPedidoCliente(const TLinhaGrupoTx2& item) {
  constexpr std::size_t kTamanhoXPed = 15;
  const rtl::Variant& f = item.valores[kPedido];
  if (f.IsNull()) return;
  const std::string pedido = rtl::Trim(f.AsString());
  const std::size_t tamanho = rtl::Utf8ToCodePoints(pedido).size();
  if (tamanho <= kTamanhoXPed) return;
  throw rtl::Exception("Atenção! O Pedido do Cliente \"" + pedido + "\" do item " +
                       item.valores[kNumeroItem].AsString() + " (produto " + item.valores[kProduto].AsString() +
                       ") tem " + std::to_string(tamanho) + " caracteres: a NF-e aceita no máximo " +
                       std::to_string(kTamanhoXPed) + ".");
}

void Adicionar(rtl::TStringList& linhas, const TLinhaGrupoTx2& linha) {
  for (const std::string& l : linha.campos) linhas.Add(l);
}

// The lines of each row inside "INCLUIRPARTE=grupo" ... "SALVARPARTE=grupo".
void Partes(rtl::TStringList& linhas, const std::string& grupo, const std::vector<TLinhaGrupoTx2>& rows) {
  for (const TLinhaGrupoTx2& l : rows) {
    linhas.Add("INCLUIRPARTE=" + grupo);
    Adicionar(linhas, l);
    linhas.Add("SALVARPARTE=" + grupo);
  }
}

// The mail lines of an invoice from its address rows.
void EmailTx2(rtl::TStringList& linhas, const std::vector<TLinhaGrupoTx2>& enderecos, const TMensagemEmailTx2& mensagem) {
  std::string para, cco, numero;
  const std::string separador(1, mensagem.separador);
  for (const TLinhaGrupoTx2& e : enderecos) {
    std::string& lista = e.valores[kTipoEmail].AsString() == "D" ? para : cco;
    // An address field holding several addresses keeps them apart with the list's separator.
    lista += (lista.empty() ? "" : separador) +
             rtl::StringReplace(e.valores[kEmail].AsString(), ",", separador, rtl::rfReplaceAll);
    numero = e.valores[kNumeroEmail].AsString();
  }
  para = rtl::Trim(para);
  cco = rtl::Trim(cco);
  if (para.empty() && cco.empty()) return;
  // Without an address of the recipient the carrier becomes the addressee.
  linhas.Add("EmailDestinatario=" + (para.empty() ? cco : para));
  if (!para.empty() && !cco.empty()) linhas.Add("EmailCCo=" + cco);
  linhas.Add("Assunto=" + mensagem.assunto + numero);
  linhas.Add("Texto=" + mensagem.texto);
  if (mensagem.anexaPdf) linhas.Add("AnexaPDF=1");
}

// The rows of one group for one invoice.
std::vector<TLinhaGrupoTx2> GrupoDaNota(const std::string& alias, const char* sql, double id,
                                        const std::vector<std::string>& valores,
                                        const std::function<void(db::TQuery&)>& parametros = {}) {
  return TGrupoLoteTx2(alias, sql, {id}, valores, parametros).Linhas(id);
}

// What `ler` gives for the company, read once and kept under `chave` and the company.
rtl::Variant Lembrado(std::map<std::pair<std::string, double>, rtl::Variant>& lembrados, const std::string& chave,
                      double empresa, const std::function<rtl::Variant(double)>& ler) {
  auto [it, novo] = lembrados.try_emplace({chave, empresa});
  if (novo) {
    try {
      it->second = ler(empresa);
    } catch (...) {
      lembrados.erase(it);
      throw;
    }
  }
  return it->second;
}

// The send's batch whose invoices are being built on this thread (none outside a send).
thread_local TLoteTx2NFe* loteAtivo = nullptr;

// The item's export parts: one "detExport" per export row (in the native screen the stored split
// rows, then the containers' rows; on the document server the rows of the service or order item and
// the containers'), each with the drawback number when the item has one, else one with the
// drawback number alone; nothing without either.
void Exportacao(rtl::TStringList& linhas, const std::string& drawback, std::initializer_list<db::TQuery*> linhasExportacao) {
  bool algum = false;
  for (db::TQuery* q : linhasExportacao) {
    if (!q) continue;
    for (; !q->Eof(); q->Next()) {
      // The export registration is required in every indirect-export group: a row without it is
      // refused, never written without its number.
      const data::TField* registro = q->FindField("nRE_I53");
      if (registro && rtl::Trim(registro->AsString()).empty())
        throw rtl::Exception("Exportação indireta sem número de registro de exportação (nRE_I53) na linha " +
                             q->FieldByName("chave")->AsString() + " de exportação do item.");
      linhas.Add("INCLUIRPARTE=detExport");
      if (!drawback.empty()) linhas.Add("nDraw_I51=" + drawback);
      Parte(linhas, "ExportInd", *q);
      linhas.Add("SALVARPARTE=detExport");
      algum = true;
    }
  }
  if (algum || drawback.empty()) return;
  linhas.Add("INCLUIRPARTE=detExport");
  linhas.Add("nDraw_I51=" + drawback);
  linhas.Add("SALVARPARTE=detExport");
}

}  // namespace

TGeradorTx2NFe::TGeradorTx2NFe(std::string alias, const IConfiguracaoTx2NFe& configuracao, TLogProgresso& log,
                               TOpcoesTx2NFe opcoes)
    : alias_(std::move(alias)), configuracao_(configuracao), log_(log), opcoes_(std::move(opcoes)) {
  if (opcoes_.ambiente.empty()) opcoes_.ambiente = "P";
  opcoes_.ambiente = rtl::UpperCase(opcoes_.ambiente.substr(0, 1));
}

void TGeradorTx2NFe::validarCategoriaNotaEntrada(int tipo, double idNota) {
  if (tipo != 0) return;
  log_.exibirLog("Validando Categoria da Nota de Entrada", ui::clBlack);
  db::TQuery q(alias_);
  q.SQL.Add(sql::kCategoriaEntradaSemEstorno);
  q.ParamByName("id_nota").SetAsFloat(idNota);
  q.Open();
  if (!q.IsEmpty())
    throw rtl::Exception(
        "Atenção! Operação não permitida! É necessário parametrizar o Tipo de Movimentação de Estorno(Saída) na "
        "Categoria da Nota!\rCategoria de Entrada: " +
        q.FieldByName("categoria")->AsString() + "-" + q.FieldByName("descricao")->AsString());
  log_.exibirLog("Categoria da Nota de Entrada Validada!!", ui::clGreen);
}

void TGeradorTx2NFe::validarRegraTransportadora(double idNota) {
  try {
    db::TQuery q(alias_);
    q.SQL.Add("BEGIN KORDA_NFE.pkg_nota_fiscal.validaregratransportadora(:id_nota); END;");
    q.ParamByName("id_nota").SetAsFloat(idNota);
    q.ExecSQL();
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Problemas na Validação\r") + e.what());
  }
}

TGeradorTx2NFe::DadosNota TGeradorTx2NFe::dadosNota(double idNota) {
  if (notaEmConstrucao_ && notaEmConstrucao_->id == idNota) return *notaEmConstrucao_;
  return DadosNota{idNota, modeloDocumentoNFe(idNota), empresaDaNota(idNota)};
}

struct TGeradorTx2NFe::DadosPagamento {
  rtl::Variant tipoDocumento;
  std::string cnpjIntermediador, perfil;
  std::vector<TLinhaGrupoTx2> cartoes;
};

// The group rows of one invoice's text.
struct TGeradorTx2NFe::Grupos {
  DadosNota dados;
  bool existeCST900 = false, existeCST51 = false, existeCSTMonofasica = false;
  // False when the batch found none of the rows the referenced documents are read from.
  bool referencias = true;
  std::vector<TLinhaGrupoTx2> itens, partes, duplicatas, autorizados, email;
  // The header rows, when the batch read them (a build alone, or with a technical responsible's
  // hash, reads its own).
  std::optional<std::vector<TLinhaGrupoTx2>> cabecalho;
  // What the payments read, when the batch read it.
  std::optional<DadosPagamento> pagamento;
};

struct TLoteTx2NFe::Dados {
  std::string alias, ambiente;
  std::map<double, TGeradorTx2NFe::Grupos> notas;
  // What the invoices ask of their company (its parameters, the technical notes' dates), by what
  // is asked and the company: read once for the batch.
  std::map<std::pair<std::string, double>, rtl::Variant> daEmpresa;
  // The invoices by model and company, and their payment rows read by model, company and
  // intermediary flag (at the first build that asks for them).
  std::map<std::pair<std::string, double>, std::vector<double>> porModelo;
  std::map<std::tuple<std::string, double, std::string>, TGrupoLoteTx2> pagamentos;
};

TLoteTx2NFe::TLoteTx2NFe(std::vector<double> ids) : ids_(std::move(ids)), anterior_(loteAtivo) {
  std::sort(ids_.begin(), ids_.end());
  ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
  loteAtivo = this;
}

TLoteTx2NFe::~TLoteTx2NFe() { loteAtivo = anterior_; }

rtl::Variant TGeradorTx2NFe::daEmpresa(double idNota, const std::string& chave,
                                       const std::function<rtl::Variant(double)>& ler,
                                       const std::function<rtl::Variant()>& sozinha) {
  TLoteTx2NFe* lote = loteAtivo;
  if (!lote || !lote->dados_ || lote->dados_->alias != alias_ || lote->dados_->ambiente != opcoes_.ambiente ||
      !std::binary_search(lote->ids_.begin(), lote->ids_.end(), idNota))
    return sozinha ? sozinha() : ler(dadosNota(idNota).empresa);
  return Lembrado(lote->dados_->daEmpresa, chave, dadosNota(idNota).empresa, ler);
}

rtl::Variant TGeradorTx2NFe::daEmpresa(double idNota, const std::string& chave,
                                       const std::function<rtl::Variant(double)>& ler) {
  return daEmpresa(idNota, chave, ler, {});
}

rtl::Variant TGeradorTx2NFe::valorDaEmpresa(double idNota, const TValorEmpresaTx2& valor) {
  return daEmpresa(
      idNota, valor.porEmpresa, [&](double empresa) { return Valor(alias_, valor.porEmpresa, empresa); },
      [&] { return Valor(alias_, valor.porNota, idNota); });
}

rtl::TDateTime TGeradorTx2NFe::vigencia(double idNota, const char* nota, const char* versao) {
  const std::string modelo = dadosNota(idNota).modelo;
  return daEmpresa(idNota, std::string("vigência ") + nota + " " + versao + " " + modelo, [&](double empresa) {
           return rtl::Variant(static_cast<double>(dataVigenciaNotaTecnica(nota, modelo, opcoes_.ambiente, versao, empresa)));
         }).AsFloat();
}

TGeradorTx2NFe::Grupos TGeradorTx2NFe::grupos(double idNota) {
  auto lerGrupos = [this](const std::vector<double>& ids, bool doLote) {
    std::map<double, Grupos> notas;
    // The items' query takes the invoice's model and company: one query per model and company.
    std::map<std::pair<std::string, double>, std::vector<double>> porModelo;
    std::optional<TGrupoLoteTx2> modelos;
    if (doLote) modelos.emplace(alias_, sql::kModeloEmpresa, ids, kValoresModelo);
    for (double id : ids) {
      Grupos& g = notas[id];
      if (modelos) {
        // As modeloDocumentoNFe and empresaDaNota read them for one invoice.
        const auto& linhas = modelos->Linhas(id);
        const std::string modelo = linhas.empty() ? std::string() : rtl::VarToStr(linhas.front().valores[kModelo]);
        const rtl::Variant empresa = linhas.empty() ? rtl::Variant::Null() : linhas.front().valores[kEmpresa];
        g.dados = DadosNota{id, modelo.empty() ? "55" : modelo, empresa.IsNull() ? 0 : empresa.AsFloat()};
        // As the payments read them for one invoice.
        DadosPagamento& p = g.pagamento.emplace();
        if (!linhas.empty()) {
          p.tipoDocumento = linhas.front().valores[kTipoDocumento];
          p.cnpjIntermediador = rtl::VarToStr(linhas.front().valores[kCnpjIntermediador]);
          p.perfil = rtl::VarToStr(linhas.front().valores[kPerfil]);
        }
      } else {
        g.dados = dadosNota(id);
      }
      porModelo[{g.dados.modelo, g.dados.empresa}].push_back(id);
    }
    for (const auto& [modelo, doModelo] : porModelo) {
      const TGrupoLoteTx2 itens(alias_, sql::kItem, doModelo, kValoresItem, [&, m = modelo](db::TQuery& q) {
        q.ParamByName("MODELO_DOC").SetAsString(m.first);
        q.ParamByName("AMBIENTE").SetAsString(opcoes_.ambiente);
        q.ParamByName("EMPRESA").SetAsFloat(m.second);
      });
      for (double id : doModelo) notas[id].itens = itens.Linhas(id);
    }
    const TGrupoLoteTx2 existe(alias_, sql::kExisteCSTs, ids, kValoresExiste);
    const TGrupoLoteTx2 partes(alias_, sql::kPartesDosItens, ids, kValoresPartes);
    const TGrupoLoteTx2 duplicatas(alias_, sql::kDuplicatas, ids);
    const TGrupoLoteTx2 autorizados(alias_, sql::kAutorizaXml, ids);
    const TGrupoLoteTx2 email(alias_, sql::kEmail, ids, kValoresEmail);
    // Outside a batch the references are read as they always were: a build alone checks the batch's.
    std::optional<TGrupoLoteTx2> referencias;
    std::optional<TGrupoLoteTx2> cartoes;
    if (doLote) {
      referencias.emplace(alias_, sql::kTemReferencias, ids);
      cartoes.emplace(alias_, CartaoDoLote(), ids, kValoresCartao);
    }
    for (auto& [id, g] : notas) {
      if (referencias) g.referencias = !referencias->Linhas(id).empty();
      if (cartoes) g.pagamento->cartoes = cartoes->Linhas(id);
      for (const TLinhaGrupoTx2& e : existe.Linhas(id)) {
        g.existeCST900 = e.valores[0].AsInteger() > 0;
        g.existeCST51 = e.valores[1].AsInteger() > 0;
        g.existeCSTMonofasica = e.valores[2].AsInteger() > 0;
      }
      g.partes = partes.Linhas(id);
      g.duplicatas = duplicatas.Linhas(id);
      g.autorizados = autorizados.Linhas(id);
      g.email = email.Linhas(id);
    }
    // The headers by one query per distinct setting of their other parameters (the CST counts and
    // the company's carrier rule). With a technical responsible's code each invoice's hash is its
    // own, and each invoice reads its header as alone.
    if (doLote && configuracao_.CSRT().empty()) {
      auto& lembrados = loteAtivo->dados_->daEmpresa;
      std::map<std::tuple<bool, bool, bool, int>, std::vector<double>> porAjuste;
      for (const auto& [id, g] : notas) {
        const int naoEnvia = static_cast<int>(
            Lembrado(lembrados, kNaoEnviaTransportador.porEmpresa, g.dados.empresa, [&](double empresa) {
              return Valor(alias_, kNaoEnviaTransportador.porEmpresa, empresa);
            }).AsFloat());
        porAjuste[{g.existeCST900, g.existeCST51, g.existeCSTMonofasica, naoEnvia}].push_back(id);
      }
      for (const auto& [ajuste, doAjuste] : porAjuste) {
        const TGrupoLoteTx2 cabecalhos(alias_, CabecalhoDoLote(), doAjuste, kValoresCabecalho, [&](db::TQuery& q) {
          ParametrosCabecalho(q, std::get<0>(ajuste), std::get<1>(ajuste), std::get<2>(ajuste), opcoes_.impressora,
                              std::get<3>(ajuste), opcoes_.ambiente, {});
        });
        for (double id : doAjuste) notas[id].cabecalho = cabecalhos.Linhas(id);
      }
    }
    return notas;
  };
  if (TLoteTx2NFe* lote = loteAtivo; lote && std::binary_search(lote->ids_.begin(), lote->ids_.end(), idNota)) {
    if (!lote->dados_) {
      lote->dados_ = std::make_unique<TLoteTx2NFe::Dados>();
      lote->dados_->alias = alias_;
      lote->dados_->ambiente = opcoes_.ambiente;
      lote->dados_->notas = lerGrupos(lote->ids_, true);
      for (const auto& [id, g] : lote->dados_->notas) lote->dados_->porModelo[{g.dados.modelo, g.dados.empresa}].push_back(id);
    }
    auto& notas = lote->dados_->notas;
    if (auto it = notas.find(idNota);
        it != notas.end() && lote->dados_->alias == alias_ && lote->dados_->ambiente == opcoes_.ambiente) {
      Grupos g = std::move(it->second);
      notas.erase(it);
      return g;
    }
  }
  return std::move(lerGrupos({idNota}, false).at(idNota));
}

void TGeradorTx2NFe::gerarTx2NFe(TNFe& documento) {
  const double idNota = documento.id_nota;
  // The invoice's model and company are looked up once for the build, and forgotten after it.
  struct Esquece {
    std::optional<DadosNota>& nota;
    ~Esquece() { nota.reset(); }
  } esquece{notaEmConstrucao_};
  notaEmConstrucao_.reset();
  const Grupos g = grupos(idNota);
  notaEmConstrucao_ = g.dados;
  documento.NFe = std::make_shared<rtl::TStringList>();
  rtl::TStringList& linhas = *documento.NFe;
  linhas.Add("INCLUIR");

  // The header rows: the batch's, or read now for the invoice alone.
  std::vector<TLinhaGrupoTx2> sozinha;
  if (!g.cabecalho) {
    // The technical responsible's hash is made of the access key, read before the header; without
    // a CSRT there is no hash, and the header is the only read of the invoice's view.
    const std::string csrt = configuracao_.CSRT();
    std::string chave;
    if (!csrt.empty())
      chave = rtl::Trim(rtl::VarToStr(Valor(
          alias_, "SELECT chave_acesso FROM KORDA_NFE.vw_nfe2 WHERE id_nota_fiscal = :1 AND visualizar = 1", idNota)));
    std::string hash;
    if (!chave.empty() && valorDaEmpresa(idNota, kEnviaHash).AsFloat() == 1) hash = hashCSRT(csrt, chave);
    const int naoEnvia = static_cast<int>(valorDaEmpresa(idNota, kNaoEnviaTransportador).AsFloat());
    sozinha = GrupoDaNota(alias_, CabecalhoDoLote().c_str(), idNota, kValoresCabecalho, [&](db::TQuery& q) {
      ParametrosCabecalho(q, g.existeCST900, g.existeCST51, g.existeCSTMonofasica, opcoes_.impressora, naoEnvia,
                          opcoes_.ambiente, hash);
    });
  }
  const std::vector<TLinhaGrupoTx2>& cabecalho = g.cabecalho ? *g.cabecalho : sozinha;

  // The key as the header gives it, without "NFe".
  std::string id = cabecalho.empty() ? std::string() : rtl::VarToStr(cabecalho.front().valores[kIdCabecalho]);
  documento.chave_acesso = id.size() > 3 ? id.substr(3, 44) : std::string();
  if (rtl::Trim(documento.chave_acesso).empty())
    throw rtl::Exception("Atenção! A Chave de acesso não foi gerada corretamente!");

  const bool pessoaFisica = rtl::VarToStr(valorDaEmpresa(idNota, kTipoPessoa)) == "F";
  auto inteiro = [](const rtl::Variant& v) { return v.IsNullOrEmpty() ? 0 : v.AsInteger(); };
  for (const TLinhaGrupoTx2& linha : cabecalho) {
    validarCategoriaNotaEntrada(inteiro(linha.valores[kTipoNota]), idNota);
    validarSeriePessoaFisica(inteiro(linha.valores[kSerie]), pessoaFisica);
    Adicionar(linhas, linha);
    escreverReferencias(linhas, idNota, g.referencias);
    escreverCobranca(linhas, idNota, g);
    escreverPrimeiraLinha(linhas, sql::kExportacao, idNota);
    escreverPrimeiraLinha(linhas, sql::kObsCont, idNota);
    Partes(linhas, "AUTXML", g.autorizados);
  }
  escreverItens(linhas, g);
  incluirPagamentos(linhas, idNota, g.pagamento ? &*g.pagamento : nullptr);
  EmailTx2(linhas, g.email, kMensagemEmailNFe);
  linhas.Add("SALVAR");
  gravarTx2NFe(documento, log_);
}

void TGeradorTx2NFe::escreverReferencias(rtl::TStringList& linhas, double idNota, bool podeTer) {
  LimpaChaves chaves(!opcoes_.modoServidor);
  if (!podeTer) return;
  for (const sql::TReferencia& r : sql::kReferencias) {
    auto q = Consulta(alias_, r.sql);
    q->ParamByName("id_nota").SetAsFloat(idNota);
    if (TemParametro(*q, "chave_in")) q->ParamByName("chave_in").SetAsInteger(kChavesReferenciadas);
    for (q->Open(); !q->Eof(); q->Next()) {
      if (r.coleta && !opcoes_.modoServidor) {
        data::TField* f = q->FindField("refNFe_BA02");
        if (f && !f->IsNull()) U_KORDA::InsereClausulaIn(kChavesReferenciadas, rtl::Variant(f->AsString()));
      }
      Parte(linhas, "Nref", *q);
    }
  }
}

void TGeradorTx2NFe::escreverCobranca(rtl::TStringList& linhas, double idNota, const Grupos& grupos) {
  auto fatura = Consulta(alias_, sql::kFatura);
  fatura->ParamByName("id_nota").SetAsFloat(idNota);
  fatura->ParamByName("ambiente")
      .SetAsFloat(valorDaEmpresa(idNota, kAmbienteNFe).AsFloat());
  fatura->Open();
  if (fatura->IsEmpty()) return;
  linhas.Add("INCLUIRCOBRANCA");
  adicionarCamposTx2(linhas, *fatura);
  linhas.Add("SALVARCOBRANCA");
  for (const TLinhaGrupoTx2& duplicata : grupos.duplicatas) {
    linhas.Add("INCLUIRCOBRANCA");
    Adicionar(linhas, duplicata);
    linhas.Add("SALVARCOBRANCA");
  }
}

void TGeradorTx2NFe::escreverPrimeiraLinha(rtl::TStringList& linhas, const char* consulta, double idNota) {
  auto q = Consulta(alias_, consulta);
  q->ParamByName("id_nota").SetAsFloat(idNota);
  q->Open();
  if (!q->IsEmpty()) adicionarCamposTx2(linhas, *q);
}

void TGeradorTx2NFe::escreverItensNFe(rtl::TStringList& linhas, double idNota) {
  Grupos g;
  g.dados = dadosNota(idNota);
  g.itens = GrupoDaNota(alias_, sql::kItem, idNota, kValoresItem, [&](db::TQuery& q) {
    q.ParamByName("MODELO_DOC").SetAsString(g.dados.modelo);
    q.ParamByName("AMBIENTE").SetAsString(opcoes_.ambiente);
    q.ParamByName("EMPRESA").SetAsFloat(g.dados.empresa);
  });
  g.partes = GrupoDaNota(alias_, sql::kPartesDosItens, idNota, kValoresPartes);
  escreverItens(linhas, g);
}

void TGeradorTx2NFe::escreverItens(rtl::TStringList& linhas, const Grupos& grupos) {
  const DadosNota& dados = grupos.dados;
  const std::string& modelo = dados.modelo;
  const double empresa = dados.empresa;
  const bool creditoPresumido =
      opcoes_.modoServidor ||
      daEmpresa(dados.id, "crédito presumido", [](double e) { return rtl::Variant(envioGrupoCreditoPresumido(e)); })
              .AsInteger() == 1;

  auto di = Consulta(alias_, sql::kDI);
  auto adicoes = Consulta(alias_, sql::kAdicoes);
  auto credito = Consulta(alias_, sql::kCreditoPresumido);
  auto exportacao = Consulta(alias_, sql::kItemExportacao);
  auto indireta = Consulta(alias_, sql::kExportIndireta);
  auto container = Consulta(alias_, sql::kExportContainer);
  auto exportacaoServidor = Consulta(alias_, sql::kExportacaoServidor);
  auto combustivel = Consulta(alias_, sql::kOrigemCombustivel);

  // Which parts each item has, so that an item opens only the part queries that give rows.
  struct Partes {
    bool di = false, credito = false, exportacao = false, indireta = false, combustivel = false;
    std::string drawback;
    bool container = false;
  };
  std::map<double, Partes> partes;
  for (const TLinhaGrupoTx2& l : grupos.partes) {
    const auto& v = l.valores;
    partes[v[kParteItem].AsFloat()] =
        Partes{v[kTemDI].AsInteger() > 0,        v[kTemCredito].AsInteger() > 0,    v[kTemExportacao].AsInteger() > 0,
               v[kTemIndireta].AsInteger() > 0,  v[kTemCombustivel].AsInteger() > 0, rtl::Trim(v[kDrawback].AsString()),
               v[kTemContainer].AsInteger() > 0};
  }

  for (const TLinhaGrupoTx2& linhaItem : grupos.itens) {
    const double item = linhaItem.valores[kIdItem].AsFloat();
    const Partes& p = partes[item];
    auto abrir = [&](db::TQuery& q) {
      q.Close();
      q.ParamByName("id_item_nota").SetAsFloat(item);
      if (TemParametro(q, "MODELO_DOC")) q.ParamByName("MODELO_DOC").SetAsString(modelo);
      if (TemParametro(q, "AMBIENTE")) q.ParamByName("AMBIENTE").SetAsString(opcoes_.ambiente);
      if (TemParametro(q, "EMPRESA")) q.ParamByName("EMPRESA").SetAsFloat(empresa);
      q.Open();
    };
    validarPedidoCliente(linhaItem);
    linhas.Add("INCLUIRITEM");
    Adicionar(linhas, linhaItem);

    // The import declaration is one part of the item, with its additions inside; the fuel origin
    // (LA18) is a group of its own and repeats nothing of it.
    if (p.di) {
      abrir(*di);
      if (!di->IsEmpty()) {
        linhas.Add("INCLUIRPARTE=DI");
        adicionarCamposTx2(linhas, *di);
        abrir(*adicoes);
        for (; !adicoes->Eof(); adicoes->Next()) Parte(linhas, "ADI", *adicoes);
        linhas.Add("SALVARPARTE=DI");
      }
    }
    if (creditoPresumido && p.credito) {
      abrir(*credito);
      if (!credito->IsEmpty()) Parte(linhas, "I05G", *credito);
    }
    if (p.exportacao) {
      abrir(*exportacao);
      if (!exportacao->IsEmpty()) adicionarCamposTx2(linhas, *exportacao);
    }

    if (opcoes_.modoServidor) {
      abrir(*exportacaoServidor);
      Exportacao(linhas, p.drawback, {exportacaoServidor.get()});
    } else {
      if (p.indireta) abrir(*indireta);
      if (p.container) abrir(*container);
      Exportacao(linhas, p.drawback, {p.indireta ? indireta.get() : nullptr, p.container ? container.get() : nullptr});
    }

    if (p.combustivel) {
      abrir(*combustivel);
      for (; !combustivel->Eof(); combustivel->Next()) Parte(linhas, "LA18", *combustivel);
    }
    linhas.Add("SALVARITEM");
  }
}

void TGeradorTx2NFe::adicionarAutorizadosXmlTx2(rtl::TStringList& linhas, double idNota) {
  Partes(linhas, "AUTXML", GrupoDaNota(alias_, sql::kAutorizaXml, idNota, {}));
}

void TGeradorTx2NFe::adicionarExportacaoTx2(rtl::TStringList& linhas, double idItem) {
  auto drawback = Consulta(alias_, sql::kDrawback);
  drawback->ParamByName("id_item_nota").SetAsFloat(idItem);
  drawback->Open();
  const std::string numero = drawback->IsEmpty() ? std::string() : rtl::Trim(drawback->Fields(0)->AsString());
  if (opcoes_.modoServidor) {
    auto linhasServidor = Consulta(alias_, sql::kExportacaoServidor);
    linhasServidor->ParamByName("id_item_nota").SetAsFloat(idItem);
    linhasServidor->Open();
    Exportacao(linhas, numero, {linhasServidor.get()});
    return;
  }
  auto indireta = Consulta(alias_, sql::kExportIndireta);
  auto container = Consulta(alias_, sql::kExportContainer);
  for (auto* q : {indireta.get(), container.get()}) {
    q->ParamByName("id_item_nota").SetAsFloat(idItem);
    q->Open();
  }
  Exportacao(linhas, numero, {indireta.get(), container.get()});
}

void TGeradorTx2NFe::adicionarOrigemCombustivelTx2(rtl::TStringList& linhas, double idItem) {
  auto combustivel = Consulta(alias_, sql::kOrigemCombustivel);
  combustivel->ParamByName("id_item_nota").SetAsFloat(idItem);
  for (combustivel->Open(); !combustivel->Eof(); combustivel->Next()) Parte(linhas, "LA18", *combustivel);
}

void TGeradorTx2NFe::incluirPagamentosNFe(rtl::TStringList& linhas, double idNota) {
  incluirPagamentos(linhas, idNota, nullptr);
}

const std::vector<TLinhaGrupoTx2>& TGeradorTx2NFe::pagamentosDoLote(const DadosNota& dados, const std::string& flag) {
  TLoteTx2NFe::Dados& lote = *loteAtivo->dados_;
  auto it = lote.pagamentos.find({dados.modelo, dados.empresa, flag});
  if (it == lote.pagamentos.end())
    it = lote.pagamentos
             .try_emplace({dados.modelo, dados.empresa, flag}, alias_, PagamentoDoLote(),
                          lote.porModelo[{dados.modelo, dados.empresa}], kValoresPagamento,
                          [&](db::TQuery& q) { ParametrosPagamento(q, flag, dados.empresa, dados.modelo, opcoes_.ambiente); })
             .first;
  return it->second.Linhas(dados.id);
}

void TGeradorTx2NFe::incluirPagamentos(rtl::TStringList& linhas, double idNota, const DadosPagamento* doLote) {
  const DadosNota dados = dadosNota(idNota);
  const std::string& modelo = dados.modelo;
  const double empresa = dados.empresa;
  const rtl::TDateTime vigencia = this->vigencia(idNota, "2020.006", "1.00");
  const rtl::TDateTime agora = U_KORDA::DataHoraServidor();
  const bool vigente = notaTecnicaEmVigor(vigencia, agora);
  DadosPagamento sozinha;
  if (!doLote) {
    sozinha.cnpjIntermediador = cnpjIntermediadorNFe(idNota);
    sozinha.perfil = perfilCategoriaNFe(idNota);
    sozinha.tipoDocumento =
        Valor(alias_, "SELECT tipo_documento FROM KORDA_NFE.nota_fiscal WHERE id_nota_fiscal = :1", idNota);
  }
  const DadosPagamento& pagamento = doLote ? *doLote : sozinha;
  const std::string& cnpjIntermediador = pagamento.cnpjIntermediador;
  const std::string& perfil = pagamento.perfil;
  const int tipoDocumento = static_cast<int>(pagamento.tipoDocumento.AsFloat());
  auto recusaCodigo = [&](const std::string& tpag) {
    if ((tpag == "16" || tpag == "17" || tpag == "18" || tpag == "19") && agora < vigencia)
      throw rtl::Exception("Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do "
                           "dia " + rtl::DateTimeToStr(vigencia) + " para o ambiente de " +
                           (opcoes_.ambiente == "H" ? "Homologação" : "Produção") + ".");
  };

  auto emVigor = [&](const char* nota, const char* versao) {
    return notaTecnicaEmVigor(this->vigencia(idNota, nota, versao), agora);
  };

  if (!doLote) sozinha.cartoes = GrupoDaNota(alias_, CartaoDoLote().c_str(), idNota, kValoresCartao);
  std::string flag = flagIntermediador(linhas);
  if (!pagamento.cartoes.empty()) {
    recusaCodigo(rtl::VarToStr(pagamento.cartoes.front().valores[kTpagCartao]));
    const bool descricao = emVigor("2020.006", "1.20");
    const bool credenciadora = emVigor("2023.004", "1.11");
    for (const TLinhaGrupoTx2& cartao : pagamento.cartoes) {
      auto campo = [&](ValorCartao v) { return rtl::Trim(rtl::VarToStr(cartao.valores[v])); };
      auto linha = [&](const char* chave, const std::string& valor) {
        if (!valor.empty()) linhas.Add(std::string(chave) + "=" + valor);
      };
      const std::string tpag = campo(kTpagCartao);
      linhas.Add("INCLUIRPARTE=YA");
      linha("TPAG_YA02", tpag);
      if (tpag == "99" && descricao) linha("XPAG_YA02A", campo(kXpag));
      linha("VPAG_YA03", campo(kVpagCartao));
      if (tipoDocumento != 0) linhas.Add("TPINTEGRA_YA04A=1");
      std::string cnpj = campo(kCnpjCredenciadora);
      if (tipoDocumento == 1 && flag == "1" && !cnpjIntermediador.empty()) cnpj = cnpjIntermediador;
      if (tipoDocumento != 0) linha("CNPJ_YA05", cnpj);
      linhas.Add("TBAND_YA06=" + codigoBandeiraTransacao(campo(kBandeira)));
      linha("CAUT_YA07", campo(kCautCartao));
      if (credenciadora) {
        // The credentialing company that pays (its CNPJ and state go together in the layout: neither
        // without the other), and the company that receives: its CNPJ in 14 digits (a country of
        // code 5860 keeps its own number as it is; a person has none here).
        if (!campo(kCnpjPag).empty() && !campo(kUfPag).empty()) {
          linha("CNPJPAG_YA03C", campo(kCnpjPag));
          linha("UFPAG_YA03D", campo(kUfPag));
        }
        if (campo(kTipoPessoaCartao) != "F") {
          std::string receb = campo(kCnpjEmpresa);
          const rtl::Variant pais = U_KORDA::ValorConfiguracao("CODIGO_PAIS_EMPRESA");
          if (!(pais.IsNumeric() && pais.AsFloat() == 5860) && receb.size() < 14)
            receb.insert(0, 14 - receb.size(), '0');
          linha("CNPJRECEB_YA07A", receb);
        }
      }
      linhas.Add("SALVARPARTE=YA");
    }
  } else {
    flag = ajustarIndicadorIntermediador(linhas, vigente);
    std::vector<TLinhaGrupoTx2> sozinhas;
    if (!doLote)
      sozinhas = GrupoDaNota(alias_, PagamentoDoLote().c_str(), idNota, kValoresPagamento,
                             [&](db::TQuery& q) { ParametrosPagamento(q, flag, empresa, modelo, opcoes_.ambiente); });
    const std::vector<TLinhaGrupoTx2>& linhasPagamento = doLote ? pagamentosDoLote(dados, flag) : sozinhas;
    if (!linhasPagamento.empty()) recusaCodigo(rtl::VarToStr(linhasPagamento.front().valores[0]));
    Partes(linhas, "YA", linhasPagamento);
  }
  if (flag == "1" && tipoDocumento == 1 && vigente && !cnpjIntermediador.empty()) {
    linhas.Add("INCLUIRPARTE=YB");
    linhas.Add("CNPJ_YB02=" + cnpjIntermediador);
    if (!perfil.empty()) linhas.Add("IDCADINTTRAN_YB03=" + perfil);
    linhas.Add("SALVARPARTE=YB");
  }
}

const TMensagemEmailTx2 kMensagemEmailNFe{',', "NOTA FISCAL ELETRÔNICA : ",
                                          "Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica ", true};
const TMensagemEmailTx2 kMensagemEmailNFSe{';', "NOTA FISCAL DE SERVICO ELETRONICA : ",
                                           "Segue em anexo o XML e o PDF da Nota Fiscal de Serviço Eletrônica ", false};

void adicionarEmailTx2(const std::string& alias, rtl::TStringList& linhas, double idNota,
                       const TMensagemEmailTx2& mensagem) {
  EmailTx2(linhas, GrupoDaNota(alias, sql::kEmail, idNota, kValoresEmail), mensagem);
}

void gerarTx2NFe(const std::string& alias, TNFe& documento, const IConfiguracaoTx2NFe& configuracao,
                 TLogProgresso& log, const TOpcoesTx2NFe& opcoes) {
  TGeradorTx2NFe(alias, configuracao, log, opcoes).gerarTx2NFe(documento);
}

}  // namespace Edoc
