// The refresh of the server-list files: every 4 hours a new copy of each is downloaded, checked
// and only then put in place of the old one; anything wrong leaves the old files as they were and
// is logged.
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizGovUtils.h"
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

std::string ValidarListaServidores(const std::string& aTexto, const std::string& aEnderecoPortal,
                                   std::initializer_list<const char*> aSecoes,
                                   std::initializer_list<const char*> aServicos) {
  const std::string endereco = "endereco=" + aEnderecoPortal;
  if (!rtl::ContainsText(aTexto, endereco)) return "a lista não tem a linha \"" + endereco + "\"";
  rtl::TMemIniFile ini("");
  try {
    ini.SetText(aTexto);
  } catch (const std::exception& e) {
    return std::string("a lista não pôde ser lida: ") + e.what();
  }
  for (const char* secao : aSecoes)
    for (const char* servico : aServicos)
      if (!rtl::StartsText("https://", ini.ReadString(secao, servico, "")))
        return std::string("a lista não define ") + servico + " para " + secao;
  return {};
}

std::string ValidarListaServidores(const std::string& aTexto, bool aProducao) {
  // Every state and both contingency authorities must name the services of sending and queries.
  return ValidarListaServidores(aTexto, EnderecoPortal(aProducao),
                                {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA", "PB",
                                 "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO", "SVCAN", "SVCRS"},
                                {"NfeStatusServico4", "NfeRecepcao4", "NfeRetRecepcao4", "NfeConsulta4"});
}

