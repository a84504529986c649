/*
 * Carries out the correction-letter steps through an Edoc::IvizNFe component in place of the
 * document server's HTTP calls. The base screen keeps the order of a send; the overrides here
 * consult, transmit and mail, and translate the component's answers into the situacao_, mensagem_
 * and protocolo_ the base reads. Componente supplies the one component they share. Mail and
 * preview work from the XML recorded with the selected letter, so what transmitirCCe hands back as
 * xml decides whether they can run later.
 */
#include "edoc/events/U_CartaCorrecaoEletronicaComponente.h"

#include <charconv>
#include <filesystem>

#include "edoc/control/U_ControleEdoc.h"
#include "edoc/control/U_RetornoEdoc.h"
#include "fiscalkit/foundation/Segredos.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace U_CartaCorrecaoEletronicaComponente {

namespace {

// A status code of an answer as a number; anything else is an error naming it.
int Codigo(const std::string& codigo) {
  // from_chars stops at the first character that isn't part of the number, so the end pointer is
  // checked as well: "100x" reads 100 but is refused. An empty text or a number too large for int
  // is refused too.
  int n = 0;
  const auto [fim, erro] = std::from_chars(codigo.data(), codigo.data() + codigo.size(), n);
  if (codigo.empty() || erro != std::errc() || fim != codigo.data() + codigo.size())
    throw rtl::Exception("Código de retorno inválido na resposta da SEFAZ: \"" + codigo + "\"");
  return n;
}

// Any answer containing this word, in capitals, is raised whole as the error text, before a parser
// sees it.
void ValidaException(const std::string& resposta) {
  if (resposta.find("EXCEPTION") != std::string::npos) throw rtl::Exception(resposta);
}

}  // namespace

TF_CartaCorrecaoEletronicaComponente::TF_CartaCorrecaoEletronicaComponente(ui::TComponent* AOwner)
    : TF_CartaCorrecaoEletronica(AOwner) {
  SetName("F_CartaCorrecaoEletronicaComponente");
  // Replaces the base query, so each address row also carries the company's mail settings, which
  // enviarEmailDestinatario reads from the current row. The added :codigo_empresa is filled by the
  // base when it finds the parameter.
  Q_DadosEmail.SQL.SetText(
      "select p.servidor_smtp,\n"
      "       p.email_remetente,\n"
      "       p.porta_smtp,\n"
      "       p.usuario_aut_smtp,\n"
      "       p.senha_email,\n"
      "       e.*\n"
      "  from korda_ven.entidade_email e, korda_nfe.parametros p\n"
      " where p.codigo_empresa = :codigo_empresa\n"
      "   and e.tipo_mail = 'FA'\n"
      "   and e.id_entidade = :id_entidade\n"
      " order by e.id_entidade_email");
  // Creates the component when the screen opens, so a problem in creating it appears before a
  // letter is typed.
  ui::Chain(OnShow, [this](ui::TComponent*) { Componente(); });
}

TF_CartaCorrecaoEletronicaComponente::~TF_CartaCorrecaoEletronicaComponente() = default;

// Created on first use and then kept. The company comes from Q_NFe, which must be open by that
// time.
Edoc::IvizNFe& TF_CartaCorrecaoEletronicaComponente::Componente() {
  if (!vizNFe) vizNFe = U_ControleEdoc::criarComponenteNFe(Q_NFe.FieldByName("codigo_empresa")->AsInteger());
  return *vizNFe;
}

