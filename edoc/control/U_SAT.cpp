#include "edoc/control/U_SAT.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "frame/U_KORDA.h"
#include "platform/data/Field.h"
#include "platform/rtl/StrUtils.h"

namespace U_SAT {
namespace {

// Accented letter (UTF-8) -> its plain letter.
const std::pair<const char*, char> kTrocas[] = {
    {"á", 'a'}, {"à", 'a'}, {"â", 'a'}, {"ã", 'a'}, {"Á", 'A'}, {"À", 'A'}, {"Â", 'A'}, {"Ã", 'A'},
    {"ç", 'c'}, {"Ç", 'C'}, {"é", 'e'}, {"è", 'e'}, {"ê", 'e'}, {"ë", 'e'}, {"É", 'E'}, {"È", 'E'},
    {"Ê", 'E'}, {"Ë", 'E'}, {"í", 'i'}, {"ì", 'i'}, {"î", 'i'}, {"Í", 'I'}, {"Ì", 'I'}, {"Î", 'I'},
    {"ó", 'o'}, {"ò", 'o'}, {"ô", 'o'}, {"õ", 'o'}, {"Ó", 'O'}, {"Ò", 'O'}, {"Ô", 'O'}, {"Õ", 'O'},
    {"ú", 'u'}, {"ù", 'u'}, {"û", 'u'}, {"ü", 'u'}, {"Ú", 'U'}, {"Ù", 'U'}, {"Û", 'U'}, {"Ü", 'U'},
    {"º", '.'}, {"ª", '.'},
};

const char* kDelimitadorDiferente =
    "O Delimitador de arquivo, para documentos do tipo CFE, configurado no sitema está diferente do Delimitador "
    "configurado no NeverStop, por favor verifique.";

}  // namespace

std::string TF_SAT::ReplaceCaracteres(const std::string& value) {
  std::string r;
  r.reserve(value.size());
  for (size_t i = 0; i < value.size();) {
    bool trocou = false;
    for (const auto& [de, para] : kTrocas) {
      const std::string_view d(de);
      if (value.compare(i, d.size(), d) == 0) {
        r += para;
        i += d.size();
        trocou = true;
        break;
      }
    }
    if (!trocou) r += value[i++];
  }
  return r;
}

void TF_SAT::GerarTags(rtl::TStringList& arquivo, data::TDataSet& Q_Tags) {
  for (int i = 0; i < Q_Tags.FieldCount(); ++i) {
    data::TField* f = Q_Tags.Fields(i);
    if (rtl::UpperCase(f->FieldName()) == "FIM") break;
    if (f->IsNull()) continue;
    arquivo.Add(f->FieldName() + "=" + rtl::Trim(U_KORDA::JuntaLinhas(ReplaceCaracteres(f->AsString()))));
  }
}

std::vector<std::string> TRetornoSAT::Campos(const std::string& retorno, size_t quantos, std::string* resto) const {
  if (FDelimitador.empty() || retorno.find(FDelimitador) == std::string::npos)
    throw rtl::Exception(kDelimitadorDiferente);
  std::vector<std::string> campos;
  size_t p = 0;
  while (campos.size() < quantos) {
    const size_t d = retorno.find(FDelimitador, p);
    if (d == std::string::npos) {
      campos.push_back(p <= retorno.size() ? retorno.substr(p) : std::string());
      p = retorno.size() + 1;
      continue;
    }
    campos.push_back(retorno.substr(p, d - p));
    p = d + FDelimitador.size();
  }
  // The rest keeps the delimiter that opens it.
  if (resto) {
    const size_t inicio = p >= FDelimitador.size() ? p - FDelimitador.size() : 0;
    *resto = p <= retorno.size() && retorno.compare(inicio, FDelimitador.size(), FDelimitador) == 0
                 ? retorno.substr(inicio)
                 : std::string();
  }
  return campos;
}

std::string TRetornoSAT::LerRetornoEnvioSAT(const std::string& retorno) {
  std::string resto;
  const auto c = Campos(retorno, 2, &resto);
  FProtocolo = c[0];
  FChave = c[1];
  // The status is the field after the key; the description the rest from the next delimiter on.
  const std::string aposChave = resto.substr(std::min(resto.size(), FDelimitador.size()));
  const size_t d = aposChave.find(FDelimitador);
  FStat = aposChave.substr(0, d);
  FDescricao = d == std::string::npos ? std::string() : aposChave.substr(d);
  return FStat;
}

std::string TRetornoSAT::LerRetornoCancelamentoSAT(const std::string& retorno) {
  std::string resto;
  const auto c = Campos(retorno, 1, &resto);
  FProtocolo = c[0];
  const std::string aposProtocolo = resto.substr(std::min(resto.size(), FDelimitador.size()));
  const size_t d = aposProtocolo.find(FDelimitador);
  FStat = aposProtocolo.substr(0, d);
  FDescricao = d == std::string::npos ? std::string() : aposProtocolo.substr(d);
  return FStat;
}

std::string TRetornoSAT::LerRetornoConsultaSAT(const std::string& retorno) {
  const auto c = Campos(retorno, 10, nullptr);
  FChave = c[0];
  FStat = c[2];
  // yyyy-mm-dd or yyyymmdd, shown as dd/mm/yyyy.
  std::string data;
  for (char ch : c[4])
    if (ch != '-') data += ch;
  const bool valida = data.size() == 8 && std::all_of(data.begin(), data.end(), [](unsigned char x) {
                        return std::isdigit(x) != 0;
                      });
  if (!valida) throw rtl::Exception("Data de emissão inválida no retorno da consulta do SAT: \"" + c[4] + "\"");
  FDataEmissao = data.substr(6, 2) + "/" + data.substr(4, 2) + "/" + data.substr(0, 4);
  FHoraEmissao = c[5];
  FNumeroCupomConsulta = c[6];
  FNumeroCupom = c[6];
  FDescricao = c[9];
  return FStat;
}

void TRetornoSAT::VerificarExcecaoSAT(const std::string& retorno) const {
  if (rtl::UpperCase(retorno).find("EXCEPTION") == std::string::npos) return;
  std::string resto = retorno;
  for (int i = 0; i < 2; ++i) {
    const size_t d = FDelimitador.empty() ? std::string::npos : resto.find(FDelimitador);
    resto = d == std::string::npos ? std::string() : resto.substr(d + FDelimitador.size());
  }
  throw rtl::Exception(" " + resto);
}

}  // namespace U_SAT
