/*
 * Turns a CT-e's database rows into TX2 text, in which each group stands between an "incluir" and
 * a "salvar" line. A send first checks the vehicles and ICMS values and, when nothing is found,
 * builds the main group, appends the repeated groups in a fixed order, stores the text and adds it
 * to the batch. Check and build pick the main query through the same version lookup, so both see
 * the same version block. The group queries go through one shared query holder, and findings and
 * failed stores go to the progress log.
 */
#include "edoc/common/GeradorTx2CTe.h"

#include <memory>
#include <utility>

#include "edoc/common/ConsultasTx2CTe.h"
#include "edoc/common/GruposTx2.h"
#include "edoc/common/ProgressoEdoc.h"
#include "edoc/common/TextoTx2.h"
#include "platform/data/Field.h"
#include "platform/db/Query.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace Edoc {

namespace {

// Raised before a line is written to the new text, so a CT-e without a key leaves an empty list
// and stores nothing.
constexpr const char* kChaveNaoGerada = "Atenção! A Chave de acesso não foi gerada corretamente!";

// Each row of the query between "incluir<grupo>" and "salvar<grupo>".
void Grupos(rtl::TStringList& linhas, data::TDataSet& q, const std::string& grupo) {
  adicionarGruposTx2(linhas, q, "incluir" + grupo, "salvar" + grupo);
}

std::string Texto(data::TDataSet& q, const char* campo) { return textoCampoTx2(q, campo); }

// The parties whose billing addresses the document server mails the CT-e to.
struct TParte {
  // Compared with the PAPEL column to find the party's row; the other field serves only the log
  // texts.
  const char* papel;
  const char* nome;
};
// The order here is the order in which the parties' addresses appear in the e-mail line, whatever
// order the query returns its rows in.
constexpr TParte kPartes[] = {{"REM", "Remetente"},     {"EXP", "Expedidor"}, {"REC", "Recebedor"},
                              {"DEST", "Destinatário"}, {"TOM", "Tomador"}};

}  // namespace

// consultas_ is built from the member alias_, as the parameter has already been moved from; alias_
// must therefore stay declared before consultas_ in the class. The settings and the log are held
// by reference and have to outlive the builder.
TGeradorTx2CTe::TGeradorTx2CTe(std::string alias, const IConfiguracaoTx2CTe& configuracao, TLogProgresso& log,
                               TOpcoesTx2CTe opcoes)
    : alias_(std::move(alias)), configuracao_(configuracao), log_(log), opcoes_(opcoes), consultas_(alias_) {}

TGeradorTx2CTe::TCabecalho TGeradorTx2CTe::cabecalhoDoCTe(double idCte) {
  // The left join keeps a CT-e whose company has no parameter row: it still counts as existing,
  // and the NVL makes its hash flag 0.
  auto q = &consultas_.Abrir(
                 "SELECT c.versao_modal, c.chave_acesso, NVL(p.envia_hash_resp_tecnico, 0) envia FROM KORDA_FIS.CTE c "
                 "LEFT JOIN KORDA_NFE.PARAMETROS p ON p.codigo_empresa = c.codigo_empresa WHERE c.id_cte = :id_cte",
                 "id_cte", idCte);
  TCabecalho r;
  if (q->IsEmpty()) return r;
  r.existe = true;
  const std::string versao = Texto(*q, "versao_modal");
  // The texts must match exactly: "4.00" and "3.00" pick their own blocks, and anything else, an
  // empty version included, falls to the older layout.
  r.bloco = versao == "4.00" ? sql::TBlocoCTe::v400 : versao == "3.00" ? sql::TBlocoCTe::v300 : sql::TBlocoCTe::anterior;
  // The hash is made of the CT-e's own key; without a key the main group refuses the CT-e.
  const std::string csrt = configuracao_.CSRT();
  const std::string chave = rtl::Trim(Texto(*q, "chave_acesso"));
  // Three conditions must hold together: a configured CSRT, a key on the row and the company's
  // flag at 1. If one fails the hash stays empty and goes to the main query as null.
  if (!csrt.empty() && !chave.empty() && q->FieldByName("envia")->AsInteger() == 1) r.hash = hashCSRT(csrt, chave);
  return r;
}

