// Document e-mail of the native manager: "Reenvia Email" and the mail after authorisation (the
// document's stored XML and its rendered PDF handed to the fiscal component, one message per
// billing address of the recipient), and the carrier mail of load manifests queued in the
// notification outbox with each invoice's XML and DANFE.
#include <filesystem>
#include <functional>
#include <utility>

#include "edoc/common/ProgressoEdoc.h"
#include "edoc/native/CamposNativo.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "fiscalkit/foundation/utilities/Segredos.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace U_eDoc_Nativo {

namespace {

using namespace campos;

// The billing addresses of the entity with the company's mail server.
const char* const kSqlEmail =
    "SELECT DISTINCT E.EMAIL, P.SERVIDOR_SMTP, P.EMAIL_REMETENTE, P.PORTA_SMTP, P.USUARIO_AUT_SMTP, P.SENHA_EMAIL\n"
    "  FROM KORDA_VEN.ENTIDADE_EMAIL E\n"
    "  JOIN KORDA_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = :codigo_empresa\n"
    " WHERE E.ID_ENTIDADE = :id_entidade AND E.TIPO_MAIL = 'FA'\n"
    " ORDER BY E.EMAIL";

// The billing addresses, with the company's mail server, of the recipients of the manifest's CT-e
// and NF-e, of the recipients named on its other documents, and of its issuer.
const char* const kSqlMDFeEmail =
    "SELECT DISTINCT E.EMAIL, P.SERVIDOR_SMTP, P.EMAIL_REMETENTE, P.PORTA_SMTP, P.USUARIO_AUT_SMTP, P.SENHA_EMAIL\n"
    "  FROM KORDA_VEN.ENTIDADE_EMAIL E\n"
    "  JOIN KORDA_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    " WHERE E.TIPO_MAIL = 'FA'\n"
    "   AND E.ID_ENTIDADE IN (\n"
    "       SELECT NVL(PD.ID_ENTIDADE, C.ID_ENTIDADE_DESTINATARIO) FROM KORDA_FIS.MDFE_DOCUMENTO D\n"
    "         JOIN KORDA_FIS.CTE C ON C.ID_CTE = D.ID_CTE\n"
    "         LEFT JOIN KORDA_FIS.CTE_PARTICIPANTE PD ON PD.ID_CTE = C.ID_CTE AND PD.PAPEL = 'DEST'\n"
    "        WHERE D.ID_MDFE = :ID_MDFE\n"
    "       UNION SELECT N.ID_ENTIDADE_DEST FROM KORDA_FIS.MDFE_DOCUMENTO D\n"
    "         JOIN KORDA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = D.ID_NOTA_FISCAL WHERE D.ID_MDFE = :ID_MDFE\n"
    "       UNION SELECT D.ID_ENTIDADE_DESTINATARIO FROM KORDA_FIS.MDFE_DOCUMENTO D\n"
    "        WHERE D.ID_MDFE = :ID_MDFE AND D.ID_CTE IS NULL AND D.ID_NOTA_FISCAL IS NULL\n"
    "       UNION SELECT M.EMITENTE_ID_ENTIDADE FROM KORDA_FIS.MDFE M WHERE M.ID_MDFE = :ID_MDFE)\n"
    " ORDER BY E.EMAIL";

// Replaces every occurrence of a placeholder, whatever its letter case.
std::string Substituir(std::string texto, const std::string& marca, const std::string& valor) {
  // The search runs on upper-case copies while the replacement is made in the original text, so
  // the positions fit as long as UpperCase keeps the length. Each search resumes behind the
  // inserted value, so a value that contains the placeholder does not loop: in "a<x>b", replacing
  // <X> by "<x>1" gives "a<x>1b", and the next search starts at position 5.
  const std::string m = rtl::UpperCase(marca);
  for (std::size_t p = rtl::UpperCase(texto).find(m); p != std::string::npos;
       p = rtl::UpperCase(texto).find(m, p + valor.size()))
    texto.replace(p, marca.size(), valor);
  return texto;
}

}  // namespace

// ---- "Reenvia Email"

