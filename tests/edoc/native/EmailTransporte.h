#pragma once
// The mail of the native manager's CT-e and MDF-e roads as the tests see it: a loopback SMTP server
// that speaks STARTTLS with the folder's server certificate and asks for the company's login,
// company 47's mail settings pointed at it (the password stored protected), the DACTE and DAMDFE
// templates the module ships on the components, the attachments of a message as delivered, and the
// files of a folder that hold a text.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "erpdb/SeedEmailTransporte.h"
#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "fiscalkit/cte_mdfe/TvizMDFe.h"
#include "fiscalkit/foundation/utilities/Segredos.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/rtl/Classes.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteCTe.h"
#include "tests/forms/BaseForms.h"
#include "peers/SmtpSink.h"

// The system's temporary folder of one test: the screens write each mailed document there under
// its key, and tests running side by side in other processes send the same documents.
struct PastaTemporariaDoTeste {
  explicit PastaTemporariaDoTeste(const std::string& pasta) {
    const char* t = std::getenv("TMPDIR");
    anterior = t ? t : "";
    ::setenv("TMPDIR", pasta.c_str(), 1);
  }
  ~PastaTemporariaDoTeste() {
    if (anterior.empty()) ::unsetenv("TMPDIR");
    else ::setenv("TMPDIR", anterior.c_str(), 1);
  }
  PastaTemporariaDoTeste(const PastaTemporariaDoTeste&) = delete;
  PastaTemporariaDoTeste& operator=(const PastaTemporariaDoTeste&) = delete;
  std::string anterior;
};

struct EmailTransporte {
  static constexpr const char* kUsuario = "cte@korda-transportes.com.br";
  static constexpr const char* kSenha = "Smtp#Korda-47";
  std::unique_ptr<peers::SmtpSink> smtp;

  // The sink with the folder's server certificate; company 47 mails to it with its password.
  void Iniciar(BaseTelas& telas, const crypto::TestCertificateFiles& certs) {
    erpdb::SeedEmailTransporte(telas.Db().Db());
    peers::SmtpSinkOptions o;
    o.CertFile = certs.serverCertPem;
    o.KeyFile = certs.serverKeyPem;
    o.User = kUsuario;
    o.Password = kSenha;
    smtp = std::make_unique<peers::SmtpSink>(o);
    telas.Db().Exec({"UPDATE KORDA_NFE.PARAMETROS SET PORTA_SMTP = " + std::to_string(smtp->Port()) +
                     ", USUARIO_AUT_SMTP = '" + kUsuario + "' WHERE CODIGO_EMPRESA = 47"});
    Senha(telas, kSenha);
  }
  // The password company 47 stores (protected) for its mail server.
  static void Senha(BaseTelas& telas, const std::string& senha) {
    telas.Db().Exec({"UPDATE KORDA_NFE.PARAMETROS SET SENHA_EMAIL = '" + vizGov::SegredoGuardado(senha) +
                     "' WHERE CODIGO_EMPRESA = 47"});
  }
  // The DACTE templates the module ships, on the CT-e component.
  static void ModelosDacte(vizCTe::TvizCTe& c) {
    const std::string modelos = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/";
    vizCTe::TDacteSettings& d = c.DacteSettings();
    d.ModeloRetrato = modelos + "dacte_retrato.rtm";
    d.ModeloPaisagem = modelos + "dacte_paisagem.rtm";
    d.ModeloRetratoSimplificado = d.ModeloPaisagemSimplificado = modelos + "dacte_simplificado.rtm";
    d.ModeloRTMCCe = modelos + "cte/modeloCCe.rtm";
  }
  // The DAMDFE template the module ships, on the MDF-e component.
  static void ModeloDamdfe(vizMDFe::TvizMDFe& c) {
    c.DAMDFESettings().ModeloRetrato = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/damdfe.rtm";
  }
  std::vector<peers::ReceivedMail> Mensagens() const { return smtp->Messages(); }

  // The content of the message's attachment of that file name ("" when it has none).
  static std::string Anexo(const std::string& mensagem, const std::string& nome) {
    const std::size_t p = mensagem.find("filename=\"" + nome + "\"");
    if (p == std::string::npos) return {};
    const std::size_t inicio = mensagem.find("\r\n\r\n", p);
    const std::size_t fim = mensagem.find("\r\n--", inicio);
    if (inicio == std::string::npos || fim == std::string::npos) return {};
    return crypto::Base64Decode(mensagem.substr(inicio + 4, fim - inicio - 4));
  }

  // What is wrong with an attached PDF ("" when qpdf passes it and its text shows the key, whatever
  // the spacing of the digits); written to the folder under the name.
  static std::string ProblemaDoPdf(const std::string& pdf, const std::string& pasta, const std::string& nome,
                                   const std::string& chave) {
    if (pdf.rfind("%PDF", 0) != 0) return "anexo sem PDF";
    const std::string arquivo = pasta + "/" + nome;
    rtl::SaveFileBytes(arquivo, pdf);
    if (auto [rc, saida] = RodarComando("qpdf --check '" + arquivo + "'"); rc != 0) return saida;
    std::string digitos;
    for (char c : RodarComando("pdftotext -layout '" + arquivo + "' -").second)
      if (c >= '0' && c <= '9') digitos += c;
    return digitos.find(chave) == std::string::npos ? "o texto do PDF não mostra a chave " + chave : "";
  }

  // The files under the folder whose bytes hold the text.
  static std::vector<std::string> ArquivosCom(const std::string& pasta, const std::string& texto) {
    std::vector<std::string> achados;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(pasta, ec))
      if (e.is_regular_file() && rtl::LoadFileBytes(e.path().string()).find(texto) != std::string::npos)
        achados.push_back(e.path().string());
    return achados;
  }
};
