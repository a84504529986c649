/*
 * Changes the state of invoice rows by running PL/SQL blocks held as constants, each ending its
 * work with its own COMMIT. Most setters pass a block, an error line and a lambda that binds the
 * values to Bloco, which leaves the query and the error text to executarBlocoSituacao. The list
 * versions for authorisation and XML go through BlocoPorDocumentos, which repeats the block's
 * statements per invoice with numbered parameter names; the receipt list uses one UPDATE with a
 * list of ids instead. Parameter names in the constants and in the lambdas must change together.
 */
#include "edoc/common/SituacaoNFe.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include "edoc/common/ConsultasEdoc.h"
#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace Edoc {

namespace {

const char* const kProcessamento =
    "BEGIN /*PRG #6751*/\n"
    "  UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'P', USUARIO_TRANSMISSAO = :usuario\n"
    "   WHERE ID_NOTA_FISCAL = :id_nota_fiscal;\n"
    "  COMMIT;\n"
    "END;";
// Also the template for lists of invoices: ComandosDoBloco requires its exact first line and
// COMMIT ending, so adding an EXCEPTION part here would make the list version raise.
const char* const kAutorizada =
    "BEGIN /*PRG #6751*/\n"
    "  UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'A',\n"
    "         DATA_AUTORIZACAO = TO_DATE(:data_autorizacao, 'dd/MM/YYYY HH24:MI:ss'),\n"
    "         PROTOCOLO = :numero_protocolo\n"
    "   WHERE ID_NOTA_FISCAL = :id_nota_fiscal;\n"
    "  COMMIT;\n"
    "END;";
// The handler switches the replication mode off before raising again, so a failure in
// DENEGAR_NFE_FACADE does not leave it on, and RAISE keeps the database's message for the caller.
const char* const kDenegada =
    "BEGIN /*PRG #6751*/\n"
    "  KORDA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
    "  KORDA_NFE.PKG_NOTA_FISCAL.DENEGAR_NFE_FACADE(:id_nota_fiscal);\n"
    "  KORDA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
    "  COMMIT;\n"
    "EXCEPTION WHEN OTHERS THEN\n"
    "  KORDA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
    "  RAISE;\n"
    "END;";
const char* const kDigitacao =
    "BEGIN /*PRG #6751*/\n"
    "  UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = :id_nota_fiscal;\n"
    "  COMMIT;\n"
    "END;";
const char* const kImpressa =
    "BEGIN /*PRG #6751*/\n"
    "  UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = :id_nota_fiscal;\n"
    "  COMMIT;\n"
    "END;";
const char* const kRecibo =
    "BEGIN /*PRG #6751*/\n"
    "  KORDA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
    "  UPDATE KORDA_NFE.NOTA_FISCAL SET NUMERO_RECIBO = :numero_recibo WHERE ID_NOTA_FISCAL = :id_nota_fiscal;\n"
    "  KORDA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
    "  COMMIT;\n"
    "EXCEPTION WHEN OTHERS THEN\n"
    "  KORDA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
    "  RAISE;\n"
    "END;";
// The same for every invoice of a batch at once.
const std::string kReciboLoteSql = [] {
  std::string s = kRecibo;
  // This condition must appear in kRecibo letter for letter: if find returned npos, replace would
  // throw while the program is still initialising its globals.
  const std::string um = "ID_NOTA_FISCAL = :id_nota_fiscal";
  return s.replace(s.find(um), um.size(), "ID_NOTA_FISCAL IN (:ids)");
}();
// Points into kReciboLoteSql, so it must stay declared below that string: globals of one source
// file are initialised in order.
const char* const kReciboLote = kReciboLoteSql.c_str();
// Committed like the other setters: the XML must not wait for whatever commit comes next (a
// rollback of a later step would lose the authorised document's only stored copy).
const char* const kXml =
    "BEGIN /*PRG #6751*/\n"
    "  UPDATE KORDA_NFE.NOTA_FISCAL SET ARQUIVO_NFE = :arquivo_nfe WHERE ID_NOTA_FISCAL = :id_nota_fiscal;\n"
    "  COMMIT;\n"
    "END;";
const char* const kFormaEmissao =
    "BEGIN /*PRG #6751*/\n"
    "  KORDA_NFE.PKG_NOTA_FISCAL.SETARFORMAEMISSAO(:p_id_nota, :p_forma_emissao, :p_justificativa);\n"
    "  COMMIT;\n"
    "END;";
// The emission form and processing of an invoice about to be sent, committed together.
const char* const kFormaEmissaoProcessamento =
    "BEGIN /*PRG #6751*/\n"
    "  KORDA_NFE.PKG_NOTA_FISCAL.SETARFORMAEMISSAO(:p_id_nota, :p_forma_emissao, :p_justificativa);\n"
    "  UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'P', USUARIO_TRANSMISSAO = :usuario\n"
    "   WHERE ID_NOTA_FISCAL = :p_id_nota;\n"
    "  COMMIT;\n"
    "END;";
const char* const kCancelada =
    "BEGIN /*PRG #6751*/\n"
    "  KORDA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
    "  UPDATE KORDA_NFE.NOTA_FISCAL SET XML_CANCELAMENTO = :xml_cancelamento,\n"
    "         PROTOCOLO_CANCELAMENTO = :numero_protocolo_cancelamento, SITUACAO = 'C',\n"
    "         DATA_CANCELAMENTO = TO_DATE(:data_cancelamento, 'dd/MM/YYYY HH24:MI:ss')\n"
    "   WHERE ID_NOTA_FISCAL = :id_nota_fiscal;\n"
    "  KORDA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
    "  COMMIT;\n"
    "EXCEPTION WHEN OTHERS THEN\n"
    "  KORDA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
    "  RAISE;\n"
    "END;";
const char* const kDescricao =
    "SELECT SUBSTR(KORDA_NFE.DESCRICAO_SITUACAO(:situacao, 'NFE'), 1, 100) DESCRICAO FROM DUAL";

// Must stay below kReciboLote, whose value is set at start-up. The closing nullptr marks the end
// for whoever walks the list.
const char* const kTodos[] = {kProcessamento, kAutorizada, kDenegada,  kDigitacao, kImpressa, kRecibo,
                              kReciboLote,    kXml,        kFormaEmissao, kFormaEmissaoProcessamento, kCancelada, kDescricao, nullptr};

// Runs the block with the parameters the caller binds; a failure becomes the step's own text.
void Bloco(const char* sql, const std::string& prefixo, const std::function<void(db::TQuery&)>& parametros) {
  // The carriage return is added here, so prefixes given to Bloco come without it, while direct
  // callers of executarBlocoSituacao bring their own separator.
  executarBlocoSituacao(sql, prefixo + "\r", parametros);
}

// These must match the start and end of kAutorizada and kXml byte for byte, spaces and line breaks
// included; BlocoPorDocumentos puts them once around the repeated statements.
constexpr std::string_view kInicioBloco = "BEGIN /*PRG #6751*/\n", kFimBloco = "  COMMIT;\nEND;";

// The statements of a one-document block (between its BEGIN line and its COMMIT), and where the
// name of each of their parameters ends (a colon outside quotes, then a name).
struct ComandosDoBloco {
  // A view into the block given to the constructor, not a copy, so that text has to outlive this
  // object.
  std::string_view corpo;
  std::vector<std::size_t> finsDeNomes;
  explicit ComandosDoBloco(std::string_view bloco) {
    // The length test comes first because the subtraction in the last test would wrap around on a
    // shorter text. A block such as kRecibo, which ends in an exception handler, is refused here.
    if (bloco.size() < kInicioBloco.size() + kFimBloco.size() || bloco.substr(0, kInicioBloco.size()) != kInicioBloco ||
        bloco.substr(bloco.size() - kFimBloco.size()) != kFimBloco)
      throw rtl::Exception("Bloco de situação fora do formato esperado.");
    corpo = bloco.substr(kInicioBloco.size(), bloco.size() - kInicioBloco.size() - kFimBloco.size());
    auto letra = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    bool aspas = false;
    for (std::size_t i = 0; i < corpo.size(); ++i) {
      // Quoted text is skipped because the mask 'dd/MM/YYYY HH24:MI:ss' has colons followed by
      // letters; otherwise MI and ss would be taken for parameters and get a suffix.
      if (corpo[i] == '\'') aspas = !aspas;
      if (aspas || corpo[i] != ':' || i + 1 >= corpo.size() || !letra(corpo[i + 1])) continue;
      while (i + 1 < corpo.size() && (letra(corpo[i + 1]) || (corpo[i + 1] >= '0' && corpo[i + 1] <= '9'))) ++i;
      // i stands on the name's last character, so the position stored is the one just after it: in
      // "X = :id;" the colon is at 4, the d at 6, and 7 is stored.
      finsDeNomes.push_back(i + 1);
    }
  }
  // The statements with `sufixo` after each parameter's name.
  void Acrescentar(std::string& bloco, const std::string& sufixo) const {
    std::size_t de = 0;
    for (const std::size_t fim : finsDeNomes) {
      // Copies up to the end of a name, adds the suffix and goes on from there: "X = :id;" with
      // "_1" becomes "X = :id_1;".
      bloco.append(corpo, de, fim - de);
      bloco += sufixo;
      de = fim;
    }
    bloco.append(corpo, de);
  }
};

// The one-document block `sql` for `quantos` documents, committed together by one block per up to
// 500 of them: the statements of each document with the suffix "_0", "_1", ... (its place in its
// block) after their parameters' names, which `parametros` binds.
void BlocoPorDocumentos(std::size_t quantos, const char* sql, const std::string& prefixo,
                        const std::function<void(db::TQuery&, std::size_t, const std::string& sufixo)>& parametros) {
  const ComandosDoBloco comandos(sql);
  // With 1200 documents the ranges are 0-499, 500-999 and 1000-1199. Each block commits by itself,
  // so if the second fails, the first 500 stay written and the third is not tried.
  for (std::size_t inicio = 0; inicio < quantos; inicio += kDocumentosPorComando) {
    const std::size_t fim = std::min(quantos, inicio + kDocumentosPorComando);
    std::string bloco(kInicioBloco);
    for (std::size_t i = inicio; i < fim; ++i) comandos.Acrescentar(bloco, "_" + std::to_string(i - inicio));
    bloco += kFimBloco;
    Bloco(bloco.c_str(), prefixo, [&](db::TQuery& q) {
      // The suffix must equal the one used in the text above and restarts at _0 in each block,
      // while i stays the place in the caller's list: document 500 is bound as _0 of the second
      // block.
      for (std::size_t i = inicio; i < fim; ++i) parametros(q, i, "_" + std::to_string(i - inicio));
    });
  }
}

const char* const kFalhaAutorizada = "Problemas ao setar a NFe para Autorizada";

}  // namespace

