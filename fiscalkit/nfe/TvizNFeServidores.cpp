// The refresh of the server-list files: every 4 hours a new copy of each is downloaded, checked
// and only then put in place of the old one; anything wrong leaves the old files as they were and
// is logged.
#include <zip.h>

#include <chrono>
#include <filesystem>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "fiscalkit/nfe/TvizNFeServidores.h"
#include "platform/net/CurlSession.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StrUtils.h"

namespace fs = std::filesystem;

namespace vizNFe {

const char* EnderecoPortal(bool aProducao) {
  return aProducao ? "https://www.nfe.fazenda.gov.br/portal/webServices.aspx"
                   : "https://hom.nfe.fazenda.gov.br/portal/webServices.aspx";
}

std::string ValidarListaServidores(const std::string& aTexto, bool aProducao) {
  const std::string endereco = std::string("endereco=") + EnderecoPortal(aProducao);
  if (!rtl::ContainsText(aTexto, endereco)) return "a lista não tem a linha \"" + endereco + "\"";
  rtl::TMemIniFile ini("");
  try {
    ini.SetText(aTexto);
  } catch (const std::exception& e) {
    return std::string("a lista não pôde ser lida: ") + e.what();
  }
  // Every state and both contingency authorities must name the services of sending and queries.
  static const char* kSecoes[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                                  "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO",
                                  "SVCAN", "SVCRS"};
  static const char* kServicos[] = {"NfeStatusServico4", "NfeRecepcao4", "NfeRetRecepcao4", "NfeConsulta4"};
  for (const char* secao : kSecoes)
    for (const char* servico : kServicos)
      if (!rtl::StartsText("https://", ini.ReadString(secao, servico, "")))
        return std::string("a lista não define ") + servico + " para " + secao;
  return {};
}

namespace {
// The first file of the zip archive.
std::string Descompactar(const std::string& aZip) {
  zip_error_t erro;
  zip_error_init(&erro);
  zip_source_t* fonte = zip_source_buffer_create(aZip.data(), aZip.size(), 0, &erro);
  if (!fonte) throw std::runtime_error("arquivo compactado inválido");
  zip_t* z = zip_open_from_source(fonte, ZIP_RDONLY, &erro);
  if (!z) {
    zip_source_free(fonte);
    throw std::runtime_error("arquivo compactado inválido");
  }
  std::string texto;
  zip_stat_t st;
  zip_file_t* f = zip_get_num_entries(z, 0) > 0 && zip_stat_index(z, 0, 0, &st) == 0 ? zip_fopen_index(z, 0, 0) : nullptr;
  if (f) {
    texto.resize(st.size);
    const zip_int64_t lido = zip_fread(f, texto.data(), st.size);
    zip_fclose(f);
    if (lido < 0 || static_cast<zip_uint64_t>(lido) != st.size) texto.clear();
  }
  zip_close(z);
  if (texto.empty()) throw std::runtime_error("arquivo compactado vazio ou danificado");
  return texto;
}
}  // namespace

void TvizNFe::UpdateIniServidores() {
  if (!AtualizarArquivoServidores) return;
  const std::string log = DiretorioLogErro();
  try {
    const std::string prod = ArquivoServidoresProd(), hom = ArquivoServidoresHom();
    const auto agora = fs::file_time_type::clock::now();
    auto recente = [&](const std::string& a) {
      std::error_code ec;
      const auto t = fs::last_write_time(a, ec);
      return !ec && agora - t < std::chrono::hours(4);
    };
    if (recente(prod) && recente(hom)) return;
    if (rtl::Trim(UrlServidores).empty()) {
      EvizNFeException registro("Listas de servidores não atualizadas: endereço de atualização não configurado.", log);
      return;
    }
    // Both lists are fetched and checked before either replaces its file.
    auto baixar = [&](const char* aArquivo, bool aProducao) {
      net::HttpRequest req;
      req.Url = vizPaths::IncludeTrailingDelimiter(rtl::TrimRight(UrlServidores)) + "ini-servidores/nfe/" + aArquivo;
      req.ConnectTimeoutMs = TimeOut > 0 ? TimeOut : 30000;
      req.ReadTimeoutMs = req.ConnectTimeoutMs;
      req.Tls.VerifyPeer = true;
      req.Tls.CAFile = vizPaths::MapPath(ArquivoCAConfiavel);
      net::CurlSession sessao;
      const net::HttpResponse r = sessao.Perform(req);
      if (r.StatusCode != 200) throw std::runtime_error(std::string(aArquivo) + ": HTTP " + std::to_string(r.StatusCode));
      const std::string texto = Descompactar(r.Body);
      const std::string motivo = ValidarListaServidores(texto, aProducao);
      if (!motivo.empty()) throw std::runtime_error(std::string(aArquivo) + ": " + motivo);
      return texto;
    };
    const std::string novaProd = baixar("nfeServidoresProd.zip", true);
    const std::string novaHom = baixar("nfeServidoresHom.zip", false);
    for (const auto& [arquivo, texto] : {std::pair{prod, novaProd}, std::pair{hom, novaHom}}) {
      const std::string temp = arquivo + ".novo";
      vizPaths::SaveToFile(texto, temp);
      fs::rename(temp, arquivo);
    }
  } catch (const std::exception& e) {
    EvizNFeException registro(std::string("Listas de servidores não atualizadas: ") + e.what(), log);
  }
}

}  // namespace vizNFe