db::TQuery* TGeradorTx2CTe::abrirCabecalho(double idCte, const TCabecalho& c) {
  // Only the block of the CT-e's own version gives its row.
  db::TQuery& q = consultas_.Consulta(sql::CabecalhoCTe(c.bloco));
  q.ParamByName("id_cte").SetAsFloat(idCte);
  // The parameter is set on each call, to null or to a value, so a hash bound for an earlier CT-e
  // cannot stay in a reused query.
  if (c.hash.empty()) q.ParamByName("hashCSRT").Clear();
  else q.ParamByName("hashCSRT").SetAsString(c.hash);
  q.Open();
  return &q;
}

void TGeradorTx2CTe::gerarTx2CTe(TCTe& documento) {
  TConsultasTx2::TFecha fechaConsultas(consultas_);
  // A new list rather than a cleared one: copies of the record share the list, so those made
  // earlier keep the text they had.
  documento.CTe = std::make_shared<rtl::TStringList>();
  rtl::TStringList& linhas = *documento.CTe;
  const double id = documento.id_cte;
  const TCabecalho c = cabecalhoDoCTe(id);
  // Cleared first so that a key from an earlier build cannot pass the check below when the CT-e no
  // longer gives one.
  documento.chave_acesso.clear();
  db::TQuery* cabecalho = nullptr;
  if (c.existe) {
    cabecalho = abrirCabecalho(id, c);
    const std::string id3 = cabecalho->IsEmpty() ? std::string() : Texto(*cabecalho, "id_3");
    // Skips the three-character prefix and takes up to 44 characters: a 47-character id gives
    // positions 3 to 46. The size test matters because substr throws when its start lies beyond
    // the end of a shorter text.
    documento.chave_acesso = id3.size() > 3 ? id3.substr(3, 44) : std::string();
  }
  // This also protects the use of `cabecalho` below: a key can only come from the branch that
  // opened the query, so past this line the pointer is not null.
  if (rtl::Trim(documento.chave_acesso).empty()) throw rtl::Exception(kChaveNaoGerada);

  linhas.Add("incluirCTe");
  adicionarCamposTx2(linhas, *cabecalho);
  linhas.Add("salvarCTe");
  incluirDocumentosCTe(documento);
  incluirComponentesCTe(documento);
  incluirCargaCTe(documento);
  incluirSeguroCTe(documento);
  incluirDocumentoAnteriorCTe(documento);
  incluirMultimodalCTe(documento);
  incluirComplementosCTe(documento);
  incluirValePedagioCTe(documento);
  incluirVeiculosCTe(documento);
  incluirMotoristasCTe(documento);
  // Comes after the groups and before the store, so the e-mail line closes the text and is saved
  // with it.
  if (opcoes_.modoServidor) adicionarEmailTx2CTe(documento);
  gravarTx2CTe(documento);
}

void TGeradorTx2CTe::incluirDocumentosCTe(TCTe& documento) {
  auto nfe = &consultas_.Abrir(sql::kCTeInfNFe, "id_cte", documento.id_cte);
  for (nfe->First(); !nfe->Eof(); nfe->Next()) {
    // Without a model of its own the row is an NF-e (55).
    const std::string grupo = nfe->FieldByName("mod_605")->IsNull() ? "InfNFe" : "InfNF";
    documento.CTe->Add("incluir" + grupo);
    adicionarCamposTx2(*documento.CTe, *nfe);
    documento.CTe->Add("salvar" + grupo);
  }
  Grupos(*documento.CTe, consultas_.Abrir(sql::kCTeInfOutros, "id_cte", documento.id_cte), "InfOutros");
}

void TGeradorTx2CTe::incluirComponentesCTe(TCTe& documento) {
  Grupos(*documento.CTe, consultas_.Abrir(sql::kCTeCompPrest, "id_cte", documento.id_cte), "Comp");
}