void executarBlocoSituacao(const std::string& sql, const std::string& prefixo,
                           const std::function<void(db::TQuery&)>& parametros) {
  // Binding happens inside the try too, so a std::exception raised by parametros gets the same
  // prefix as one from the database.
  try {
    db::TQuery q("Data_Base");
    q.SQL.SetText(sql);
    parametros(q);
    q.ExecSQL();
  } catch (const std::exception& e) {
    throw rtl::Exception(prefixo + e.what());
  }
}

void setarSituacaoNFeProcessamento(double id) {
  Bloco(kProcessamento, "Problemas ao setar a NFe em processamento", [&](db::TQuery& q) {
    q.ParamByName("usuario").SetAsString(rtl::Trim(U_KORDA::UsuarioAtual()));
    q.ParamByName("id_nota_fiscal").SetAsFloat(id);
  });
}

void setarSituacaoNFeAutorizada(const std::string& protocolo, const std::string& dataAutorizacao,
                                const std::string& situacao, double id) {
  if (situacao != "A") return;
  Bloco(kAutorizada, kFalhaAutorizada, [&](db::TQuery& q) {
    q.ParamByName("data_autorizacao").SetAsString(dataAutorizacao);
    q.ParamByName("numero_protocolo").SetAsString(protocolo);
    q.ParamByName("id_nota_fiscal").SetAsFloat(id);
  });
}

