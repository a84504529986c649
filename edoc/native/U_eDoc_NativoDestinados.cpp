// The documents the company received from third parties, when the manager serves the entry-note
// screen (the " DFe " tab): the distribution's XML saved where the user chooses, the DANFE or
// DACTE rendered and opened; and the authorised XML of a point-of-sale coupon fetched from the
// document server.
#include <filesystem>

#include "edoc/common/ProgressoEdoc.h"
#include "edoc/common/SituacaoNFe.h"
#include "edoc/events/GestorEdoc.h"
#include "edoc/native/CamposNativo.h"
#include "edoc/native/CuponsNativo.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "forms/Componentes.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace U_eDoc_Nativo {

using namespace campos;

namespace {

// One received document of a company the user may see; its state letter spelled out.
const char* const kSqlNotasDestinadas =
    "SELECT NE.IMPORTADA, NE.ID_NOTA_FISCAL, NE.SEQUENCIAL_NOTA_ENTRADA, NE.ESPECIE, NE.NOTA_ENTRADA,\n"
    "       NE.CHAVE_ACESSO CHAVE_ACESSO_NFE, NE.CODIGO_FORNECEDOR ENTIDADE, F.RAZAO_SOCIAL,\n"
    "       NE.DATA_EMISSAO, NE.VALOR_TOTAL,\n"
    "       CASE NE.SITUACAO WHEN 'A' THEN 'Aberta' WHEN 'F' THEN 'Fechada' WHEN 'C' THEN 'Cancelada'\n"
    "                        WHEN 'R' THEN 'Denegada' WHEN 'D' THEN 'Divergencias' WHEN 'V' THEN 'Advertencias'\n"
    "                        WHEN 'O' THEN 'Ag. Análise' WHEN 'L' THEN 'Análisado' ELSE 'Desconhecida' END SITUACAO,\n"
    "       'Importação DFe' MODO, '-' PROTOCOLO, NE.USUARIO_CRIACAO, NE.CODIGO_EMPRESA\n"
    "  FROM KORDA_MAT.NOTA_ENTRADA NE\n"
    "  LEFT JOIN KORDA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = NE.CODIGO_FORNECEDOR\n"
    " WHERE NE.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    "   AND KORDA.PERMISSAO_EMPRESA(NE.CODIGO_EMPRESA) = 1";

// The distribution's files of a key that carry an XML, the latest first.
const char* const kSqlXMLMDeExportados =
    "SELECT CHAVE, ARQUIVO_ZIP_NOME, ARQUIVO_XML\n"
    "  FROM KORDA_FIS.MDE_XMLNFE\n"
    " WHERE CHAVE = :chave\n"
    "   AND ARQUIVO_XML IS NOT NULL\n"
    " ORDER BY ID_MDE_XMLNFE DESC";

// The stamp runs from day to second in one unbroken row of digits; nn stands for the minutes
// because mm already means the month. The callers here pass "Danfe" or "Dactes", and the result
// names the merged PDF that UneArquivosPDF is asked for.
std::string NomeUnido(const std::string& tipo) {
  return tipo + rtl::FormatDateTime("ddmmyyyyhhnnss", rtl::Now()) + ".pdf";
}

// The overload with an error code answers false for a missing path, a folder or a place that
// cannot be read, instead of throwing. Callers can therefore raise their own message or skip a
// fallback on a plain false.
bool Existe(const std::string& arquivo) {
  std::error_code ec;
  return std::filesystem::is_regular_file(arquivo, ec);
}

// A file name the database hands over is used as a name only: a folder part, or a name that leaves
// the chosen folder, is refused.
std::string SoNomeDeArquivo(const std::string& nome) {
  // "." and ".." hold no separator and would pass the search, so they are tested by name. Both
  // slash kinds are refused whatever the platform, and a NUL because system calls would cut the
  // name there. "nota.xml" comes back unchanged, while "sub/nota.xml" throws.
  if (nome.empty() || nome == "." || nome == ".." || nome.find_first_of("/\\") != std::string::npos ||
      nome.find('\0') != std::string::npos)
    throw rtl::Exception("Nome de arquivo inválido para o documento eletrônico: \"" + nome + "\"");
  return nome;
}

}  // namespace

