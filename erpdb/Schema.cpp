/*
 * Builds and opens the demo ERP database: it emulates the Oracle packages in a catalog, runs the
 * DDL and update scripts, inserts the demo rows and prepares a session. OpenDemoDatabase drives
 * the whole path: packages, connection, schema and seed where the schema is absent, updates,
 * session set-up, then the user check. The emulated routines keep their state in variables of the
 * calling session, so a company set in one session does not reach another. The catalog goes with
 * the database path and must hold the role password before SET ROLE is sent, so both opening
 * functions register the packages first.
 */
#include "erpdb/Schema.h"
#include "erpdb/PacotesForms.h"
#include "erpdb/PacotesItens.h"
#include "erpdb/PacotesNotas.h"
#include "erpdb/SeedBoletos.h"
#include "erpdb/SeedEventosEdoc.h"
#include "erpdb/SeedNotas.h"
#include "erpdb/SeedPedidos.h"
#include "erpdb/SeedExpedicao.h"
#include "erpdb/SeedCupomSat.h"
#include "erpdb/SeedCupomNFCe.h"
#include "erpdb/SeedCupomServidor.h"
#include "erpdb/PacotesPdv.h"
#include "erpdb/SeedImpressao.h"
#include "erpdb/PacotesCertificados.h"
#include "erpdb/PacotesEdocNativo.h"
#include "erpdb/PacotesEnvioNFe.h"
#include "erpdb/PacotesCTeMDFe.h"
#include "erpdb/PacotesPedido.h"
#include "erpdb/PacotesExpedicao.h"
#include "erpdb/PacotesRegBoleto.h"
#include "erpdb/PacotesPosFaturamento.h"
#include "erpdb/PacotesImpressao.h"
#include "erpdb/SeedCertificados.h"
#include "erpdb/SeedViagens.h"
#include "erpdb/SeedSmp.h"
#include "erpdb/SeedViagemLegada.h"
#include "erpdb/SeedItens.h"
#include "erpdb/SeedRamos.h"
#include "erpdb/SeedNFeTx2.h"
#include "erpdb/SeedEnvioNFe.h"
#include "erpdb/SeedCTeMDFe.h"
#include "erpdb/SeedEmailTransporte.h"
#include "erpdb/SeedMDFeEnvio.h"