void TF_eDoc_Nativo::reenviarEmailFacade() {
  try {
    if (abaMDFeVisivel()) {
      verificaSelecaoReenviarEmailMDFe(*selecionarMDFe(), false);
      if (ui::MessageDlg("Deseja reenviar o email da MDFe?", ui::TMsgDlgType::mtConfirmation, ui::mbYes | ui::mbNo) ==
          ui::mrYes) {
        RichProgresso->Clear();
        habilitarBotoes(false, false);
        gerenciaReenvioEmailsMDFe(*selecionarMDFe(), false);
      }
    } else if (contextoCTe()) {
      verificaSelecaoReenviarEmailCTe(*selecionarCTe(), false);
      if (ui::MessageDlg("Deseja reenviar o email da CTe?", ui::TMsgDlgType::mtConfirmation, ui::mbYes | ui::mbNo) ==
          ui::mrYes) {
        RichProgresso->Clear();
        habilitarBotoes(false, false);
        gerenciaReenvioEmailsCte(*selecionarCTe(), false);
      }
    } else if (abaMostrada(TabSheetNFSe)) {
      // The service invoice gets neither the selection check nor the question here; its rows go
      // straight to the mail method.
      gerenciaReenvioemailsNFSe(*selecionarNFSe());
    } else {
      verificaSelecaoReenviarEmail(*selecionarNFe(), false);
      if (ui::MessageDlg("Deseja reenviar o email da nota Fiscal eletrônica?", ui::TMsgDlgType::mtConfirmation,
                         ui::mbYes | ui::mbNo) == ui::mrYes) {
        RichProgresso->Clear();
        habilitarBotoes(false, false);
        gerenciaReenvioemails(*selecionarNFe(), false);
      }
      // The bank slips are a second, separate question, asked whatever the answer to the first
      // was. A company without a parameter row, or with a null setting, is treated as not sending
      // them.
      db::TQuery p("Data_Base");
      p.SQL.SetText("SELECT NVL(ENVIAR_EMAIL_BOLETO, 0) ENVIAR FROM KORDA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :e");
      p.ParamByName("e").SetAsInteger(empresaListaAtiva());
      p.Open();
      if (!p.IsEmpty() && Numero(p, "ENVIAR") == 1 &&
          ui::MessageDlg("Deseja reenviar o email dos boletos das nota Fiscal eletrônica?",
                         ui::TMsgDlgType::mtConfirmation, ui::mbYes | ui::mbNo) == ui::mrYes) {
        RichProgresso->Clear();
        habilitarBotoes(false, false);
        gerarBoletosSelecionados(*selecionarNFe(), 2);
      }
    }
  } catch (...) {
    habilitarBotoes(true, false);
    throw;
  }
  habilitarBotoes(true, false);
}

// ---- checks

void TF_eDoc_Nativo::verificaSelecaoReenviarEmail(db::TQuery& q, bool aposAutorizacao) {
  verificaReenvio(q, aposAutorizacao, "SITUACAO", "NUMERO_DOCUMENTO", false,
                  "Para a(s) nota(s) %s selecionada(s) não é permitido envio de email! Somente é permitido enviar "
                  "e-mail de notas fiscais Autorizadas ou Canceladas! ",
                  "Atenção! Selecione uma nota para prosseguir! ");
}

void TF_eDoc_Nativo::verificaSelecaoReenviarEmailCTe(db::TQuery& q, bool aposAutorizacao) {
  verificaReenvio(q, aposAutorizacao, "SITUACAO", "NUMERO_DOCUMENTO", false,
                  "Para a(s) cte(s) %s selecionada(s) não é permitido envio de email! Somente é permitido enviar "
                  "e-mail de CTes Autorizadas ou Canceladas! ",
                  "Atenção! Selecione uma CTe para prosseguir! ");
}

// Stricter than the other two: true for soAutorizadas accepts nothing but the state "A", so a
// cancelled manifest is refused.
void TF_eDoc_Nativo::verificaSelecaoReenviarEmailMDFe(db::TQuery& q, bool aposAutorizacao) {
  verificaReenvio(q, aposAutorizacao, "SITUACAO_MDFE", "NUMERO_MDFE", true,
                  "Para a(s) mdfe(s) %s selecionada(s) não é permitido envio de email! Somente é permitido enviar "
                  "e-mail de MDFes Autorizadas! ",
                  "Atenção! Selecione uma MDFe para prosseguir! ");
}

void TF_eDoc_Nativo::verificaReenvio(db::TQuery& q, bool aposAutorizacao, const char* situacao, const char* numero,
                                     bool soAutorizadas, const std::string& recusa, const std::string& nenhuma) {
  // After an authorisation the mail loops skip the rows whose state is not "A" themselves, so
  // nothing is checked here. On a manual resend those loops do not filter, and this check is what
  // keeps other states from being mailed.
  if (aposAutorizacao) return;
  std::string lista;
  int n = 0;
  // Collects all refused numbers before complaining, so the user sees them at once: documents 10,
  // 11 and 12 in the states A, R and D give the list "11,12". An empty state is refused as well,
  // and the emptiness test also guards s[0].
  for (q.First(); !q.Eof(); q.Next(), ++n) {
    const std::string s = Campo(q, situacao);
    const bool aceita = soAutorizadas ? s == "A" : !s.empty() && (s[0] == 'A' || s[0] == 'C');
    if (!aceita) lista += (lista.empty() ? "" : ",") + Campo(q, numero);
  }
  // Puts the cursor back on the first row before a message can end the method.
  q.First();
  if (!lista.empty()) {
    std::string texto = recusa;
    // Each refusal text must contain "%s"; without it find returns npos and replace throws
    // out_of_range in place of the notice.
    texto.replace(texto.find("%s"), 2, lista);
    AvisoEAborta(texto);
  }
  // An empty selection also leaves the list empty, so the count is what tells it apart from a
  // selection in which each document was accepted.
  if (n == 0) AvisoEAborta(nenhuma);
}

