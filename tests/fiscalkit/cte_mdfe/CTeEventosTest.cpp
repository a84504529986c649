// CT-e events: the event identifier by manual version, and the cancellation event built from the
// state's templates, signed so that xmlsec1 verifies it and valid against the official schema,
// with the checks of key, protocol, justification and date-time before anything is signed.
#include <gtest/gtest.h>

#include "fiscalkit/foundation/vizExceptions.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteCTe.h"

using namespace vizCTe;

namespace {
// The key is 44 digits and holds 12345678000195, the same CNPJ the signed event is expected to
// show. It starts with 35, which lets the cancellation test tell the component's state from the
// key's leading digits: with PR set, cOrgao must be 41.
const std::string kChave = "35261212345678000195570010000001231123456789";
// Exactly 15 digits, the only length accepted, so dropping one digit or swapping one for a letter
// is enough to be refused.
const std::string kProtocolo = "135260000012345";
const std::string kJustificativa = "Frete lancado em duplicidade";
const std::string kDataHora = "2026-12-18T10:00:00-03:00";
}  // namespace

// The Id is "ID", the event type, the key and the padded sequence joined without separators. The
// manual version changes just the width of the last part.
TEST(CTeEventos, IdentifierPadsTheSequenceByManualVersion) {
  struct Caso {
    std::string seq;
    vizCTeUtils::TVersaoManualCTe versao;
    std::string fim;
  };
  // The width is a minimum, not a cut: "1" becomes 001 under 4.00 and 01 under 3.00, while "123"
  // under 3.00 stays 123. The blanks around " 12 " are removed before padding, otherwise they
  // would count as width.
  for (const Caso& c : std::vector<Caso>{{"1", vizCTeUtils::vm400, "001"},
                                         {" 12 ", vizCTeUtils::vm400, "012"},
                                         {"123", vizCTeUtils::vm400, "123"},
                                         {"1", vizCTeUtils::vm300, "01"},
                                         {"12", vizCTeUtils::vm300a, "12"},
                                         {"123", vizCTeUtils::vm300, "123"}}) {
    const std::string id = TvizEventos::GerarIdEvento(kChave, "110111", c.seq, c.versao);
    EXPECT_EQ(id, "ID110111" + kChave + c.fim) << c.seq;
  }
  // 2 for "ID", 6 for the type, 44 for the key and 3 for the sequence make 55; the two-digit
  // sequence of 3.00 makes 54.
  EXPECT_EQ(TvizEventos::GerarIdEvento(kChave, "110111", "1", vizCTeUtils::vm400).size(), 55u);
  EXPECT_EQ(TvizEventos::GerarIdEvento(kChave, "110111", "1", vizCTeUtils::vm300).size(), 54u);
}

TEST(CTeEventos, CancellationIsSignedAndSchemaValid) {
  AmbienteCTe a;
  auto c = a.Componente();
  // Set before the event is built, because cOrgao is taken from the component at that moment.
  c->SetUF("PR");
  const std::string evento = c->Eventos().MontarEventoCancelamento(kChave, kProtocolo, kJustificativa, kDataHora, "1");
  EXPECT_EQ(ValidarResposta(evento, "eventoCTe_v4.00.xsd"), "") << evento;
  EXPECT_EQ(VerificarAssinaturaCTe(a, evento, "infEvento"), "");
  // The closing bracket is part of the search, so Id must be the only attribute of infEvento and
  // the sequence must already be padded to 001 there.
  EXPECT_NE(evento.find("<infEvento Id=\"ID110111" + kChave + "001\">"), std::string::npos) << evento;
  // The issuing body is the component's state, the sequence goes unpadded into nSeqEvento.
  for (const std::string& parte : std::vector<std::string>{"<cOrgao>41</cOrgao>", "<tpAmb>2</tpAmb>", "<CNPJ>12345678000195</CNPJ>", "<nSeqEvento>1</nSeqEvento>",
        "<detEvento versaoEvento=\"4.00\"><evCancCTe><descEvento>Cancelamento</descEvento><nProt>" + kProtocolo +
            "</nProt><xJust>" + kJustificativa + "</xJust></evCancCTe></detEvento>"})
    EXPECT_NE(evento.find(parte), std::string::npos) << parte << "\n" << evento;
  // An XML declaration is legal only at the very start of a document, so an event that carried one
  // could not be nested inside another element.
  EXPECT_EQ(evento.find("<?xml"), std::string::npos);
  // Line breaks inside a signed element count in its digest, so adding or removing one after
  // signing would break the signature.
  EXPECT_EQ(evento.find('\n'), std::string::npos);
}

