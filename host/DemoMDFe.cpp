// The MDF-e step of the host's tour: the example road manifest of the manager's TX2 converted to
// the MDF-e 3.00, signed, authorised by the tax authority's homologation services played
// in-process (real TLS with client certificate), its processed file checked, the payment of the
// operation registered from its TX2, the manifest closed at its destination and its DAMDFE,
// stamped ENCERRADA, written as PDF.
#include "host/DemoCamadas.h"

#include <filesystem>
#include <stdexcept>

#if KORDA_DEMO_SEFAZ
#include "edoc/events/GestorEdoc.h"
#include "fiscalkit/cte_mdfe/TvizMDFe.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/print_data/TvizNFeDanfeDados.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/db/Query.h"
#include "platform/xml/SchemaValidator.h"
#include "peers/SefazMDFePeer.h"
#include "host/DemoMDFe.h"
#include "host/DemoSefazLocal.h"
#endif

namespace fs = std::filesystem;

namespace host {

#if KORDA_DEMO_SEFAZ
namespace {

// The value of the first <aTag> inside the text ("" when missing).
std::string Tag(const std::string& aTexto, const std::string& aTag) {
  // The opening tag must match to the last character: an element written with attributes or a
  // prefix is not found and gives "". For "<cStat>100</cStat>" i is 0, abre has 7 characters and j
  // is 10, so 10 - 0 - 7 = 3 characters are taken from position 7: "100".
  const std::string abre = "<" + aTag + ">";
  const auto i = aTexto.find(abre);
  if (i == std::string::npos) return {};
  const auto j = aTexto.find("</" + aTag + ">", i);
  return j == std::string::npos ? std::string() : aTexto.substr(i + abre.size(), j - i - abre.size());
}

// The server list of an environment naming the played services for the manifest's state.
std::string ListaServidoresMDFe(const std::string& aBase, bool aProducao) {
  // aProducao changes nothing but the endereco line; the services in the loop get the same
  // addresses either way. Lines end in CR LF.
  std::string t = std::string("[Geral]\r\nendereco=") + vizMDFe::EnderecoPortalMDFe(aProducao) + "\r\n[SP]\r\n";
  for (const char* s : {"MDFeStatusServico", "MDFeRecepcao", "MDFeRecepcaoSinc", "MDFeRetRecepcao", "MDFeConsulta",
                        "MDFeRecepcaoEvento", "MDFeConsultaNaoEncerradas", "MDFeConsultaDFe"})
    t += std::string(s) + "=" + aBase + "/mdfe/" + s + "\r\n";
  return t + "MDFeConsultaQrCode=https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode\r\n";
}

}  // namespace

// The order matters: the folder is emptied before it is filled, and the peer is started before the
// server lists are written, because they carry the address it answers at. certs is handed over
// empty to IniciarSefazDemo and read later by Configurar.
SefazMDFeLocal::SefazMDFeLocal(const fs::path& aBase, const std::string& aSenha) : base(aBase), senha(aSenha) {
  // Deletes aBase with its whole content, and a folder that does not exist is no error. A caller
  // must pass a folder that holds nothing worth keeping from an earlier run.
  fs::remove_all(base);
  esquemasOficiais = (fs::path(vizPaths::SchemasDir()) / "mdfe" / "v3.00").string();
  CopiarEsquemas(esquemasOficiais, base / "Esquemas" / "3.00a");
  sefaz = IniciarSefazDemo<peers::SefazMDFePeer>(base, esquemasOficiais, senha, certs, peers::SefazMDFePeerOptions{});
  // Both lists name the same local peer, so a component switched to production still finds its
  // services there.
  vizPaths::SaveToFile(ListaServidoresMDFe(sefaz->Url(""), false), (base / "mdfeServidoresHom.ini").string());
  vizPaths::SaveToFile(ListaServidoresMDFe(sefaz->Url(""), true), (base / "mdfeServidoresProd.ini").string());
}

// The component receives paths and the peer's address through the list files, not the peer itself.
// This object owns the peer, so it must outlive the calls made through m; MDFeHomologacao declares
// it before the component for that.
void SefazMDFeLocal::Configurar(vizMDFe::TvizMDFe& m) const {
  m.UF = "SP";
  m.CNPJ = "12345678000195";
  m.ArquivoServidoresHom = (base / "mdfeServidoresHom.ini").string();
  m.ArquivoServidoresProd = (base / "mdfeServidoresProd.ini").string();
  m.SetDiretorioEsquemas((base / "Esquemas").string() + "/");
  m.SetDiretorioLog((base / "trocas").string() + "/");
  m.SetDiretorioLogErro((base / "LogErro").string() + "/");
  m.SetDiretorioTemporario((base / "Temp").string() + "/");
  m.SetDiretorioXmlDestinatario((base / "XmlDestinatario").string() + "/");
  // The certificate, its password and the trusted CA come from the one set made for this folder; a
  // file from another run would not match the peer's.
  m.CaminhoCertificado = certs.companyPfx;
  m.SenhaCertificado = senha;
  m.ArquivoCAConfiavel = certs.caPem;
  m.ValidarEsquemaAntesEnvio = true;
  m.AtualizarArquivoServidores = false;
}

// Throws unless the processed file at aArquivo verifies and validates against aEsquema.
void ConferirProcessadoMDFe(const fs::path& aArquivo, const std::string& aEsquemas, const char* aEsquema,
                            const char* aElemento) {
  // Existence is tested first so that a step that wrote nothing gets its own message instead of a
  // schema error. aElemento serves the wording of the signature message alone; it does not select
  // what is verified.
  if (!fs::exists(aArquivo)) throw std::runtime_error("arquivo não gravado: " + aArquivo.string());
  const std::string texto = vizPaths::LoadFromFile(aArquivo.string());
  xml::SchemaValidator v(aEsquemas);
  v.AddSchema("http://www.portalfiscal.inf.br/mdfe", aEsquema);
  const auto erros = v.ValidateText(texto);
  if (!erros.empty()) throw std::runtime_error(aArquivo.filename().string() + " fora do esquema " + aEsquema);
  if (!crypto::VerifyXmlSignature(texto).valid)
    throw std::runtime_error(aArquivo.filename().string() + ": a assinatura de " + aElemento + " não confere");
}

#endif

#if KORDA_DEMO_SEFAZ
// A query parameter can stand for a value but not for a column name, so coluna is joined into the
// text while the id is bound. The "Data_Base" connection must already be open, as both manager
// steps arrange first.
std::string ValorMDFe(int idMdfe, const std::string& coluna) {
  db::TQuery q("Data_Base");
  q.SQL.Add("select " + coluna + " from korda_fis.mdfe where id_mdfe = :id");
  q.ParamByName("id").SetAsInteger(idMdfe);
  q.Open();
  // A missing row and an empty column both come back as "". A caller comparing the situation with
  // "E" therefore fails in either case.
  return q.IsEmpty() ? std::string() : q.Fields(0)->AsString();
}

// Works on both sides of the connection: the peer learns the user and password, then the company's
// parameters are pointed at the peer. It is an UPDATE, so the row of company 47 must already
// exist, and the gestor must be running because its port is read here.
void GestorDaEmpresa47(peers::GestorEdocPeer& gestor, const std::string& senha) {
  gestor.CadastraEmpresa("12345678000195", {"TRANSPORTES", "edoc", senha});
  db::TQuery q("Data_Base");
  q.SQL.Add("UPDATE KORDA_NFE.PARAMETROS SET EDOC_HOST = '127.0.0.1', EDOC_PORTA = :porta, EDOC_GRUPO = "
            "'TRANSPORTES', EDOC_USUARIO = 'edoc', EDOC_SENHA = :senha, EDOC_DELIMITADOR = '|' "
            "WHERE CODIGO_EMPRESA = 47");
  q.ParamByName("porta").SetAsString(gestor.Porta());
  // The peer was given the plain password; the table receives the form SenhaGuardada makes for
  // this very table and column, so the names passed must stay those of the UPDATE.
  q.ParamByName("senha").SetAsString(GestorEdoc::SenhaGuardada("KORDA_NFE.PARAMETROS", "EDOC_SENHA", senha));
  q.ExecSQL();
}

// Must be called once the form has its own OnClose, since that handler is kept and called at the
// end. f and progresso are captured by reference and have to live until the form closes.
void GuardarProgresso(U_eDoc_Nativo::TF_eDoc_Nativo& f, std::vector<std::string>& progresso) {
  auto fechar = f.OnClose;
  f.OnClose = [&f, fechar, &progresso](ui::TComponent* quem, ui::TCloseAction& a) {
    // The lines are copied before the earlier handler runs, so the copy does not depend on what
    // that handler does to the form.
    for (const auto& l : f.RichProgresso->Lines())
      if (!l.Text.empty()) progresso.push_back(l.Text);
    fechar(quem, a);
  };
}
#endif

// Each result feeds the next step: the key comes from the signed text, the protocol from the
// authorisation, and both go into the payment and the closing. The cStat values are printed, not
// tested; what stops the step is a missing file, or one that fails its check.
void DemoCamadas::MDFeHomologacao() {
#if KORDA_DEMO_SEFAZ
  const SefazMDFeLocal local(fs::absolute(fs::path(out_) / "mdfe-homologacao"), "1234");
  const fs::path& base = local.base;
  const std::string& esquemasOficiais = local.esquemasOficiais;
  Linha("korda-host:   SEFAZ de homologação do MDF-e em " + local.sefaz->Url() + " (TLS com certificado de cliente)");

  // The example manifest is of the kit's example company, in São Paulo.
  vizMDFe::TvizMDFe mdfe;
  local.Configurar(mdfe);
  const std::string status = mdfe.StatusDoServicoMDFe();
  Linha("korda-host:   status do serviço: " + Tag(status, "cStat") + " " + Tag(status, "xMotivo"));

  const fs::path exemplo = fs::path(vizPaths::HostDir()) / "exemplos" / "mdfe_rodoviario.tx2";
  const std::string assinado = mdfe.AssinarMDFe(mdfe.ConverterTx2ParaXml(vizPaths::LoadFromFile(exemplo.string())));
  // The searched text Id="MDFe has 8 characters, so the 44 digits of the key start at id + 8.
  const auto id = assinado.find("Id=\"MDFe");
  if (id == std::string::npos) throw std::runtime_error("MDF-e assinado sem Id");
  const std::string chave = assinado.substr(id + 8, 44);
  Linha("korda-host:   MDF-e rodoviário de exemplo (SP -> MG): chave " + chave + ", assinado");
  const std::string retorno = mdfe.EnviarMDFeSincrono(assinado);
  const std::string nProt = Tag(retorno, "nProt");
  // The answer can carry a cStat of its own ahead of the protocol's, so the text is cut at infProt
  // before Tag takes the first one. The search leaves out the ">" because the element may have
  // attributes. Without infProt the line prints blanks and the file test below decides.
  const auto prot = retorno.find("<infProt");
  const std::string infProt = prot == std::string::npos ? std::string() : retorno.substr(prot);
  Linha("korda-host:   envio síncrono: " + Tag(infProt, "cStat") + " " + Tag(infProt, "xMotivo") + ", protocolo " + nProt);
  const fs::path destinatarios = base / "XmlDestinatario";
  const fs::path processado = destinatarios / (chave + "-mdfe.xml");
  if (!fs::exists(processado))
    throw std::runtime_error("MDF-e " + chave + " sem arquivo processado: " + mdfe.ErroArquivoDestinatario + " " +
                             retorno);
  ConferirProcessadoMDFe(processado, esquemasOficiais, "procMDFe_v3.00.xsd", "infMDFe");
  Linha("korda-host:   " + fs::relative(processado, fs::path(out_)).string() + " (assinatura conferida, procMDFe válido)");

  // The payment of the operation to the carrier, from its TX2, with the manifest's protocol.
  std::string tx2Pagto =
      vizPaths::LoadFromFile((fs::path(vizPaths::HostDir()) / "exemplos" / "mdfe_pagamento_operacao.tx2").string());
  const auto linhaProt = tx2Pagto.find("nProt_2002=");
  if (linhaProt == std::string::npos) throw std::runtime_error("TX2 do pagamento sem nProt_2002");
  // Replaces the example's protocol with the real one. "nProt_2002=" has 11 characters: with the
  // line at 100 and its break at 114, 114 - 100 - 11 = 3 old characters are replaced from 111. If
  // no line break follows, the count is huge and replace stops at the end of the text.
  tx2Pagto.replace(linhaProt + 11, tx2Pagto.find_first_of("\r\n", linhaProt) - linhaProt - 11, nProt);
  const std::string pagto = mdfe.PagamentoOperacaoMDFePorTX2(chave, "2026-12-18T17:00:00", "1", "", tx2Pagto);
  Linha("korda-host:   pagamento da operação (TX2, 2 parcelas): " + Tag(pagto, "cStat") + " " + Tag(pagto, "xMotivo"));
  const fs::path pagamento = destinatarios / (chave + "-pagtoop.xml");
  ConferirProcessadoMDFe(pagamento, esquemasOficiais, "procEventoMDFe_v3.00.xsd", "infEvento");
  Linha("korda-host:   " + fs::relative(pagamento, fs::path(out_)).string() +
        " (assinatura conferida, procEventoMDFe válido)");

  // Closed at its destination, Belo Horizonte (MG).
  const std::string enc =
      mdfe.EncerrarMDFe(chave, nProt, "2026-12-18T18:00:00", "1", "2026-12-18", "31", "3106200", "", "0");
  Linha("korda-host:   encerramento em BELO HORIZONTE/MG: " + Tag(enc, "cStat") + " " + Tag(enc, "xMotivo"));
  const fs::path encerramento = destinatarios / (chave + "-enc.xml");
  // Payment and closing are both events, hence the same schema for the two files.
  ConferirProcessadoMDFe(encerramento, esquemasOficiais, "procEventoMDFe_v3.00.xsd", "infEvento");
  const std::string consulta = mdfe.ConsultarMDFe(chave);
  Linha("korda-host:   consulta pela chave: " + Tag(consulta, "cStat") + " " + Tag(consulta, "xMotivo"));
  // The DF-e distribution to the contracting party: the manifest, its payment and its closing, kept
  // under their key.
  const std::string dfe = mdfe.ConsultarDistribuicaoDFe("11222333000181", "0", vizMDFe::TNSUKind::nkUltimo);
  // Splits the distribution's answer into files under DFe. The query has to come after the payment
  // and the closing, because the loop below expects the three documents in it.
  mdfe.TratarXMLRetornoDFe(dfe, "");
  for (const char* fim : {"-mdfe.xml", "-pagtoop.xml", "-enc.xml"})
    if (!fs::exists(destinatarios / "DFe" / (chave + fim)))
      throw std::runtime_error("Documento da distribuição DF-e não gravado: " + chave + fim + " " + dfe);
  Linha("korda-host:   distribuição DF-e: " + Tag(dfe, "cStat") + " " + Tag(dfe, "xMotivo") + ", " +
        fs::relative(destinatarios / "DFe", fs::path(out_)).string() + "/ (manifesto, pagamento e encerramento)");

  mdfe.DAMDFESettings().ModeloRetrato = vizPrintData::PastaModelosDanfe() + "damdfe.rtm";
  const fs::path pdf = destinatarios / (chave + "-damdfe.pdf");
  // The manifest and its closing event travel as one joined text, the manifest first. Without the
  // second part the printout would know nothing of the closing.
  mdfe.ExportarMDFe(vizPaths::LoadFromFile(processado.string()) + vizPaths::LoadFromFile(encerramento.string()), "", 1,
                    pdf.string());
  if (!fs::exists(pdf)) throw std::runtime_error("DAMDFE não gravado: " + pdf.string());
  Linha("korda-host:   " + fs::relative(pdf, fs::path(out_)).string() + " (damdfe.rtm, faixa ENCERRADA)");
#else
  // Here a build without the peers is an error, whereas MDFeGerenciador and MDFeServidor just
  // print a line and return.
  throw std::runtime_error("a SEFAZ de homologação local não foi compilada (compile com os testes)");
#endif
}

}  // namespace host
