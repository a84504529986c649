#pragma once
// The text side of the CF-e SAT coupons: the tag lines of the coupon's TX2 text (GerarTags, with
// the accent folding ReplaceCaracteres that both managers use for their own texts) and the readers
// of the delimited replies of the SAT host's document server.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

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

class TF_SAT {
 public:
  // Appends "COLUMN=value" for each column of the data set's current row up to the column FIM;
  // null columns are skipped, a blank value gives a line ending at the equal sign.
  static void GerarTags(rtl::TStringList& arquivo, data::TDataSet& Q_Tags);
  // Folds the accented letters of the table (á -> a, Ç -> C, º and ª -> ".") and keeps every other character.
  static std::string ReplaceCaracteres(const std::string& value);
};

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

}  // namespace U_SAT
