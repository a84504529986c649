#include "host/EnvioNotificacoes.h"

#include <exception>
#include <filesystem>

#include "platform/db/Query.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace host {
namespace {

struct Pendente {
  std::string id, remetente, destinatario, assunto, mensagem;
};

std::vector<Pendente> Pendentes(const std::string& alias) {
  db::TQuery q(alias);
  q.SQL.Add("SELECT ID_NOTIFICACAO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM FROM KORDA.NOTIFICACAO");
  q.SQL.Add(" WHERE ENVIADO = 0 AND TIPO = 'E' ORDER BY ID_NOTIFICACAO");
  q.Open();
  std::vector<Pendente> r;
  for (; !q.Eof(); q.Next())
    r.push_back({q.FieldByName("ID_NOTIFICACAO")->AsString(), q.FieldByName("REMETENTE")->AsString(),
                 q.FieldByName("DESTINATARIO")->AsString(), q.FieldByName("ASSUNTO")->AsString(),
                 q.FieldByName("MENSAGEM")->AsString()});
  return r;
}

// The content type a mail reader needs to show the file.
std::string TipoConteudo(const std::string& nome) {
  const std::string ext = rtl::LowerCase(std::filesystem::path(nome).extension().string());
  if (ext == ".pdf") return "application/pdf";
  if (ext == ".xml") return "application/xml";
  return "application/octet-stream";
}

net::TIdMessage Mensagem(const std::string& alias, const Pendente& p) {
  net::TIdMessage m;
  m.From.Address = rtl::Trim(p.remetente);
  if (m.From.Address.empty()) throw rtl::Exception("sem remetente");
  // The recipients are kept as the user typed them, separated by ";".
  for (const std::string& parte : rtl::SplitString(p.destinatario, ";")) {
    const std::string endereco = rtl::Trim(parte);
    if (!endereco.empty()) m.Recipients.push_back({endereco, ""});
  }
  if (m.Recipients.empty()) throw rtl::Exception("sem destinatário");
  m.Subject = p.assunto;
  m.Body = p.mensagem;
  db::TQuery a(alias);
  a.SQL.Add("SELECT NOME_ARQUIVO, ANEXO FROM KORDA.NOTIFICACAO_ANEXO WHERE ID_NOTIFICACAO = :ID");
  a.SQL.Add(" ORDER BY ID_NOTIFICACAO_ANEXO");
  a.ParamByName("ID").SetAsString(p.id);
  a.Open();
  for (; !a.Eof(); a.Next()) {
    const std::string nome = a.FieldByName("NOME_ARQUIVO")->AsString();
    m.AddAttachment(nome, a.FieldByName("ANEXO")->AsString(), TipoConteudo(nome));
  }
  return m;
}

void MarcaEnviada(const std::string& alias, const std::string& id) {
  db::TQuery u(alias);
  u.SQL.Add("UPDATE KORDA.NOTIFICACAO SET ENVIADO = 1 WHERE ID_NOTIFICACAO = :ID AND ENVIADO = 0");
  u.ParamByName("ID").SetAsString(id);
  u.ExecSQL();
}

}  // namespace

EnvioNotificacoes EnviaNotificacoesPendentes(const std::string& alias, net::TIdSMTP& smtp) {
  EnvioNotificacoes r;
  for (const Pendente& p : Pendentes(alias)) {
    try {
      smtp.Send(Mensagem(alias, p));
    } catch (const std::exception& e) {
      r.erros.push_back("notificação " + p.id + ": " + e.what());
      continue;
    }
    MarcaEnviada(alias, p.id);
    ++r.enviadas;
  }
  return r;
}

std::string TextoRecebido(const std::string& dados) {
  const size_t p = dados.find("Content-Transfer-Encoding: base64\r\n");
  const size_t inicio = p == std::string::npos ? p : dados.find("\r\n\r\n", p);
  if (inicio == std::string::npos) return {};
  const size_t fim = dados.find("\r\n--", inicio);
  std::string base64, texto;
  for (char c : dados.substr(inicio + 4, fim == std::string::npos ? std::string::npos : fim - inicio - 4))
    if (c != '\r' && c != '\n') base64 += c;
  return rtl::TryBase64Decode(base64, texto) ? texto : std::string();
}

}  // namespace host
