/*
 * Reads the NF-e XML and fills the tables that the DANFE report prints. PopulaDataSet wraps the
 * text in one root, parses it once, applies the business rules and calls PreencherNota for each
 * note. PreencherNota keeps the current note in FNota and runs the Preencher methods over it in a
 * fixed order, because some of them read fields, rows or text that earlier ones wrote. Rows of the
 * detail tables are tied to their note by the nNF of the Dados row. FVersao decides which fields
 * and tables a layout receives.
 */
#include "fiscalkit/print_data/TvizNFeDanfeDados.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>

#include "fiscalkit/foundation/DateConv.h"
#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/print_data/TvizNFeDanfeDadosInterno.h"
#include "fiscalkit/print_data/TvizNFCeDanfceDados.h"
#include "platform/data/Field.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/Document.h"

namespace vizPrintData {

using vizNFe::EvizNFeExportarPreverDanfeException;
using vizXmlUtils::TvizNFeXmlUtils;
using namespace danfe;

// The text joins the code and its description: "0" gives "0 - Rem." in a note of version 4.00 and
// "0-Emitente" in an older one. Layouts before vm40 get an empty text, and so does a code absent
// from the table, such as "3" in an older note. The first test relies on the order of the version
// enumerators.
std::string DescricaoModFrete(const std::string& aModFrete, TVersaoManual aVersao, const std::string& aNota) {
  if (aVersao < vizNFeUtils::vm40) return {};
  const bool v400 = BuscarSemCaixa(aNota, "versao=\"4.00\"") != std::string::npos;
  static const std::map<std::string, std::string> k400 = {{"0", " - Rem."},  {"1", " - Dest."}, {"2", " - Terc."},
                                                          {"3", " - Rem."},  {"4", " - Dest."}, {"9", "-Sem Frete"}};
  static const std::map<std::string, std::string> kAnterior = {
      {"0", "-Emitente"}, {"1", "-Dest/Rem"}, {"2", "-Terceiros"}, {"9", "-Sem Frete"}};
  const auto& tabela = v400 ? k400 : kAnterior;
  auto it = tabela.find(aModFrete);
  return it == tabela.end() ? std::string() : aModFrete + it->second;
}

std::string PastaModelosDanfe() {
  // The folder beside the schemas, named without "..": the schemas folder may be a link (the build
  // folder links the sources), and ".." of a link is the parent of what it points to.
  std::filesystem::path esquemas = std::filesystem::path(vizPaths::SchemasDir()).lexically_normal();
  // A path that ends in a separator has no file name, and parent_path would then drop only the
  // separator. So "/kit/schemas/" is first reduced to "/kit/schemas", and the result is
  // "/kit/Danfe/".
  if (!esquemas.has_filename()) esquemas = esquemas.parent_path();
  return (esquemas.parent_path() / "Danfe").string() + "/";
}

// Expects a plain number with a point or comma before the decimals and no thousands separators.
// aDecimais is used only when the value has no decimals: with 2, "1500" gives "1.500,00" but
// "1234.5" gives "1.234,5", neither padded nor rounded. An empty value becomes zero, "0,00" with 2
// decimals.
std::string FormatarValor(const std::string& aValor, int aDecimais) {
  if (aValor.empty()) return aDecimais > 0 ? "0," + std::string(static_cast<size_t>(aDecimais), '0') : "0";
  std::string v = aValor;
  std::replace(v.begin(), v.end(), '.', ',');
  const size_t virgula = v.find(',');
  std::string inteiro = virgula == std::string::npos ? v : v.substr(0, virgula);
  std::string decimais =
      virgula == std::string::npos ? std::string(static_cast<size_t>(aDecimais), '0') : v.substr(virgula + 1);
  bool negativo = !inteiro.empty() && inteiro[0] == '-';
  // The sign is taken off before grouping, as it would count as a digit: "-123" would come out as
  // "-.123".
  if (negativo) inteiro.erase(0, 1);
  std::string agrupado;
  for (size_t i = 0; i < inteiro.size(); ++i) {
    // A point goes in where the digits left are a multiple of three. "1234567" gets one at index 1
    // (six left) and one at index 4 (three left), giving "1.234.567". The test on i keeps "123"
    // from starting with a point.
    if (i > 0 && (inteiro.size() - i) % 3 == 0) agrupado += '.';
    agrupado += inteiro[i];
  }
  std::string r = (negativo ? "-" : "") + agrupado;
  if (!decimais.empty()) r += "," + decimais;
  return r;
}

// ---------------------------------------------------------------------------------------------
void TvizNFeDanfeDados::PopulaDataSet() {
  // Rows of an earlier run are dropped first, because each note below appends its own.
  EsvaziarDataSets();
  // Several documents in one text (a batch, a note followed by its events) become one document.
  std::string xml = Xml;
  // An XML declaration is allowed only at the start of a document, so each "<?...?>" is removed
  // before the texts are put under one root. The loop ends when no complete pair is left.
  for (;;) {
    const size_t a = xml.find("<?");
    const size_t b = a == std::string::npos ? a : xml.find("?>", a);
    if (b == std::string::npos) break;
    xml = Trocar(xml, xml.substr(a, b + 2 - a), "", true);
  }
  // The wrapped text stays in Xml, and later steps search it whole: ValidarNota looks for the
  // signature there, and the cancellation test of PreencherNota looks for the events that follow a
  // note.
  Xml = "<root>" + xml + "</root>";
  // The notes with their keys and items, and their processed forms, from the whole text read once.
  struct Lida {
    std::string markup, id;
    Itens itens;
  };
  // Stays without a value when the text cannot be parsed; that case and a text with no notes end
  // in the same exception below.
  std::optional<std::vector<Lida>> infNFes;
  std::vector<Lida> procs;
  // The Id of the first infNFe (itself or below) that has one.
  auto idDe = [](const xml::Node& no) {
    if (no.Name() == "infNFe" && no.HasAttribute("Id")) return no.Attribute("Id");
    for (const auto& inf : no.Descendants("infNFe"))
      if (inf.HasAttribute("Id")) return inf.Attribute("Id");
    return std::string();
  };
  try {
    const xml::Document doc = xml::Document::Parse(Xml);
    const xml::Node raiz = doc.Root();
    infNFes.emplace();
    std::vector<std::string> dets;
    for (const auto& no : raiz.Descendants("infNFe")) {
      // The note's markup and its items' from one serialization of the note.
      Lida& l = infNFes->emplace_back(Lida{no.Markup("det", dets), idDe(no), {}});
      const auto nos = no.Descendants("det");
      // Item texts and det nodes are paired by position, so Markup has to deliver the items in the
      // order in which Descendants lists them.
      for (size_t i = 0; i < nos.size(); ++i) l.itens.emplace_back(std::move(dets[i]), nos[i].Attribute("nItem"));
    }
    // The processed forms are read only by the business rules.
    if (ValidarRegrasNegocio)
      for (const auto& no : raiz.Descendants("nfeProc")) procs.push_back(Lida{no.Markup(), idDe(no), {}});
  } catch (const std::exception&) {
    // Notes read before the failure are dropped too, so a batch is never printed in part.
    infNFes.reset();
  }
  // A text without a note (a file name given for the XML, any other text) is no DANFE: it printed
  // as an empty one.
  if (!infNFes || infNFes->empty())
    throw EvizNFeExportarPreverDanfeException("XML para exportação do Danfe inválido.", DiretorioLogErro);
  static const Lida kNenhuma;
  // The processed form is matched to its note by position. A note with no counterpart gets an
  // empty entry, which the code below recognises by its empty markup.
  auto proc = [&](size_t n) -> const Lida& { return n < procs.size() ? procs[n] : kNenhuma; };
  if (ValidarRegrasNegocio) {
    std::vector<std::string> processadas;
    for (const Lida& l : procs) processadas.push_back(l.markup);
    // Runs before the loop, so a batch with one refused note throws before any row is written.
    ValidarNota(infNFes->size(), processadas);
  }
  for (size_t n = 0; n < infNFes->size(); ++n) {
    Lida& infNFe = (*infNFes)[n];
    // Each note is checked by its own emission type.
    const std::string tpEmis = Tag("tpEmis", infNFe.markup);
    const Lida* nota = &infNFe;
    // With the rules on, the note is replaced by its whole nfeProc, which also holds the protocol
    // that PreencherProtocolo looks for. Types 2 and 5 keep the bare infNFe, and so does type 4
    // when no nProt occurs in the text.
    if (ValidarRegrasNegocio) {
      if (tpEmis == "1" || tpEmis == "3" || tpEmis == "6" || tpEmis == "7" ||
          (tpEmis == "4" && Xml.find("nProt") != std::string::npos)) {
        if (!proc(n).markup.empty()) nota = &proc(n);
        // For type 4 the protocol found in the XML replaces the one given by the caller.
        // PreencherProtocolo then prints it, provided that no EPEC protocol is set.
        if (tpEmis == "4" && !proc(n).markup.empty()) {
          ProtocoloDPEC = Tag("nProt", proc(n).markup);
          DataHoraDPEC = Tag("dhRecbto", proc(n).markup);
        }
      }
    }
    PreencherNota(nota->markup, infNFe.markup, nota->id, infNFe.itens);
  }
  FNota->Escrever({});
}

void TvizNFeDanfeDados::PreencherNota(const std::string& aNota, const std::string& aInfNFe, const std::string& aId,
                                      Itens& aItens) {
  FNota->Escrever(vizXmlUtils::RemoverNamespacePadrao(aNota, vizXmlUtils::kNsNFe));
  // This is a reference to the text held by FNota and not a copy. When PreencherVeiculo cuts out a
  // plate or TirarCDATA is applied, the later calls see the changed text.
  const std::string& nota = FNota->Texto();
  Novo("Dados");
  PreencherEmitente(nota);
  PreencherDestinatario(nota);
  // Has to come before the bar code, which reads tpEmis from the Dados row, and before the
  // volumes, which copy nNF from it.
  PreencherIdentificacao(nota);
  PreencherCodigoBarras(aNota, aId);
  // Has to come before the additional information, which lists the rows of the vol table.
  PreencherVolumes(nota);
  PreencherVeiculo(nota);
  PreencherInformacoesComplementares(nota);
  // Done only after the additional information, whose method strips the CDATA marks from its own
  // texts after breaking them.
  FNota->Mudar(TirarCDATA);
  leitura::PreencherParte(FTabelas, Nota(nota), leitura::kEntrega, {"CNPJ", "CPF"});
  PreencherTotais(nota);
  PreencherTransporte(nota);
  PreencherProtocolo(nota);

  // Replaces any phrase that PreencherIdentificacao has set, so a preview without the rules is
  // marked as such in every environment.
  if (!ValidarRegrasNegocio) Set("Dados", "FraseHomologacao", "PREVISÃO DE DANFE. SEM VALOR FISCAL");
  Set("Dados", "ExibirAcrescimoEDesconto", ExibirAcrescimoEDesconto ? "T" : "F");
  // Needs CodBarra, the access key, to be filled already; the cancellation is looked for in the
  // whole text and not just in this note.
  if (ImprimirTarjaCancelada && TvizNFeXmlUtils::NFeIsCancelado(Get("Dados", "CodBarra"), Xml))
    Set("Dados", "TarjaCancelada", "CANCELADA");
  if (ImprimirTarjaDenegada) Set("Dados", "TarjaDenegada", "NFe SEM VALOR FISCAL\r\n" + Tag("xMotivo", Nota(nota)));
  if (!ConfigTextoRodapeEsq.empty()) Set("Dados", "ConfigTextoRodapeEsq", ConfigTextoRodapeEsq);
  if (!ConfigTextoRodapeDir.empty()) Set("Dados", "ConfigTextoRodapeDir", ConfigTextoRodapeDir);
  if (!EmailEmitente.empty()) Set("Dados", "EmailEmitente", EmailEmitente);

  PreencherItens(aItens);
  const std::string nNF = Get("Dados", "nNF");
  // The methods called after this still read nNF from the current Dados row, so no new Dados row
  // may be opened before they have run.
  Gravar("Dados");
  PreencherReferencias(vizXmlUtils::RemoverNamespacePadrao(aInfNFe, vizXmlUtils::kNsNFe));
  PreencherDuplicatas(nota);
  if (FVersao == vizNFeUtils::vm60) PreencherPagamentos(nota);
  // Both tables get a row for each note, even when the note lacks the group; the row then holds
  // nothing but the number.
  for (auto [tabela, grupo] : {std::pair{"DadosLocalRetirada", "retirada"}, {"DadosLocalEntrega", "entrega"}}) {
    Novo(tabela);
    Set(tabela, "nNF", nNF);
    const std::string g = ValorTag(grupo, Nota(nota));
    if (!g.empty()) {
      Set(tabela, "CnpjCpf", Tag("CNPJ", g).empty() ? Tag("CPF", g) : Tag("CNPJ", g));
      // Starts at the third name because the number and the document are already set above. The
      // remaining names serve both as field and as tag.
      for (size_t i = 2; i < kCamposLocal.size(); ++i) Set(tabela, kCamposLocal[i], Tag(kCamposLocal[i], g));
    }
    Gravar(tabela);
  }
}

void TvizNFeDanfeDados::PreencherIdentificacao(const std::string& aNota) {
  const std::string ide = Grupo("ide", aNota);
  const std::string tpEmis = Tag("tpEmis", ide);
  Set("Dados", "tpEmis", tpEmis);
  const std::string tpNF = Tag("tpNF", ide);
  // The 2.0.2a layout prints entry as 1 and exit as 2; later layouts print the code as written.
  if (FVersao != vizNFeUtils::vm202a) Set("Dados", "nTpNF", tpNF);
  else if (tpNF == "0" || tpNF == "1") Set("Dados", "nTpNF", tpNF == "0" ? "1" : "2");
  Set("Dados", "NatOper", Tag("natOp", ide));
  Set("Dados", "Serie", Tag("serie", ide));
  // dhEmi and dhSaiEnt carry date and time, dEmi and dSaiEnt only the date. The older tags are
  // read when the newer ones are empty, and in that case no exit hour is set.
  const std::string dhEmi = Tag("dhEmi", ide), dhSai = Tag("dhSaiEnt", ide);
  Set("Dados", "DtEmissao",
      dhEmi.empty() ? vizNFeUtils::ConverterData(Tag("dEmi", ide), DiretorioLogErro)
                    : vizNFeUtils::ConverterDataPorVersao(dhEmi, "3.10", DiretorioLogErro));
  Set("Dados", "DtSaida",
      dhSai.empty() ? vizNFeUtils::ConverterData(Tag("dSaiEnt", ide), DiretorioLogErro)
                    : vizNFeUtils::ConverterDataPorVersao(dhSai, "3.10", DiretorioLogErro));
  if (!dhSai.empty()) Set("Dados", "hSaida", vizNFeUtils::ConverterHora(dhSai, DiretorioLogErro));
  std::string nNF = Tag("nNF", ide);
  // Pads the number to nine digits, so "1234" becomes "000001234". The size test matters: with a
  // longer number the unsigned subtraction would wrap around to a huge count. This padded form is
  // the one that the detail tables repeat.
  if (nNF.size() < 9) nNF.insert(0, 9 - nNF.size(), '0');
  Set("Dados", "nNF", nNF);
  Set("Dados", "indPag", Tag("indPag", ide));
  Set("Dados", "cNF", Tag("cNF", ide));
  Set("Dados", "imprimirDuplicata", ImprimirDuplicata ? "1" : "0");
  Set("Dados", "imprimirLocalRetiradaEntrega", ImprimirLocalRetiradaEntrega ? "1" : "0");
  Set("Dados", "ImprimirFrenteVerso", vizNFeUtils::ImprimirFrenteVersoToStr(ImprimirFrenteVerso));
  Set("Dados", "ImprimirVlrTotalDanfeSimplific", ImprimirVlrTotalDanfeSimplificado ? "1" : "0");
  if (Tag("tpAmb", ide) == "2") Set("Dados", "FraseHomologacao", FraseHomologacao);
  // A missing tpEmis also enters here, but it gets the phrase without the bracketed justification.
  if (tpEmis != "1") {
    const std::string just = Tag("xJust", ide);
    // From layout 4.0 on the phrase carries the justification between brackets.
    Set("Dados", "FraseContingencia",
        FVersao >= vizNFeUtils::vm40 && !tpEmis.empty() ? FraseContingencia + " [" + just + "]" : FraseContingencia);
    Set("Dados", "JustContingencia", just);
    Set("Dados", "dhContingencia", Tag("dhCont", ide));
  }
}

// The DANFE's own rows of the parties: the emitter's tax regime and the recipient's IE indicator;
// a person's CPF before the emitter's CNPJ, a foreigner's id before the recipient's documents.
void TvizNFeDanfeDados::PreencherEmitente(const std::string& aNota) {
  leitura::PreencherParte(FTabelas, aNota, leitura::kEmitente, {"CPF", "CNPJ"}, {{"EmitCRT", "CRT"}});
}

void TvizNFeDanfeDados::PreencherDestinatario(const std::string& aNota) {
  leitura::PreencherParte(FTabelas, aNota, leitura::kDestinatario, {"idEstrangeiro", "CNPJ", "CPF"},
                          {{"DestIndIE", "indIEDest"}});
}

// The size test also protects substr, which throws when the start lies beyond the end; an Id of
// three characters or fewer leaves the key empty.
void TvizNFeDanfeDados::PreencherCodigoBarras(const std::string& aNota, const std::string& id) {
  // The infNFe Id without its "NFe" prefix (found by local name, with or without the namespace).
  Set("Dados", "CodBarra", id.size() > 3 ? id.substr(3) : std::string());
  const std::string tpEmis = Get("Dados", "tpEmis");
  // Only types 2 and 5 carry the second bar code. It is built from the original text, since
  // GetCodigoBarrasNFeOffline removes the namespace itself.
  if (tpEmis == "2" || tpEmis == "5") Set("Dados", "CodBarraDadosNFe", GetCodigoBarrasNFeOffline(aNota));
}

std::string TvizNFeDanfeDados::GetCodigoBarrasNFeOffline(const std::string& aNota) const {
  // The recipient's data: its state and document, the note's value, whether the first ICMS and
  // ICMS-ST bases of the note (an item's, before the totals) are filled, and the day of issue.
  const std::string nota = vizXmlUtils::RemoverNamespacePadrao(aNota, vizXmlUtils::kNsNFe);
  const std::string ide = Grupo("ide", nota), dest = Grupo("dest", nota);
  std::string doc = Tag("idEstrangeiro", dest);
  if (doc.empty()) doc = Tag("CNPJ", dest);
  if (doc.empty()) doc = Tag("CPF", dest);
  std::string vNF = Tag("vNF", nota);
  // The value goes into the code without its decimal point: "1234.50" becomes "123450".
  if (const size_t p = vNF.find('.'); p != std::string::npos) vNF.erase(p, 1);
  // Gives "2" for the exact text "0.00" and "1" for anything else.
  auto base = [&](const char* tag) { return Tag(tag, nota) == "0.00" ? "2" : "1"; };
  std::string dh = Tag("dhEmi", ide);
  if (dh.empty()) dh = Tag("dEmi", ide);
  // Takes the day from a date in year-month-day order: "2024-03-15T10:00:00" gives "15". A text
  // shorter than ten characters gives an empty day.
  const std::string dia = dh.size() >= 10 ? dh.substr(8, 2) : std::string();
  const std::string uf = Tag("UF", dest);
  // EX marks a recipient abroad, who has no state code; 99 is used in its place.
  return vizNFeUtils::CalcularCodigoBarrasAdic(uf == "EX" ? "99" : vizCodes::CodigoUF(uf), Tag("tpEmis", ide), doc,
                                               vNF, base("vBC"), base("vBCST"), dia, DiretorioLogErro);
}

void TvizNFeDanfeDados::PreencherVolumes(const std::string& aNota) {
  const std::string transp = ValorTag("transp", Nota(aNota));
  const std::string nNF = Get("Dados", "nNF");
  // ValorTag returns the content without the enclosing tag, so the tag is put back to give the
  // path a root. When nothing is found the loop simply adds no rows.
  auto vols = vizXmlUtils::Selecionar("<transp>" + transp + "</transp>", "/transp/vol");
  for (const auto& v : vols.value_or(std::vector<std::string>{})) {
    auto& ds = *FTabelas.DataSet("vol");
    // Weights are tested for being empty because FormatarValor would turn a missing one into
    // "0,000". A weight of "12.500" prints as "12,500".
    const std::string pesoL = ValorTag("pesoL", v), pesoB = ValorTag("pesoB", v);
    const std::string valores[] = {Tag("qVol", v),
              Tag("esp", v),
              Tag("marca", v),
              Tag("nVol", v),
              pesoB.empty() ? "" : FormatarValor(pesoB, 3),
              pesoL.empty() ? "" : FormatarValor(pesoL, 3)};
    ds.Append();
    Set("vol", "nNF", nNF);
    const char* campos[] = {"VolQuantidade", "VolEspecie",   "VolMarca",
                            "VolNumeracao",  "VolPesoBruto", "VolPesoLiquido"};
    // Names and values are paired by index, so a change in the order of one array has to be
    // repeated in the other.
    for (size_t i = 0; i < 6; ++i) Set("vol", campos[i], valores[i]);
    ds.Post();
  }
  // Called once the table holds all the volumes of the note.
  PreencherVolumesCabecalho(FTabelas, ImprimirVolume);
}

// Takes the vehicle, or else the trailer. When neither has a plate, it looks for one in the
// additional information, in a form such as "[Placa: ABC1234-SP]", and removes that text from the
// note. It therefore has to run before PreencherInformacoesComplementares.
void TvizNFeDanfeDados::PreencherVeiculo(const std::string& aNota) {
  std::string g = ValorTag("veicTransp", Nota(aNota));
  if (g.empty()) g = ValorTag("reboque", Nota(aNota));
  Set("Dados", "VeiCodigoANTT", Tag("RNTC", g));
  Set("Dados", "VeiPlaca", Tag("placa", g));
  Set("Dados", "VeiUF", Tag("UF", g));
  if (!Get("Dados", "VeiPlaca").empty()) return;
  // A plate written between square brackets in the additional information.
  const std::string infCpl = ValorTag("infCpl", Nota(aNota));
  // Only the first "[" and the first "]" are looked at. A closing bracket that comes first, or a
  // bracketed text without the word PLACA, leaves both the note and the fields as they are.
  const size_t a = infCpl.find('['), b = infCpl.find(']');
  if (a == std::string::npos || b == std::string::npos || b < a) return;
  // Kept in its original case, because the removal has to match the note; the upper-case copy
  // serves only for reading the plate.
  const std::string marca = infCpl.substr(a, b - a + 1);
  std::string t = rtl::UpperCase(marca);
  if (t.find("PLACA") == std::string::npos) return;
  // Only the printed additional information loses the bracketed text.
  const size_t ini = aNota.find("<infCpl>");
  const size_t fim = aNota.find("</infCpl>", ini);
  // When called from PreencherNota, aNota is the text that Escrever replaces. The new text is
  // built in full before the call, and the offsets ini and fim are not valid for it afterwards.
  if (ini != std::string::npos && fim != std::string::npos)
    FNota->Escrever(aNota.substr(0, ini) + Trocar(aNota.substr(ini, fim - ini), marca, "", false) + aNota.substr(fim));
  // "[PLACA: ABC1234-SP]" loses its brackets here, then any words before PLACA, then the labels
  // and the colon, which leaves "ABC1234-SP".
  t = rtl::Trim(Trocar(t, "[", "", false));
  t = rtl::Trim(Trocar(t, "]", "", false));
  t = t.substr(t.find("PLACA"));
  for (const char* s : {"PLACA", "VEICULO", ":"}) t = rtl::Trim(Trocar(t, s, "", false));
  std::string uf;
  // A state counts only after a hyphen or a space, so letters inside the plate itself are not
  // taken for one. The first match in the order of this list wins, not the first in the text.
  for (const char* u : {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                        "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"})
    if (t.find(std::string("-") + u) != std::string::npos || t.find(std::string(" ") + u) != std::string::npos) {
      uf = u;
      break;
    }
  // "ABC1234-SP" becomes "ABC1234". When no state was found uf is empty, and these two steps
  // remove plain hyphens and spaces instead.
  t = rtl::Trim(Trocar(t, "-" + uf, "", false));
  t = rtl::Trim(Trocar(t, " " + uf, "", false));
  t = rtl::Trim(Trocar(t, "-", "", false));
  if (t.empty()) return;
  Set("Dados", "VeiPlaca", t);
  Set("Dados", "VeiUF", uf);
}

// Builds the text of the additional information box from the note's own texts and the optional
// messages, then splits it into the part that fits and its continuation. It also writes the
// DadosObsCont rows.
void TvizNFeDanfeDados::PreencherInformacoesComplementares(const std::string& aNota) {
  const std::string total = Grupo("total", Nota(aNota)).Texto();
  // Line breaks of the texts are written with the line delimiter.
  auto linhas = [&](std::string t) { return LineDelimiter.empty() ? t : Trocar(t, LineDelimiter, "\r", false); };
  const std::string infAdic = ValorTag("infAdic", Nota(aNota));
  std::string fisco = SemCDATA(linhas(Tag("infAdFisco", infAdic)));
  const std::string cpl = linhas(Tag("infCpl", infAdic));

  // The contributor's observations: rows of their own, the first on the header, and lines of the
  // text when asked.
  std::string obsCont;
  const std::string nNF = Get("Dados", "nNF");
  // The first observation is copied to the Dados row as well; each one, including the first, gets
  // a row in DadosObsCont.
  bool primeira = true;
  for (const auto& obs :
       vizXmlUtils::Selecionar("<r>" + infAdic + "</r>", "/r/obsCont").value_or(std::vector<std::string>{})) {
    const std::string campo = vizXmlUtils::SelecionarPrimeiro(obs, "/obsCont/@xCampo", "", true);
    const std::string texto = Tag("xTexto", obs);
    if (ImprimirObsCont) obsCont += " " + campo + ": " + texto + "\r\n";
    if (primeira) {
      Set("Dados", "IdentCampo", campo);
      Set("Dados", "ContCampo", texto);
      primeira = false;
    }
    Novo("DadosObsCont");
    Set("DadosObsCont", "nNF", nNF);
    Set("DadosObsCont", "xCampo", campo);
    Set("DadosObsCont", "xTexto", texto);
    Gravar("DadosObsCont");
  }
  obsCont = SemCDATA(obsCont);

  std::string duplicatas;
  if (ImprimirDuplicata)
    for (const auto& dup : vizXmlUtils::Selecionar(Grupo("cobr", Nota(aNota)).Texto(), "//*[local-name()='dup']")
                               .value_or(std::vector<std::string>{})) {
      // Turns year-month-day around with positions counted from 1: "2024-03-15" gives "15", "03"
      // and "2024", printed as "15/03/2024".
      const std::string d = ValorTag("dVenc", dup);
      duplicatas += "Parcela Num.: " + Tag("nDup", dup) + ", Venc.: " + rtl::Copy(d, 9, 2) + "/" + rtl::Copy(d, 6, 2) +
                    "/" + rtl::Copy(d, 1, 4) + ", Valor: " + Valor("vDup", dup) + "\r\n";
    }

  auto positivo = [&](const char* tag) { return Positivo(tag, total); };
  std::string fcp;
  if (MensagemFCP) {
    fcp = "\r\n";
    if (positivo("vFCP")) fcp += "Total FCP R$:" + Valor("vFCP", total) + "\r\n";
    if (positivo("vFCPST")) fcp += "Total FCP ST R$:" + Valor("vFCPST", total) + "\r\n";
    if (positivo("vFCPSTRet")) fcp += "Total FCP ST Retido Ant. R$:" + Valor("vFCPSTRet", total) + "\r\n";
  }
  std::string partilha;
  if (MensagemPartilhaAutomatica)
    for (auto [tag, titulo] :
         {std::pair{"vFCPUFDest", "Total do ICMS relativo Fundo de Combate à Pobreza para a UF do destinatário: "},
          {"vICMSUFDest", "Total do ICMS interestadual para a UF do destinatário: "},
          {"vICMSUFRemet", "Total do ICMS interestadual para a UF do remetente: "}}) {
      const std::string v = ValorTag(tag, total);
      // A missing total and one of "0.00" add no line, so a note without these taxes prints
      // nothing about them.
      if (!v.empty() && v != "0.00") partilha += std::string("\r\n") + titulo + FormatarValor(v);
    }
  std::string desonerado;
  if (MensagemIcmsDesonerado) {
    // The value is already formatted here, so any digit from 1 to 9 means that it is not zero:
    // "0,50" is printed and "0,00" is not.
    const std::string v = Valor("vICMSDeson", Grupo("ICMSTot", Nota(aNota)));
    if (v.find_first_of("123456789") != std::string::npos) desonerado = " Valor do ICMS Desonerado: " + v;
  }
  if (!fisco.empty()) fisco = "\r\nObservações destinadas ao Fisco:\r\n" + fisco;
  std::string volumes;
  auto* vol = DataSet("vol");
  // The list is written only for two or more volumes, and a row whose five fields are all empty is
  // skipped. The loop moves the cursor of the vol table to its end.
  if (ImprimirVolume && vol->RecordCount() > 1)
    for (vol->First(); !vol->Eof(); vol->Next()) {
      const char* campos[] = {"VolEspecie", "VolMarca", "VolNumeracao", "VolQuantidade", "VolPesoLiquido"};
      std::string v[5];
      for (int i = 0; i < 5; ++i) v[i] = Get("vol", campos[i]);
      if ((v[0] + v[1] + v[2] + v[3] + v[4]).empty()) continue;
      volumes += "Esp.: " + v[0] + " Marca: " + v[1] + " Num.: " + v[2] + " Qtd.: " + v[3] + " P.Liq.: " + v[4] + "\r\n";
    }

  // The order of this sum is the order on paper. With the column and row limits reached, the last
  // texts are the ones pushed to the continuation.
  const auto q = QuebrarInformacoesComplementares(
      volumes + duplicatas + cpl + fisco + partilha + obsCont + fcp + desonerado, InfCplMaxCol, InfCplMaxRow,
      InfCplQuebrarLinhaAut);
  Set("Dados", "ObsContribuinte", SemCDATA(q.parte));
  Set("Dados", "ContinuaObsContribuinte", SemCDATA(q.continuacao));
}

void TvizNFeDanfeDados::PreencherTotais(const std::string& aNota) {
  const Trecho nota = Nota(aNota);
  const Trecho g = Grupo("total", nota);
  for (auto [campo, tag] : {std::pair{"BaseCalcIcms", "vBC"},
                            {"ValorIcms", "vICMS"},
                            {"BaseCalcIcmsSubs", "vBCST"},
                            {"ValorIcmsSubs", "vST"},
                            {"ValorIcmsDeson", "vICMSDeson"},
                            {"ValorFCP", "vFCP"},
                            {"ValorFCPST", "vFCPST"},
                            {"ValorFCPSTRet", "vFCPSTRet"},
                            {"ValorTotProd", "vProd"},
                            {"ValorFrete", "vFrete"},
                            {"ValorSeguro", "vSeg"},
                            {"Desconto", "vDesc"},
                            {"OutrasDesp", "vOutro"},
                            {"ValorII", "vII"},
                            {"ValorIPI", "vIPI"},
                            {"ValorIPIDevol", "vIPIDevol"},
                            {"ValorTotNota", "vNF"},
                            {"ValorTotCOFINS", "vCOFINS"},
                            {"ValorTotTrib", "vTotTrib"},
                            {"ValorTotPIS", "vPIS"}})
    Set("Dados", campo, Valor(tag, g));
  // ISSQNtot has tags with the same names as the ICMS totals, such as vBC, so the service figures
  // are read from their own group and not from the whole of total.
  const Trecho iss = Grupo("ISSQNtot", nota);
  for (auto [campo, tag] : {std::pair{"ValorTotServ", "vServ"},
                            {"BaseCalcISSQN", "vBC"},
                            {"ValorTotISSQN", "vISS"},
                            {"vISSRet", "vISSRet"}})
    Set("Dados", campo, Valor(tag, iss));
  const Trecho ret = Grupo("retTrib", nota);
  // For these withheld taxes the field has the same name as the tag, so one list serves both.
  for (const char* c : {"vRetPIS", "vRetCOFINS", "vRetCSLL", "vBCIRRF", "vIRRF", "vBCRetPrev", "vRetPrev"})
    Set("Dados", c, Valor(c, ret));
  // Change is read from the payment group only in layout vm60; the others print a fixed zero.
  Set("Dados", "vTroco", FVersao == vizNFeUtils::vm60 ? Valor("vTroco", Grupo("pag", nota)) : "0,00");
  for (const char* c : {"vICMSUFDest", "vFCPUFDest", "vICMSUFRemet"}) Set("Dados", c, Valor(c, g));
}

void TvizNFeDanfeDados::PreencherTransporte(const std::string& aNota) {
  const Trecho g = Grupo("transp", Nota(aNota));
  const std::string mod = Tag("modFrete", g);
  Set("Dados", "TraModFrete", mod);
  // The description depends on both the layout and the version written in the note, so the text of
  // the note is passed along.
  Set("Dados", "TraDescMod", DescricaoModFrete(mod, FVersao, aNota));
  const Trecho tr = Grupo("transporta", g);
  Set("Dados", "TraCNPJ", Tag("CNPJ", tr).empty() ? Tag("CPF", tr) : Tag("CNPJ", tr));
  for (auto [campo, tag] :
       {std::pair{"TraNome", "xNome"}, {"TraIE", "IE"}, {"TraEnd", "xEnder"}, {"TraMun", "xMun"}, {"TraUF", "UF"}})
    Set("Dados", campo, Tag(tag, tr));
}

// The protocol of the note by its emission type: the authorisation read from the note; in
// contingency (FS, EPEC, FS-DA) the DPEC or EPEC protocol given by the caller. The 2.0.2a layout
// prints the authorisation's protocol as it is found.
void TvizNFeDanfeDados::PreencherProtocolo(const std::string& aNota) {
  // The date and time of the protocol as printed ("DD/MM/AAAA HH:MM:SS"); other texts as given.
  const auto exibir = DataHoraImpressa;
  const std::string tpEmis = FVersao == vizNFeUtils::vm202a ? "1" : Tag("tpEmis", aNota);
  // For these types the protocol is in the nfeProc text. When the note came in as a bare infNFe
  // there is no infProt, and the fields stay empty.
  if (tpEmis == "1" || tpEmis == "3" || tpEmis == "6" || tpEmis == "7") {
    const std::string prot = ConteudoElemento("infProt", aNota);
    Set("Dados", "nProt", Tag("nProt", prot));
    Set("Dados", "dhRecbto", exibir(Tag("dhRecbto", prot)));
    if (FVersao != vizNFeUtils::vm202a) Set("Dados", "xMsg", Tag("xMsg", prot));
  } else if (tpEmis == "2" || tpEmis == "4" || tpEmis == "5") {
    // The EPEC protocol wins when both are given. It goes to nProtEpec and not to nProt, while
    // both kinds share the dhRecbto field.
    if (!ProtocoloDPEC.empty() && ProtocoloEPEC.empty()) {
      Set("Dados", "nProt", ProtocoloDPEC);
      Set("Dados", "dhRecbto", exibir(DataHoraDPEC));
    } else if (!ProtocoloEPEC.empty()) {
      Set("Dados", "nProtEpec", ProtocoloEPEC);
      Set("Dados", "dhRecbto", exibir(DataHoraEPEC));
    }
  }
}

void TvizNFeDanfeDados::PreencherReferencias(const std::string& aInfNFe) {
  vizPrintData::PreencherReferencias(FTabelas, aInfNFe, Get("Dados", "nNF"));
}

// Normal and SCAN emission print only authorised or denied notes with their protocol.
void TvizNFeDanfeDados::ValidarNota(size_t aNotas, const std::vector<std::string>& aProcessadas) {
  // This layout asks only that the word Signature occur somewhere in the text; protocol and status
  // are not checked.
  if (FVersao == vizNFeUtils::vm202a) {
    if (Xml.find("Signature") == std::string::npos)
      throw EvizNFeReportException("A Nota não possui Assinatura", DiretorioLogErro);
    return;
  }
  const std::string tpEmis = Tag("tpEmis", Xml);
  if (tpEmis != "1" && tpEmis != "3") return;
  for (size_t n = 0; n < aNotas; ++n) {
    // A note without a processed form is given an empty text, which fails the protNFe test and
    // stops the printing.
    const std::string proc = n < aProcessadas.size() ? aProcessadas[n] : std::string();
    if (proc.find("protNFe") == std::string::npos)
      throw EvizNFeReportException("O Xml não é válido para impressão em modo Normal / SCAN", DiretorioLogErro);
    const std::string cStat = Tag("cStat", proc);
    // Status 100 is an authorised note; 301 and 302 are denied ones, which may be printed too.
    if (cStat != "100" && cStat != "301" && cStat != "302")
      throw EvizNFeReportException("Danfe não autorizada para Impressão.", DiretorioLogErro);
    if (Tag("nProt", proc).empty())
      throw EvizNFeReportException("Número de Protocolo não encontrado.", DiretorioLogErro);
  }
}

void TvizNFeDanfeDados::PreencherDuplicatas(const std::string& aNota) {
  const Trecho nota = Nota(aNota);
  // Grupo keeps the enclosing tag, so the path "/cobr/fat" further down can start at it.
  const std::string cobr = Grupo("cobr", nota).Texto();
  const std::string nNF = Get("Dados", "nNF");
  // Each bill is known by where its closing tag stands in the note (1-based), in document order.
  const auto indexada = FNota->Indice();
  const IndiceTags& indice = *indexada;
  const size_t ini = indice.Abertura("cobr", 0, aNota.size()), fim = indice.Fechamento("cobr", 0, aNota.size());
  // Does not start without a complete cobr group, and stops at the first bill that closes beyond
  // it.
  for (size_t p = ini; ini != std::string::npos && fim != std::string::npos && p < fim;) {
    const size_t a = aNota.find("<dup>", p);
    const size_t b = a == std::string::npos ? a : aNota.find("</dup>", a);
    if (b == std::string::npos || b > fim) break;
    // Six is the length of "</dup>", so the next search starts right after this bill; the five
    // below is the length of "<dup>".
    p = b + 6;
    const std::string dup = aNota.substr(a + 5, b - a - 5);
    Novo("DadosCobranca");
    Set("DadosCobranca", "nNF", nNF);
    // A closing tag at offset 1500 gives the handle "1501". Each bill ends at a different place,
    // so no two in a note share a handle.
    Set("DadosCobranca", "Handle_Duplicata", std::to_string(b + 1));
    Set("DadosCobranca", "NumDuplicata", Tag("nDup", dup));
    // A bill without its due date prints the bare separators.
    const std::string venc = vizNFeUtils::ConverterData(Tag("dVenc", dup), DiretorioLogErro);
    Set("DadosCobranca", "DtVencimento", venc.empty() ? "//" : venc);
    Set("DadosCobranca", "ValorDuplicata", Valor("vDup", dup));
    Gravar("DadosCobranca");
  }
  for (const auto& fat : vizXmlUtils::Selecionar(cobr, "/cobr/fat").value_or(std::vector<std::string>{})) {
    Novo("DadosFatura");
    Set("DadosFatura", "nNF", nNF);
    Set("DadosFatura", "NumeroFatura", Tag("nFat", fat));
    Set("DadosFatura", "valorOriginalFatura", Valor("vOrig", fat));
    Set("DadosFatura", "ValorDesconto", Valor("vDesc", fat));
    Set("DadosFatura", "ValorLiquido", Valor("vLiq", fat));
    Gravar("DadosFatura");
  }
}

void TvizNFeDanfeDados::PreencherPagamentos(const std::string& aNota) {
  const std::string nNF = Get("Dados", "nNF");
  auto pags = vizXmlUtils::Selecionar(Grupo("pag", Nota(aNota)).Texto(), "/pag/detPag").value_or(std::vector<std::string>{});
  // A note without payments still gets one row, left blank and without a number.
  if (pags.empty()) {
    Novo("DadosPagamento");
    Gravar("DadosPagamento");
  }
  for (const auto& p : pags) {
    Novo("DadosPagamento");
    Set("DadosPagamento", "nNF", nNF);
    for (const char* c : {"indPag", "tPag", "xPag", "tpIntegra", "CNPJ", "tBand", "cAut"})
      Set("DadosPagamento", c, Tag(c, p));
    Set("DadosPagamento", "vPag", Valor("vPag", p));
    Gravar("DadosPagamento");
  }
}

// Compares addresses, not contents. The text held by FNota reuses the index it already has, while
// any other string, even an equal copy, is indexed anew on each call, which costs time on large
// notes.
Trecho TvizNFeDanfeDados::Nota(const std::string& aNota) const {
  if (&aNota == &FNota->Texto()) return FNota->Ler();
  return Trecho(std::make_shared<const IndiceTags>(aNota));
}

// A new layout needs a case here and a place in the enumeration that fits the comparisons of
// FVersao with vm40 made in this code.
std::unique_ptr<TvizNFeDanfeDados> CriarDanfeDados(TVersaoManual aVersao) {
  switch (aVersao) {
    case vizNFeUtils::vm202a: return std::make_unique<TvizNFeDanfeDados202>();
    case vizNFeUtils::vm30: return std::make_unique<TvizNFeDanfeDados30>();
    case vizNFeUtils::vm40: return std::make_unique<TvizNFeDanfeDados40>();
    case vizNFeUtils::vm50: return std::make_unique<TvizNFeDanfeDados50>();
    case vizNFeUtils::vm50a: return std::make_unique<TvizNFeDanfeDados50a>();
    case vizNFeUtils::vm60: return std::make_unique<TvizNFeDanfeDados60>();
  }
  // Reached only by a value outside the listed layouts, which gets the vm40 data and not a null
  // pointer.
  return std::make_unique<TvizNFeDanfeDados40>();
}

}  // namespace vizPrintData