TEST(CTeEventos, JustificationIsEscapedAndStillVerifies) {
  AmbienteCTe a;
  auto c = a.Componente();
  const std::string evento =
      c->Eventos().MontarEventoCancelamento(kChave, kProtocolo, "Carga <errada> & \"devolvida\"", kDataHora, "2");
  EXPECT_EQ(ValidarResposta(evento, "eventoCTe_v4.00.xsd"), "") << evento;
  // The digest is taken over the canonical form, where a quote in text is a plain character even
  // if it was written as &quot;. Signing the raw string instead would give another digest and fail
  // here.
  EXPECT_EQ(VerificarAssinaturaCTe(a, evento, "infEvento"), "");
  EXPECT_NE(evento.find("<xJust>Carga &lt;errada&gt; &amp; &quot;devolvida&quot;</xJust>"), std::string::npos)
      << evento;
}

// Each row of the table spoils one argument and leaves the others good, so the message obtained
// can come from that argument alone.
TEST(CTeEventos, CancellationChecksComeBeforeSigning) {
  AmbienteCTe a;
  auto c = a.Componente();
  struct Caso {
    std::string chave, protocolo, justificativa, dataHora, erro;
  };
  const std::string longa(256, 'x');
  // The second key is 44 characters long but ends in a letter, and the second protocol is 15 long
  // but ends in x, so a check of length alone would let both through. "curta demais" has 12
  // characters and longa 256, one above the limit. The accented text is within the length limits,
  // so it reaches the accent check.
  for (const Caso& k : std::vector<Caso>{
           {kChave.substr(1), kProtocolo, kJustificativa, kDataHora, "A chave do CTe deve possuir exatamente 44 digitos"},
           {kChave.substr(1) + "A", kProtocolo, kJustificativa, kDataHora,
            "A chave do CTe deve possuir exatamente 44 digitos"},
           {kChave, "13526000001234", kJustificativa, kDataHora, "Número do protocolo deve conter exatamente 15 digitos"},
           {kChave, "13526000001234x", kJustificativa, kDataHora,
            "Número do protocolo deve conter exatamente 15 digitos"},
           {kChave, kProtocolo, "curta demais", kDataHora, "A Justificativa deve conter entre 15 e 255 caracteres"},
           {kChave, kProtocolo, longa, kDataHora, "A Justificativa deve conter entre 15 e 255 caracteres"},
           {kChave, kProtocolo, "Cancelamento por duplicação", kDataHora,
            "Justificativa não pode conter acentos: Cancelamento por duplicação"},
       }) {
    EXPECT_EQ(Erro([&] { c->Eventos().MontarEventoCancelamento(k.chave, k.protocolo, k.justificativa, k.dataHora, "1"); }),
              k.erro)
        << k.chave << " " << k.protocolo << " " << k.justificativa;
  }
  // A date-time without its offset is refused, not sent.
  EXPECT_NE(Erro([&] { c->Eventos().MontarEventoCancelamento(kChave, kProtocolo, kJustificativa, "2026-12-18T10:00:00", "1"); }),
            "(sem erro)");
  // 15 and 255 characters are the bounds, accents counted as one character each.
  const std::string limite(255, 'y');
  // Together with the 256 characters refused above, this fixes the upper bound as inclusive.
  EXPECT_EQ(Erro([&] { c->Eventos().MontarEventoCancelamento(kChave, kProtocolo, limite, kDataHora, "1"); }), "(sem erro)");
  EXPECT_EQ(Erro([&] { c->Eventos().MontarEventoCancelamento(kChave, kProtocolo, std::string(15, 'z'), kDataHora, "1"); }),
            "(sem erro)");
}