void TGeradorTx2CTe::incluirCargaCTe(TCTe& documento) {
  Grupos(*documento.CTe, consultas_.Abrir(sql::kCTeCarga, "id_cte", documento.id_cte), "infQ");
}

void TGeradorTx2CTe::incluirSeguroCTe(TCTe& documento) {
  Grupos(*documento.CTe, consultas_.Abrir(sql::kCTeSeguro, "id_cte", documento.id_cte), "seg");
}

void TGeradorTx2CTe::incluirDocumentoAnteriorCTe(TCTe& documento) {
  auto emissor = &consultas_.Abrir(sql::kCTeDocAnteriorEmissor, "id_cte", documento.id_cte);
  // Without the issuer there is no group to hold the documents: none is written.
  if (emissor->IsEmpty()) return;
  rtl::TStringList& linhas = *documento.CTe;
  emissor->First();
  linhas.Add("incluiremiDocAnt");
  adicionarCamposTx2(linhas, *emissor);
  // Written before the closing "salvaremiDocAnt" line so that the previous documents nest inside
  // their issuer's group.
  Grupos(linhas, consultas_.Abrir(sql::kCTeDocAnterior, "id_cte", documento.id_cte), "idDocAntEle");
  linhas.Add("salvaremiDocAnt");
}

void TGeradorTx2CTe::incluirMultimodalCTe(TCTe& documento) {
  Grupos(*documento.CTe, consultas_.Abrir(sql::kCTeDocMultimodal, "id_cte", documento.id_cte),
         "infCTeMultimodal");
}

void TGeradorTx2CTe::incluirComplementosCTe(TCTe& documento) {
  auto q = &consultas_.Abrir(sql::kCTeComplemento, "id_cte", documento.id_cte);
  for (q->First(); !q->Eof(); q->Next()) {
    documento.CTe->Add("incluirinfCTeComp");
    adicionarCamposTx2(*documento.CTe, *q);
    documento.CTe->Add("salvarinfCTeComp");
    // The components follow their complement's group, outside it.
    const double complemento = q->FieldByName("id_cte_complemento")->AsFloat();
    // A complement without an id reads as 0 and gets no component lookup. The components are
    // selected by the complement's id, not by that of the CT-e being built.
    if (complemento > 0) incluirComponentesComplementoCTe(documento, complemento);
  }
}

void TGeradorTx2CTe::incluirComponentesComplementoCTe(TCTe& documento, double idComplemento) {
  Grupos(*documento.CTe, consultas_.Abrir(sql::kCTeComplementoCompPrest, "id_cte_complemento", idComplemento),
         "compComp");
}

void TGeradorTx2CTe::incluirValePedagioCTe(TCTe& documento) {
  Grupos(*documento.CTe, consultas_.Abrir(sql::kCTeValePedagio, "id_cte", documento.id_cte), "valePed");
}

void TGeradorTx2CTe::incluirVeiculosCTe(TCTe& documento) {
  auto q = &consultas_.Abrir(sql::kCTeVeiculos, "id_cte", documento.id_cte);
  // From layout 3.00 on a vehicle is an observation (its plate).
  for (q->First(); !q->Eof(); q->Next()) {
    // The filled observation column decides the group row by row, so this code does not test the
    // layout version itself; the drivers follow the same rule.
    const std::string grupo = q->FieldByName("xCampo_89")->IsNull() ? "veic" : "ObsCont";
    documento.CTe->Add("incluir" + grupo);
    adicionarCamposTx2(*documento.CTe, *q);
    documento.CTe->Add("salvar" + grupo);
  }
}

void TGeradorTx2CTe::incluirMotoristasCTe(TCTe& documento) {
  auto q = &consultas_.Abrir(sql::kCTeMotoristas, "id_cte", documento.id_cte);
  for (q->First(); !q->Eof(); q->Next()) {
    const std::string grupo = q->FieldByName("xCampo_89")->IsNull() ? "moto" : "ObsCont";
    documento.CTe->Add("incluir" + grupo);
    adicionarCamposTx2(*documento.CTe, *q);
    documento.CTe->Add("salvar" + grupo);
  }
}