namespace {
// The first file of the zip archive aNome; one whose size passes the list's answer limit is
// refused before any of it is unpacked.
std::string Descompactar(const std::string& aZip, const std::string& aNome) {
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
  const bool existe = zip_get_num_entries(z, 0) > 0 && zip_stat_index(z, 0, 0, &st) == 0;
  if (existe && st.size > static_cast<zip_uint64_t>(net::kServiceMaxResponseBytes)) {
    zip_close(z);
    throw vizGov::DescompactadoExcedeLimite(aNome, net::kServiceMaxResponseBytes);
  }
  zip_file_t* f = existe ? zip_fopen_index(z, 0, 0) : nullptr;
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

bool ListasServidoresRecentes(const std::string& aArquivoProd, const std::string& aArquivoHom) {
  const auto agora = fs::file_time_type::clock::now();
  auto recente = [&](const std::string& a) {
    std::error_code ec;
    const auto t = fs::last_write_time(a, ec);
    return !ec && agora - t < std::chrono::hours(4);
  };
  return recente(aArquivoProd) && recente(aArquivoHom);
}

void BaixarListasServidores(const TAtualizacaoServidores& a) {
  // Both lists are fetched and checked before either replaces its file.
  auto baixar = [&](const std::string& aArquivo, bool aProducao) {
    net::HttpRequest req;
    req.Url = vizPaths::IncludeTrailingDelimiter(rtl::TrimRight(a.Url)) + "ini-servidores/" + a.Familia + "/" + aArquivo;
    req.ConnectTimeoutMs = a.TimeOutMs > 0 ? a.TimeOutMs : 30000;
    req.ReadTimeoutMs = req.ConnectTimeoutMs;
    req.Tls.VerifyPeer = true;
    req.Tls.CAFile = vizPaths::MapPath(a.CAFile);
    req.MaxResponseBytes = net::kServiceMaxResponseBytes;  // a list is a few KiB
    net::CurlSession sessao;
    const net::HttpResponse r = sessao.Perform(req);
    if (r.StatusCode != 200) throw std::runtime_error(aArquivo + ": HTTP " + std::to_string(r.StatusCode));
    const std::string texto = Descompactar(r.Body, aArquivo);
    const std::string motivo = a.Validar(texto, aProducao);
    if (!motivo.empty()) throw std::runtime_error(aArquivo + ": " + motivo);
    return texto;
  };
  const std::string novaProd = baixar(a.Familia + "ServidoresProd.zip", true);
  const std::string novaHom = baixar(a.Familia + "ServidoresHom.zip", false);
  for (const auto& [arquivo, texto] : {std::pair{a.ArquivoProd, novaProd}, std::pair{a.ArquivoHom, novaHom}}) {
    const std::string temp = arquivo + ".novo";
    vizPaths::SaveToFile(texto, temp);
    fs::rename(temp, arquivo);
  }
}

void AtualizarListasServidores(const TAtualizacaoServidores& a,
                               const std::function<void(const std::string& aMensagem)>& aRegistrar) {
  try {
    if (ListasServidoresRecentes(a.ArquivoProd, a.ArquivoHom)) return;
    if (rtl::Trim(a.Url).empty()) {
      aRegistrar("Listas de servidores não atualizadas: endereço de atualização não configurado.");
      return;
    }
    BaixarListasServidores(a);
  } catch (const std::exception& e) {
    aRegistrar(std::string("Listas de servidores não atualizadas: ") + e.what());
  }
}

void TvizNFe::UpdateIniServidores() {
  if (!AtualizarArquivoServidores) return;
  const std::string log = DiretorioLogErro();
  try {
    AtualizarListasServidores({UrlServidores, "nfe", ArquivoServidoresProd(), ArquivoServidoresHom(),
                               ArquivoCAConfiavel, TimeOut,
                               [](const std::string& t, bool p) { return ValidarListaServidores(t, p); }},
                              [&](const std::string& m) { EvizNFeException registro(m, log); });
  } catch (const std::exception& e) {
    EvizNFeException registro(std::string("Listas de servidores não atualizadas: ") + e.what(), log);
  }
}

}  // namespace vizNFe

namespace vizNFe {

bool TvizNFe::AtualizarVersao(const std::string& aVersao, const std::set<TAutoUpdaterNFeOption>& aOpcoes) {
  const std::string log = DiretorioLogErro();
  if (rtl::Trim(aVersao).empty()) throw EvizNFeAutoUpdaterException("Favor preencher o parâmetro aVersao", log);
  if (!vizPaths::ValidarNumeroVersao(aVersao))
    throw EvizNFeAutoUpdaterException("Parâmetro aVersao com valor inválido.", log);
  const bool producao = Ambiente == vizNFeUtils::akProducao;
  const std::string servidores = producao ? ArquivoServidoresProd() : ArquivoServidoresHom();
  if (!vizPaths::FileExists(servidores))
    throw EvizNFeAutoUpdaterException::CreateFmt(producao
                                                     ? "Caminho do arquivo de servidor de Produção inválido. %s"
                                                     : "Caminho do arquivo de servidor de Homologação inválido. %s",
                                                 {servidores}, log);
  if (!vizPaths::vizDirectoryExists(DiretorioEsquemas()))
    throw EvizNFeAutoUpdaterException::CreateFmt("Caminho da pasta Esquemas inválido. %s", {DiretorioEsquemas()}, log);
  if (!vizPaths::vizDirectoryExists(DiretorioTemplates()))
    throw EvizNFeAutoUpdaterException::CreateFmt("Caminho da pasta Templates inválido. %s", {DiretorioTemplates()},
                                                 log);
  auto opcao = [&](TAutoUpdaterNFeOption o) { return std::string(aOpcoes.count(o) ? "1" : "0"); };
  const std::string conteudo = "pastaEsquemas=" + FDiretorioEsquemas + "\r\npastaTemplates=" + FDiretorioTemplates +
                               "\r\npastaInis=" + servidores.substr(0, servidores.rfind('/') + 1) +
                               "\r\nreiniciarAplicacao=" + opcao(auNFeReiniciarAplicacao) +
                               "\r\nnaoAtualizarRTMs=" + opcao(auNFeNaoAtualizarRTMs) +
                               "\r\nnaoMostrarProgresso=" + opcao(auNFeNaoMostrarProgresso) + "\r\n";
  return !RequisitarAtualizadorLocal(aVersao, "NFE", static_cast<int>(::getpid()), 1000000000, UrlAtualizador, "GET",
                                     conteudo)
              .empty();
}

std::string TvizNFe::RequisitarAtualizadorLocal(const std::string& aVersao, const std::string& aTipo, int aProcesso,
                                                int aTimeOut, const std::string& aEndereco, const std::string& aMetodo,
                                                const std::string& aConteudo) {
  return PedirAtualizadorLocal(
      {aVersao, aTipo, aProcesso, aTimeOut, aEndereco, aMetodo, aConteudo},
      [this](const std::string& aMensagem) { throw EvizNFeAutoUpdaterException(aMensagem, DiretorioLogErro()); });
}

std::string PedirAtualizadorLocal(const TPedidoAtualizador& a, const std::function<void(const std::string&)>& aFalhar) {
  // aFalhar raises the family's exception; should it return, the request stops all the same.
  auto falhar = [&](const std::string& aMensagem) {
    aFalhar(aMensagem);
    throw std::runtime_error(aMensagem);
  };
  // The updater is a service of this machine: only a loopback address is asked.
  if (!rtl::StartsText("http://127.0.0.1:", a.Endereco) && !rtl::StartsText("http://localhost:", a.Endereco))
    falhar("O atualizador local deve estar neste computador (127.0.0.1): " + a.Endereco);
  net::HttpRequest req;
  req.Method = a.Metodo;
  // The name=value lines go in the body and, for a GET, in the query as well.
  std::string consulta = "?versao=" + a.Versao + "&tipo=" + a.Tipo + "&processo=" + std::to_string(a.Processo);
  for (const auto& linha : rtl::SplitString(a.Conteudo, "\r\n")) {
    const auto igual = linha.find('=');
    if (igual == std::string::npos) continue;
    std::string valor;
    for (unsigned char ch : linha.substr(igual + 1)) {
      static const char* hex = "0123456789ABCDEF";
      const bool livre = (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                         ch == '-' || ch == '_' || ch == '.' || ch == '~';
      if (livre) valor += static_cast<char>(ch);
      else valor += std::string("%") + hex[ch >> 4] + hex[ch & 15];
    }
    consulta += "&" + linha.substr(0, igual) + "=" + valor;
  }
  req.Url = a.Endereco + consulta;
  req.Body = a.Conteudo;
  req.HasBody = true;
  req.ConnectTimeoutMs = 30000;
  req.ReadTimeoutMs = a.TimeOut;
  req.MaxResponseBytes = net::kServiceMaxResponseBytes;
  req.Headers.push_back({"Content-Type", "text/plain; charset=utf-8"});
  net::CurlSession sessao;
  const net::HttpResponse r = sessao.Perform(req);
  if (r.StatusCode != 200) falhar("O atualizador local respondeu HTTP " + std::to_string(r.StatusCode) + ".");
  return r.Body;
}

}  // namespace vizNFe
