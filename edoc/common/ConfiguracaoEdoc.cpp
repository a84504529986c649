/*
 * Loads two integer polling settings, adding defaults for missing keys, and reads or writes one
 * printer name. Each ini function opens its own TMemIniFile, so nothing is cached between calls,
 * and changes stay in memory until UpdateFile writes them.
 */
#include "edoc/common/ConfiguracaoEdoc.h"

#include <charconv>

#include "edoc/common/ProgressoEdoc.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/StdCtrls.h"

namespace Edoc {

namespace {

constexpr const char* kSecao = "NFe";

// The key's integer; the default, written into the ini, when the key is missing.
int Inteiro(rtl::TMemIniFile& ini, const char* chave, int padrao, bool& alterado) {
  if (!ini.ValueExists(kSecao, chave)) {
    ini.WriteInteger(kSecao, chave, padrao);
    alterado = true;
    return padrao;
  }
  std::string v = rtl::Trim(ini.ReadString(kSecao, chave, ""));
  int n = 0;
  // from_chars stops at the first character that does not fit, so the text is accepted only when
  // the stop is at its end: "5000" gives 5000, while "5000ms", "+5" or a number too large for int
  // raises.
  auto [fim, erro] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (v.empty() || erro != std::errc() || fim != v.data() + v.size())
    throw rtl::Exception("Valor \"" + v + "\" inválido para " + chave + " na seção [" + kSecao + "] de " +
                         ini.FileName() + ".");
  return n;
}

std::string ArquivoImpressora() { return GetNomeDiretorioTemp() + "eDOC.ini"; }

}  // namespace

TConfiguracaoConsulta lerConfiguracaoConsultaNFe(const std::string& pasta) {
  rtl::TMemIniFile ini(pasta + "nfeConfig.ini");
  TConfiguracaoConsulta c;
  bool alterado = false;
  c.IntervaloConsulta = Inteiro(ini, "IntervaloConsulta", c.IntervaloConsulta, alterado);
  c.NumeroTentativas = Inteiro(ini, "NumeroTentativas", c.NumeroTentativas, alterado);
  // Saved once, after both keys. If the second value raises, this line is not reached and a
  // default added for the first stays unsaved.
  if (alterado) ini.UpdateFile();
  return c;
}

std::string lerImpressoraEdoc() {
  rtl::TMemIniFile ini(ArquivoImpressora());
  return ini.ReadString(kSecao, "Printer", "");
}

void gravarImpressoraEdoc(const std::string& impressora) {
  rtl::TMemIniFile ini(ArquivoImpressora());
  ini.WriteString(kSecao, "Printer", impressora);
  ini.UpdateFile();
}

void preencherImpressoras(ui::TComboBox& combo, const std::vector<std::string>& impressoras) {
  combo.Items.Clear();
  for (const auto& i : impressoras) combo.Items.Add(i);
  if (!impressoras.empty()) combo.Items.Add("");
}

}  // namespace Edoc
