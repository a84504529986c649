/*
 * Fills in one slip with all that a PIX charge needs and points it at the given loopback peer, so
 * tests can start from the same title and change just the fields they examine.
 */
#pragma once
// A bank-341 slip that asks the loopback PIX provider for its charge (mutual TLS with the test PKI).
#include <memory>

#include "platform/rtl/DateUtils.h"
#include "slips/bkCobranca.h"
#include "peers/PixPeer.h"
#include "tests/platform/net/TestPki.h"

inline std::unique_ptr<bkCobranca::TbkTitulo> TituloPix(peers::PixPeer& peer, const char* id, const char* secret) {
  auto t = std::make_unique<bkCobranca::TbkTitulo>();
  t->Cedente.ContaBancaria.Banco.SetCodigo("341");
  t->Cedente.ContaBancaria.CodigoAgencia = "1234";
  t->Cedente.ContaBancaria.NumeroConta = "12345";
  t->Cedente.ContaBancaria.DigitoConta = "6";
  t->Cedente.Nome = "Frigorífico Exemplo";
  t->Carteira = "109";
  t->NossoNumero = "12345678";
  t->NumeroDocumento = "4711";
  t->DataVencimento = rtl::EncodeDate(2027, 1, 15);
  t->ValorDocumento = rtl::Currency::FromDouble(150.25);
  bkCobranca::TEmissaoQrCode& e = t->EmissaoQrCode();
  e.Gerar = 1;
  e.CodigoBanco = 341;
  e.ChavePIX = "58716523000119";
  e.RecebedorNome = "Frigorífico Exemplo";
  e.RecebedorCidade = "São Paulo";
  e.RecebedorCEP = "01310-100";
  // These have to match what the peer was given through Credenciais; the test of a refused token
  // changes ClientSecret afterwards.
  e.ClientID = id;
  e.ClientSecret = secret;
  e.ArqCertificado = TestPki().companyCertPem;
  e.ArqChavePrivada = TestPki().companyKeyPem;
  e.ArqCA = TestPki().caPem;
  e.UrlApi = peer.UrlApi();
  e.UrlToken = peer.UrlToken();
  e.TimeOut = 3000;
  // Set apart from ValorDocumento above: a test that changes the amount has to change both.
  e.ValorOriginal = 150.25;
  e.TempoExpiracao = 3600;
  return t;
}