bool TGeradorTx2CTe::gravarTx2CTe(const TCTe& documento) {
  // A record whose list was never created passes an empty text here instead of dereferencing a
  // null pointer.
  return gravarTextoTx2(alias_, "UPDATE KORDA_FIS.cte SET arquivo_tx2 = :tx2 WHERE id_cte = :id", documento.id_cte,
                        documento.CTe ? documento.CTe->Text() : std::string(), log_,
                        "Problemas ao gravar o arquivo TX2 do CTe");
}

void TGeradorTx2CTe::adicionarEmailTx2CTe(TCTe& documento) {
  // Reads the parties once with a flag for having a billing address, then fetches the addresses
  // party by party. The flag's subquery filters exactly as the address query does, so a party that
  // passes the flag has at least one address to add.
  db::TQuery q(alias_);
  q.SQL.Add(
      "SELECT p.papel, p.id_entidade, e.nome,\n"
      "       (SELECT MAX(m.id_entidade_email) FROM KORDA_VEN.ENTIDADE_EMAIL m WHERE m.id_entidade = p.id_entidade\n"
      "           AND m.tipo_mail = 'FA' AND TRIM(m.email) IS NOT NULL) tem_email\n"
      "  FROM KORDA_FIS.CTE_PARTICIPANTE p\n"
      "  LEFT JOIN KORDA_VEN.ENTIDADE e ON e.id_entidade = p.id_entidade\n"
      " WHERE p.id_cte = :id_cte AND p.papel <> 'EMIT' AND p.id_entidade IS NOT NULL");
  q.ParamByName("id_cte").SetAsFloat(documento.id_cte);
  q.Open();
  db::TQuery emails(alias_);
  emails.SQL.Add(
      "SELECT TRIM(m.email) email FROM KORDA_VEN.ENTIDADE_EMAIL m\n"
      " WHERE m.id_entidade = :id_entidade AND m.tipo_mail = 'FA' AND TRIM(m.email) IS NOT NULL\n"
      " ORDER BY m.id_entidade_email");
  std::string para;
  for (const TParte& parte : kPartes) {
    // A role the CT-e does not use is skipped silently; only a party that is present but has no
    // billing address is logged.
    if (!q.Locate("PAPEL", rtl::Variant(std::string(parte.papel)))) continue;
    if (q.FieldByName("tem_email")->IsNull()) {
      log_.exibirLog(std::string("Email não enviado ao ") + parte.nome, ui::clRed);
      log_.exibirLog("Cadastre um e-mail do tipo Faturamento (FA) na aba E-mail do cadastro da entidade.", ui::clRed);
      log_.exibirLog(std::string(parte.nome) + ": " + Texto(q, "id_entidade") + " - " + Texto(q, "nome"), ui::clRed);
      continue;
    }
    // The query must be closed before the next party's id is bound, since opening a query that is
    // still open would keep the previous party's rows.
    emails.Close();
    emails.ParamByName("id_entidade").SetAsFloat(q.FieldByName("id_entidade")->AsFloat());
    for (emails.Open(); !emails.Eof(); emails.Next())
      para += (para.empty() ? "" : ",") + emails.FieldByName("email")->AsString();
  }
  // Written even when no address was found, so in server mode the text always ends with this line,
  // possibly with nothing after the equals sign.
  documento.CTe->Add("emaildestinatario=" + para);
}

