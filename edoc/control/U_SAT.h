#pragma once
// The CF-e SAT coupons of the point of sale: TSAT sends one coupon of KORDA_PDV.CUPOM as TX2 text to
// the document server on its terminal's SAT host, queries it there, cancels and prints it, and
// writes the outcome back to the coupon row. TF_SAT is the hidden holder of the coupon queries
// (on a second connection to the ERP database, with the same role and company as "Data_Base") and
// of the HTTP client, shared by the TSATs alive; its text routines (the tag lines of a row and the
// accent folding) serve both e-document managers too. TRetornoSAT reads the server's delimited
// replies.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "edoc/common/EdocTypes.h"
#include "frame/U_KORDA.h"
#include "platform/data/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/net/IdHTTP.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace ui {
class TRichEdit;
}

namespace U_SAT {

// The document server does not know the queried coupon.
class TRegistroNaoEncontrado : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
  const char* ClassName() const override { return "TRegistroNaoEncontrado"; }
};

// Status codes of the replies.
inline constexpr const char* kCupomAutorizado = "06000";
inline constexpr const char* kCupomCancelado = "07000";

// The alias of the coupon queries' connection.
inline constexpr const char* kAliasPDV = "Data_Base_PDV";

class TF_SAT {
 public:
  // Opens the second connection and prepares the queries.
  TF_SAT();
  ~TF_SAT();
  TF_SAT(const TF_SAT&) = delete;
  TF_SAT& operator=(const TF_SAT&) = delete;

  // Appends "COLUMN=value" for each column of the data set's current row up to the column FIM;
  // null columns are skipped, a blank value gives a line ending at the equal sign.
  static void GerarTags(rtl::TStringList& arquivo, data::TDataSet& Q_Tags);
  // Folds the accented letters of the table (á -> a, Ç -> C, º and ª -> ".") and keeps every other character.
  static std::string ReplaceCaracteres(const std::string& value);

  // The connection of the coupon queries (alias kAliasPDV): the same database as "Data_Base", in
  // a session of its own with the same user, role, language settings and company.
  std::unique_ptr<db::TDatabase> ConexaoPDV;
  // The coupon's SAT parameters (parameter id_cupom) on the second connection, and on "Data_Base".
  db::TQuery Q_PDV_CUPOM{kAliasPDV}, Q_PDV_CUPOM_DBE{"Data_Base"};
  // The TX2 tags of the header, of each item and of each payment (parameter P_ID_CUPOM).
  db::TQuery Q_TagsSAT{kAliasPDV}, Q_TagsSatItem{kAliasPDV}, Q_TagsRecebCupom{kAliasPDV};
  // The coupon's discount and surcharge totals.
  db::TQuery Q_TagsSAT_Soma_Totais{kAliasPDV};
  // A terminal's SAT parameters (parameter sequencial_pdv).
  db::TQuery Q_PARAMETRO_PDV{kAliasPDV};
  net::TIdHTTP IdHTTP1;
};

// The shared TF_SAT while some TSAT uses it; null when none does.
TF_SAT* F_SAT();
// The shared TF_SAT (with the point of sale's connection, kAliasPDV), created by the first user;
// it goes with the last one (the TSATs, the managers' coupon operations).
std::shared_ptr<TF_SAT> UsarFormulario();

// The fields of the last reply read, cut at the coupon's delimiter.
class TRetornoSAT {
 public:
  explicit TRetornoSAT(std::string delimitador) : FDelimitador(std::move(delimitador)) {}
  // Send: protocol, access key, status, and the rest from the third delimiter on as description.
  std::string LerRetornoEnvioSAT(const std::string& retorno);
  // Cancel: protocol, status, and the rest from the second delimiter on as description.
  std::string LerRetornoCancelamentoSAT(const std::string& retorno);
  // Query: key, status, emission date (to dd/mm/yyyy), time, coupon number and description.
  std::string LerRetornoConsultaSAT(const std::string& retorno);
  // Raises the server's error when the reply reports an exception.
  void VerificarExcecaoSAT(const std::string& retorno) const;

  std::string FDelimitador;
  std::string FDescricao, FChave, FNumeroCupom, FProtocolo, FStat, FNumeroCupomConsulta;
  std::string FDataEmissao, FHoraEmissao;

 private:
  std::vector<std::string> Campos(const std::string& retorno, size_t quantos, std::string* resto) const;
};

class TSAT {
 public:
  // One coupon: its SAT parameters read (tcDBE on the second connection, tcBDE on "Data_Base")
  // and checked; raises the first check that fails.
  TSAT(double id_cupom, Edoc::TTipoConexao tipoConexao);
  // A terminal only (query, cancel and print of its coupons by key).
  explicit TSAT(double sequencialPDV);
  ~TSAT();
  TSAT(const TSAT&) = delete;
  TSAT& operator=(const TSAT&) = delete;

  // Builds the coupon's TX2 text into rCFe.NFCe, stores it, sends it, queries the coupon and
  // prints it. A coupon sent before (its TX2 stored) is first looked up at the SAT, and one the
  // SAT already issued is taken as it is, never issued again. Every failure is one error.
  U_KORDA::TRetornoManager enviarCFESat(int vExisteCST900, Edoc::TNFCe& rCFe, data::TDataSet* q_Parametros,
                                        ui::TRichEdit* mmFita);
  // The coupon as the SAT has it; state "A" or "C" is written to the coupon row (key, number, series,
  // authorisation date). TRegistroNaoEncontrado when the SAT does not know it.
  U_KORDA::TRetornoManager ConsultarCFeSAT();
  // Cancels a coupon by its key; the coupon row is not touched (the manager records it).
  U_KORDA::TRetornoManager CancelarCFESAT(const std::string& Chave_Acesso, const std::string& justificativa);
  // Prints a coupon: at the SAT host's printer (mode "E"), else its PDF, fetched from the SAT host
  // only, on this machine's printer. Returns the server's reply.
  std::string ImprimirCFE(const std::string& chaveAcesso);
  // The coupon's TX2 text into a new list in rCFe.NFCe.
  void GerarTX2Sat(int vExisteCST900, Edoc::TNFCe& rCFe, data::TDataSet* q_Parametros, ui::TRichEdit* mmFita);

  const std::string& descricao() const { return FRetorno.FDescricao; }
  const std::string& chave() const { return FRetorno.FChave; }
  const std::string& numeroCupom() const { return FRetorno.FNumeroCupom; }
  const std::string& protocolo() const { return FRetorno.FProtocolo; }
  const std::string& delimitador() const { return FRetorno.FDelimitador; }
  const std::string& Stat() const { return FRetorno.FStat; }
  const std::string& NomeImpressora() const { return FNomeImpressora; }
  const std::string& Serie() const { return FSerie; }

 private:
  void AtualizarSituacaoCupom(const std::string& situacao);
  void GravarTX2Cupom(const std::string& tx2);
  bool TX2Gravado();
  // The request of one operation, with the cookie line and the client's fixed headers; failures
  // of the exchange raise their message without the password.
  std::string Requisicao(const std::string& caminho, const std::string* corpo);
  std::string EnderecoBase() const;
  std::string SemSenha(const std::string& texto) const;

  std::shared_ptr<TF_SAT> FForm;
  TRetornoSAT FRetorno{""};
  std::string FPortaSat, FIpSat, FSerie, FIdCupom, FNomeImpressora, FFormaImpressao;
  double FSequencialPDV = 0;
  // The cookie values of the SAT host's document server (the password never logged nor shown).
  std::string FCnpj, FGrupo, FUsuario, FSenha;
};

}  // namespace U_SAT
