#pragma once
// The DANFCE print component: applies the name=value print parameters to the DANFCE data and to
// the print settings of the fiscal kit's server, fills the data from the NFC-e XML, works out the
// text of the QR code, hands the report data to the server and runs one report operation.
#include <memory>
#include <string>

#include "fiscalkit/foundation/vizGovX.h"
#include "fiscalkit/print_data/TvizNFCeDanfceDados.h"

namespace vizPrintData {

// The QR-code text of the first layout (version "100"): the query address and the signed query.
// Amounts come in the Brazilian form ("1.234,56"). Raises EvizNFCeCheckParamsException for a
// field of the wrong length and for a missing security code (CSC).
std::string MontarUrlQRCodeNFCeV1(const std::string& aChave, const std::string& aVersao, const std::string& aCDest,
                                  const std::string& aCNPJEmit, const std::string& aDhEmiHex, const std::string& aVNF,
                                  const std::string& aVICMS, const std::string& aDigValHex, const std::string& aTpAmb,
                                  const std::string& aUrlHom, const std::string& aIdToken, const std::string& aCSC,
                                  const std::string& aUrlProd);
// The QR-code text of the second layout (version "2"): online notes carry the key, the
// environment and the CSC id; offline ones (tpEmis 9) also the day, the value and the digest.
std::string MontarUrlQRCodeNFCeV2(const std::string& aChave, const std::string& aVersao, const std::string& aDhEmi,
                                  const std::string& aVNF, const std::string& aDigValHex, const std::string& aTpAmb,
                                  const std::string& aUrlHom, const std::string& aIdToken, const std::string& aCSC,
                                  const std::string& aUrlProd, const std::string& aTpEmis);
// The lower-case hexadecimal digits of the text's bytes.
std::string TextoParaHexa(const std::string& aTexto);

class TvizNFCeDanfce {
 public:
  TvizNFCeDanfce() = default;
  TvizNFCeDanfce(const TvizNFCeDanfce&) = delete;
  TvizNFCeDanfce& operator=(const TvizNFCeDanfce&) = delete;

  // Sets the manual version and builds its DANFCE data with the default phrases.
  void SetVersao(vizNFCeUtils::TVersaoManual aVersao);
  vizNFCeUtils::TVersaoManual GetVersao() const { return FVersao; }
  TvizNFCeDanfceDados* Dados() const { return FDados.get(); }

  // The document XML and the print parameters, kept in the server's print settings.
  void SetXML(const std::string& aXml) { GovX().Print.Xml = aXml; }
  std::string GetXML() { return GovX().Print.Xml; }
  void SetParams(const std::string& aParams) { GovX().Print.Params = aParams; }
  std::string GetParams() { return GovX().Print.Params; }
  std::string DiretorioLogErro;

  void Imprimir();
  void Visualizar();
  void Editar();
  // Writes the file named by the parameter "SalvarComo" (PDF).
  void Exportar();

  // The export format of the last operation (1, 2 or 3) and its report data.
  int FormatoExportacao() const { return FFormato; }
  std::string UltimosDados() { return GovX().Print.ReportData; }
  vizGov::TvizGovX& GovX();

 private:
  enum class Operacao { Imprimir, Visualizar, Editar, Exportar };
  void Executar(Operacao aOperacao);
  void PrepararParametros();
  std::string ObterArquivoRtm();
  void CarregarDados();
  std::string ObterUrlQRCode();
  std::string MontarUrlQRCode();
  std::string ObterModeloQrCode();

  vizNFCeUtils::TVersaoManual FVersao = vizNFCeUtils::vm60;
  std::unique_ptr<TvizNFCeDanfceDados> FDados;
  std::unique_ptr<vizGov::TvizGovX> FGovX;
  std::string FModeloDanfce, FModeloDanfceMensagemEletronica;
  std::string FURLSefazProd, FURLSefazHom, FTokenNFCe, FIdTokenNFCe, FUFConfigIni;
  std::string FSalvarComo;
  int FFormato = 1;
};

}  // namespace vizPrintData
