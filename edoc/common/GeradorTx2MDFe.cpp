/*
 * Turns one road manifest in the database into TX2 text, stores that text with the manifest, and
 * answers separately whether a document sits in a manifest that blocks its cancellation. A build
 * first settles which technical notes are in force, then the responsible's hash, then the main
 * group, whose key must exist before a line is written. The remaining groups follow in a fixed
 * sequence, appended to the same list, with documents nested in their town and averbações in their
 * insurance. The queries come from one shared store, so a builder serves one build at a time.
 */
#include "edoc/common/GeradorTx2MDFe.h"

#include <memory>
#include <utility>

#include "edoc/common/ConsultasTx2MDFe.h"
#include "edoc/common/GruposTx2.h"
#include "edoc/common/PagamentosTx2.h"
#include "edoc/common/ProgressoEdoc.h"
#include "edoc/common/TextoTx2.h"
#include "frame/U_KORDA.h"
#include "platform/data/Field.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace Edoc {

namespace {

// Sets the technical-note switches the query names.
void Notas(db::TQuery& q, const TNotasTecnicasMDFe& notas) {
  // A query need not name all three switches, so each is set only where the statement has it.
  for (const auto& [nome, ligada] : {std::pair<const char*, bool>{"NT_2021_001", notas.nt2021001},
                                     {"NT_2021_002", notas.nt2021002}, {"NT_2022_001", notas.nt2022001}})
    if (q.Params().FindParam(nome)) q.ParamByName(nome).SetAsInteger(ligada ? 1 : 0);
}

}  // namespace

// configuracao and log are kept by reference and must outlive the builder. consultas_ takes the
// member alias_, because the parameter has already been moved from; this relies on alias_ being
// declared before consultas_.
TGeradorTx2MDFe::TGeradorTx2MDFe(std::string alias, const IConfiguracaoTx2MDFe& configuracao, TLogProgresso& log,
                                 TOpcoesTx2MDFe opcoes)
    : alias_(std::move(alias)), configuracao_(configuracao), log_(log), opcoes_(std::move(opcoes)), consultas_(alias_) {
  // The first letter of the environment label; production when there is none.
  const std::string letra = opcoes_.ambiente.empty() ? std::string("P") : opcoes_.ambiente.substr(0, 1);
  // A label such as "homologação" is reduced to "H", the form the technical-note dates are asked
  // with.
  opcoes_.ambiente = rtl::UpperCase(letra);
}

rtl::TDateTime TGeradorTx2MDFe::vigenciaNotaTecnica(const std::string& codigo, const std::string& versao,
                                                     double idMdfe) {
  // One read gives both the company and the model; a manifest with no model counts as 58.
  db::TQuery* q = &consultas_.Abrir(
      "SELECT codigo_empresa, NVL(modelo, '58') modelo FROM KORDA_FIS.MDFE WHERE id_mdfe = :id_mdfe", "id_mdfe", idMdfe);
  if (q->IsEmpty()) return rtl::EncodeDate(2021, 1, 1);
  return dataVigenciaNotaTecnica(codigo, textoCampoTx2(*q, "modelo"), opcoes_.ambiente, versao,
                                 q->FieldByName("codigo_empresa")->AsFloat());
}

bool TGeradorTx2MDFe::notaTecnicaVigente(const std::string& codigo, const std::string& versao, double idMdfe) {
  return notaTecnicaEmVigor(vigenciaNotaTecnica(codigo, versao, idMdfe), U_KORDA::DataHoraServidor());
}

TNotasTecnicasMDFe TGeradorTx2MDFe::notasTecnicas(double idMdfe) {
  // The values fill the struct by position and all are bool, so a swapped order would still
  // compile and switch on the wrong note's groups.
  return {notaTecnica2021001Vigente(idMdfe), notaTecnicaVigente("2021.002", "1.02", idMdfe),
          notaTecnicaVigente("2022.001", "1.00", idMdfe)};
}

