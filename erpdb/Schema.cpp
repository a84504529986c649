#include "erpdb/Schema.h"
#include "erpdb/PacotesForms.h"
#include "erpdb/PacotesNotas.h"
#include "erpdb/SeedNotas.h"
#include "erpdb/SeedCertificados.h"

#include <cstdlib>
#include <filesystem>

#include "platform/db/DbError.h"
#include "platform/db/Query.h"

namespace erpdb {
namespace {

using db::CallContext;
using db::ParamDir;
using db::Routine;
using rtl::Variant;

const char* kCompanyVar = "KORDA.PKG_KORDA.EMPRESA";
const char* kReplicationVar = "KORDA.PKG_RPL.REPLICATION_MODE";

Variant Proc(CallContext&) { return Variant::Null(); }

}  // namespace

std::string RolePasswordSetting() {
  const char* v = std::getenv("KORDA_ROLE_PASSWORD");
  // The demo database's default; real installations set KORDA_ROLE_PASSWORD.
  return v && *v ? v : "KORDADEMO0ROLE0PASSWORD000001";
}

void RegisterPackages(db::Catalog& c, const std::string& rolePassword) {
  c.SetRolePassword("KORDA_USER", rolePassword);
  // Current company of the session: SET_EMPRESA writes it, GET_EMPRESA reads it.
  c.Register(Routine{"KORDA.PKG_KORDA.SET_EMPRESA", {{"P_EMPRESA", ParamDir::In}}, false, false,
                     [](CallContext& x) {
                       x.session.vars[kCompanyVar] = x.Arg(0).IsNullOrEmpty() ? Variant::Null() : Variant(x.Arg(0).AsFloat());
                       return Variant::Null();
                     }});
  c.Register(Routine{"KORDA.PKG_KORDA.GET_EMPRESA", {}, true, false, [](CallContext& x) {
                       Variant v = x.session.Var(kCompanyVar);
                       return v.IsNullOrEmpty() ? v : Variant(static_cast<std::int64_t>(v.AsFloat()));
                     }});
  c.Register(Routine{"KORDA.PKG_KORDA.GET_USUARIO", {}, true, false,
                     [](CallContext& x) { return Variant(x.session.user); }});
  // Access rights of the screens: 1 = denied. The stand-in denies nothing.
  for (const char* n : {"KORDA.PKG_KORDA.NO_INSERT", "KORDA.PKG_KORDA.NO_UPDATE", "KORDA.PKG_KORDA.NO_DELETE"})
    c.Register(Routine{n, {{"P_FORM", ParamDir::In}}, true, false, [](CallContext&) { return Variant(0); }});
  // Translation of a database message: the text registered for its ORA code, else NULL.
  c.Register(Routine{"KORDA.PKG_ERRO.MENSAGEM_PKG", {{"P_MENSAGEM", ParamDir::In}}, true, false, [](CallContext& x) {
                       std::string msg = rtl::VarToStr(x.Arg(0));
                       auto p = msg.find("ORA-");
                       if (p == std::string::npos || p + 9 > msg.size()) return Variant::Null();
                       auto rows = x.sql.Select("SELECT MENSAGEM FROM KORDA.MENSAGEM_ERRO WHERE CODIGO_ERRO = :1",
                                                {Variant(msg.substr(p, 9))});
                       return rows.empty() ? Variant::Null() : rows[0][0];
                     }});
  c.Register(Routine{"KORDA.SET_NLS_PARAMETERS", {}, false, false, [](CallContext& x) {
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
                       if (x.session.user == "KORDA") return Variant(1);
                       auto rows = x.sql.Select(
                           "SELECT COUNT(*) FROM KORDA.USUARIO_EMPRESA WHERE USERNAME = :1 AND CODIGO_EMPRESA = :2",
                           {Variant(x.session.user), x.Arg(0)});
                       return Variant(!rows.empty() && rows[0][0].AsInteger() > 0 ? 1 : 0);
                     }});
  // Legend of a document state for the screens: description and colour name.
  c.Register(Routine{"KORDA_NFE.DESCRICAO_SITUACAO_TELAS",
                     {{"SITUACAO", ParamDir::InOut}, {"COR_LABEL", ParamDir::Out}}, false, false, [](CallContext& x) {
                       auto rows = x.sql.Select("SELECT DESCRICAO, COR_LABEL FROM KORDA_NFE.SITUACAO_TELA WHERE CODIGO = :1",
                                                {x.Arg(0)});
                       if (rows.empty()) db::RaiseOra(1403, "no data found");
                       x.args[0] = rows[0][0];
                       x.args[1] = rows[0][1];
                       return Variant::Null();
                     }});
  c.Register(Routine{"KORDA_NFE.DESCRICAO_SITUACAO", {{"P_SITUACAO", ParamDir::In}, {"P_TIPO", ParamDir::In}}, true, false,
                     [](CallContext& x) {
                       auto rows = x.sql.Select("SELECT DESCRICAO FROM KORDA_NFE.SITUACAO_TELA WHERE CODIGO = :1", {x.Arg(0)});
                       return rows.empty() ? x.Arg(0) : rows[0][0];
                     }});
  c.Register(Routine{"KORDA_VEN.PKG_PRODUTO_ORIGEM_COMBUSTIVEL.PRODUTO_TRIBUTACAO_MONOFASICA",
                     {{"P_SEQUENCIAL_PRODUTO", ParamDir::In}, {"P_TIPO", ParamDir::In}}, true, false, [](CallContext& x) {
                       auto rows = x.sql.Select(
                           "SELECT NVL(TRIBUTACAO_MONOFASICA, 0) FROM KORDA_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = :1", {x.Arg(0)});
                       return rows.empty() ? Variant::Null() : rows[0][0];
                     }});
  RegisterPacotesNotas(c);
  RegisterPacotesForms(c);
  (void)Proc;
}

void CreateSchema(db::TDatabase& d) {
  for (auto& [name, text] : DdlScripts()) d.Connection().ExecuteScript(text);
}

bool HasSchema(db::TDatabase& d) {
  db::TQuery q(d.DatabaseName());
  q.SQL.Add("SELECT COUNT(*) N FROM sqlite_master WHERE name = 'KORDA_FIS.EMPRESA'");
  q.Open();
  return q.FieldByName("N")->AsInteger() > 0;
}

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
      "INSERT INTO KORDA.USUARIO_EMPRESA VALUES ('DEMO', 1)",
      "INSERT INTO KORDA_RH.FUNCIONARIO (USERNAME, NOME, CTE_PERMITIR_FATURAR) VALUES ('DEMO', 'Usuário de demonstração', 1)",
      "INSERT INTO KORDA.CONFIG_KORDA (ATIVA_LOG_AUDITORIA, VERSAO_SISTEMA) VALUES (0, '1.0')",
      "INSERT INTO KORDA.PARAMETERS (NAME, VALUE) VALUES ('korda_demo', 'demo')",
      "INSERT INTO KORDA.MENSAGEM_ERRO VALUES ('ORA-00001', 'Registro já cadastrado.')",
      "INSERT INTO KORDA.MENSAGEM_ERRO VALUES ('ORA-02292', 'Registro possui dependentes e não pode ser excluído.')",
      "INSERT INTO KORDA_MAT.ESTADO VALUES ('MS', 'Mato Grosso do Sul', 'CO')",
      "INSERT INTO KORDA_MAT.ESTADO VALUES ('MT', 'Mato Grosso', 'CO')",
      "INSERT INTO KORDA_MAT.ESTADO VALUES ('SP', 'São Paulo', 'SE')",
      "INSERT INTO KORDA_NFE.SITUACAO_TELA VALUES ('E', 'Em Emissão', 'clWindowText')",
      "INSERT INTO KORDA_NFE.SITUACAO_TELA VALUES ('A', 'Emitida', 'clGreen')",
      "INSERT INTO KORDA_NFE.SITUACAO_TELA VALUES ('C', 'Cancelada', 'clRed')",
      "INSERT INTO KORDA_NFE.SITUACAO_TELA VALUES ('R', 'Denegada', 'clMaroon')",
      "INSERT INTO KORDA.KORDA_SESSION VALUES ('*BDE*USER NAME', 'DEMO', 1)",
      "INSERT INTO KORDA.KORDA_SESSION VALUES ('*BDE*DEFAULT COMPANY', '1', 2)",
      "INSERT INTO KORDA.KORDA_SESSION VALUES ('*BDE*LANGUAGE', '1', 3)",
  };
  for (const char* s : seed) d.Execute(s);
}

