/*
 * Picks the schema files used to check NF-e messages and makes troublesome ones loadable. One
 * function scans a schema's text for simple types that its direct includes define too, and writes
 * adjusted copies to a working folder when it finds some. The other maps an event type code to its
 * three schema file names through a fixed table. Neither calls the other, and the lookup returns
 * bare file names without a folder.
 */
#include "fiscalkit/foundation/vizEsquemas.h"

#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Regex.h"

namespace vizEsquemas {

namespace fs = std::filesystem;

namespace {

// Plain text matching, not XML parsing: a type counts only when written with the xs prefix, name
// as its first attribute and double quotes.
std::set<std::string> TiposSimples(const std::string& aTexto) {
  static const rtl::Regex re("<xs:simpleType name=\"([A-Za-z0-9_]+)\"");
  std::set<std::string> r;
  for (const rtl::RegexMatch& m : re.FindAll(aTexto)) r.insert(std::string(m[1]));
  return r;
}

// The text without the named simple types (they do not nest: each ends at the first closing tag).
std::string SemTipos(std::string aTexto, const std::set<std::string>& aNomes) {
  for (const auto& nome : aNomes) {
    // The closing quote is part of the search, so TCod does not match a longer name such as
    // TCodMun.
    const auto ini = aTexto.find("<xs:simpleType name=\"" + nome + "\"");
    if (ini == std::string::npos) continue;
    const auto fim = aTexto.find("</xs:simpleType>", ini);
    if (fim == std::string::npos) throw std::runtime_error("esquema sem o fim do tipo " + nome);
    // 16 is the length of the closing tag, so the erased range takes it in.
    aTexto.erase(ini, fim + 16 - ini);
  }
  return aTexto;
}

}  // namespace

std::string EsquemaCarregavel(const std::string& aXsd, const std::string& aPasta) {
  const fs::path origem(aXsd);
  const std::string texto = rtl::LoadFileBytes(aXsd);
  const std::set<std::string> proprios = TiposSimples(texto);
  // The pattern admits no slash or colon, so a location given as a URL or a subfolder path is left
  // as written.
  static const rtl::Regex inclusao("schemaLocation=\"([A-Za-z0-9_.\\-]+)\"");
  // The scan runs over texto while the edits go to this copy, so replacements never shift the
  // matches.
  std::string copia = texto;
  std::set<std::string> referidos;
  bool ajustado = false;
  for (const rtl::RegexMatch& m : inclusao.FindAll(texto)) {
    const std::string nome(m[1]);
    referidos.insert(nome);
    const fs::path incluido = origem.parent_path() / nome;
    // The name is already in referidos, but with no file on disk there is nothing to compare.
    if (!fs::exists(incluido)) continue;
    std::set<std::string> repetidos;
    for (const auto& t : TiposSimples(rtl::LoadFileBytes(incluido.string())))
      if (proprios.count(t)) repetidos.insert(t);
    if (repetidos.empty()) continue;
    ajustado = true;
    // Both stems go into the name, so schemas sharing an include get separate copies: base_v1.xsd
    // included by ev_v2.xsd becomes base_v1-ev_v2.xsd.
    const std::string novo = fs::path(nome).stem().string() + "-" + origem.stem().string() + ".xsd";
    fs::create_directories(aPasta);
    rtl::SaveFileBytes((fs::path(aPasta) / novo).string(),
                       SemTipos(rtl::LoadFileBytes(incluido.string()), repetidos));
    const std::string de = "schemaLocation=\"" + nome + "\"";
    copia.replace(copia.find(de), de.size(), "schemaLocation=\"" + novo + "\"");
  }
  // Nothing has been written to aPasta at this point.
  if (!ajustado) return aXsd;
  // The other files the schema names, beside the copy as they are.
  for (const auto& nome : referidos) {
    const fs::path alvo = fs::path(aPasta) / nome;
    if (!fs::exists(alvo) && fs::exists(origem.parent_path() / nome))
      fs::copy_file(origem.parent_path() / nome, alvo, fs::copy_options::overwrite_existing);
  }
  // The copy keeps the schema's file name, so aPasta must not be the schema's own folder.
  const fs::path destino = fs::path(aPasta) / origem.filename();
  rtl::SaveFileBytes(destino.string(), copia);
  return destino.string();
}

TEsquemasEventoNFe EsquemasEventoNFe(const std::string& aTpEvento) {
  // Must stay declared before the other two tables, which copy its Retorno when they are
  // initialised.
  static const TEsquemasEventoNFe kGenerico{"envEvento_v1.00.xsd", "procEventoNFe_v1.00.xsd", "retEnvEvento_v1.00.xsd"};
  // The manifestation's own answer schema is not UTF-8 as published: its answers are checked
  // against the generic event answer.
  static const TEsquemasEventoNFe kManifestacao{"envConfRecebto_v1.00.xsd", "procConfRecebtoNFe_v1.00.xsd",
                                                kGenerico.Retorno};
  static const std::map<std::string, TEsquemasEventoNFe> kTipos = {
      {"110110", {"envCCe_v1.00.xsd", "procCCeNFe_v1.00.xsd", "retEnvCCe_v1.00.xsd"}},
      {"110111", {"envEventoCancNFe_v1.00.xsd", "procEventoCancNFe_v1.00.xsd", "retEnvEventoCancNFe_v1.00.xsd"}},
      {"110112", {"envEventoCancSubst_v1.00.xsd", "procEventoCancSubst_v1.00.xsd", "retEnvEventoCancSubst_v1.00.xsd"}},
      {"110130", {"envEventoEntregaNFe_v1.00.xsd", "procEventoEntregaNFe_v1.00.xsd", kGenerico.Retorno}},
      {"110131", {"envEventoCancEntregaNFe_v1.00.xsd", "procEventoCancEntregaNFe_v1.00.xsd", kGenerico.Retorno}},
      {"110140", {"envEPEC_v1.00.xsd", "procEPEC_v1.00.xsd", kGenerico.Retorno}},
      {"110150", {"envEventoAtorInteressado_v1.00.xsd", "procEventoAtorInteressado_v1.00.xsd", kGenerico.Retorno}},
      {"110192", {"envEventoInsucessoNFe_v1.00.xsd", "procEventoInsucessoNFe_v1.00.xsd", kGenerico.Retorno}},
      {"110193", {"envEventoCancInsucessoNFe_v1.00.xsd", "procEventoCancInsucessoNFe_v1.00.xsd", kGenerico.Retorno}},
      {"110750", {"envEventoEConf_v1.00.xsd", "procEventoEConf_v1.00.xsd", kGenerico.Retorno}},
      {"110751", {"envEventoCancEConf_v1.00.xsd", "procEventoCancEConf_v1.00.xsd", kGenerico.Retorno}},
      {"210200", kManifestacao},
      {"210210", kManifestacao},
      {"210220", kManifestacao},
      {"210240", kManifestacao},
  };
  // The match is on the exact code; an unknown or empty one is no error and gets the generic set,
  // while 210210 gets the envConfRecebto batch with the generic retEnvEvento answer.
  const auto t = kTipos.find(aTpEvento);
  return t == kTipos.end() ? kGenerico : t->second;
}

}  // namespace vizEsquemas