void TGeradorTx2MDFe::gerarTx2MDFe(TMDFe& documento, const std::string& lote) {
  gerarTx2MDFe(documento, lote, notasTecnicas(documento.id_mdfe));
}

void TGeradorTx2MDFe::gerarTx2MDFe(TMDFe& documento, const std::string& lote, const TNotasTecnicasMDFe& notas) {
  TConsultasTx2::TFecha fechaConsultas(consultas_);
  documento.MDFe = std::make_shared<rtl::TStringList>();
  rtl::TStringList& linhas = *documento.MDFe;
  const double id = documento.id_mdfe;
  // Binds the manifest and the note switches, then opens. The query returned still belongs to
  // consultas_, so callers must not delete it.
  auto Grupo = [&](const std::string& sql) -> db::TQuery* {
    db::TQuery& q = consultas_.Consulta(sql);
    q.ParamByName("id_mdfe").SetAsFloat(id);
    Notas(q, notas);
    q.Open();
    return &q;
  };

  // The technical responsible's hash is made of this manifest's own key.
  std::string hash;
  if (const std::string csrt = configuracao_.CSRT(); !csrt.empty()) {
    db::TQuery* q = &consultas_.Abrir(
                              "SELECT m.chave_acesso, NVL(p.envia_hash_resp_tecnico, 0) envia FROM KORDA_FIS.MDFE m "
                              "JOIN KORDA_NFE.PARAMETROS p ON p.codigo_empresa = m.codigo_empresa "
                              "WHERE m.id_mdfe = :id_mdfe",
                              "id_mdfe", id);
    const std::string chave = q->IsEmpty() ? std::string() : rtl::Trim(textoCampoTx2(*q, "chave_acesso"));
    // The key test comes first, so "envia" is not read when the manifest gave no row. Without a
    // CSRT, a key or the company's flag at 1, the hash stays empty and the main query receives
    // null.
    if (!chave.empty() && q->FieldByName("envia")->AsInteger() == 1) hash = hashCSRT(csrt, chave);
  }

  db::TQuery& principal = consultas_.Consulta(sql::kMDFe);
  principal.ParamByName("id_mdfe").SetAsFloat(id);
  if (hash.empty()) principal.ParamByName("hashCSRT").Clear();
  else principal.ParamByName("hashCSRT").SetAsString(hash);
  principal.Open();
  const std::string id3 = principal.IsEmpty() ? std::string() : textoCampoTx2(principal, "id_3");
  // id_3 carries a four-character prefix before the key: from 48 characters, the 44 starting at
  // position 4 are kept. Four characters or fewer give an empty key, which is refused below.
  documento.chave_acesso = id3.size() > 4 ? id3.substr(4, 44) : std::string();
  if (rtl::Trim(documento.chave_acesso).empty())
    throw rtl::Exception("Atenção! A Chave de acesso não foi gerada corretamente!");

  linhas.Add("incluirenviMDFe");
  linhas.Add("idLote=" + lote);
  linhas.Add("versao=3.00");
  adicionarCamposTx2(linhas, principal);
  linhas.Add("salvarenviMDFe");

  // The tag is the verb joined to the group name, as in "incluirinfPercurso"; the verbs are
  // parameters because some groups are spelled in upper case.
  auto grupos = [&](const std::string& sql, const std::string& grupo, const std::string& abre = "incluir",
                    const std::string& fecha = "salvar") {
    db::TQuery* q = Grupo(sql);
    adicionarGruposTx2(linhas, *q, abre + grupo, fecha + grupo);
  };
  grupos(sql::kMDFeMunicipioCarregamento, "infMunCarrega");
  grupos(sql::kMDFePercurso, "infPercurso");

  // Each unloading town holds its documents, model by model.
  db::TQuery* municipios = Grupo(sql::kMDFeMunicipioDescarga);
  struct TDocumentos {
    const char* sql;
    const char* grupo;
  };
  // The table's order is the order of the documents inside each town.
  static const TDocumentos kDocumentos[] = {
      {sql::kMDFeCTe, "infCTe"}, {sql::kMDFeCT, "infCT"}, {sql::kMDFeNFe, "infNFe"}, {sql::kMDFeNF, "infNF"}};
  for (municipios->First(); !municipios->Eof(); municipios->Next()) {
    linhas.Add("incluirinfMunDescarga");
    adicionarCamposTx2(linhas, *municipios);
    for (const TDocumentos& d : kDocumentos) {
      // These queries bypass Grupo and get only the manifest and the town; one that came to name a
      // note switch would need it bound here.
      db::TQuery& q = consultas_.Consulta(d.sql);
      q.ParamByName("id_mdfe").SetAsFloat(id);
      q.ParamByName("CODIGO_MUNICIPIO_IBGE").SetAsFloat(municipios->FieldByName("codigo_municipio_ibge")->AsFloat());
      q.Open();
      adicionarGruposTx2(linhas, q, std::string("incluir") + d.grupo, std::string("salvar") + d.grupo);
    }
    // The town closes only after its four document kinds, which keeps them inside it.
    linhas.Add("salvarinfMunDescarga");
  }

  grupos(sql::kMDFeLacre, "lacres");
  grupos(sql::kMDFeModalRodoviario, "Rodo");
  grupos(sql::kMDFeCiotRodoviario, "INFCIOT", "INCLUIR", "SALVAR");
  grupos(sql::kMDFeCondutor, "condutor");
  grupos(sql::MDFeReboque(), "veicReboque");
  grupos(sql::kMDFeValePedagio, "disp");
  grupos(sql::kMDFeContratante, "INFCONTRATANTE", "INCLUIR", "SALVAR");

  // Each insurance holds its averbações.
  db::TQuery* seguros = Grupo(sql::kMDFeSeguro);
  for (seguros->First(); !seguros->Eof(); seguros->Next()) {
    linhas.Add("incluirseg");
    adicionarCamposTx2(linhas, *seguros);
    // Averbações are looked up by the insurance's own id, not the manifest's, so each insurance
    // lists only its own.
    db::TQuery& averbacoes =
        consultas_.Abrir(sql::kMDFeAverbacao, "id_mdfe_seguro", seguros->FieldByName("id_mdfe_seguro")->AsFloat());
    adicionarGruposTx2(linhas, averbacoes, "INCLUIRNAVER", "SALVARNAVER");
    linhas.Add("salvarseg");
  }

  grupos(sql::kMDFeInfPag, "infPag");
  grupos(sql::kMDFeComp, "Comp");
  grupos(sql::kMDFeInfPrazo, "infPrazo");
  gravarTx2MDFe(documento);
}

