#include "fiscalkit/print_data/LeituraNota.h"

#include <cstring>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/print_data/TvizNFeDanfeDados.h"

namespace vizPrintData::leitura {

std::string ValorTag(const std::string& aTag, const std::string& aXml) { return vizNFCeUtils::GetValueTag(aTag, aXml); }

std::string Tag(const std::string& aTag, const std::string& aXml) {
  std::string v = ValorTag(aTag, aXml);
  return v.find('&') == std::string::npos ? v : vizCodes::Unescape(v);
}

std::string Grupo(const std::string& aTag, const std::string& aXml) {
  return "<" + aTag + ">" + ValorTag(aTag, aXml) + "</" + aTag + ">";
}

std::string Valor(const std::string& aTag, const std::string& aXml, int aDecimais) {
  return FormatarValor(ValorTag(aTag, aXml), aDecimais);
}

namespace {

// A tag the index answers for: a plain name, which cannot run into the "<tag>" and "</tag>" around a
// group's value; any other is read from the text itself.
bool NomeSimples(std::string_view aTag) {
  for (char c : aTag)
    if (c == '<' || c == '>' || c == '/') return false;
  return !aTag.empty();
}

std::size_t Espalhar(std::string_view s) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

}  // namespace

IndiceTags::IndiceTags(std::string aTexto) : texto_(std::move(aTexto)) {
  // Room for a tag in every score of bytes, a name in every few tags: a note's markup, indented or
  // not, grows the lists seldom.
  ocorrencias_.reserve(texto_.size() / 20 + 8);
  nomes_.reserve(texto_.size() / 64 + 16);
  std::size_t slots = 128;
  while (slots < 2 * nomes_.capacity()) slots *= 2;
  tabela_.assign(slots, -1);
  const char* const ini = texto_.data();
  const char* const fim = ini + texto_.size();
  // Each '<' starts at most one "<name>" or one "</name>": its name runs to the next '>'. The text
  // "/name" of an end tag is no plain name, which is all the index is asked for: only the end is kept.
  for (const char* p = ini; p < fim;) {
    p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(fim - p)));
    if (!p || p + 1 >= fim) break;
    const char* q = static_cast<const char*>(std::memchr(p + 1, '>', static_cast<std::size_t>(fim - p - 1)));
    if (!q) break;
    const auto posicao = static_cast<std::size_t>(p - ini);
    if (p[1] == '/') Registrar(std::string_view(p + 2, static_cast<std::size_t>(q - p - 2)), posicao, true);
    else Registrar(std::string_view(p + 1, static_cast<std::size_t>(q - p - 1)), posicao, false);
    ++p;
  }
}

std::int32_t IndiceTags::Buscar(std::string_view aNome) const {
  const std::size_t mascara = tabela_.size() - 1;
  for (std::size_t i = Espalhar(aNome) & mascara;; i = (i + 1) & mascara) {
    const std::int32_t n = tabela_[i];
    if (n < 0 || nomes_[static_cast<std::size_t>(n)].nome == aNome) return n;
  }
}

void IndiceTags::Registrar(std::string_view aNome, std::size_t aPosicao, bool aFechamento) {
  if (2 * (nomes_.size() + 1) > tabela_.size()) {
    tabela_.assign(2 * tabela_.size(), -1);
    const std::size_t mascara = tabela_.size() - 1;
    for (std::size_t n = 0; n < nomes_.size(); ++n) {
      std::size_t i = Espalhar(nomes_[n].nome) & mascara;
      while (tabela_[i] >= 0) i = (i + 1) & mascara;
      tabela_[i] = static_cast<std::int32_t>(n);
    }
  }
  const std::size_t mascara = tabela_.size() - 1;
  std::size_t i = Espalhar(aNome) & mascara;
  while (tabela_[i] >= 0 && nomes_[static_cast<std::size_t>(tabela_[i])].nome != aNome) i = (i + 1) & mascara;
  if (tabela_[i] < 0) {
    tabela_[i] = static_cast<std::int32_t>(nomes_.size());
    nomes_.push_back(Nome{aNome});
  }
  Nome& n = nomes_[static_cast<std::size_t>(tabela_[i])];
  const auto o = static_cast<std::int32_t>(ocorrencias_.size());
  ocorrencias_.push_back(Ocorrencia{aPosicao, -1});
  std::int32_t& primeira = aFechamento ? n.fechamento : n.abertura;
  std::int32_t& ultima = aFechamento ? n.ultimoFechamento : n.ultimaAbertura;
  if (primeira < 0) primeira = o;
  else ocorrencias_[static_cast<std::size_t>(ultima)].proxima = o;
  ultima = o;
}