// ---- mail loops

void TF_eDoc_Nativo::gerenciaReenvioemails(db::TQuery& q, bool aposAutorizacao) {
  for (q.First(); !q.Eof(); q.Next()) {
    if (aposAutorizacao && Campo(q, "SITUACAO") != "A") continue;
    rtl::TStringList xml;
    xml.SetText(Campo(q, "ARQUIVO_NFE"));
    enviarEmailNFe(Campo(q, "CHAVE_ACESSO"), !aposAutorizacao, xml, static_cast<int>(Numero(q, "CODIGO_EMPRESA")),
                   Campo(q, "NOME_DEST"), Campo(q, "NUMERO_DOCUMENTO"), Numero(q, "ID_ENTIDADE_DEST"));
  }
}

void TF_eDoc_Nativo::gerenciaReenvioEmailsCte(db::TQuery& q, bool aposAutorizacao) {
  // The addressee by the service taker's role: 0 sender, 1 dispatcher, 2 receiver, 3 recipient,
  // 4 another taker; any other role has no addressee (entity 0, no address found).
  static const char* const kPapeis[] = {"REMETENTE", "EXPEDIDOR", "RECEBEDOR", "DESTINATARIO", "TOMADOR"};
  for (q.First(); !q.Eof(); q.Next()) {
    if (aposAutorizacao && Campo(q, "SITUACAO") != "A") continue;
    auto* papel = q.FindField("TOMADOR_PAPEL");
    // A missing field and a null one both become -1, outside the range 0 to 4, because 0 is itself
    // a valid role.
    const int p = papel && !papel->IsNull() ? papel->AsInteger() : -1;
    double entidade = 0;
    std::string nome;
    if (p >= 0 && p <= 4) {
      // The role picks the column prefix: 3 reads DESTINATARIO_ID_ENTIDADE and
      // DESTINATARIO_RAZAO_SOCIAL. The query must therefore supply both columns under each of the
      // five prefixes.
      entidade = Numero(q, (std::string(kPapeis[p]) + "_ID_ENTIDADE").c_str());
      nome = Campo(q, (std::string(kPapeis[p]) + "_RAZAO_SOCIAL").c_str());
    }
    rtl::TStringList xml;
    xml.SetText(Campo(q, "ARQUIVO_CTE"));
    enviarEmailCTe(Campo(q, "CHAVE_ACESSO"), !aposAutorizacao, xml, static_cast<int>(Numero(q, "CODIGO_EMPRESA")), nome,
                   Campo(q, "NUMERO_DOCUMENTO"), entidade);
  }
}

// Unpacks the current row for the overload that does the work; the row must carry the manifest's
// XML, key, id, company and number.
void TF_eDoc_Nativo::enviarEmailMDFe(db::TQuery& q, bool log) {
  rtl::TStringList xml;
  xml.SetText(Campo(q, "ARQUIVO_MDFE"));
  enviarEmailMDFe(Campo(q, "CHAVE_ACESSO"), static_cast<int>(Numero(q, "ID_MDFE")),
                  static_cast<int>(Numero(q, "CODIGO_EMPRESA")), log, xml, Campo(q, "NUMERO_MDFE"));
}

void TF_eDoc_Nativo::gerenciaReenvioEmailsMDFe(db::TQuery& q, bool aposAutorizacao) {
  for (q.First(); !q.Eof(); q.Next()) {
    if (aposAutorizacao && Campo(q, "SITUACAO_MDFE") != "A") continue;
    // Caught per row, so a manifest whose component is missing or whose files cannot be made is
    // logged in red and the next one still gets its turn. Failures while sending have already been
    // handled further down and do not arrive here.
    try {
      enviarEmailMDFe(q, !aposAutorizacao);
    } catch (const std::exception& e) {
      exibirLog(e.what(), ui::clRed);
    }
  }
}

// The company's mail server and one address on the component's settings; the password is read
// from its protected form and cleared from the component again once the message is gone.
void TF_eDoc_Nativo::configurarEmail(Edoc::TConfiguracaoEmail& m, db::TQuery& email, const std::string& assunto,
                                     const std::string& texto) {
  m.ServidorSmtp = rtl::Trim(Campo(email, "SERVIDOR_SMTP"));
  m.Porta = static_cast<int>(Numero(email, "PORTA_SMTP"));
  // Authentication follows from the data: it is switched on exactly when the company has a mail
  // user.
  m.Autenticacao = !Campo(email, "USUARIO_AUT_SMTP").empty();
  m.TimeOut = 60000;
  m.QtdeTentativas = 2;
  // Encryption is required and not merely preferred, so the setting allows no fallback to a plain
  // connection.
  m.UseTLS = Edoc::TUsoTLS::Exigido;
  m.EmailRemetente = Campo(email, "EMAIL_REMETENTE");
  m.Usuario = Campo(email, "USUARIO_AUT_SMTP");
  m.Senha = vizGov::SegredoLido(Campo(email, "SENHA_EMAIL"));
  m.EmailDestinatario = Campo(email, "EMAIL");
  // The settings object belongs to the component and is used again for the next message, so copy
  // addresses left in it would receive this document as well.
  m.CC.clear();
  m.CCo.clear();
  m.Assunto = assunto;
  m.Mensagem = texto;
  // This test comes after the password has been set, so a throw leaves it in the settings;
  // enviarEmailDocumento takes the pointer to them before calling and clears it in its handler. A
  // port that is null or not filled in is expected to fail the test just as a negative one does.
  if (m.ServidorSmtp.empty() || m.Porta <= 0)
    throw rtl::Exception("Servidor de e-mail (servidor_smtp, porta_smtp) não configurado nos parâmetros da empresa.");
}