// Pairs each query's name with the same SQL constant that criarAbaDestinados loads into it, so a
// query added or renamed there has to be changed here too.
std::vector<std::pair<std::string, std::string>> TF_eDoc_Nativo::SqlDosDestinados() {
  return {{"Q_NotasDestinadas", kSqlNotasDestinadas}, {"Q_XMLMDeExportados", kSqlXMLMDeExportados}};
}

// Meant to run once per form: CamposDFe is appended to and not cleared, so a second call would add
// another twelve pointers and create components under names already used.
void TF_eDoc_Nativo::criarAbaDestinados() {
  Q_NotasDestinadas.SQL.SetText(kSqlNotasDestinadas);
  Q_XMLMDeExportados.SQL.SetText(kSqlXMLMDeExportados);
  DS_NotasDestinadas.SetDataSet(&Q_NotasDestinadas);
  // The second text of each pair must be a column name as kSqlNotasDestinadas returns it, aliases
  // included: ENTIDADE is the alias of CODIGO_FORNECEDOR, and CHAVE_ACESSO_NFE that of
  // CHAVE_ACESSO.
  const std::pair<const char*, const char*> campos[] = {
      {"ID", "ID_NOTA_FISCAL"},         {"Tipo", "ESPECIE"},
      {"Documento", "NOTA_ENTRADA"},    {"Chave de Acesso", "CHAVE_ACESSO_NFE"},
      {"Entidade", "ENTIDADE"},         {"Razão Social", "RAZAO_SOCIAL"},
      {"Data Emissão", "DATA_EMISSAO"}, {"Valor", "VALOR_TOTAL"},
      {"Situação", "SITUACAO"},         {"Modo", "MODO"},
      {"Protocolo", "PROTOCOLO"},       {"Feito por", "USUARIO_CRIACAO"}};
  int n = 0;
  for (const auto& [legenda, campo] : campos) {
    // Counting starts at 1, so the pairs are named LabelDFe1 and DBTextDFe1 up to LabelDFe12 and
    // DBTextDFe12, in the order of the table above.
    ++n;
    auto* l = Componentes::Novo<ui::TLabel>(this, "LabelDFe" + std::to_string(n), TabSheetDFe);
    l->Caption = legenda;
    auto* t = Componentes::Novo<ui::TDBText>(this, "DBTextDFe" + std::to_string(n), TabSheetDFe);
    t->SetDataSource(&DS_NotasDestinadas);
    t->SetDataField(campo);
    CamposDFe.push_back(t);
  }
  SalvarXMLDFe = Componentes::Novo<ui::TSaveDialog>(this, "SalvarXMLDFe");
  SalvarXMLDFe->Filter = "Xml Files (.xml)|.xml";
}

bool TF_eDoc_Nativo::documentoDestinado() {
  // The tests run from left to right and stop at the first false, so IMPORTADA is read only from
  // an open query that stands on a row. A note whose IMPORTADA is not 1 is left to the caller's
  // ordinary route.
  return vIdentificador == kIdentificadorNotaEntrada && Q_NotasDestinadas.Active() && !Q_NotasDestinadas.IsEmpty() &&
         Numero(Q_NotasDestinadas, "IMPORTADA") == 1;
}

void TF_eDoc_Nativo::mostrarDocumentoDestinado() {
  mostrarSomenteAba(TabSheetDFe);
  comboModo->Enabled = false;
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{pnlVerificaCertificado, Pnl_Impressao, GroupBoxCancelamento,
                                                              GroupBoxEdoc, lblOperacoes, lblExtras})
    c->Visible = false;
  // Panel1 also holds controls that are not buttons; the cast leaves those as they are and hides
  // each button except preview, print and export.
  for (ui::TControl* c : Panel1->Controls())
    if (auto* b = dynamic_cast<ui::TButton*>(c))
      b->Visible = b == btnPreview || b == btnImprime || b == btnExporta;
  Panel1->Visible = true;
  // A species other than NFE or CTE changes neither caption, so the texts set earlier stay on the
  // screen.
  const std::string especie = rtl::UpperCase(Campo(Q_NotasDestinadas, "ESPECIE"));
  if (especie == "NFE") {
    LblDanfeDacte->Caption = "DANFE";
    TabSheetDFe->Caption = " NFe ";
  } else if (especie == "CTE") {
    LblDanfeDacte->Caption = "DACTE";
    TabSheetDFe->Caption = " CTe ";
  }
  // The three remaining buttons close the gap left by the hidden ones: their left edges lie 79
  // apart (11, 90, 169), and the last ends at 169 + 75 = 244.
  LblDanfeDacte->Left = 14;
  btnImprime->Left = 11;
  btnPreview->Left = 90;
  btnExporta->Left = 169;
  btnExporta->Width = 75;
  // The certificate panel was hidden with the others above and comes back only here, after its
  // check has run; the form height is set for that case alone.
  if (utilizaNFe()) {
    VerificaVencimentoCertificado("nfe");
    pnlVerificaCertificado->Visible = true;
    Height = 531;
  }
}