U_KORDA::TRetornoManager TF_CartaCorrecaoEletronicaComponente::formatarRetornoConsulta(
    double id_documento, const U_KORDA::TRetornoManager& retorno) {
  try {
    U_KORDA::TRetornoManager r;
    r.id_documento = id_documento;
    r.protocolo = retorno.protocolo;
    r.chaveAcesso = retorno.chaveAcesso;
    r.dataCancelamento = retorno.dataCancelamento;
    r.dataAutorizacao = retorno.dataAutorizacao;
    r.protocoloCancelamento = retorno.protocoloCancelamento;
    r.protocoloEncerramento = retorno.protocoloEncerramento;
    // The document's data are cut from the key by position, so its length is checked first: a
    // shorter key would give wrong or truncated parts. Counting from 0, the model is at 20-21, the
    // series at 22-24, the number at 25-33, the emission form at 34 and the check digit at 43.
    const std::string& chave = retorno.chaveAcesso;
    if (chave.size() != 44) throw rtl::Exception("Chave de acesso da resposta com " + std::to_string(chave.size()) +
                                                 " caracteres (esperados 44): \"" + chave + "\"");
    r.digitoChaveAcesso = chave.substr(43, 1);
    r.modeloDocumento = chave.substr(20, 2);
    r.serie_documento = chave.substr(22, 3);
    r.numero_documento = chave.substr(25, 9);
    r.formaEmissao = chave.substr(34, 1);
    r.codigoRetorno = retorno.situacao;
    r.descricaoRetorno = retorno.descricaoSituacao;
    // The numeric code is turned into the situation letter here, while the code itself stays in
    // codigoRetorno. validaRetornoTratado relies on this letter for a consultation.
    r.situacao = U_RetornoEdoc::retornarSituacaoPorCodigo(Codigo(retorno.situacao));
    r.descricaoSituacao = retorno.descricaoSituacao;
    // The answer may come without an XML object; the text is then empty.
    r.xmlDestinatario = retorno.XML ? retorno.XML->Text() : "";
    r.XML = retorno.XML;
    // Limited to model 55; either the mention in the description or emission form 4 is enough.
    r.EPEC = r.modeloDocumento == "55" &&
             (retorno.descricaoSituacao.find(" EPEC ") != std::string::npos || r.formaEmissao == "4");
    return r;
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Atenção! O Gestor eDoc encontrou problemas com este documento! Verifique! \r") +
                         e.what());
  }
}

// situacao holds different things in the two cases. For "C" it is the letter made by
// formatarRetornoConsulta, such as "A"; for a sent letter it is still the numeric code, which
// Codigo has to parse.
void TF_CartaCorrecaoEletronicaComponente::validaRetornoTratado(const U_KORDA::TRetornoManager& retSefaz,
                                                               const std::string& tipo) {
  if (tipo == "C") {
    // The screen's common flow goes on only for an authorised invoice.
    mensagem_ = retSefaz.descricaoRetorno;
    situacao_ = retSefaz.situacao == "A" ? "AUTORIZADA" : retSefaz.situacao;
    exibirLog(mensagem_, ui::clBlack);
    return;
  }
  if (U_RetornoEdoc::retornarSituacaoEvento(Codigo(retSefaz.situacao)) != "A") {
    // The raw code is kept because the base compares it with "573" to detect a repeated sequence.
    situacao_ = retSefaz.situacao;
    mensagem_ = retSefaz.descricaoRetorno;
    exibirLog(retSefaz.descricaoRetorno, ui::clRed);
    return;
  }
  situacao_ = "AUTORIZADA";
  exibirLog(retSefaz.descricaoRetorno, ui::clGreen);
  protocolo_ = retSefaz.protocolo;
}

void TF_CartaCorrecaoEletronicaComponente::consultarNFeGestorEdoc() {
  const std::string r = Componente().ConsultarNF(Q_NFe.FieldByName("chave_acesso")->AsString());
  ValidaException(r);
  // The id is given as 0 because validaRetornoTratado uses just the situation and the description.
  U_KORDA::TRetornoManager lido;
  U_RetornoEdoc::lerRetornoConsultaDocumento(r, lido);
  validaRetornoTratado(formatarRetornoConsulta(0, lido), "C");
}

std::string TF_CartaCorrecaoEletronicaComponente::transmitirCCe(const std::string& correcao, std::string& xml) {
  xml.clear();
  const std::string chave = Q_NFe.FieldByName("chave_acesso")->AsString();
  const std::string r = Componente().EnviarCCe(chave, correcao, U_CartaCorrecaoEletronica::DataHoraEvento(
                                                                    U_KORDA::DataHoraServidor()),
                                               Q_NFe.FieldByName("codigo_orgao_sefaz")->AsString(), "0", idEvento_,
                                               Q_NFe.FieldByName("fuso_horario")->AsString());
  ValidaException(r);
  U_KORDA::TRetornoManager lido;
  U_RetornoEdoc::lerRetornoEventoCCe(r, lido);
  protocolo_ = lido.protocolo;
  validaRetornoTratado(lido, "T");
  // A refused letter leaves xml empty. The result is empty in both cases, as validaRetornoTratado
  // has already logged the answer and the base would log it again.
  if (situacao_ != "AUTORIZADA") return "";
  // The recipient file is kept per key: only a file of this very letter is recorded with it (an
  // older letter's file left behind by a failed copy is not).
  const std::string arquivo =
      Componente().GetDiretorioXmlDestinatario() + rtl::CheckDigitName(chave, {44}, "Chave de acesso") + "-cce.xml";
  if (std::filesystem::exists(arquivo)) {
    const std::string conteudo = rtl::LoadFileBytes(arquivo);
    // The sequence has two digits in the Id, so 3 is searched as "03" right after the key. If the
    // file is absent or belongs to another sequence, xml stays empty: the letter is still
    // recorded, but ArquivosDaCarta will refuse to render or mail it.
    const std::string seq = (idEvento_ < 10 ? "0" : "") + std::to_string(idEvento_);
    if (conteudo.find("Id=\"ID110110" + chave + seq + "\"") != std::string::npos) xml = conteudo;
  }
  return "";
}

