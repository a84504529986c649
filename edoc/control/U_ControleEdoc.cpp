#include "edoc/control/U_ControleEdoc.h"

#include <filesystem>
#include <system_error>

#include "platform/db/Query.h"

namespace U_ControleEdoc {
namespace {

TParametrosEdoc& Estado() {
  static TParametrosEdoc s;
  return s;
}

TCriarGerenciadorServidor& FabricaServidor() {
  static TCriarGerenciadorServidor f;
  return f;
}

TCriarGerenciadorNativo& FabricaNativo() {
  static TCriarGerenciadorNativo f;
  return f;
}

std::string& DiretorioEscolhido() {
  static std::string d;
  return d;
}

// The tax number's digits: the stand-in of the database's KORDA.SO_NUMERO for the punctuation
// that a CNPJ or CPF is stored with.
const char* const kSql =
    "SELECT E.UF UF,\n"
    "       REPLACE(REPLACE(REPLACE(E.CGC, '.', ''), '/', ''), '-', '') CNPJ,\n"
    "       P.ARQUIVO_SERVIDORES_HOM ArquivoServidoresHom,\n"
    "       P.ARQUIVO_SERVIDORES_PROD ArquivoServidoresProd,\n"
    "       P.DIRETORIO_ESQUEMAS DiretorioEsquemas,\n"
    "       P.DIRETORIO_TEMPLATES DiretorioTemplates,\n"
    "       P.DIRETORIO_LOG DiretorioLog,\n"
    "       P.DIRETORIO_XML_DEST Destinatario,\n"
    "       P.TIPO_CERTIFICADO TipoCertificado,\n"
    "       P.CAMINHO_CERTIFICADO CaminhoCertificado,\n"
    "       P.SENHA_CERTIFICADO SenhaCertificado,\n"
    "       P.IDENTIFICACAO_AMBIENTE_NFE Ambiente,\n"
    "       P.MENSAGEIRO MENSAGEIRO,\n"
    "       P.ARQUIVO_LOGO ARQUIVO_LOGO\n"
    "  FROM KORDA_NFE.PARAMETROS P\n"
    "  JOIN KORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORDA_MAT.ESTADO ES ON ES.UF = E.UF\n"
    " WHERE P.CODIGO_EMPRESA = :P_CODIGO_EMPRESA";

void AbrirParametros(db::TQuery& q, double aCodigoEmpresa) {
  q.SQL.SetText(kSql);
  q.ParamByName("P_CODIGO_EMPRESA").SetAsFloat(aCodigoEmpresa);
  q.Open();
}

std::string Texto(db::TQuery& q, const char* campo) {
  if (q.Eof()) return {};
  return q.FieldByName(campo)->AsString();
}

// The common steps of the four configuration routines; the caller sets the logo on the
// component's own print settings.
void Configurar(Edoc::IComponenteFiscal& c, const char* arquivoIni) {
  const std::string caminho = DiretorioConfiguracao() + arquivoIni;
  std::error_code ec;
  // A component left unconfigured would only fail later, far from the cause (wrong issuer, no
  // certificate): a missing file is said at once.
  if (!std::filesystem::is_regular_file(caminho, ec))
    throw EConfiguracaoEdoc("Arquivo de configuração \"" + caminho + "\" não encontrado.");
  c.SetAtualizarArquivoServidores(false);
  c.LoadConfig(caminho);
  const TParametrosEdoc& p = Estado();
  c.SetCNPJ(p.cnpj);
  c.SetUF(p.uf);
  c.SetCaminhoCertificado(p.caminhoCertificado);
  c.SetSenhaCertificado(p.senhaCertificado);
  // An empty setting keeps whatever logo the ini file or an earlier call gave.
  if (!p.arquivoLogo.empty()) c.SetLogotipoEmitente(p.arquivoLogo);
}

}  // namespace

void RegistrarGerenciadorServidor(TCriarGerenciadorServidor aCriar) { FabricaServidor() = std::move(aCriar); }
void RegistrarGerenciadorNativo(TCriarGerenciadorNativo aCriar) { FabricaNativo() = std::move(aCriar); }

const char* SqlParametrosEdoc() { return kSql; }

void carregarParametrosEdoc(double aCodigoEmpresa) {
  db::TQuery q("Data_Base");
  AbrirParametros(q, aCodigoEmpresa);
  TParametrosEdoc& p = Estado();
  p.mensageiro = Texto(q, "MENSAGEIRO");
  p.cnpj = Texto(q, "CNPJ");
  p.uf = Texto(q, "UF");
  p.caminhoCertificado = Texto(q, "CaminhoCertificado");
  p.senhaCertificado = Texto(q, "SenhaCertificado");
  p.arquivoLogo = Texto(q, "arquivo_logo");
}

std::string retornarMensageiro(int aCodigoEmpresa) {
  db::TQuery q("Data_Base");
  AbrirParametros(q, aCodigoEmpresa);
  return Texto(q, "MENSAGEIRO");
}

Edoc::IImplementsEdoc* criarGerenciadorEdoc(double aCodigoEmpresa) {
  carregarParametrosEdoc(aCodigoEmpresa);
  // Only the capital letter alone selects the document server; "m", " M" or no row are native.
  if (Estado().mensageiro == "M") {
    auto& criar = FabricaServidor();
    if (!criar) throw EConfiguracaoEdoc("Gerenciador e-Doc do servidor de documentos não disponível nesta instalação.");
    Edoc::IImplementsEdoc* edoc = criar();
    if (!edoc) throw EConfiguracaoEdoc("Não foi possível criar o Gerenciador e-Doc.");
    return edoc;
  }
  auto& criar = FabricaNativo();
  if (!criar) throw EConfiguracaoEdoc("Gerenciador e-Doc nativo não disponível nesta instalação.");
  TGerenciadorNativo g = criar();
  if (!g.edoc) throw EConfiguracaoEdoc("Não foi possível criar o Gerenciador e-Doc.");
  if (g.vizNFe) configurarComponenteNFe(*g.vizNFe);
  if (g.vizCTe) configurarComponenteCTe(*g.vizCTe);
  if (g.vizMDFe) configurarComponenteMDFe(*g.vizMDFe);
  return g.edoc;
}

void configurarComponenteNFe(Edoc::IvizNFe& c) { Configurar(c, "nfeConfig.ini"); }
void configurarComponenteCTe(Edoc::IvizCTe& c) { Configurar(c, "cteConfig.ini"); }
void configurarComponenteMDFe(Edoc::IvizMDFe& c) { Configurar(c, "mdfeConfig.ini"); }
void configurarComponenteNFCe(Edoc::IvizNFCe& c) { Configurar(c, "nfceConfig.ini"); }

std::unique_ptr<Edoc::IvizNFe> criarComponenteNFe(int aCodigoEmpresa) {
  auto c = Edoc::NovoComponenteNFe();
  carregarParametrosEdoc(aCodigoEmpresa);
  configurarComponenteNFe(*c);
  return c;
}

std::unique_ptr<Edoc::IvizCTe> criarComponenteCTe(int aCodigoEmpresa) {
  auto c = Edoc::NovoComponenteCTe();
  carregarParametrosEdoc(aCodigoEmpresa);
  configurarComponenteCTe(*c);
  return c;
}

std::unique_ptr<Edoc::IvizNFCe> criarComponenteNFCe(int aCodigoEmpresa) {
  auto c = Edoc::NovoComponenteNFCe();
  carregarParametrosEdoc(aCodigoEmpresa);
  configurarComponenteNFCe(*c);
  return c;
}

const TParametrosEdoc& ParametrosEdoc() { return Estado(); }

void LiberarParametrosEdoc() { Estado() = TParametrosEdoc{}; }

std::string DiretorioConfiguracao() {
  std::string d = DiretorioEscolhido();
  if (d.empty()) {
    // The host program's folder, not this library's: the ini files are installed with the host.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    d = ec ? std::filesystem::current_path().string() : exe.parent_path().string();
  }
  if (d.back() != '/') d += '/';
  return d;
}

void DefinirDiretorioConfiguracao(const std::string& aDiretorio) { DiretorioEscolhido() = aDiretorio; }

}  // namespace U_ControleEdoc