#include <cstdlib>
#include <filesystem>

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/SqlExecutor.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace erpdb {
namespace {

using db::CallContext;
using db::ParamDir;
using db::Routine;
using rtl::Variant;

// Session variable shared by SET_EMPRESA and GET_EMPRESA; both must use this one key, or the
// company chosen at login would not be read back.
const char* kCompanyVar = "KORDA.PKG_KORDA.EMPRESA";
// Session variable the two PKG_RPL routines write: 1 after enabling, 0 after disabling.
const char* kReplicationVar = "KORDA.PKG_RPL.REPLICATION_MODE";

Variant Proc(CallContext&) { return Variant::Null(); }

}  // namespace

// Reads the environment at each call and treats an empty variable like an unset one.
// OpenDemoDatabase needs the value twice, to register the role and again in SetupSession, so the
// variable must not change in between or the two passwords differ.
std::string RolePasswordSetting() {
  const char* v = std::getenv("KORDA_ROLE_PASSWORD");
  // The demo database's default; real installations set KORDA_ROLE_PASSWORD.
  return v && *v ? v : "KORDADEMO0ROLE0PASSWORD000001";
}

// Fills the catalog of one database path. OpenDemoDatabase and OpenSession both call it, so it
// runs again for a path whose catalog is already filled and must stay repeatable.
void RegisterPackages(db::Catalog& c, const std::string& rolePassword) {
  for (const char* s : {"KORDA", "KORDA_FIS", "KORDA_VEN", "KORDA_MAT", "KORDA_FIN", "KORDA_NFE", "KORDA_PDV",
                        "KORDA_PCP", "KORDA_PEC", "KORDA_RH", "KORDA_FRO", "KORDA_USER"})
    c.AddSchema(s);
  // KORDA_USER is in the schema list and is also the application role; SET ROLE in SetupSession
  // and OpenSession has to give the password stored here.
  c.SetRolePassword("KORDA_USER", rolePassword);
  // Current company of the session: SET_EMPRESA writes it, GET_EMPRESA reads it.
  c.Register(Routine{"KORDA.PKG_KORDA.SET_EMPRESA", {{"P_EMPRESA", ParamDir::In}}, false, false, [](CallContext& x) {
                       // An empty argument stores NULL, which means no single company:
                       // SessionSummary then shows company 0 and the text for all companies. A
                       // number is kept as a float, 2 as 2.0.
                       x.session.vars[kCompanyVar] =
                           x.Arg(0).IsNullOrEmpty() ? Variant::Null() : Variant(x.Arg(0).AsFloat());
                       return Variant::Null();
                     }});
  c.Register(Routine{"KORDA.PKG_KORDA.GET_EMPRESA", {}, true, false, [](CallContext& x) {
                       Variant v = x.session.Var(kCompanyVar);
                       // NULL goes back unchanged; otherwise the stored float becomes an integer,
                       // so 1.0 is answered as 1.
                       return v.IsNullOrEmpty() ? v : Variant(static_cast<std::int64_t>(v.AsFloat()));
                     }});
  c.Register(
      Routine{"KORDA.PKG_KORDA.GET_USUARIO", {}, true, false, [](CallContext& x) { return Variant(x.session.user); }});
  // Access rights of the screens: 1 = denied. The stand-in denies nothing.
  for (const char* n : {"KORDA.PKG_KORDA.NO_INSERT", "KORDA.PKG_KORDA.NO_UPDATE", "KORDA.PKG_KORDA.NO_DELETE"})
    c.Register(Routine{n, {{"P_FORM", ParamDir::In}}, true, false, [](CallContext&) { return Variant(0); }});
  // Translation of a database message: the text registered for its ORA code, else NULL.
  c.Register(Routine{"KORDA.PKG_ERRO.MENSAGEM_PKG", {{"P_MENSAGEM", ParamDir::In}}, true, false, [](CallContext& x) {
                       std::string msg = rtl::VarToStr(x.Arg(0));
                       auto p = msg.find("ORA-");
                       // A code takes nine characters, ORA- and five digits. From "ORA-02292:
                       // integrity constraint" the lookup key is ORA-02292; a message without a
                       // code, or cut off inside it, gives NULL. Only the first code in the
                       // message counts.
                       if (p == std::string::npos || p + 9 > msg.size()) return Variant::Null();
                       auto rows = x.sql.Select("SELECT MENSAGEM FROM KORDA.MENSAGEM_ERRO WHERE CODIGO_ERRO = :1",
                                                {Variant(msg.substr(p, 9))});
                       return rows.empty() ? Variant::Null() : rows[0][0];
                     }});
  c.Register(Routine{"KORDA.SET_NLS_PARAMETERS", {}, false, false, [](CallContext& x) {
                       // Replaces the session's NLS settings as a whole, so anything set in them
                       // earlier is lost.
                       x.session.nls = db::NlsSettings::Brazilian();
                       return Variant::Null();
                     }});
  c.Register(Routine{"KORDA.PKG_RPL.ENABLE_REPLICATION_MODE", {}, false, false, [](CallContext& x) {
                       x.session.vars[kReplicationVar] = Variant(1);
                       return Variant::Null();
                     }});
  c.Register(Routine{"KORDA.PKG_RPL.DISABLE_REPLICATION_MODE", {}, false, false, [](CallContext& x) {
                       x.session.vars[kReplicationVar] = Variant(0);
                       return Variant::Null();
                     }});
  // 1 when the user may see the company: the schema owner always, others by KORDA.USUARIO_EMPRESA.
  c.Register(Routine{"KORDA.PERMISSAO_EMPRESA", {{"P_EMPRESA", ParamDir::In}}, true, false, [](CallContext& x) {
                       // The owner needs no row. By the rows of SeedDemo, DEMO gets 1 for company
                       // 1 and 0 for company 2, as it is linked to the first one only.
                       if (x.session.user == "KORDA") return Variant(1);
                       auto rows = x.sql.Select(
                           "SELECT COUNT(*) FROM KORDA.USUARIO_EMPRESA WHERE USERNAME = :1 AND CODIGO_EMPRESA = :2",
                           {Variant(x.session.user), x.Arg(0)});
                       return Variant(!rows.empty() && rows[0][0].AsInteger() > 0 ? 1 : 0);
                     }});
  // Legend of a document state for the screens: description and colour name.
  c.Register(Routine{"KORDA_NFE.DESCRICAO_SITUACAO_TELAS",
                     {{"SITUACAO", ParamDir::InOut}, {"COR_LABEL", ParamDir::Out}},
                     false,
                     false,
                     [](CallContext& x) {
                       auto rows = x.sql.Select(
                           "SELECT DESCRICAO, COR_LABEL FROM KORDA_NFE.SITUACAO_TELA WHERE CODIGO = :1", {x.Arg(0)});
                       // An unknown code raises ORA-01403, as a PL/SQL SELECT INTO does when it
                       // finds no row.
                       if (rows.empty()) db::RaiseOra(1403, "no data found");
                       // The first argument goes in and out: the code 'A' enters, 'Emitida'
                       // replaces it and 'clGreen' goes to the second. The query must therefore
                       // have read the code before this assignment.
                       x.args[0] = rows[0][0];
                       x.args[1] = rows[0][1];
                       return Variant::Null();
                     }});
  c.Register(Routine{"KORDA_NFE.DESCRICAO_SITUACAO",
                     {{"P_SITUACAO", ParamDir::In}, {"P_TIPO", ParamDir::In}},
                     true,
                     false,
                     [](CallContext& x) {
                       auto rows =
                           x.sql.Select("SELECT DESCRICAO FROM KORDA_NFE.SITUACAO_TELA WHERE CODIGO = :1", {x.Arg(0)});
                       // Unlike DESCRICAO_SITUACAO_TELAS, an unknown state raises no error here:
                       // its code is answered in place of a description.
                       return rows.empty() ? x.Arg(0) : rows[0][0];
                     }});
  c.Register(Routine{"KORDA_VEN.PKG_PRODUTO_ORIGEM_COMBUSTIVEL.PRODUTO_TRIBUTACAO_MONOFASICA",
                     {{"P_SEQUENCIAL_PRODUTO", ParamDir::In}, {"P_TIPO", ParamDir::In}},
                     true,
                     false,
                     [](CallContext& x) {
                       auto rows = x.sql.Select(
                           "SELECT NVL(TRIBUTACAO_MONOFASICA, 0) FROM KORDA_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = :1",
                           {x.Arg(0)});
                       // Two cases stay apart: a known product with no value set gives 0 through
                       // NVL, an unknown product gives NULL.
                       return rows.empty() ? Variant::Null() : rows[0][0];
                     }});
  // Each of these adds the routines of its own area to the same catalog, such as
  // PKG_HISTORICO_REGBOLETO.INSERIR_LOG from RegisterPacotesRegBoleto.
  RegisterPacotesNotas(c);
  RegisterPacotesItens(c);
  RegisterPacotesForms(c);
  RegisterPacotesCertificados(c);
  RegisterPacotesRegBoleto(c);
  RegisterPacotesEdocNativo(c);
  RegisterPacotesCTeMDFe(c);
  RegisterPacotesPedido(c);
  RegisterPacotesExpedicao(c);
  RegisterPacotesPdv(c);
  RegisterPacotesEnvioNFe(c);
  RegisterPacotesPosFaturamento(c);
  RegisterPacotesImpressao(c);
  (void)Proc;
}

namespace {

// The scripts as one script in one transaction (the caller's, when one is open): a failure leaves
// nothing half done behind.
void RunScripts(db::TDatabase& d, const std::vector<std::pair<std::string, std::string>>& scripts) {
  std::string all;
  for (auto& [name, text] : scripts) {
    all += text;
    // The newline keeps a script that ends without one from running into the next, for instance
    // when its last line is a comment.
    all += "\n";
  }
  auto& c = d.Connection();
  // A transaction already open belongs to the caller. In that case nothing is committed or rolled
  // back here; an exception goes on to the caller, who decides about the whole of its work.
  bool own = !c.InTransaction();
  if (own) c.StartTransaction();
  try {
    c.ExecuteScript(all);
  } catch (...) {
    if (own) c.Rollback();
    throw;
  }
  if (own) c.Commit();
}

}  // namespace

// One script: the implicit conversions are installed once, after the last table.
void CreateSchema(db::TDatabase& d) { RunScripts(d, DdlScripts()); }

// OpenDemoDatabase calls this after the seed transaction has ended, so there the scripts get a
// transaction of their own and commit it.
void ApplyUpdates(db::TDatabase& d) { RunScripts(d, UpdateScripts()); }

bool HasSchema(db::TDatabase& d) {
  // The schema is there when its company table answers.
  db::TQuery q(d.DatabaseName());
  // The condition 1 = 0 keeps the query from counting rows; opening it still needs the table, and
  // that is all that is tested. The count itself is not looked at.
  q.SQL.Add("SELECT COUNT(*) N FROM KORDA_FIS.EMPRESA WHERE 1 = 0");
  try {
    q.Open();
  } catch (const db::EDBEngineError& e) {
    // 942 is Oracle's "table or view does not exist". Any other error is passed on, because
    // answering false for it would make OpenDemoDatabase create the schema over an existing one.
    if (e.ErrorCode() == 942) return false;
    throw;
  }
  return true;
}

// Inserts the rows other demo data leans on, such as companies 1 and 2 and the users that
// OpenDemoDatabase checks at login. These are plain inserts with fixed keys, meant for an empty
// schema, and the caller holds the transaction.
void SeedDemo(db::TDatabase& d) {
  const char* seed[] = {
      "INSERT INTO KORDA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_EMPRESA, UF, CIDADE, CGC, RAMO_ATIVIDADE, "
      "EXIGE_BENEFICIO_FISCAL_ICMS) VALUES (1, 'Frigorífico Demonstração Ltda', 'Frigo Demo', 'MS', 'Campo Grande', "
      "'12.345.678/0001-95', 'Frigorífico', 0)",
      "INSERT INTO KORDA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_EMPRESA, UF, CIDADE, CGC, RAMO_ATIVIDADE, "
      "EXIGE_BENEFICIO_FISCAL_ICMS) VALUES (2, 'Frigorífico Demonstração Filial', 'Frigo Filial', 'MT', 'Cuiabá', "
      "'12.345.678/0002-76', 'Frigorífico', 0)",
      "INSERT INTO KORDA.USUARIO (USERNAME, NOME) VALUES ('KORDA', 'Administrador')",
      "INSERT INTO KORDA.USUARIO (USERNAME, NOME) VALUES ('DEMO', 'Usuário de demonstração')",
      "INSERT INTO KORDA.USUARIO_EMPRESA (USERNAME, CODIGO_EMPRESA) VALUES ('DEMO', 1)",
      "INSERT INTO KORDA_RH.FUNCIONARIO (USERNAME, NOME, CTE_PERMITIR_FATURAR) VALUES ('DEMO', 'Usuário de "
      "demonstração', 1)",
      // A user who may see the invoices but not change them.
      "INSERT INTO KORDA.USUARIO (USERNAME, NOME) VALUES ('CONSULTA', 'Usuário de consulta')",
      "INSERT INTO KORDA.USUARIO_EMPRESA (USERNAME, CODIGO_EMPRESA) VALUES ('CONSULTA', 1)",
      "INSERT INTO KORDA_RH.FUNCIONARIO (USERNAME, NOME, CTE_PERMITIR_FATURAR) VALUES ('CONSULTA', 'Usuário de "
      "consulta', 0)",
      "INSERT INTO KORDA.PERMISSAO_USUARIO (USERNAME, FORM, ACAO, PERMITE) VALUES ('CONSULTA', "
      "'F_NotasFiscaisDetalhe', "
      "'update', 0)",
      "INSERT INTO KORDA.CONFIG_KORDA (ATIVA_LOG_AUDITORIA, VERSAO_SISTEMA) VALUES (0, '1.0')",
      "INSERT INTO KORDA.PARAMETERS (NAME, VALUE) VALUES ('korda_demo', 'demo')",
      "INSERT INTO KORDA.MENSAGEM_ERRO (CODIGO_ERRO, MENSAGEM) VALUES ('ORA-00001', 'Registro já cadastrado.')",
      "INSERT INTO KORDA.MENSAGEM_ERRO (CODIGO_ERRO, MENSAGEM) VALUES ('ORA-02292', 'Registro possui dependentes e não "
      "pode ser excluído.')",
  };
  for (const char* s : seed) d.Execute(s);
  // What the error window shows for the database errors the screens may meet.
  const std::pair<const char*, const char*> mensagens[] = {
      {"ORA-00054", "Registro em uso por outro usuário. Aguarde alguns instantes e tente novamente."},
      {"ORA-00060", "Dois usuários tentaram alterar os mesmos registros ao mesmo tempo. Tente novamente."},
      {"ORA-00900", "Comando SQL inválido."},
      {"ORA-00904", "Campo ou função inexistente no banco de dados."},
      {"ORA-00942", "Tabela ou visão inexistente no banco de dados."},
      {"ORA-01400", "Campo obrigatório não informado."},
      {"ORA-01403", "Nenhum registro encontrado."},
      {"ORA-01438", "Valor maior que o permitido para o campo."},
      {"ORA-01476", "Divisão por zero."},
      {"ORA-01722", "Número inválido."},
      {"ORA-01830", "Data em formato inválido."},
      {"ORA-01843", "Mês inválido."},
      {"ORA-01847", "Dia do mês inválido."},
      {"ORA-01861", "Data em formato inválido."},
      {"ORA-02290", "Valor não permitido para o campo."},
      {"ORA-02291", "Registro relacionado não encontrado."},
      {"ORA-06550", "Rotina do banco de dados inexistente ou inválida."},
      {"ORA-12899", "Texto maior que o permitido para o campo."},
  };
  // ORA-00001 and ORA-02292 are in the first list and therefore not in this one, so each code gets
  // one row. A code must be written with its five digits, as MENSAGEM_PKG compares all nine
  // characters.
  for (auto [codigo, mensagem] : mensagens) {
    db::ExecParams p{{"codigo", db::BindValue{Variant(std::string(codigo)), data::ftString}, ParamDir::In},
                     {"mensagem", db::BindValue{Variant(std::string(mensagem)), data::ftString}, ParamDir::In}};
    d.Execute("INSERT INTO KORDA.MENSAGEM_ERRO (CODIGO_ERRO, MENSAGEM) VALUES (:codigo, :mensagem)", p);
  }
  const char* sessao[] = {
      "INSERT INTO KORDA_MAT.ESTADO (UF, DESCRICAO, CODIGO_REGIAO_UF) VALUES ('MS', 'Mato Grosso do Sul', 'CO')",
      "INSERT INTO KORDA_MAT.ESTADO (UF, DESCRICAO, CODIGO_REGIAO_UF) VALUES ('MT', 'Mato Grosso', 'CO')",
      "INSERT INTO KORDA_MAT.ESTADO (UF, DESCRICAO, CODIGO_REGIAO_UF) VALUES ('SP', 'São Paulo', 'SE')",
      "INSERT INTO KORDA_NFE.SITUACAO_TELA (CODIGO, DESCRICAO, COR_LABEL) VALUES ('E', 'Em Emissão', 'clWindowText')",
      "INSERT INTO KORDA_NFE.SITUACAO_TELA (CODIGO, DESCRICAO, COR_LABEL) VALUES ('A', 'Emitida', 'clGreen')",
      "INSERT INTO KORDA_NFE.SITUACAO_TELA (CODIGO, DESCRICAO, COR_LABEL) VALUES ('C', 'Cancelada', 'clRed')",
      "INSERT INTO KORDA_NFE.SITUACAO_TELA (CODIGO, DESCRICAO, COR_LABEL) VALUES ('R', 'Denegada', 'clMaroon')",
      "INSERT INTO KORDA_NFE.SITUACAO_TELA (CODIGO, DESCRICAO, COR_LABEL) VALUES ('D', 'Em Digitação', 'clWindowText')",
      "INSERT INTO KORDA.KORDA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*USER NAME', 'DEMO', 1)",
      "INSERT INTO KORDA.KORDA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*DEFAULT COMPANY', '1', 2)",
      "INSERT INTO KORDA.KORDA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*LANGUAGE', '1', 3)",
  };
  // The state legends among these rows are what DESCRICAO_SITUACAO and DESCRICAO_SITUACAO_TELAS
  // look up; a new state code needs a row here to get a description and a colour.
  for (const char* s : sessao) d.Execute(s);
}

// Takes three steps on a database that is already open: role, NLS settings, company. What the last
// step stores is what GET_EMPRESA and SessionSummary read afterwards.
void SetupSession(db::TDatabase& d) {
  db::ExecParams none;
  db::ExecParams role;
  std::string pwd = RolePasswordSetting();
  // The password travels as the statement text, as Oracle wants it; it is never logged.
  d.Execute(db::SetRoleSql("KORDA_USER", pwd), none);
  d.Execute("BEGIN KORDA.SET_NLS_PARAMETERS; END;", none);
  db::ExecParams p{{"empresa", db::BindValue{Variant(1.0), data::ftFloat}, ParamDir::In}};
  std::string company = d.Params.Values("DEFAULT COMPANY");
  double v = 1;
  // An empty or unreadable DEFAULT COMPANY selects company 1; v is set back to 1 since a failed
  // conversion may have changed it. The text "2" gives 2.0, and "0" is a valid number that
  // SessionSummary shows as all companies.
  if (!company.empty() && !rtl::TextToFloat(company, v)) v = 1;
  p[0].bind.value = Variant(v);
  d.Execute("BEGIN KORDA.PKG_KORDA.SET_EMPRESA(:empresa); END;", p);
}

std::unique_ptr<db::TDatabase> OpenDemoDatabase(const std::string& path, const std::string& alias,
                                                const std::string& user, const std::string& company) {
  RegisterPackages(*db::CatalogFor(path), RolePasswordSetting());
  // Has to be asked before Open, which may create the file. HasSchema covers the other case, a
  // file that exists but holds no schema.
  bool fresh = !std::filesystem::exists(path);
  auto d = std::make_unique<db::TDatabase>(alias);
  d->Params.Add("SERVER NAME=" + path);
  d->Params.Add("USER NAME=" + user);
  d->Params.Add("DEFAULT COMPANY=" + company);
  d->Open();
  if (fresh || !HasSchema(*d)) {
    CreateSchema(*d);
    // The demo rows go in as one transaction: a new database file is seeded whole or not at all.
    auto& c = d->Connection();
    c.StartTransaction();
    try {
      // SeedDemo goes first, since it inserts the companies that other demo rows name;
      // SeedBoletos, for one, gives its receivables to company 1.
      SeedDemo(*d);
      SeedNotas(*d);
      SeedCertificados(*d);
      SeedViagens(*d);
      SeedSmp(*d);
      SeedViagemLegada(*d);
      SeedItens(*d);
      SeedBoletos(*d);
      SeedPedidos(*d);
      SeedEventosEdoc(*d);
      SeedNFeTx2(*d);
      SeedEnvioNFe(*d);
      SeedCTeMDFe(*d);
      SeedMDFeEnvio(*d);
      SeedEmailTransporte(*d);
      SeedExpedicao(*d);
      SeedCupomSat(*d);
      SeedCupomNFCe(*d);
      SeedCupomServidor(*d);
      SeedImpressao(*d);
      SeedRamosAtividade(*d);
    } catch (...) {
      // The rollback comes while d still holds the connection; the rethrow then ends the opening
      // and destroys d on the way out.
      c.Rollback();
      throw;
    }
    c.Commit();
  }
  // A database made by an earlier version gets what it lacks; a new one has it from its seed.
  ApplyUpdates(*d);
  SetupSession(*d);
  // What a login to the ERP checks: the user must be one the database knows.
  db::TQuery q(alias);
  q.SQL.Add("SELECT COUNT(*) USUARIO FROM KORDA.USUARIO WHERE USERNAME = USER");
  q.Open();
  // The schema owner is let in without a row, in any letter case. For another user a count of 0
  // ends the opening with an exception, and the database object goes with it.
  if (q.FieldByName("USUARIO")->AsInteger() == 0 && rtl::UpperCase(user) != "KORDA")
    throw rtl::Exception("Usuário " + user + " não cadastrado no banco " + path + ".");
  return d;
}

// Gives a bare driver connection that the caller owns. Only the role is enabled here; unlike
// SetupSession this sets neither NLS nor company, so a caller that needs them has to run those
// steps itself.
std::unique_ptr<db::DriverConnection> OpenSession(const std::string& path, db::ConnectParams params) {
  RegisterPackages(*db::CatalogFor(path), RolePasswordSetting());
  params["SERVER NAME"] = path;
  auto c = db::ConnectDriver("sqlite", params);
  db::ExecParams none;
  db::ExecuteSql(*c, "SET ROLE KORDA_USER IDENTIFIED BY " + RolePasswordSetting(), none);
  return c;
}

std::string SessionSummary(db::TDatabase& d) {
  db::ExecParams none;
  // The join is an outer one so that the single row of dual survives when the company is NULL or
  // has no record; with an inner join Fetch would find nothing and the exception below would be
  // thrown.
  auto cur = db::OpenSql(d.Connection(),
                         "select sysdate, user, korda.pkg_korda.get_empresa, e.razao_social from dual "
                         "left join korda_fis.empresa e on e.codigo_empresa = korda.pkg_korda.get_empresa",
                         none);
  std::vector<Variant> row;
  if (!cur->Fetch(row)) throw data::EDatabaseError("a sessão não respondeu");
  double empresa = row[2].IsNullOrEmpty() ? 0 : row[2].AsFloat();
  // A NULL company counts as 0 and takes the text for all companies. A company number without a
  // record keeps its number and gets an empty name.
  std::string nome = empresa <= 0 ? "<Todas>" : rtl::AnsiUpperCase(row[3].IsNullOrEmpty() ? "" : row[3].AsString());
  return "Servidor: " + rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", row[0].AsFloat()) +
         " | Usuário: " + row[1].AsString() + " | Empresa: " + rtl::FloatToStr(empresa) + " - " + nome;
}

}  // namespace erpdb