void SetupSession(db::TDatabase& d) {
  db::ExecParams none;
  db::ExecParams role;
  std::string pwd = RolePasswordSetting();
  // The password travels as the statement text, as Oracle wants it; it is never logged.
  d.Execute("SET ROLE KORDA_USER IDENTIFIED BY " + pwd, none);
  d.Execute("BEGIN KORDA.SET_NLS_PARAMETERS; END;", none);
  db::ExecParams p{{"empresa", db::BindValue{Variant(1.0), data::ftFloat}, ParamDir::In}};
  std::string company = d.Params.Values("DEFAULT COMPANY");
  char* end = nullptr;
  double v = company.empty() ? 1 : std::strtod(company.c_str(), &end);
  if (!company.empty() && (!end || *end)) v = 1;
  p[0].bind.value = Variant(v);
  d.Execute("BEGIN KORDA.PKG_KORDA.SET_EMPRESA(:empresa); END;", p);
}

std::unique_ptr<db::TDatabase> OpenDemoDatabase(const std::string& path, const std::string& alias) {
  RegisterPackages(*db::CatalogFor(path), RolePasswordSetting());
  bool fresh = !std::filesystem::exists(path);
  auto d = std::make_unique<db::TDatabase>(alias);
  d->Params.Add("SERVER NAME=" + path);
  d->Params.Add("USER NAME=DEMO");
  d->Params.Add("DEFAULT COMPANY=1");
  d->Open();
  if (fresh || !HasSchema(*d)) {
    CreateSchema(*d);
    SeedDemo(*d);
    SeedNotas(*d);
    SeedCertificados(*d);
  }
  SetupSession(*d);
  return d;
}

}  // namespace erpdb
