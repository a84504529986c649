// The managers' road under a tax authority that fails at random: every document ends authorised
// exactly once, with its recipient file.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <set>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "tests/fiscalkit/nfe/NFeAmbiente.h"

namespace fs = std::filesystem;
using namespace vizNFe;
using namespace vizNFeUtils;

namespace {

// The signed NFe elements of a batch by key.
std::map<std::string, std::string> NotasPorChave(const std::string& aAssinado) {
  // Keyed by access key, so two notes with the same key would leave one entry; the caller's size
  // check would notice.
  std::map<std::string, std::string> r;
  const std::string fim = "</NFe>";
  for (std::size_t p = 0; (p = aAssinado.find("<NFe", p)) != std::string::npos;) {
    // f is the position just after the closing tag, so the slice keeps the whole element and the
    // next search starts behind it.
    const auto f = aAssinado.find(fim, p) + fim.size();
    const std::string nota = aAssinado.substr(p, f - p);
    r[nfeteste::Chaves(nota).at(0)] = nota;
    p = f;
  }
  return r;
}

// The keys and cStat of the protocols of an answer.
std::vector<std::pair<std::string, std::string>> Protocolos(const std::string& aResposta) {
  std::vector<std::pair<std::string, std::string>> r;
  for (std::size_t p = 0; (p = aResposta.find("<infProt", p)) != std::string::npos; ++p) {
    // The slice stops at this protocol's end, so the cStat read from it is the invoice's own and
    // not the batch's, which stands outside.
    const std::string resto = aResposta.substr(p, aResposta.find("</infProt>", p) - p);
    r.emplace_back(GetValueTag("chNFe", resto), GetValueTag("cStat", resto));
  }
  return r;
}

TEST(NFeConfiabilidade, ThousandDocumentsWithRandomFaultsEndAuthorisedOnce) {
  nfeteste::Ambiente amb;
  peers::SefazPeerOptions o;
  // A fixed seed repeats the peer's random draws from run to run.
  o.Semente = 20241217;
  o.TaxaFalhas = 0.2;
  // Time-outs are the slow fault: fewer of them, and the client gives up after a short wait on an
  // answer that comes later still (the time-out is the client's setting, the lateness the peer's).
  o.AtrasoMs = 1500;
  o.FalhasSorteadas = {peers::SefazFalha::Atraso,          peers::SefazFalha::QuedaAposGravar,
                       peers::SefazFalha::QuedaAposGravar, peers::SefazFalha::Erro5xx,
                       peers::SefazFalha::Erro5xx,         peers::SefazFalha::XmlMalformado,
                       peers::SefazFalha::XmlMalformado};
  peers::SefazPeer& sefaz = amb.IniciarSefaz(o);
  auto c = amb.NovoComponente();
  // Well below the 1500 of AtrasoMs, so a delayed answer reaches the client as a failure.
  c->TimeOut = 400;
  const int kTotal = 1000, kPorLote = 10;
  int lote = 0, falhasVistas = 0, consultasChave = 0, reenvios = 0;
  std::set<std::string> todas;

  // After a failure the key is asked first; only a key the authority does not know is sent again.
  auto resolverPorChave = [&](std::set<std::string>& pendentes) {
    for (auto it = pendentes.begin(); it != pendentes.end();) {
      std::string cStat;
      // Only 100 (authorised) and 217 (not known) settle a key; an exception or any other status
      // uses up one of the 20 tries.
      for (int i = 0; i < 20 && cStat.empty(); ++i) {
        try {
          ++consultasChave;
          const std::string s = c->ConsultarNF(*it);
          const std::string st = GetValueTag("cStat", s);
          if (st == "100" || st == "217") cStat = st;
        } catch (const std::exception&) {
          ++falhasVistas;
        }
      }
      // A fatal assertion returns from this lambda only, not from the test body.
      ASSERT_FALSE(cStat.empty()) << "the key query never answered: " << *it;
      // erase returns the next iterator, which keeps the loop valid. A key answered with 217 stays
      // pending and is sent again.
      it = cStat == "100" ? pendentes.erase(it) : std::next(it);
    }
  };

  for (int primeiro = 1; primeiro <= kTotal; primeiro += kPorLote) {
    const std::string xml =
        c->ConverterLoteParaXml(nfeteste::Tx2Lote(primeiro, kPorLote), vizNFeModel::lkTXTDataSet, pl_009o, false);
    // Signed once per batch, outside the retry loop: each resend carries the same text and key, so
    // the authority can recognise a repeat.
    const auto notas = NotasPorChave(c->AssinarNota(xml));
    ASSERT_EQ(notas.size(), static_cast<std::size_t>(kPorLote));
    std::set<std::string> pendentes;
    for (const auto& [chave, nota] : notas) {
      pendentes.insert(chave);
      todas.insert(chave);
    }
    for (int tentativa = 0; !pendentes.empty(); ++tentativa) {
      // Bounds the loop, so a batch that never settles fails the test instead of hanging it.
      ASSERT_LT(tentativa, 30) << "batch from " << primeiro << " never settled";
      if (tentativa > 0) ++reenvios;
      std::string texto;
      // Only what is still pending goes out: if 7 of 10 are settled, the next batch holds 3.
      for (const auto& chave : pendentes) texto += notas.at(chave);
      std::string recibo;
      try {
        // The number grows before the call, so a failed send uses it up and no number is sent
        // twice.
        const std::string envio = c->EnviarNF(std::to_string(++lote), texto, false);
        // Only status 103, batch received, yields a receipt. Otherwise recibo stays empty, polling
        // is skipped and the keys are queried directly.
        if (GetValueTag("cStat", envio) == "103") recibo = ObterNumeroRecibo(envio);
      } catch (const std::exception&) {
        ++falhasVistas;
      }
      for (int i = 0; !recibo.empty() && i < 5; ++i) {
        try {
          const std::string ret = c->ConsultarRecibo(recibo);
          // Until the status is 104, batch processed, the receipt is asked again, at most five
          // times in all.
          if (GetValueTag("cStat", ret) != "104") continue;
          for (const auto& [chave, cStat] : Protocolos(ret))
            if (cStat == "100") pendentes.erase(chave);
          break;
        } catch (const std::exception&) {
          ++falhasVistas;
        }
      }
      // This prevents duplicates. If the connection drops after the peer has recorded a batch, the
      // client holds no receipt, but the key query answers 100 and the invoice is not resent.
      resolverPorChave(pendentes);
    }
  }

  const auto autorizadas = sefaz.AutorizacoesPorChave();
  int perdidas = 0, duplicadas = 0, semArquivo = 0;
  for (const auto& chave : todas) {
    auto it = autorizadas.find(chave);
    if (it == autorizadas.end()) {
      ++perdidas;
      continue;
    }
    // One authorisation adds 0; a key authorised twice adds 1.
    duplicadas += it->second - 1;
    const std::string proc = amb.tmp.Read("XmlDestinatario/" + chave + "-nfe.xml");
    // A file counts only if it holds the protocol number the peer gave that key, so one left from
    // another answer would not pass.
    if (proc.empty() || proc.find(GetValueTag("nProt", sefaz.ProtNFe(chave))) == std::string::npos) ++semArquivo;
  }
  std::cout << "documentos " << todas.size() << ", autorizados pelo par " << autorizadas.size() << ", perdidos "
            << perdidas << ", duplicados " << duplicadas << ", sem arquivo " << semArquivo << ", falhas injetadas "
            << sefaz.FalhasInjetadas() << " (vistas " << falhasVistas << "), pedidos " << sefaz.Pedidos()
            << ", consultas por chave " << consultasChave << ", reenvios " << reenvios << "\n";
  EXPECT_EQ(todas.size(), static_cast<std::size_t>(kTotal));
  // With no key lost, equal totals also mean that the peer authorised nothing outside the set
  // sent.
  EXPECT_EQ(autorizadas.size(), static_cast<std::size_t>(kTotal));
  EXPECT_EQ(perdidas, 0);
  EXPECT_EQ(duplicadas, 0);
  EXPECT_EQ(semArquivo, 0);
  // Guards the test itself: with few or no faults injected, the checks above would prove little.
  EXPECT_GT(sefaz.FalhasInjetadas(), 50);
  // A sample of recipient files against the published schema.
  int n = 0;
  for (const auto& chave : todas) {
    // Keeps positions 0, 100, up to 900 in key order: ten files out of a thousand, as each check
    // runs an external validator.
    if (n++ % 100) continue;
    EXPECT_EQ(nfeteste::ValidarComXmllint(amb.tmp.Read("XmlDestinatario/" + chave + "-nfe.xml"), "procNFe_v4.00.xsd",
                                          amb.Pasta()),
              "");
  }
}

}  // namespace