// The result tells whether the document was handled here, not whether it succeeded. False sends
// the caller on to its own route; true comes back even after a failure, which has then already
// been shown or was a deliberate abort. The EAbort handler stays silent so that a refusal logged
// before rtl::Abort does not get a second red line.
bool TF_eDoc_Nativo::rotaDocumentoDestinado(const char* tipo) {
  if (!documentoDestinado()) return false;
  vTipo = tipo;
  try {
    gerenciaDocumentoDestinado();
  } catch (const rtl::EAbort&) {
  } catch (const std::exception& e) {
    exibirLog(e.what(), ui::clRed);
  }
  return true;
}

void TF_eDoc_Nativo::gerenciaDocumentoDestinado() {
  RichProgresso->Clear();
  db::TQuery& nota = Q_NotasDestinadas;
  const std::string chave = Campo(nota, "CHAVE_ACESSO_NFE");
  // The query is closed before its parameter changes and opened again for this key. It is left on
  // its first row, which the descending order makes the latest file, and the later reads of
  // ARQUIVO_XML and ARQUIVO_ZIP_NOME rely on that position.
  auto abrirXml = [&] {
    Q_XMLMDeExportados.Close();
    Q_XMLMDeExportados.ParamByName("chave").SetAsString(chave);
    Q_XMLMDeExportados.Open();
    return !Q_XMLMDeExportados.IsEmpty();
  };
  if (vTipo == "Exportar") {
    if (!abrirXml()) {
      exibirLog("Documento eletrônico ainda não disponibilizado pela Sefaz...", ui::clRed);
      return;
    }
    // The name is checked before the dialog opens, so a refused one stops the export before the
    // user has chosen a folder.
    const std::string nome = SoNomeDeArquivo(Campo(Q_XMLMDeExportados, "ARQUIVO_ZIP_NOME") + ".xml");
    SalvarXMLDFe->FileName = nome;
    if (!SalvarXMLDFe->Execute()) return;
    // The file goes under the proposed name into the folder the user chose.
    const std::filesystem::path pasta = std::filesystem::path(SalvarXMLDFe->FileName).parent_path();
    // Whatever name was typed in the dialog is dropped: with the proposal a.xml and the choice
    // docs/outro.xml, the file written is docs/a.xml.
    const std::string arquivo = (pasta / nome).string();
    rtl::SaveFileBytesOr<rtl::Exception>(arquivo, Campo(Q_XMLMDeExportados, "ARQUIVO_XML"),
                                         "Não foi possível gravar o arquivo " + arquivo);
    exibirLog("Documento eletrônico salvo na pasta selecionada...", ui::clGreen);
    return;
  }
  if (vTipo != "Imprimir" && vTipo != "Visualizar") return;
  const std::string especie = rtl::UpperCase(Campo(nota, "ESPECIE"));
  // The pass with false serves NFE and the one with true CTE, so at most one of them does any
  // work; another species leaves the method without a message.
  for (const bool cte : {false, true}) {
    if (especie != (cte ? "CTE" : "NFE")) continue;
    std::vector<std::string> arquivos;
    // The server screen's document server has the document: neither the distribution's XML nor the
    // note's state is read there.
    if (!servidorEdoc() && !abrirXml()) AvisoEAborta("Nenhum Documento Selecionado para ser Impresso!");
    exibirLog(cte ? "Buscando documento eletrônico..." : "Buscando documentos eletrônicos...", ui::clBlack);
    if (servidorEdoc()) {
      destinadoNoServidor(cte, chave, Campo(nota, "NOTA_ENTRADA"), arquivos);
    } else if (Campo(nota, "SITUACAO") == "Fechada" && !abaVisivel(TabSheetNFSe)) {
      exibirLog(std::string(cte ? "Realizando download da CT-e " : "Realizando download da NF-e ") +
                    Campo(nota, "NOTA_ENTRADA") + " ...",
                ui::clBlack);
      std::string xml = Campo(Q_XMLMDeExportados, "ARQUIVO_XML");
      // A stored XML of nothing but blanks counts as absent. The recipient's file is then tried,
      // and for an NF-e its content is also stored under the note's id.
      if (rtl::Trim(xml).empty()) {
        const std::string recebido = arquivoXmlDestinatario(chave);
        if (!recebido.empty() && Existe(recebido)) {
          xml = LerBytes(recebido);
          // Where a CT-e taken from the NF-e folder would be kept is not this screen's to decide.
          if (!cte) Edoc::setarXmlNFe(Numero(nota, "ID_NOTA_FISCAL"), xml);
        }
      }
      if (rtl::Trim(xml).empty()) throw rtl::Exception("O documento " + Campo(nota, "NOTA_ENTRADA") + " não tem XML.");
      const std::string pdf =
          Edoc::GetNomeDiretorioTemp() + rtl::CheckDigitName(chave, {44}, "Chave de acesso") + ".pdf";
      if (cte) {
        if (!fvizCTe) throw rtl::Exception("Componente CT-e não disponível nesta instalação.");
        fvizCTe->SetLogotipoEmitente("");
        fvizCTe->ExportarDACTEParaPDF(xml, "", 1, pdf);
      } else {
        if (!fvizNFe) throw rtl::Exception("Componente NF-e não disponível nesta instalação.");
        fvizNFe->SetLogotipoEmitente("");
        fvizNFe->ExportarDanfe("1", xml, false, pdf, 1, Impressao().caminhoDanfe());
      }
      // The file itself is the proof that rendering worked, as no result of the export calls is
      // looked at; without this test a missing PDF would surface only while merging.
      if (!Existe(pdf)) throw rtl::Exception("O arquivo " + pdf + " não foi gravado.");
      arquivos.push_back(pdf);
    }
    ui::Application()->ProcessMessages();
    // The list is still empty when the server printed the document itself or the note was not
    // closed, and then there is nothing to merge or open. Without the server, "Imprimir" takes the
    // same path as "Visualizar": the PDF is opened for the user.
    if (arquivos.empty()) continue;
    exibirLog("Donwload realizado com sucesso, abrindo arquivo ...", cte ? ui::clGreen : ui::clBlack);
    fUltimoPdf = U_KORDA::UneArquivosPDF(arquivos, NomeUnido(cte ? "Dactes" : "Danfe"));
    if (!AbrirArquivo(fUltimoPdf)) throw rtl::Exception("Não foi possível abrir o arquivo " + fUltimoPdf);
  }
}

