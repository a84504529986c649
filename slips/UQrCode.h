#pragma once
// PIX charges of a slip: our client of the Central Bank's published PIX API (OAuth2 over mutual TLS),
// immediate ("/cob") and due-date ("/cobv") charges by transaction id, and the BR Code payload.
#include <functional>
#include <string>
#include <string_view>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Types.h"
#include "slips/UCondicoesPix.h"

namespace bkCobranca {

class TbkTitulo;
struct TQrCodePIX;

// A PIX call that failed: no answer, an answer that cannot be read, or a refused token.
class EPixError : public rtl::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EPixError"; }
};

// The provider settings of one charge.
struct TConfiguracaoPix {
  std::string ChavePIX, RecebedorNome, RecebedorCEP, RecebedorCidade, RecebedorUF;
  int Ambiente = 0;  // 0 test, 1 production, 2 pre-production
  int TimeOut = 0;   // milliseconds; 0: the client's defaults
  double CodigoBanco = 0;
  std::string ClientID, ClientSecret, ArqChavePrivada, ArqCertificado;
  std::string UrlApi, UrlToken, ArqCA;
};

// The charge asked for.
struct TCobranca : TCondicoesPix {
  std::string CompradorDocumento, CompradorNome;
  std::string QR_TXID, QR_IDLOCATION;  // an earlier charge of this slip
  std::function<void(const std::string&)> GuardaTxid;
};

// The charge obtained; all empty when none.
struct TDadosQrCode {
  std::string idLocation, QrCode, IdTX;
};

// Immediate charge: an active earlier charge is reused; one never created is created under its own id.
TDadosQrCode CriarCobrancaPixImediata(const TConfiguracaoPix& cfg, const TCobranca& cob);
// Due-date charge under a new transaction id.
TDadosQrCode CriarCobrancaPixVencimento(const TConfiguracaoPix& cfg, const TCobranca& cob);
// Removes the earlier due-date charge QR_TXID (true when there is none).
bool RevisarCobrancaPixVencimento(const TConfiguracaoPix& cfg, const TCobranca& cob);
// The dynamic BR Code of a charge's location (receiver's name and city from the settings).
std::string GerarQrCodeDinamicoPix(const TConfiguracaoPix& cfg, std::string_view location);
// The charge the provider answered to a creation (its JSON body): the copy-and-paste payload, or our BR Code
// of its location. Raises EPixError for a body that is not a charge.
TDadosQrCode LerCobrancaCriada(const TConfiguracaoPix& cfg, const std::string& corpo, const std::string& txid);
// CRC16 (CCITT, initial FFFF) of a BR Code up to and including "6304", as 4 upper-case hex digits.
std::string CRC16BrCode(std::string_view dados);
// A new transaction id: 32 upper-case hexadecimal digits of a random GUID.
std::string NovoTxid();

// The title's immediate PIX charge (EmissaoQrCode in, QRCodePix out).
TQrCodePIX& GerarCobrancaImediataPix(TbkTitulo& titulo);
// The title's due-date PIX charge; an earlier one is removed first, and a failed removal stops the new one.
TQrCodePIX& GerarCobrancaPix(TbkTitulo& titulo);

}  // namespace bkCobranca
