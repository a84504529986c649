// The SAT host of the document server: coupons in TX2, their query, cancellation and print.
#include <algorithm>
#include <chrono>
#include <ctime>

#include "peers/GestorEdocPeer.h"
#include "peers/GestorEdocTexto.h"

namespace peers {

using namespace gestor;

namespace {

// A number written as the SAT reads it: digits, a point and exactly `casas` decimals.
bool Decimal(const std::string& s, size_t casas) {
  // The point must exist and have something before it: "2.5000" passes for four decimals, while
  // "2" and ".50" fail. Text after the first point goes to Digitos whole, so its length is checked
  // against casas.
  const auto p = s.find('.');
  return p != std::string::npos && p > 0 && Digitos(s.substr(0, p)) && Digitos(s.substr(p + 1), casas);
}

// The check digit of an access key's first 43 digits (modulus 11, weights 2..9 from the right).
char DigitoChave(const std::string& chave43) {
  int soma = 0, peso = 2;
  for (auto it = chave43.rbegin(); it != chave43.rend(); ++it) {
    soma += (*it - '0') * peso;
    // The weights run 2 to 9 and start over, so the ninth digit from the right is multiplied by 2
    // again.
    peso = peso == 9 ? 2 : peso + 1;
  }
  const int resto = soma % 11;
  // A remainder of 0 or 1 would give 11 or 10, which is not one digit, so both become '0'. A
  // remainder of 4 gives '7'.
  return static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
}


// What is wrong with a coupon's TX2 text as the SAT host reads it (empty when nothing); the
// integration id and the issuer's tax number read from it.
std::string ProblemaTx2Sat(const std::vector<std::string>& l, std::string& id, std::string& cnpj) {
  if (l.size() < 4 || l[0] != "Formato=tx2" || l[1].rfind("IdIntegracao=", 0) != 0 || l[2] != "INCLUIR" ||
      l.back() != "SALVAR")
    return "esperado Formato=tx2, IdIntegracao, INCLUIR ... SALVAR";
  // 13 is the length of "IdIntegracao=". The id is handed out even when a later check fails, but
  // cnpj is set only on success.
  id = l[1].substr(13);
  if (!Digitos(id)) return "IdIntegracao \"" + id + "\" não é um número";
  // The parser's state: the header fields, an open item, an open payment, or Fim, between groups,
  // where fields are no longer accepted.
  enum { Cabecalho, Item, Pagamento, Fim } onde = Cabecalho;
  // grupo holds the fields of the group being read and is emptied when the next one opens, so the
  // header is copied to cabecalho to outlive it.
  std::map<std::string, std::string> grupo, cabecalho;
  int itens = 0, pagamentos = 0;
  // Returns the first name in the list that grupo lacks, or an empty string. It captures grupo by
  // reference, so it judges whatever group is current at the call.
  auto falta = [&](std::initializer_list<const char*> chaves) -> std::string {
    for (const char* c : chaves)
      if (!grupo.count(c)) return std::string("falta ") + c;
    return "";
  };
  for (size_t i = 3; i + 1 < l.size(); ++i) {
    const std::string& linha = l[i];
    const std::string posicao = " (linha " + std::to_string(i + 1) + ")";
    if (linha == "INCLUIRITEM" || linha == "INCLUIRPARTE=PAGAMENTO") {
      if (onde == Item || onde == Pagamento) return linha + " fora de lugar" + posicao;
      // The header has no closing line of its own: the first item or payment ends it. The state
      // does not return to Cabecalho, so this check runs once.
      if (onde == Cabecalho) {
        cabecalho = grupo;
        if (auto f = falta({"versaoDadosEnt_A03", "CNPJ_B11", "signAC_B12", "numeroCaixa_B14", "CNPJ_C02", "IE_C12",
                            "indRatISSQN_C16"});
            !f.empty())
          return f + " no cabeçalho";
        if (!Digitos(grupo["CNPJ_B11"], 14) || !Digitos(grupo["CNPJ_C02"], 14) || !Digitos(grupo["numeroCaixa_B14"], 3))
          return "CNPJ_B11, CNPJ_C02 ou numeroCaixa_B14 inválido";
      }
      // A payment placed before the first item gets past this line, but then no item can follow it
      // and the final count refuses the coupon.
      if (linha == "INCLUIRITEM" && pagamentos > 0) return "item depois dos pagamentos" + posicao;
      onde = linha == "INCLUIRITEM" ? Item : Pagamento;
      grupo.clear();
      continue;
    }
    if (linha == "SALVARITEM") {
      if (onde != Item) return "SALVARITEM sem INCLUIRITEM" + posicao;
      if (auto f = falta({"nItem_H02", "cProd_I02", "xProd_I04", "NCM_I05", "CFOP_I06", "uCom_I07", "qCom_I08",
                          "vUnCom_I09", "indRegra_I11"});
          !f.empty())
        return f + " no item " + std::to_string(itens + 1);
      // The counter advances inside the comparison, which is why the message above says itens + 1.
      // The number is compared as text: the first item must be "1", and "01" is refused.
      if (grupo["nItem_H02"] != std::to_string(++itens)) return "nItem_H02 fora de ordem" + posicao;
      if (!Decimal(grupo["qCom_I08"], 4) || !Decimal(grupo["vUnCom_I09"], 2) || !Digitos(grupo["CFOP_I06"], 4))
        return "qCom_I08, vUnCom_I09 ou CFOP_I06 mal escrito no item " + grupo["nItem_H02"];
      onde = Fim;
      continue;
    }
    if (linha == "SALVARPARTE=PAGAMENTO") {
      if (onde != Pagamento) return "SALVARPARTE sem INCLUIRPARTE" + posicao;
      if (auto f = falta({"cMP_WA03", "vMP_WA04"}); !f.empty()) return f + " no pagamento";
      if (!Digitos(grupo["cMP_WA03"], 2) || !Decimal(grupo["vMP_WA04"], 2)) return "pagamento mal escrito" + posicao;
      ++pagamentos;
      onde = Fim;
      continue;
    }
    const auto eq = linha.find('=');
    if (eq == std::string::npos || eq == 0) return "linha sem campo" + posicao;
    // After a closed group the one accepted field is Impressora, and only on the line just before
    // SALVAR: in a text of 20 lines, that is index 18.
    if (onde == Fim) {
      if (linha.rfind("Impressora=", 0) == 0 && i + 2 == l.size()) continue;
      return "campo fora de um grupo" + posicao;
    }
    // emplace does not overwrite, so a name repeated within one group is caught here. The same
    // name in the next item is fine because grupo was cleared.
    if (!grupo.emplace(linha.substr(0, eq), linha.substr(eq + 1)).second)
      return "campo repetido " + linha.substr(0, eq) + posicao;
  }
  // Having an item and a payment also proves that the header was closed and checked, so CNPJ_C02
  // is present below.
  if (itens == 0 || pagamentos == 0) return "cupom sem itens ou sem pagamentos";
  cnpj = cabecalho["CNPJ_C02"];
  return "";
}

}  // namespace

// Arms a single refusal. The next EnviaCupomSat with a valid text uses it up, and so do
// CancelaCupom and CancelaCTe, which read the same fields. An empty status disarms it.
void GestorEdocPeer::RecusaCupomSat(const std::string& status, const std::string& descricao) {
  std::lock_guard<std::mutex> l(m_);
  recusaStatus_ = status;
  recusaDescricao_ = descricao;
}

// An empty date means the machine's clock. A given date must be written yyyy-mm-dd even with
// semHifens, because the access key cuts the year and month out by position; semHifens changes
// only the query's answer.
void GestorEdocPeer::DataEmissaoSat(const std::string& data, const std::string& hora, bool semHifens) {
  std::lock_guard<std::mutex> l(m_);
  dataSat_ = data;
  horaSat_ = hora;
  dataSemHifens_ = semHifens;
}

void GestorEdocPeer::EnderecoPdfSat(const std::string& url) {
  std::lock_guard<std::mutex> l(m_);
  enderecoPdfSat_ = url;
}

std::vector<GestorEdocPeer::CupomSat> GestorEdocPeer::CuponsSat() const {
  std::lock_guard<std::mutex> l(m_);
  return cupons_;
}

std::vector<GestorEdocPeer::ImpressaoSat> GestorEdocPeer::ImpressoesSat() const {
  std::lock_guard<std::mutex> l(m_);
  return impressoes_;
}
// The text is checked before the lock is taken, since that needs no shared state. A bad text
// leaves an armed refusal waiting for the next send.
PeerReply GestorEdocPeer::EnviaCupomSat(const RecordedRequest& r) {
  // The body is the whole TX2 text, URL-encoded as one piece.
  const std::string tx2 = Decodifica(r.Body);
  std::string id, cnpj;
  const std::string problema = ProblemaTx2Sat(Linhas(tx2), id, cnpj);
  if (!problema.empty()) return Excecao("400", "TX2 do cupom inválido: " + problema);
  std::lock_guard<std::mutex> l(m_);
  if (!recusaStatus_.empty()) {
    // The refusal starts with "0" in the place where an accepted coupon has its protocol.
    const std::string resposta = std::string("0") + d_ + d_ + recusaStatus_ + d_ + recusaDescricao_;
    recusaStatus_.clear();
    return Texto(resposta);
  }
  // Every send is a new CF-e, as at a real SAT: the integration id does not stop a second one.
  CupomSat c;
  c.idIntegracao = id;
  c.tx2 = tx2;
  c.status = "06000";
  c.descricao = "Emitido com sucesso + conteudo notas.";
  if (dataSat_.empty()) {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[32];
    std::strftime(b, sizeof b, "%Y-%m-%d", &tm);
    c.dataEmissao = b;
    std::strftime(b, sizeof b, "%H:%M:%S", &tm);
    c.horaEmissao = b;
  } else {
    c.dataEmissao = dataSat_;
    c.horaEmissao = horaSat_;
  }
  const long numero = proximoNumeroCfe_++;
  c.numero = std::to_string(numero);
  // Pads to six digits: 7 becomes "000007". The min keeps the unsigned subtraction from wrapping
  // round when the number is longer than that.
  const std::string nCF = std::string(6 - std::min<size_t>(6, c.numero.size()), '0') + c.numero;
  // The pieces must add up to 43 digits: 2 + 2 + 2 + 14 + 2 + 9 + 6 + 2 + 4. A date of 2026-03-15
  // adds "2603", and coupon 7 adds "000007" and, at the end, "0007".
  const std::string chave43 = "35" + c.dataEmissao.substr(2, 2) + c.dataEmissao.substr(5, 2) + cnpj + "59" +
                              "900004019" + nCF + std::string("00") + nCF.substr(2);
  c.chave = chave43 + DigitoChave(chave43);
  c.protocolo = std::to_string(proximoProtocoloSat_++);
  cupons_.push_back(c);
  return Texto(c.protocolo + d_ + c.chave + d_ + c.status + d_ + c.descricao);
}

PeerReply GestorEdocPeer::ConsultaCupomSat(const RecordedRequest& r) {
  const std::string filtro = Param(r, "filtro");
  if (Param(r, "consulta") != "sat" || filtro.rfind("idintegracao=", 0) != 0)
    return Excecao("400", "Consulta inválida: " + filtro);
  const std::string id = filtro.substr(13);
  std::lock_guard<std::mutex> l(m_);
  // The last coupon issued under the integration id.
  auto it = std::find_if(cupons_.rbegin(), cupons_.rend(), [&](const CupomSat& c) { return c.idIntegracao == id; });
  if (it == cupons_.rend()) return Texto("Nenhum registro foi encontrado");
  // Works on a copy, so the stored date keeps its hyphens: 2026-03-15 is answered as 20260315.
  std::string data = it->dataEmissao;
  if (dataSemHifens_) data.erase(std::remove(data.begin(), data.end(), '-'), data.end());
  const std::string descricao = it->status == "07000" ? "Cupom cancelado" : "Cupom autorizado";
  return Texto(Linha({it->chave, id, it->status, "0", data, it->horaEmissao, it->numero, it->protocolo, "CFE",
                      descricao}));
}

PeerReply GestorEdocPeer::CancelaCupomSat(const RecordedRequest& r) {
  // "chavenota=" and the key, URL-encoded as one piece.
  const std::string corpo = Decodifica(r.Body);
  if (corpo.rfind("chavenota=", 0) != 0) return Excecao("400", "Pedido de cancelamento inválido");
  const std::string chave = corpo.substr(10);
  std::lock_guard<std::mutex> l(m_);
  auto it = std::find_if(cupons_.begin(), cupons_.end(), [&](const CupomSat& c) { return c.chave == chave; });
  if (it == cupons_.end()) return Excecao("404", "Cupom não encontrado: " + chave);
  // A repeated cancellation changes nothing and takes no new protocol.
  if (it->status == "07000") return Texto(std::string("0") + d_ + "07007" + d_ + "Cupom já cancelado");
  // Changes the stored coupon itself, so ConsultaCupomSat reports it as cancelled from here on.
  it->status = "07000";
  it->protocoloCancelamento = std::to_string(proximoProtocoloSat_++);
  return Texto(it->protocoloCancelamento + d_ + it->status + d_ + "Cupom cancelado com sucesso");
}

// Looks for the key first among the server's documents and then among the SAT coupons; the two
// branches accept different parameters. The state is not checked, so a cancelled coupon still
// prints.
PeerReply GestorEdocPeer::ImprimeCupomSat(const RecordedRequest& r) {
  const std::string chave = Param(r, "ChaveNota").empty() ? Param(r, "chavenota") : Param(r, "ChaveNota");
  std::lock_guard<std::mutex> l(m_);
  if (documentos_.count(chave)) {
    // A coupon the server issued: its PDF by address, or printed at the terminal's printer.
    if (Param(r, "url") == "1")
      return Texto(enderecoPdfSat_.empty() ? http_.Url("/EdocAPIWeb/pdf/" + chave + "-dfe.pdf") : enderecoPdfSat_);
    // This branch takes exactly one copy, while the SAT coupons' branch records whatever quantity
    // came.
    if (Param(r, "ModoImpressao") != "impressora" || Param(r, "Url") != "0" || Param(r, "quantidade") != "1")
      return Excecao("400", "Modo de impressão inválido");
    impressoes_.push_back({chave, Param(r, "Impressora"), Param(r, "quantidade")});
    return Texto(Linha({"OK", "Impresso", Param(r, "Impressora")}));
  }
  if (std::none_of(cupons_.begin(), cupons_.end(), [&](const CupomSat& c) { return c.chave == chave; }))
    return Excecao("404", "Cupom não encontrado: " + chave);
  if (Param(r, "ModoImpressao") == "PDF" && Param(r, "Url") == "1")
    return Texto(enderecoPdfSat_.empty() ? http_.Url("/EdocAPIWeb/pdf/" + chave + "-cfe.pdf") : enderecoPdfSat_);
  if (Param(r, "ModoImpressao") != "impressora" || Param(r, "Url") != "0")
    return Excecao("400", "Modo de impressão inválido");
  impressoes_.push_back({chave, Param(r, "Impressora"), Param(r, "quantidade")});
  return Texto(Linha({"OK", "Impresso", Param(r, "Impressora")}));
}

}  // namespace peers