std::size_t IndiceTags::Primeira(std::int32_t aOcorrencia, std::size_t aDe, std::size_t aLimite) const {
  for (std::int32_t o = aOcorrencia; o >= 0; o = ocorrencias_[static_cast<std::size_t>(o)].proxima) {
    const std::size_t p = ocorrencias_[static_cast<std::size_t>(o)].posicao;
    if (p < aDe) continue;
    return p <= aLimite ? p : std::string::npos;
  }
  return std::string::npos;
}

std::size_t IndiceTags::Abertura(std::string_view aTag, std::size_t aDe, std::size_t aAte) const {
  const std::int32_t n = Buscar(aTag);
  if (n < 0 || aAte < aTag.size() + 2) return std::string::npos;
  return Primeira(nomes_[static_cast<std::size_t>(n)].abertura, aDe, aAte - aTag.size() - 2);
}

std::size_t IndiceTags::Fechamento(std::string_view aTag, std::size_t aDe, std::size_t aAte) const {
  const std::int32_t n = Buscar(aTag);
  if (n < 0 || aAte < aTag.size() + 3) return std::string::npos;
  return Primeira(nomes_[static_cast<std::size_t>(n)].fechamento, aDe, aAte - aTag.size() - 3);
}

bool Trecho::Valor(std::string_view aTag, std::size_t& aDe, std::size_t& aAte) const {
  // As the text search: the first "<tag>", the first "</tag>", nothing when either is missing or
  // the end comes before the value starts. The group's own "<tag>" and "</tag>" stand around it.
  const bool proprio = !grupo_.empty() && aTag == grupo_;
  std::size_t inicio;
  if (proprio) {
    inicio = de_;
  } else {
    const std::size_t p = indice_->Abertura(aTag, de_, ate_);
    if (p == std::string::npos) return false;
    inicio = p + aTag.size() + 2;
  }
  std::size_t f = indice_->Fechamento(aTag, de_, ate_);
  if (f == std::string::npos) {
    if (!proprio) return false;
    f = ate_;
  }
  // A first start after the end gives nothing either: its value would end before it starts.
  if (f < inicio) return false;
  aDe = inicio;
  aAte = f;
  return true;
}

std::string Trecho::ValorTag(std::string_view aTag) const {
  if (!NomeSimples(aTag)) return leitura::ValorTag(std::string(aTag), Texto());
  std::size_t de = 0, ate = 0;
  if (!Valor(aTag, de, ate)) return {};
  return indice_->Texto().substr(de, ate - de);
}

Trecho Trecho::Grupo(std::string_view aTag) const {
  if (!NomeSimples(aTag))
    return Trecho(std::make_shared<const IndiceTags>(leitura::Grupo(std::string(aTag), Texto())));
  std::size_t de = 0, ate = 0;
  if (!Valor(aTag, de, ate)) de = ate = 0;
  Trecho grupo(*indice_, de, ate, aTag);
  grupo.proprio_ = proprio_;  // a group of a group read on its own text keeps that text
  return grupo;
}

std::string Trecho::Texto() const {
  std::string corpo = indice_->Texto().substr(de_, ate_ - de_);
  return grupo_.empty() ? corpo : "<" + grupo_ + ">" + corpo + "</" + grupo_ + ">";
}

std::string ValorTag(const std::string& aTag, const Trecho& aTrecho) { return aTrecho.ValorTag(aTag); }

