// The receipt-printer library of the tests: it prints nothing and records every call, one line a
// call, in the file named by KORDA_ESCPOS_REGISTRO ("config|section|key|value", "ativar",
// "imprimir|key|qrCode|protocol|date|digest|url|line feed|copies", "desativar").
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void Registrar(const std::string& aLinha) {
  const char* arquivo = std::getenv("KORDA_ESCPOS_REGISTRO");
  if (!arquivo || !*arquivo) return;
  std::ofstream(arquivo, std::ios::app | std::ios::binary) << aLinha << "\n";
}

std::string Texto(const char* a) { return a ? a : ""; }

// The access key of the coupon printed ("" when none).
std::string Chave(const std::string& aXml) {
  const auto p = aXml.find("<chNFe>");
  return p == std::string::npos ? std::string() : aXml.substr(p + 7, 44);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int POS_ConfigGravarValor(const char* eSessao, const char* eChave,
                                                                  const char* valor) {
  Registrar("config|" + Texto(eSessao) + "|" + Texto(eChave) + "|" + Texto(valor));
  return 0;
}

__attribute__((visibility("default"))) int POS_Imprimir(const char* aString, const char* aQrCode,
                                                         const char* aProtocolo, const char* aDataAutorizacao,
                                                         const char* aDigestValue, const char* aUrlChave,
                                                         bool pulaLinha, int copias) {
  Registrar("imprimir|" + Chave(Texto(aString)) + "|" + Texto(aQrCode) + "|" + Texto(aProtocolo) + "|" +
            Texto(aDataAutorizacao) + "|" + Texto(aDigestValue) + "|" + Texto(aUrlChave) + "|" +
            (pulaLinha ? "1" : "0") + "|" + std::to_string(copias));
  return 0;
}

__attribute__((visibility("default"))) int POS_Ativar() {
  Registrar("ativar");
  return 0;
}

__attribute__((visibility("default"))) int POS_Desativar() {
  Registrar("desativar");
  return 0;
}
}
