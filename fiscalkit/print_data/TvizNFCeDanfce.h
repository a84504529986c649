#pragma once
// The DANFCE print component: applies the name=value print parameters to the DANFCE data and to
// the print settings of the fiscal kit's server, fills the data from the NFC-e XML, works out the
// text of the QR code, hands the report data to the server and runs one report operation.
#include <memory>
#include <string>

#include "fiscalkit/print_data/TvizComponenteImpressao.h"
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

class TvizNFCeDanfce : public TvizComponenteImpressao {
 public:
  // Sets the manual version and builds its DANFCE data with the default phrases.
  void SetVersao(vizNFCeUtils::TVersaoManual aVersao);
  vizNFCeUtils::TVersaoManual GetVersao() const { return FVersao; }
  TvizNFCeDanfceDados* Dados() const { return FDados.get(); }

  // The export format of the last operation (1, 2 or 3).
  int FormatoExportacao() const { return FFormato; }

 protected:
  void PrepararParametros() override;
  void CarregarDados() override;
  void LimparDataSets() override;
  int FormatoDaExportacao() const override { return FFormato; }
  std::string ArquivoExportacao() override;
  [[noreturn]] void Relancar(const std::exception& e) override;

 private:
  std::string ObterArquivoRtm();
  std::string ObterUrlQRCode();
  std::string MontarUrlQRCode();
  std::string ObterModeloQrCode();

  vizNFCeUtils::TVersaoManual FVersao = vizNFCeUtils::vm60;
  std::unique_ptr<TvizNFCeDanfceDados> FDados;
  std::string FModeloDanfce, FModeloDanfceMensagemEletronica;
  std::string FURLSefazProd, FURLSefazHom, FTokenNFCe, FIdTokenNFCe, FUFConfigIni;
  std::string FSalvarComo;
  int FFormato = 1;
};

}  // namespace vizPrintData