// Holds what differs between NF-e, CT-e and MDF-e, so that enviarEmailDocumento can run one
// sequence for the three. configuracao and enviar must be set, and enviado too when log is true,
// since calling an empty std::function throws. The functions capture locals of the method that
// fills them by reference, so an object must not outlive that method.
struct TF_eDoc_Nativo::TEmailDocumento {
  TEmailDocumento(bool aLog, std::string aAssunto, std::string aTexto)
      : log(aLog), assunto(std::move(aAssunto)), texto(std::move(aTexto)) {}
  // True for a manual resend: the steps, a missing address and the success line are then shown.
  // Failures are logged whatever its value.
  bool log;
  std::string assunto, texto;
  // The red line of a document without address (logging; empty: none).
  std::string semEndereco;
  // Without logging, an empty line stands for "Recuperando retorno...".
  bool retornoEmBranco = false;
  // What the tool buttons keep when a failure enables them again.
  bool manterAuxiliares = false;
  // The document's files, when rendering them is part of the failure handling.
  std::function<void()> preparar;
  // Hands out the component's own settings by reference, so what configurarEmail writes, and the
  // later clearing of the password, act on the object the component sends with.
  std::function<Edoc::TConfiguracaoEmail&()> configuracao;
  // Sends one message with the settings already filled; a failure must be thrown, because no
  // result is returned.
  std::function<void(const std::string& endereco)> enviar;
  // The green line of a message sent (logging).
  std::function<std::string(const std::string& endereco)> enviado;
};

// A failure ends the document: the tool buttons come back and the failure is told in red, also
// after an authorisation (nobody else will notice a message that did not go); the password leaves
// the settings after each message, sent or not, and never reaches the log.
void TF_eDoc_Nativo::enviarEmailDocumento(db::TQuery& email, const TEmailDocumento& d) {
  // Stays null until the settings have been fetched, so that a failure in preparar or in opening
  // the query does not touch a component that may be absent.
  Edoc::TConfiguracaoEmail* m = nullptr;
  // A copy kept outside the try block: the handler clears the component's password first and still
  // needs the value to mask it in the error text.
  std::string senha;
  try {
    // Runs inside the try block and before the addresses are read, so a rendering failure is told
    // like a failed message and nothing has been sent yet.
    if (d.preparar) d.preparar();
    if (d.log) {
      exibirLog("Configurando envio de email...", ui::clBlack);
      exibirLog("Carregando parâmetros...", ui::clBlack);
    }
    email.Open();
    if (email.IsEmpty() && d.log && !d.semEndereco.empty()) exibirLog(d.semEndereco, ui::clRed);
    // The query gives one row per address, and each row gets its own message with the settings
    // filled anew. A failure at the second of three addresses leaves the loop: the first has been
    // sent, the third is not tried.
    for (; !email.Eof(); email.Next()) {
      if (d.log) exibirLog("Enviando email...", ui::clBlack);
      m = &d.configuracao();
      configurarEmail(*m, email, d.assunto, d.texto);
      senha = m->Senha;
      // Copied before sending, so the success line does not depend on what the component leaves in
      // its settings.
      const std::string endereco = m->EmailDestinatario;
      d.enviar(endereco);
      m->Senha.clear();
      if (d.log) {
        exibirLog("Recuperando retorno...", ui::clBlack);
        exibirLog(d.enviado(endereco), ui::clGreen);
      } else if (d.retornoEmBranco) {
        exibirLog("", ui::clBlack);
      }
    }
  } catch (const std::exception& e) {
    // The password is cleared before anything else in the handler, so it is gone even if enabling
    // the buttons or writing the log were to fail.
    if (m) m->Senha.clear();
    habilitarBotoes(true, d.manterAuxiliares);
    exibirLog(vizGov::SemSegredo(e.what(), senha), ui::clRed);
  }
}

