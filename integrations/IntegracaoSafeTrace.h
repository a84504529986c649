#pragma once
// The meat-traceability document of the orders shipped on a billed load manifest: built from the
// production, slaughter and livestock tables, stored per manifest and per order, and handed to the
// traceability library (a shared object exporting `envioXML`) that talks to the service.
#include <string>
#include <vector>

#include "platform/ui/ComCtrls.h"

namespace safetrace {

struct loteDesossa {
  std::string inter;
};

struct caixa {
  int codigoArquivo = 2;
  std::string numeroPedido;
  long long codigoProduto = 0;
  std::string nomeProduto, pesoLiquidoProduto, idCaixa, dataDesossa;
  safetrace::loteDesossa loteDesossa;
  std::string sifFrigorifico, numeroNota, palete;
  long long cnpjDestino = 0;
};

struct entrada {
  int codigoArquivo = 1;
  std::string numeroPedido, dataAbate, loteAbate, sequencialAbateLote, sexo, idBanda;
  int qtdeDentes = 0;
  std::string acabamento, pesoCarcacaQuente, dataDesossa, loteDesossa, nomeQuarto, sifFrigorifico,
      razaosocialFrigorifico;
  long long cnpjFrigorifico = 0;
  std::string ufFrigorifico, municipioFrigorifico, nomePropriedade, razaoSocialPropriedade;
  long long cnpjPropriedade = 0;
  std::string ufPropriedade, nirfPropriedade, municipioPropriedade, latitudePropriedade, longitudePropriedade, CAR,
      codPropriedade, nfPropriedade, GTA, sifDesossa;
};

struct pedido {
  std::string tipoProteina, numeroPedido, emailRetorno, sifFrigorifico, siglaWebService;
  std::vector<entrada> entradas;
  std::vector<caixa> caixas;
};

struct romaneio {
  std::vector<pedido> pedidos;
};

// The XML text of a manifest ("<pedidos>" after the declaration) and of one order ("<pedido>").
std::string GerarXmlSafeTrace(const romaneio& r);
std::string GerarXmlSafeTrace(const pedido& p);

// A weight with three decimals, a point and thousands commas, whole whatever its size.
std::string Peso(double kg);

// The name of the setting that holds the path of the traceability library.
inline const char* const kBibliotecaSetting = "KORDA_SAFETRACE_LIB";

}  // namespace safetrace

// Sends the traceability document of every order of load manifest ARomaneio that qualifies; raises
// "Falha no envio do XML. Erro: <reason>" after marking the manifest pending and queueing the
// failure notification. ABuffer plays no part and comes back empty.
void EnviarRomaneioSafeTrace(std::string& ABuffer, bool AGravar, int ACodigoEmpresa, double ARomaneio);

// One line of the traceability progress in a screen's log, as the trip send logs its own.
void ExibirLogSafeTrace(ui::TRichEdit& ALog, const std::string& ATexto, ui::TColor ACor);