void TF_eDoc_Nativo::destinadoNoServidor(bool cte, const std::string& chave, const std::string& numero,
                                         std::vector<std::string>& arquivos) {
  // The key goes into the request and into a file name: only a key of 44 digits.
  const std::string k = rtl::CheckDigitName(chave, {44}, "Chave de acesso");
  const std::string caminho = std::string("/EdocAPIWeb/") + (cte ? "cte" : "nfe") + "/imprime?ChaveNota=" + k;
  // A refusal of the server ends the operation with its text in red.
  auto pedir = [&](const std::string& parametros) {
    const std::string r = getEdoc(caminho + parametros);
    // The server reports a refusal inside the reply's text, so the word is searched for in any
    // letter case. Abort leaves both this method and its caller and ends in the silent handler of
    // rotaDocumentoDestinado.
    if (rtl::UpperCase(r).find("EXCEPTION") != std::string::npos) {
      exibirLog(rtl::Trim(r), ui::clRed);
      rtl::Abort();
    }
    return r;
  };
  // This branch returns without adding to arquivos, which is how the caller knows that no PDF is
  // to be opened.
  if (vTipo == "Imprimir") {
    // The server prints it: on the printer chosen on the screen (the NF-e), on its own (the CT-e).
    if (cte) pedir("&Url=2&Impressora=&ModoImpressao=impressora&quantidade=1");
    else
      pedir("&Impressora=" + GestorEdoc::CodificarUrl(impressoraTx2()) +
            "&ModoImpressao=Impressora&quantidade=1&Url=0");
    ui::MessageDlg("Documento impresso na impressora padrão!", ui::TMsgDlgType::mtInformation, ui::mbOK);
    return;
  }
  exibirLog(std::string(cte ? "Realizando download da CT-e " : "Realizando download da NF-e ") + numero + " ...",
            ui::clBlack);
  const std::string pdf =
      baixarArquivoEdoc(pedir(cte ? "&url=1" : "&url=1&ModoImpressao=PDF"), cte ? "DACTE" : "DANFE");
  // A PDF begins with "%PDF-"; anything else is most likely an error text, so its first 200 bytes
  // go into the message and nothing is written to disk.
  if (pdf.rfind("%PDF-", 0) != 0)
    throw rtl::Exception("O arquivo do Gestor eDoc não é um PDF (documento " + numero + "): " + pdf.substr(0, 200));
  const std::string arquivo = Edoc::GetNomeDiretorioTemp() + k + ".pdf";
  rtl::SaveFileBytesOr<rtl::Exception>(arquivo, pdf, "Não foi possível gravar o arquivo " + arquivo);
  arquivos.push_back(arquivo);
}