namespace {

// The address rows of one entity with the company's mail server.
void EnderecosDaEntidade(db::TQuery& email, double id_entidade, int codigo_empresa) {
  email.SQL.SetText(kSqlEmail);
  email.ParamByName("id_entidade").SetAsFloat(id_entidade);
  email.ParamByName("codigo_empresa").SetAsInteger(codigo_empresa);
}

}  // namespace

void TF_eDoc_Nativo::enviarEmailNFe(const std::string& chave, bool log, const rtl::TStringList& xml, int codigo_empresa,
                                    const std::string& nome_dest, const std::string& numero, double id_entidade_dest) {
  // The checked key is the shared stem of both attachments in the temporary folder, one ending in
  // .xml and one in .pdf. A new mailing of the same document uses the same two names.
  const std::string base = Edoc::GetNomeDiretorioTemp() + rtl::CheckDigitName(chave, {44}, "Chave de acesso");
  // The files come first: a DANFE that cannot be rendered ends the run (the screen's error window).
  if (!fvizNFe) throw rtl::Exception("Componente NF-e não disponível nesta instalação.");
  rtl::SaveFileBytes(base + ".xml", xml.Text());
  fvizNFe->ExportarDanfe("1", xml.Text(), false, base + ".pdf", 1, Impressao().caminhoDanfe());
  db::TQuery email("Data_Base");
  EnderecosDaEntidade(email, id_entidade_dest, codigo_empresa);
  TEmailDocumento d(log, "NOTA FISCAL ELETRÔNICA : " + numero,
                    "Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica");
  d.semEndereco = "Não  existe email cadastrado para destinatário: " + nome_dest + ", nota :" + numero;
  d.manterAuxiliares = true;
  // The return type is written out because the lambda would otherwise return a copy, and the
  // settings filled in would not be the component's own.
  d.configuracao = [this]() -> Edoc::TConfiguracaoEmail& { return fvizNFe->GetEmailSettings(); };
  // The address is ignored here since configurarEmail has already put it into the settings. This
  // call takes the PDF before the XML, while the CT-e and MDF-e calls take the XML first; all are
  // plain strings, so the compiler would not notice a swap.
  d.enviar = [&](const std::string&) { fvizNFe->EnviarNotaDestinatarioAnexos(base + ".pdf", base + ".xml", ""); };
  d.enviado = [&](const std::string&) { return "! Nota: " + numero + " ! Destinatário :" + nome_dest; };
  enviarEmailDocumento(email, d);
}

// Differs from the NF-e in that the files are made in preparar, within the shared failure
// handling, and not before it. The key is still checked up front, because the file names that the
// lambdas use are built from it.
void TF_eDoc_Nativo::enviarEmailCTe(const std::string& chave, bool log, const rtl::TStringList& xml, int codigo_empresa,
                                    const std::string& nome_dest, const std::string& numero, double id_entidade_dest) {
  const std::string base = Edoc::GetNomeDiretorioTemp() + rtl::CheckDigitName(chave, {44}, "Chave de acesso");
  db::TQuery email("Data_Base");
  EnderecosDaEntidade(email, id_entidade_dest, codigo_empresa);
  TEmailDocumento d(log, "Envio de Conhecimento Transporte Eletrônico CT-e: " + numero,
                    "Segue em anexo o XML e o PDF do Conhecimento Transporte Eletrônico");
  d.semEndereco = "Não existe email cadastrado para destinatário: " + nome_dest + ", cte :" + numero;
  d.retornoEmBranco = true;
  // The DACTE is part of this document's failure handling: the next CT-e is still mailed.
  d.preparar = [&] {
    if (!fvizCTe) throw rtl::Exception("Componente CT-e não disponível nesta instalação.");
    // A CT-e without an address is rendered all the same, because preparar runs before the address
    // query is opened.
    rtl::SaveFileBytes(base + ".xml", xml.Text());
    fvizCTe->ExportarDACTEParaPDF(xml.Text(), "", 1, base + ".pdf");
  };
  d.configuracao = [this]() -> Edoc::TConfiguracaoEmail& { return fvizCTe->GetEmailSettings(); };
  // The component tells by its result that the message did not go: that is a failure, not a send.
  d.enviar = [&](const std::string& endereco) {
    if (!fvizCTe->EnviarConhecimentoTomadorAnexos(base + ".xml", base + ".pdf", ""))
      throw rtl::Exception("Não foi possível enviar o email do CTe " + numero + " para " + endereco +
                           ". Verifique o servidor de e-mail da empresa.");
  };
  d.enviado = [&](const std::string&) { return "! CTe: " + numero + " ! Destinatário :" + nome_dest; };
  enviarEmailDocumento(email, d);
}