bool TGeradorTx2MDFe::gravarTx2MDFe(const TMDFe& documento) {
  // A document with no list yet stores an empty text.
  return gravarTextoTx2(alias_, "UPDATE KORDA_FIS.MDFE SET ARQUIVO_TX2 = :tx2 WHERE ID_MDFE = :id", documento.id_mdfe,
                        documento.MDFe ? documento.MDFe->Text() : std::string(), log_,
                        "Problemas ao gravar o arquivo TX2 do MDFe");
}

bool possuiMDFeAtivo(double idNotaFiscal, double idCte, const std::string& alias) {
  db::TQuery q(alias);
  q.SQL.Add(sql::kMDFeDocumentos);
  q.ParamByName("id_nota_fiscal").SetAsFloat(idNotaFiscal);
  q.ParamByName("id_cte").SetAsFloat(idCte);
  q.Open();
  // Any manifest in force counts, not only the first one found.
  for (q.First(); !q.Eof(); q.Next()) {
    const std::string situacao = q.FieldByName("situacao_mdfe")->AsString();
    // States "C", "D" and then another letter give true; only "C" and "D", or no rows, give false.
    // An empty state also counts as in force.
    if (situacao != "D" && situacao != "C") return true;
  }
  return false;
}

}  // namespace Edoc