std::pair<std::string, std::string> TF_CartaCorrecaoEletronicaComponente::ArquivosDaCarta() {
  // The selected letter itself is rendered, never a PDF left by an earlier step for the same key.
  const std::string xml = MainTable.FieldByName("xml")->AsString();
  if (xml.empty()) throw rtl::Exception("A carta de correção selecionada não tem o XML gravado.");
  // The sequence is part of the name, so two letters of the same invoice don't overwrite each
  // other's files.
  const std::string base = GestorEdoc::PastaTemporariaPrivada() +
                           rtl::CheckDigitName(Q_NFe.FieldByName("chave_acesso")->AsString(), {44}, "Chave de acesso") +
                           "-" + std::to_string(MainTable.FieldByName("sequencial_evento")->AsInteger());
  rtl::SaveFileBytes(base + ".xml", xml);
  Componente().ExportarCCe(xml, base + ".pdf");
  // The export gives no result that is checked here, so the existence of the file is the test of
  // success.
  if (!std::filesystem::exists(base + ".pdf"))
    throw rtl::Exception("O PDF da carta de correção não foi gerado: " + base + ".pdf");
  return {base + ".xml", base + ".pdf"};
}

// The company's mail server (the current address row carries it) and this address, set on the
// component before each mail; the password is kept protected in the parameters.
void TF_CartaCorrecaoEletronicaComponente::enviarEmailDestinatario(const std::string&, const std::string& email) {
  // Both files are produced again for each address, from the selected letter and not from the key
  // passed in. After a send that is the new letter, because the base has just located it.
  const auto [xml, pdf] = ArquivosDaCarta();
  auto texto = [this](const char* campo) { return Q_DadosEmail.FieldByName(campo)->AsString(); };
  // A reference to the component's own settings, which last between mails. The copy lists are
  // therefore cleared below, so that no address from an earlier use receives this letter.
  Edoc::TConfiguracaoEmail& m = Componente().GetEmailSettings();
  m.ServidorSmtp = rtl::Trim(texto("servidor_smtp"));
  m.Porta = Q_DadosEmail.FieldByName("porta_smtp")->AsInteger();
  m.Autenticacao = true;
  m.TimeOut = 60000;
  m.QtdeTentativas = 2;
  m.UseTLS = Edoc::TUsoTLS::Exigido;
  m.EmailRemetente = texto("email_remetente");
  m.Usuario = texto("usuario_aut_smtp");
  m.Senha = vizGov::SegredoLido(texto("senha_email"));
  m.EmailDestinatario = email;
  m.CC.clear();
  m.CCo.clear();
  m.Assunto = "Envio de Nota Fiscal Eletrônica";
  m.Mensagem = "Segue em anexo o XML da Carta de Correção Eletrônica";
  // Checked before sending, so a missing server or port is reported as a setting of the company
  // and not as a connection error.
  if (m.ServidorSmtp.empty() || m.Porta <= 0)
    throw rtl::Exception("Servidor de e-mail (servidor_smtp, porta_smtp) não configurado nos parâmetros da empresa " +
                         Q_NFe.FieldByName("codigo_empresa")->AsString() + ".");
  Componente().EnviarNotaDestinatarioAnexos(pdf, xml, "");
  exibirLog("Enviando email...", ui::clBlack);
}

// Opens the PDF rendered from the selected letter, where the base screen downloads one by the
// invoice's key.
void TF_CartaCorrecaoEletronicaComponente::B_FiltroClick(ui::TComponent*) {
  U_KORDA::AbreArquivo(ArquivosDaCarta().second);
}

}  // namespace U_CartaCorrecaoEletronicaComponente