void TF_eDoc_Nativo::enviarEmailMDFe(const std::string& chave, int id_mdfe, int codigo_empresa, bool log,
                                     const rtl::TStringList& xml, const std::string& numero) {
  const std::string base = Edoc::GetNomeDiretorioTemp() + rtl::CheckDigitName(chave, {44}, "Chave de acesso");
  // The files come first: a DAMDFE that cannot be rendered ends this manifest before any message.
  if (!fvizMDFe) throw rtl::Exception("Componente MDF-e não disponível nesta instalação.");
  fvizMDFe->ExportarMDFe(xml.Text(), "", base + ".pdf", 1);
  rtl::SaveFileBytes(base + ".xml", xml.Text());
  db::TQuery email("Data_Base");
  email.SQL.SetText(kSqlMDFeEmail);
  // One assignment by name serves all four places where the SQL uses :ID_MDFE.
  email.ParamByName("ID_MDFE").SetAsInteger(id_mdfe);
  email.ParamByName("CODIGO_EMPRESA").SetAsInteger(codigo_empresa);
  // No text is set for a missing address, so a manifest without recipients ends without a red
  // line. The success line names the address and not a recipient, as one manifest can go to
  // several entities.
  TEmailDocumento d(log, "Envio de Manifesto Eletrônico de Documentos Fiscais",
                    "Segue em anexo o XML e o PDF do Manifesto Eletrônico de Documentos Fiscais");
  d.configuracao = [this]() -> Edoc::TConfiguracaoEmail& { return fvizMDFe->GetEmailSettings(); };
  d.enviar = [&](const std::string& endereco) { fvizMDFe->EnviaEmailXMLMDFe(base + ".xml", base + ".pdf", endereco); };
  d.enviado = [&](const std::string& endereco) { return "! MDFe: " + numero + " ! Destinatário :" + endereco; };
  enviarEmailDocumento(email, d);
}

// ---- carrier mail