bool TGeradorTx2CTe::validarCTe(const std::string& identificacao, double idCte, std::vector<std::string>* achados) {
  TConsultasTx2::TFecha fechaConsultas(consultas_);
  bool valido = true;
  // Findings go through this one lambda, which logs the text, collects it when asked and turns the
  // result false. `valido` doubles as the "first finding" mark, so it has to be tested before it
  // is cleared.
  auto achado = [&](const std::string& texto) {
    // One empty red line sets the findings of this CT-e apart.
    if (valido) log_.exibirLog("", ui::clRed);
    valido = false;
    log_.exibirLog(texto, ui::clRed);
    if (achados) achados->push_back(texto);
  };
  const std::string erro = "ERRO TAG CTe " + identificacao;

  auto veiculos = &consultas_.Abrir(sql::kCTeVeiculos, "id_cte", idCte);
  // Logged directly and not as a finding, so a CT-e without vehicles still passes.
  if (veiculos->IsEmpty())
    log_.exibirLog("ERRO CTE: " + identificacao + ". É necessário informar um veículo.", ui::clBlack);
  for (veiculos->First(); !veiculos->Eof(); veiculos->Next()) {
    const std::string placa = Texto(*veiculos, "placa_334");
    // Counts characters, not bytes or the numeric value: "100000" has six and passes, "1000000"
    // has seven and is reported.
    if (rtl::Utf8ToCodePoints(Texto(*veiculos, "capKG_336")).size() > 6)
      achado(erro + ".O campo Capacidade (KG) do Veículo " + placa + " ultrapassou 6 caracteres.");
    if (!ufValida(Texto(*veiculos, "uf_342")))
      achado(erro + ".O campo UF Placa do Veículo " + placa + " está incorreto.");
    if (!ufValida(Texto(*veiculos, "UF_349")))
      achado(erro + ".O campo UF do Proprietário do Veículo " + placa + " está incorreto.");
  }

  TCabecalho cabecalho = cabecalhoDoCTe(idCte);
  // The check only reads ICMS fields, so the main query is opened with a null hash.
  cabecalho.hash.clear();
  db::TQuery* q = cabecalho.existe ? abrirCabecalho(idCte, cabecalho) : nullptr;
  // Without a main row the ICMS checks are skipped and the result rests on the vehicles alone; the
  // build then stops such a CT-e because it yields no key.
  if (q && !q->IsEmpty()) {
    db::TQuery& cte = *q;
    const std::string kBase = ".O campo Base de Cálculo ICMS deverá ser preenchido.";
    const std::string kAliquota = ".O campo Alíquota ICMS deverá ser preenchido.";
    const std::string kValor = ".O campo Valor Imposto ICMS deverá ser preenchido.";
    // Tests for an empty text only, so a value of "0.00" counts as filled in.
    auto exige = [&](const char* campo, const std::string& texto) {
      if (Texto(cte, campo).empty()) achado(erro + texto);
    };
    // Each of the three ICMS sets is checked only when its own CST column is filled, so a CT-e
    // with none of them asks for no ICMS values.
    if (!Texto(cte, "cst_609").empty()) {
      exige("vBC_610", kBase);
      exige("pICMS_611", kAliquota);
      exige("vICMS_612", kValor);
    }
    if (!Texto(cte, "cst_613").empty()) {
      const std::string reducao = Texto(cte, "pRedBC_614");
      // Unlike the other values the reduction may not be zero: with cst_613 filled, "0.00" is
      // reported just like an empty text.
      if (reducao.empty() || reducao == "0.00") achado(erro + ".O campo Alíquota Redução ICMS deverá ser preenchido.");
      exige("vBC_615", kBase);
      exige("pICMS_616", kAliquota);
      exige("vICMS_617", kValor);
    }
    if (!Texto(cte, "cst_619").empty()) {
      exige("vBCSTRet_620", kBase);
      exige("vICMSSTRet_621", kValor);
      exige("pICMSSTRet_622", kAliquota);
    }
  }
  return valido;
}

bool TGeradorTx2CTe::montarTx2EnvioCTe(TCTe& documento, const std::string& identificacao, rtl::TStringList& lote) {
  if (!validarCTe(identificacao, documento.id_cte)) return false;
  gerarTx2CTe(documento);
  // The batch is touched last, so a build that raises leaves it as it was. The lines are copied
  // in, and the document keeps its own list.
  lote.AddStrings(*documento.CTe);
  return true;
}

}  // namespace Edoc