TEST(CTeEventos, SignsTheElementOfTheIdTheEventCarries) {
  AmbienteCTe a;
  auto c = a.Componente();
  // Turned off before any event is built, so the over-long Id of the second round is not held to
  // the schema and the test looks at signing alone.
  c->ValidarEsquemaAntesEnvio = false;
  TvizCTeEventos& e = c->Eventos();
  // A sequence longer than the padding gives a longer Id: its element is still the one signed.
  for (const std::string seq : {"1", "1000"}) {
    // Sequence "1" gives an Id of 55 characters and "1000" one of 56, since padding does not
    // shorten it. A signer that assumed a fixed Id length would refer to an Id that no element
    // has.
    const std::string inf = e.MontarXmlEvento(
        "", "<evCancCTe><descEvento>Cancelamento</descEvento><nProt>" + kProtocolo + "</nProt><xJust>" +
                kJustificativa + "</xJust></evCancCTe>",
        kChave, "110111", kDataHora, seq);
    const std::string assinado = e.AssinarEvento(inf, "assinarEvento.xml", true);
    EXPECT_EQ(VerificarAssinaturaCTe(a, assinado, "infEvento"), "") << seq;
    // The expected Id is generated without naming a manual version, so it relies on the default
    // giving the same padding that the event was built with.
    EXPECT_NE(assinado.find("Id=\"" + e.GerarIdEvento(kChave, "110111", seq) + "\""), std::string::npos);
  }
}

TEST(CTeEventos, IssuingBodyAndNamespaceByState) {
  AmbienteCTe a;
  auto c = a.Componente();
  TvizCTeEventos& e = c->Eventos();
  struct Orgao {
    std::string uf, cOrgao;
  };
  // The lookup ignores case and returns an empty string for an unknown or empty state. The result
  // is not the state's own code: PR gives 35 here but 41 in the cancellation's cOrgao.
  for (const Orgao& o : std::vector<Orgao>{{"MG", "35"}, {"pr", "35"}, {"RR", "35"}, {"SP", "43"}, {"ba", "43"}, {"XX", ""}, {"", ""}})
    EXPECT_EQ(e.ObterOrgaoEPEC(o.uf), o.cOrgao) << o.uf;
  // These states' services take some details without their namespace declaration.
  const std::string ns = " xmlns=\"http://www.portalfiscal.inf.br/cte\"";
  struct Caso {
    std::string uf, tipo, grupo;
    bool semNs;
  };
  // State and event type decide together: 110180 loses the declaration for SP but keeps it for RS,
  // and SP keeps it for 110110. Testing either one alone would not show the rule.
  for (const Caso& k : std::vector<Caso>{{"sp", "110180", "evCECTe", true},
                                         {"RS", "110180", "evCECTe", false},
                                         {"PE", "610110", "evPrestDesacordo", true},
                                         {"AP", "110191", "evCancIECTe", true},
                                         {"SP", "110110", "evCCeCTe", false},
                                         {"RR", "110160", "evRegMultimodal", false}}) {
    // The same events object serves all rows, so the state must be set again before each build or
    // the previous row's would apply.
    e.SetLocal(k.uf);
    const std::string inf =
        e.MontarXmlEvento("", "<" + k.grupo + ns + "><descEvento>x</descEvento></" + k.grupo + ">", kChave, k.tipo,
                          kDataHora, "1");
    // The bare tag is found only when the declaration was removed, since otherwise a space and
    // xmlns follow the name. Comparing with semNs checks both directions, removed and kept.
    EXPECT_EQ(inf.find("<" + k.grupo + ">") != std::string::npos, k.semNs) << k.uf << " " << k.tipo << "\n" << inf;
    EXPECT_NE(inf.find("<tpEvento>" + k.tipo + "</tpEvento>"), std::string::npos);
  }
}