// ---- the coupon's XML from the document server

void TF_eDoc_Nativo::consultarXmlDestinatario(const std::string& chave, Edoc::TTipoEnvioNFCe tipo, std::string& xml) {
  // Any type other than teNFCE is asked for in the TvizNFe view. The key is joined into the filter
  // as it stands, so the caller must have checked it, as RecuperarXMLNFCe does with its 44 digits.
  const bool nfce = tipo == Edoc::teNFCE;
  const std::string resposta =
      getEdoc("/EdocAPIWeb/" + cupons::Caminho(tipo) + "/consulta?&Campos=xmldestinatario&Visao=" +
              (nfce ? "TvizNFCe" : "TvizNFe") + "&Filtro=chave=" + chave +
              "+and+situacao=AUTORIZADA&Limite=100&Inicio=0&Ordem=handle%20desc");
  // The reply is tested for a server error before the CDATA wrapper is removed; the other way
  // round, an error text could be handed on as the document.
  Edoc::validaException(resposta, delimitador);
  xml = removerCDATA(resposta);
}

void TF_eDoc_Nativo::RecuperarXMLNFCe(const std::string& chave_acesso, ui::TRichEdit* mmFita, double id_Cupom,
                                      Edoc::TTipoEnvioNFCe TipoEnvio) {
  // A coupon without a key is only logged, whereas a key of the wrong shape goes on to
  // CheckDigitName below.
  if (rtl::Trim(chave_acesso).empty()) {
    RegistrarLogNFCe("Não existe chave gerada para recuperar o xml.", nullptr, id_Cupom);
    return;
  }
  // The key goes into the server's filter and into a file name: only a key of 44 digits.
  const std::string chave = rtl::CheckDigitName(rtl::Trim(chave_acesso), {44}, "Chave de acesso");
  RegistrarLogNFCe(cupons::kTracos, mmFita, id_Cupom);
  RegistrarLogNFCe("Recuperando o xml...", mmFita, id_Cupom);
  std::string xml;
  consultarXmlDestinatario(chave, TipoEnvio, xml);
  // A reply that is no document (nothing found) recovers nothing.
  if (!rtl::Trim(xml).empty() && rtl::Trim(xml)[0] == '<') {
    const std::string arquivo = Edoc::GetNomeDiretorioTemp() + chave + ".xml";
    // The untrimmed reply is what gets saved; trimming serves only the test for a leading "<".
    rtl::SaveFileBytesOr<rtl::Exception>(arquivo, xml, "Não foi possível gravar o arquivo " + arquivo);
    RegistrarLogNFCe("   Arquivo xml gerado em: " + arquivo, mmFita, id_Cupom);
    if (Confirma("Deseja visualizar o arquivo XML referente ao cupom nº " + rtl::FloatToStr(id_Cupom) + "?"))
      AbrirArquivo(arquivo);
  } else {
    RegistrarLogNFCe("  Não foi possível recuperar o xml.", mmFita, id_Cupom);
  }
  RegistrarLogNFCe(cupons::kTracos, mmFita, id_Cupom);
}

}  // namespace U_eDoc_Nativo