std::string Tag(const std::string& aTag, const Trecho& aTrecho) {
  std::string v = aTrecho.ValorTag(aTag);
  return v.find('&') == std::string::npos ? v : vizCodes::Unescape(v);
}

Trecho Grupo(const std::string& aTag, const Trecho& aTrecho) { return aTrecho.Grupo(aTag); }

std::string Valor(const std::string& aTag, const Trecho& aTrecho, int aDecimais) {
  return FormatarValor(aTrecho.ValorTag(aTag), aDecimais);
}

const ParteImpressao kEmitente = {"emit",
                                  "EmitCNPJ",
                                  "EmitEnd",
                                  {{"EmitNome", "xNome"},
                                   {"EmitFantasia", "xFant"},
                                   {"EmitIE", "IE"},
                                   {"EmitLogradouro", "xLgr"},
                                   {"EmitNumero", "nro"},
                                   {"EmitBairro", "xBairro"},
                                   {"EmitMun", "xMun"},
                                   {"EmitUF", "UF"},
                                   {"EmitCep", "CEP"},
                                   {"EmitPais", "xPais"},
                                   {"EmitIEST", "IEST"},
                                   {"EmitIM", "IM"},
                                   {"EmitFone", "fone"},
                                   {"EmitComplemento", "xCpl"}}};

const ParteImpressao kDestinatario = {"dest",
                                      "DestCNPJ",
                                      "DestEnd",
                                      {{"DestNome", "xNome"},
                                       {"DestIE", "IE"},
                                       {"DestLogradouro", "xLgr"},
                                       {"DestNumero", "nro"},
                                       {"DestBairro", "xBairro"},
                                       {"DestMun", "xMun"},
                                       {"DestUF", "UF"},
                                       {"DestCep", "CEP"},
                                       {"DestPais", "xPais"},
                                       {"DestFoneFax", "fone"},
                                       {"DestEmail", "email"},
                                       {"DestComplemento", "xCpl"}}};

const ParteImpressao kEntrega = {"entrega",
                                 "EntCNPJ",
                                 nullptr,
                                 {{"EntEnd", "xLgr"},
                                  {"EntNumero", "nro"},
                                  {"EntComplemento", "xCpl"},
                                  {"EntBairro", "xBairro"},
                                  {"EntMun", "xMun"},
                                  {"EntUF", "UF"}}};

namespace {

// The party's fields from its group's text.
void PreencherGrupoParte(TabelasImpressao& aTabelas, const std::string& g, const ParteImpressao& aParte,
                         std::initializer_list<const char*> aDocumentos, std::initializer_list<CampoTag> aExtras) {
  std::string documento;
  for (const char* tag : aDocumentos) {
    documento = Tag(tag, g);
    if (!documento.empty()) break;
  }
  aTabelas.Set("Dados", aParte.campoDocumento, documento);
  if (aParte.campoEndereco) aTabelas.Set("Dados", aParte.campoEndereco, Tag("xLgr", g) + ", " + Tag("nro", g));
  for (const auto& l : aParte.linhas) aTabelas.Set("Dados", l.campo, Tag(l.tag, g));
  for (const auto& l : aExtras) aTabelas.Set("Dados", l.campo, Tag(l.tag, g));
}

}  // namespace

void PreencherParte(TabelasImpressao& aTabelas, const std::string& aNota, const ParteImpressao& aParte,
                    std::initializer_list<const char*> aDocumentos, std::initializer_list<CampoTag> aExtras) {
  PreencherGrupoParte(aTabelas, Grupo(aParte.grupo, aNota), aParte, aDocumentos, aExtras);
}

void PreencherParte(TabelasImpressao& aTabelas, const Trecho& aNota, const ParteImpressao& aParte,
                    std::initializer_list<const char*> aDocumentos, std::initializer_list<CampoTag> aExtras) {
  PreencherGrupoParte(aTabelas, aNota.Grupo(aParte.grupo).Texto(), aParte, aDocumentos, aExtras);
}

}  // namespace vizPrintData::leitura