void setarSituacaoNFeAutorizada(const std::vector<TAutorizacaoNFe>& autorizacoes) {
  BlocoPorDocumentos(
      autorizacoes.size(), kAutorizada, kFalhaAutorizada,
      [&](db::TQuery& q, std::size_t i, const std::string& n) {
        q.ParamByName("data_autorizacao" + n).SetAsString(autorizacoes[i].dataAutorizacao);
        q.ParamByName("numero_protocolo" + n).SetAsString(autorizacoes[i].protocolo);
        q.ParamByName("id_nota_fiscal" + n).SetAsFloat(autorizacoes[i].id);
      });
}

void setarSituacaoNFeDenegada(double id) {
  Bloco(kDenegada, "Problemas ao setar a situação da NFe para Denegada!",
        [&](db::TQuery& q) { q.ParamByName("id_nota_fiscal").SetAsFloat(id); });
}

void setarSituacaoNFeDigitacao(double id) {
  Bloco(kDigitacao, "Problemas ao setar a NFe em digitação",
        [&](db::TQuery& q) { q.ParamByName("id_nota_fiscal").SetAsFloat(id); });
}

void setarSituacaoNFeImpressa(double id) {
  Bloco(kImpressa, "Problemas ao setar a situação da Nota para Impressa! ",
        [&](db::TQuery& q) { q.ParamByName("id_nota_fiscal").SetAsFloat(id); });
}