void TF_eDoc_Nativo::EnviarEmailTransportadora(db::TQuery& q) {
  // List 15 is the channel between this method and the query below: it is emptied first so that
  // ids of an earlier run do not count, then filled with the authorised notes. The number must be
  // the same in both calls and in the SQL's CHAVE = 15.
  U_KORDA::LimpaClausulaIn(15);
  for (q.First(); !q.Eof(); q.Next())
    if (Campo(q, "SITUACAO") == "A") U_KORDA::InsereClausulaIn(15, rtl::Variant(Numero(q, "ID_NOTA_FISCAL")));
  q.First();
  db::TQuery t("Data_Base");
  // The selected notes serve only to find their load manifests; the outer query then returns the
  // notes of those manifests, also ones that were not selected. The order by manifest keeps its
  // rows together, which the grouping below needs, as it compares just neighbouring rows.
  t.SQL.SetText(
      "SELECT S.SEQUENCIAL_ROMANEIO, R.SEQUENCIAL_TRANSPORTADORA, T.ID_AUTO_TEXTO, S.SEQUENCIAL_PEDIDO,\n"
      "       S.NOTA_SAIDA, S.DATA_EMISSAO, N.CHAVE_ACESSO, NVL(N.PESO_BRUTO, S.PESO_BRUTO) PESO_BRUTO,\n"
      "       NVL(N.VALOR_TOTAL, S.VALOR_TOTAL) VALOR_TOTAL, R.PLACA_VEICULO, T.RAZAO_SOCIAL, N.ID_NOTA_FISCAL,\n"
      "       N.ARQUIVO_NFE, NVL(R.CODIGO_EMPRESA, N.CODIGO_EMPRESA) CODIGO_EMPRESA\n"
      "  FROM KORDA_MAT.NOTA_SAIDA S\n"
      "  JOIN KORDA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL\n"
      "  JOIN KORDA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO\n"
      "  JOIN KORDA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA\n"
      " WHERE T.ENVIAR_EMAIL_TRANSPORTADORA = 1\n"
      "   AND S.SEQUENCIAL_ROMANEIO IN (SELECT S2.SEQUENCIAL_ROMANEIO FROM KORDA_MAT.NOTA_SAIDA S2\n"
      "                                  WHERE S2.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN\n"
      "                                                               WHERE CHAVE = 15))\n"
      " ORDER BY S.SEQUENCIAL_ROMANEIO DESC, S.NOTA_SAIDA");
  t.Open();
  // Returns before the first log line, so a selection with no manifest for a carrier that wants
  // mail leaves no trace on the screen.
  if (t.IsEmpty()) return;
  exibirLog("Enviando e-mail para Transportadora ...", ui::clBlack);
  // Keeps what the attachments and the notification need of a note, because the query has already
  // moved to the next row when its group is closed.
  struct Nota {
    std::string chave, xml;
    double id;
  };
  std::vector<Nota> grupo;
  std::string bloco, assunto, mensagem, remetente, empresa;
  std::vector<std::string> destinos;
  double autoTexto = 0, processo = 0;
  bool temTexto = false;
  int contador = 0;
  // -1 means that no group is open; the next row then loads the carrier, the texts and the
  // addresses anew.
  double romaneio = -1, transportadora = 0, empresaGrupo = 0;
  // Turns the collected notes into one notification per address and resets the group. cortado says
  // that the limit of ten was reached, continua that the same manifest has more rows, and the mark
  // is added only when both hold. A manifest of 23 notes gives groups of 10, 10 and 3, the first
  // two marked; one of exactly 10 gives a single group without a mark.
  auto fecharGrupo = [&](bool cortado, bool continua) {
    if (cortado && continua) bloco += "CONTINUE...";
    contador = 0;
    // The list placeholder is filled only now, since the text of the notes is complete only when
    // the group closes.
    const std::string corpo = Substituir(mensagem, "<lista_dados_notas>", bloco);
    const std::string codigo = rtl::FormatFloat("0", transportadora);
    bool algum = false;
    // A missing text or address is only logged; the group is still emptied at the end, so its
    // notes do not run into the next one.
    if (!temTexto) {
      exibirLog("Texto de E-mail da Transportadora (" + codigo + ") não configurado!", ui::clBlack);
    } else if (destinos.empty()) {
      exibirLog("Nenhum e-mail da Transportadora (" + codigo + ") configurado!", ui::clBlack);
    } else {
      for (const std::string& destino : destinos) {
        // Each address has its own try block, so a failure at one does not keep the others from
        // being queued.
        try {
          // The id is drawn before the insert because the attachments written afterwards refer to
          // it.
          const double id = U_KORDA::ProximoSequencial("KORDA.SQ_NOTIFICACAO");
          db::TQuery ins("Data_Base");
          ins.SQL.SetText(
              "BEGIN\n"
              "  INSERT INTO KORDA.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO,\n"
              "         TIPO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)\n"
              "  VALUES (:id_notificacao, :id_processo_notificacao, TRUNC(SYSDATE), :usuario_criacao, 'E', :remetente,\n"
              "         :destinatario, :assunto, :mensagem, 0, 'KORDA_NFE.NOTA_FISCAL', :chave, :codigo_empresa);\n"
              "  COMMIT;\n"
              "END;");
          ins.ParamByName("id_notificacao").SetAsFloat(id);
          ins.ParamByName("id_processo_notificacao").SetAsFloat(processo);
          ins.ParamByName("usuario_criacao").SetAsString(rtl::Trim(U_KORDA::UsuarioAtual()));
          ins.ParamByName("remetente").SetAsString(remetente);
          ins.ParamByName("destinatario").SetAsString(destino);
          ins.ParamByName("assunto").SetAsString(assunto);
          ins.ParamByName("mensagem").SetAsMemo(corpo);
          // The notification names the first invoice of its own group and the group's company.
          ins.ParamByName("chave").SetAsString(rtl::FormatFloat("0", grupo.front().id));
          ins.ParamByName("codigo_empresa").SetAsFloat(empresaGrupo);
          ins.ExecSQL();
          // With attachments switched off the loop runs over an empty list. With them on, the
          // files are rendered again for each address.
          for (const Nota& n : anexaNotasEmailTransportadora() ? grupo : std::vector<Nota>{}) {
            const std::string base = Edoc::GetNomeDiretorioTemp() + rtl::CheckDigitName(n.chave, {44}, "Chave de acesso");
            rtl::SaveFileBytes(base + ".xml", n.xml);
            if (!fvizNFe) throw rtl::Exception("Componente NF-e não disponível nesta instalação.");
            fvizNFe->ExportarDanfe("1", n.xml, false, base + ".pdf", 1, Impressao().caminhoDanfe());
            for (const std::string& ext : {std::string(".xml"), std::string(".pdf")}) {
              db::TQuery a("Data_Base");
              a.SQL.SetText(
                  "BEGIN\n"
                  "  INSERT INTO KORDA.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO)\n"
                  "  VALUES (KORDA.SQ_NOTIFICACAO_ANEXO.NEXTVAL, :id_notificacao, :anexo, :nome_arquivo);\n"
                  "  COMMIT;\n"
                  "END;");
              a.ParamByName("id_notificacao").SetAsFloat(id);
              // The bytes are read back from the temporary file, as the DANFE exists only there;
              // the XML takes the same way so that one loop serves both endings.
              a.ParamByName("anexo").SetAsBlob(rtl::LoadFileBytes(base + ext));
              a.ParamByName("nome_arquivo").SetAsString(n.chave + ext);
              a.ExecSQL();
            }
          }
          // Reached only when the notification and its attachments went through, so the line that
          // reports the mail as sent appears if at least one address was served in full.
          algum = true;
        } catch (const std::exception&) {
          exibirLog("Erro ao enviar email. Verifique os dados do Remetente e/ou Destinatário", ui::clBlack);
        }
      }
    }
    if (algum)
      exibirLog("E-mail do Romaneio (" + rtl::FormatFloat("0", romaneio) + ") enviado para Transportadora (" + codigo +
                    ").",
                ui::clBlack);
    // Resets what accumulates within a group; carrier, texts and addresses are overwritten when
    // the next one opens. The last step marks the group as closed, so it must come after the log
    // line that prints the manifest's number.
    bloco.clear();
    grupo.clear();
    romaneio = -1;
  };
  // The loop header has no step because the body moves the cursor itself: it has to look at the
  // next row to know whether the group ends.
  for (t.First(); !t.Eof();) {
    // Opens a group from its first row. After a cut at ten notes this runs again for the same
    // manifest, so its second message has the same subject and a fresh text.
    if (romaneio < 0) {
      autoTexto = Numero(t, "ID_AUTO_TEXTO");
      transportadora = Numero(t, "SEQUENCIAL_TRANSPORTADORA");
      empresaGrupo = Numero(t, "CODIGO_EMPRESA");
      db::TQuery a("Data_Base");
      a.SQL.SetText("SELECT ASSUNTO, MENSAGEM, ID_PROCESSO_NOTIFICACAO FROM KORDA.AUTO_TEXTO WHERE ID_AUTO_TEXTO = :id");
      a.ParamByName("id").SetAsFloat(autoTexto);
      a.Open();
      temTexto = !a.IsEmpty();
      processo = Numero(a, "ID_PROCESSO_NOTIFICACAO");
      db::TQuery d("Data_Base");
      d.SQL.SetText(
          "SELECT E.MAIL_FATURAMENTO_SAIDA REMETENTE, E.RAZAO_SOCIAL, M.EMAIL DESTINO\n"
          "  FROM KORDA_FIS.EMPRESA E\n"
          "  JOIN KORDA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = :transportadora\n"
          "  JOIN KORDA_VEN.ENTIDADE_EMAIL M ON M.ID_ENTIDADE = T.ID_ENTIDADE\n"
          " WHERE E.CODIGO_EMPRESA = :codigo_empresa\n"
          " ORDER BY M.EMAIL");
      d.ParamByName("transportadora").SetAsFloat(transportadora);
      d.ParamByName("codigo_empresa").SetAsFloat(empresaGrupo);
      d.Open();
      destinos.clear();
      for (; !d.Eof(); d.Next()) destinos.push_back(Campo(d, "DESTINO"));
      // Goes back to the first row, as sender and company name are repeated on each one. They come
      // through the join with the addresses, so without an address they are not found, and the
      // group is then only logged.
      d.First();
      remetente = Campo(d, "REMETENTE");
      empresa = Campo(d, "RAZAO_SOCIAL");
      // Reads the plate, manifest and carrier from the row the cursor stands on, so it must run
      // before t.Next() moves on. The placeholder for the list of notes is left in the text for
      // fecharGrupo.
      auto preencher = [&](std::string texto) {
        texto = Substituir(texto, "<placa_veiculo>", Campo(t, "PLACA_VEICULO"));
        texto = Substituir(texto, "<sequencial_romaneio>", rtl::FormatFloat("0", Numero(t, "SEQUENCIAL_ROMANEIO")));
        texto = Substituir(texto, "<razao_social_empresa>", empresa);
        return Substituir(texto, "<razao_social_transportadora>", Campo(t, "RAZAO_SOCIAL"));
      };
      assunto = preencher(Campo(a, "ASSUNTO"));
      mensagem = preencher(Campo(a, "MENSAGEM"));
    }
    // A note without an issue date keeps its line, with nothing after the label.
    auto* data = t.FindField("DATA_EMISSAO");
    bloco += "     Pedido: " + rtl::FormatFloat("0", Numero(t, "SEQUENCIAL_PEDIDO")) + "\r\n" +
             "     Nota: " + Campo(t, "NOTA_SAIDA") + "\r\n" + "     Data: " +
             (data && !data->IsNull() ? rtl::FormatDateTime("dd/mm/yyyy", data->AsDateTime()) : std::string()) +
             "\r\n" + "     Chave de Acesso: " + Campo(t, "CHAVE_ACESSO") + "\r\n" + "     Peso Bruto: " +
             Campo(t, "PESO_BRUTO") + " Kg " + "\r\n" + "     Valor Total: R$ " + Campo(t, "VALOR_TOTAL") + "\r\n\r\n";
    // Set from the row before the cursor moves, as it is what the next row is compared with.
    romaneio = Numero(t, "SEQUENCIAL_ROMANEIO");
    grupo.push_back({Campo(t, "CHAVE_ACESSO"), Campo(t, "ARQUIVO_NFE"), Numero(t, "ID_NOTA_FISCAL")});
    ++contador;
    t.Next();
    // The end is tested first, so no field is read once the rows are used up. The last row counts
    // as a change of manifest, which closes the last group without extra code after the loop.
    const bool outro = t.Eof() || Numero(t, "SEQUENCIAL_ROMANEIO") != romaneio;
    if (outro || contador == 10) {
      const bool continua = !outro;
      fecharGrupo(contador == 10, continua);
      if (continua) romaneio = -1;
    }
  }
  // Marks the end of the run and not its success; it also follows groups that were only logged or
  // failed.
  exibirLog("Envio de email para Transportadora finalizado.", ui::clBlack);
}

}  // namespace U_eDoc_Nativo