void setarReciboNFe(double id, const std::string& recibo) {
  Bloco(kRecibo, "Problemas ao setar o recibo na NFe! ", [&](db::TQuery& q) {
    q.ParamByName("numero_recibo").SetAsString(recibo);
    q.ParamByName("id_nota_fiscal").SetAsFloat(id);
  });
}

void setarReciboNFe(const std::vector<double>& ids, const std::string& recibo) {
  // Does not go through Bloco, since textoComDocumentos works on the query itself with a range of
  // ids; the catch below repeats the prefix and carriage return that Bloco would add. Each group
  // is committed on its own.
  for (std::size_t inicio = 0; inicio < ids.size(); inicio += kDocumentosPorComando) {
    try {
      db::TQuery q("Data_Base");
      textoComDocumentos(q, kReciboLote, ids, inicio, std::min(ids.size(), inicio + kDocumentosPorComando));
      q.ParamByName("numero_recibo").SetAsString(recibo);
      q.ExecSQL();
    } catch (const std::exception& e) {
      throw rtl::Exception(std::string("Problemas ao setar o recibo na NFe! \r") + e.what());
    }
  }
}

void setarXmlNFe(double id, const rtl::TStringList& xml) {
  if (xml.Count() == 0) return;
  setarXmlNFe(id, xml.Text());
}

void setarXmlNFe(double id, const std::string& xml) {
  // Returning here keeps an XML already stored in the row instead of overwriting it with nothing.
  if (xml.empty()) return;
  Bloco(kXml, "Problemas ao setar o XML na NFe!", [&](db::TQuery& q) {
    q.ParamByName("arquivo_nfe").SetAsMemo(xml);
    q.ParamByName("id_nota_fiscal").SetAsFloat(id);
  });
}

void setarXmlNFe(const std::vector<std::pair<double, std::string>>& xmls) {
  // Holds pointers into xmls, so the documents are not copied. Empty ones are dropped before
  // numbering: of three with the second empty, the third is bound as _1.
  std::vector<const std::pair<double, std::string>*> comXml;
  for (const auto& x : xmls)
    if (!x.second.empty()) comXml.push_back(&x);
  BlocoPorDocumentos(
      comXml.size(), kXml, "Problemas ao setar o XML na NFe!",
      [&](db::TQuery& q, std::size_t i, const std::string& n) {
        q.ParamByName("arquivo_nfe" + n).SetAsMemo(comXml[i]->second);
        q.ParamByName("id_nota_fiscal" + n).SetAsFloat(comXml[i]->first);
      });
}

void setarFormaEmissaoNFe(double id, int forma, const std::string& justificativa) {
  Bloco(kFormaEmissao, "Problemas ao setar a forma de Emissão para Contingência! ", [&](db::TQuery& q) {
    q.ParamByName("p_id_nota").SetAsFloat(id);
    q.ParamByName("p_forma_emissao").SetAsInteger(forma);
    q.ParamByName("p_justificativa").SetAsString(justificativa);
  });
}

void setarFormaEmissaoProcessamentoNFe(double id, int forma, const std::string& justificativa) {
  Bloco(kFormaEmissaoProcessamento, "Problemas ao setar a forma de Emissão para Contingência! ", [&](db::TQuery& q) {
    q.ParamByName("p_id_nota").SetAsFloat(id);
    q.ParamByName("p_forma_emissao").SetAsInteger(forma);
    q.ParamByName("p_justificativa").SetAsString(justificativa);
    q.ParamByName("usuario").SetAsString(rtl::Trim(U_KORDA::UsuarioAtual()));
  });
}

void gravarCancelamentoNFe(double id, const std::string& protocoloCancelamento, const std::string& dataCancelamento,
                           const std::string& xmlCancelamento) {
  // Runs without Bloco, so a database error reaches the caller as it was raised, with no step line
  // in front.
  db::TQuery q("Data_Base");
  q.SQL.SetText(kCancelada);
  q.ParamByName("xml_cancelamento").SetAsMemo(xmlCancelamento);
  q.ParamByName("numero_protocolo_cancelamento").SetAsString(protocoloCancelamento);
  q.ParamByName("data_cancelamento").SetAsString(dataCancelamento);
  q.ParamByName("id_nota_fiscal").SetAsFloat(id);
  q.ExecSQL();
}

std::string retornarDescricaoSituacao(const std::string& situacao) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(kDescricao);
  q.ParamByName("situacao").SetAsString(situacao);
  q.Open();
  return q.IsEmpty() ? std::string() : q.FieldByName("DESCRICAO")->AsString();
}

// Gives out the static array itself, which the caller must not free.
const char* const* SqlSituacaoNFe() { return kTodos; }

}  // namespace Edoc
