// Three roads of the server-mode manager in the host's tour, with company 44 issuing through its
// document server ("Gestor eDoc", played in-process) for the step: on the NFS-e tab of invoices
// 5401 to 5403 the user clears the tick of RPS 5403, is told to select one, ticks it again and sends
// it alone (the grid and the batch the server received written to out/gerenciador-servidor/); the
// screen opened for the entry-note screen on received NF-e 5621 previews its DANFE as the server
// hands it out; and "Documentos" on CT-e 49501 prints its trip's fuelling orders with the native
// screen's report.
#include <stdexcept>

#include "host/DemoCamadas.h"

#if defined(KORDA_HOST_GESTOR_PEER)
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "edoc/events/GestorEdoc.h"
#include "edoc/native/PassosPosFaturamento.h"
#include "edoc/server/U_eDoc.h"
#include "erpdb/Schema.h"
#include "erpdb/SeedNFSe.h"
#include "erpdb/SeedPosFaturamento.h"
#include "frame/U_KORDA.h"
#include "module/PassosInstalacao.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "peers/GestorEdocPeer.h"
#endif

namespace host {

#if defined(KORDA_HOST_GESTOR_PEER)
namespace {

constexpr const char* kCnpj44 = "44332211000105";
constexpr const char* kChaveRecebida = "50261112345678000195550010000056211000056214";

void Executa(const std::string& sql, const std::vector<std::string>& valores = {}) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(sql);
  for (std::size_t i = 0; i < valores.size(); ++i) q.ParamByName("p" + std::to_string(i)).SetAsString(valores[i]);
  q.ExecSQL();
}

// Company 44's document-server parameters pointed at the step's server, and put back after it.
class ServidorDaEmpresa {
 public:
  ServidorDaEmpresa(const std::string& porta, const std::string& senha) {
    db::TQuery antes("Data_Base");
    antes.SQL.SetText(
        "select edoc_host, edoc_porta, edoc_grupo, edoc_usuario, edoc_senha, edoc_delimitador "
        "from korda_nfe.parametros where codigo_empresa = 44");
    antes.Open();
    for (int i = 0; i < antes.FieldCount(); ++i) guardados_.push_back(antes.Fields(i)->Value());
    Executa(
        "update korda_nfe.parametros set edoc_host = '127.0.0.1', edoc_porta = :p0, edoc_grupo = 'MATRIZ', "
        "edoc_usuario = 'edoc', edoc_senha = :p1, edoc_delimitador = '|' where codigo_empresa = 44",
        {porta, GestorEdoc::SenhaGuardada("KORDA_NFE.PARAMETROS", "EDOC_SENHA", senha)});
  }
  ~ServidorDaEmpresa() {
    try {
      db::TQuery volta("Data_Base");
      volta.SQL.SetText(
          "update korda_nfe.parametros set edoc_host = :p0, edoc_porta = :p1, edoc_grupo = :p2, "
          "edoc_usuario = :p3, edoc_senha = :p4, edoc_delimitador = :p5 where codigo_empresa = 44");
      for (std::size_t i = 0; i < guardados_.size(); ++i)
        volta.ParamByName("p" + std::to_string(i)).SetValue(guardados_[i]);
      volta.ExecSQL();
    } catch (...) {
    }
  }

 private:
  std::vector<rtl::Variant> guardados_;
};

// The grid's rows as the user sees them, one a line, cells joined by " | ".
std::string Grade(ui::TDBGrid& g) {
  std::string s;
  for (const auto& linha : g.Table()) {
    std::string l;
    for (const auto& c : linha) l += (l.empty() ? "" : " | ") + c;
    s += l + "\n";
  }
  return s;
}

void Grava(const std::filesystem::path& arquivo, const std::string& texto) {
  std::ofstream o(arquivo, std::ios::binary);
  o << texto;
  if (!o) throw std::runtime_error("não foi possível gravar " + arquivo.string());
}

}  // namespace
#endif

void DemoCamadas::AbasServidor() {
#if defined(KORDA_HOST_GESTOR_PEER)
  namespace fs = std::filesystem;
  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base");
  if (ValorSql("select count(*) from korda_nfe.nota_fiscal where id_nota_fiscal = 5403") == "0")
    erpdb::SeedNFSe(*banco);
  if (ValorSql("select count(*) from korda_fis.empresa where codigo_empresa = 49") == "0")
    erpdb::SeedPosFaturamento(*banco);
  const fs::path saida = fs::path(out_) / "gerenciador-servidor";
  fs::create_directories(saida);
  peers::GestorEdocPeer servidor;
  const std::string senha = SegredoDaExecucao();
  servidor.CadastraEmpresa(kCnpj44, {"MATRIZ", "edoc", senha});
  servidor.CadastraCidadeNFSe(kCnpj44, ValorSql("select cidade from korda_fis.empresa where codigo_empresa = 44"));
  servidor.CadastraDocumentoRecebido(kChaveRecebida);
  const ServidorDaEmpresa parametros(servidor.Porta(), senha);
  Linha("  Gestor eDoc da empresa 44 em " + servidor.Host() + ":" + servidor.Porta());

  // The NFS-e tab of invoices 5401 (authorised), 5402 (cancelled) and 5403 (in typing, ticked).
  U_KORDA::LimpaClausulaIn(91);
  for (int id : {5401, 5402, 5403}) U_KORDA::InsereClausulaIn(91, rtl::Variant(id));
  const std::string rps = ValorSql("select numero_documento from korda_nfe.nota_fiscal where id_nota_fiscal = 5403");
  {
    auto* f = ui::Create<U_eDoc::TF_eDoc>(ui::Application());
    auto usuario = ui::ScriptedUiDriver::FromText(
        "expect-form F_eDoc\nexpect-rows cxGridDBTNFSe 3\nuntick cxGridDBTNFSe 3\nclick btnEnvia\n"
        "expect-message \"Atenção! Selecione uma nota para prosseguir! \"\nanswer OK\n"
        "tick cxGridDBTNFSe 3\nclick btnEnvia\n"
        "expect-form F_eDocSetaChaveNFSe\nexpect-value edNFSe \"" +
        rps + "\"\nclose\nclose\n");
    ui::ScopedUiDriver scoped(usuario);
    try {
      f->gerenciarNFSe(91);
    } catch (...) {
      f->Free();
      throw;
    }
    const std::string depois = Grade(*f->cxGridDBTNFSe);
    f->Free();
    ui::Application()->ProcessMessages();
    if (!usuario->Finished()) throw std::runtime_error("a aba NFS-e não seguiu o roteiro do usuário");
    const std::string situacao = ValorSql("select situacao from korda_nfe.nota_fiscal where id_nota_fiscal = 5403");
    if (situacao != "A") throw std::runtime_error("o RPS " + rps + " marcado não foi autorizado");
    std::string lote;
    for (const auto& r : servidor.RpsRecebidos()) lote += r.texto;
    if (servidor.RpsRecebidos().size() != 1) throw std::runtime_error("o Gestor eDoc recebeu mais que o RPS marcado");
    Grava(saida / "nfse-grade-5403.txt", "Aba NFS-e depois do Envia do RPS " + rps + " marcado\n" + depois +
                                             "\nO RPS recebido pelo Gestor eDoc\n" + lote);
    Linha("  aba NFS-e: sem marca o Envia pede uma nota; o RPS " + rps + " marcado foi o único enviado, NFS-e " +
          ValorSql("select protocolo from korda_nfe.nota_fiscal where id_nota_fiscal = 5403") +
          " autorizada: gerenciador-servidor/nfse-grade-5403.txt");
  }

  // A received NF-e of the entry-note screen: its DANFE from the server, not from the distribution.
  if (ValorSql("select count(*) from korda_mat.nota_entrada where id_nota_fiscal = 5621") == "0") {
    Executa(
        "insert into korda_mat.fornecedor (codigo_fornecedor, razao_social) values (5621, 'FRIGORIFICO "
        "FORNECEDOR DO SUL')");
    Executa(
        "insert into korda_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, id_nota_fiscal, "
        "codigo_empresa, importada, especie, situacao, chave_acesso, codigo_fornecedor) values (5621, 5621, 5621, "
        "44, 1, 'NFE', 'A', :p0, 5621)",
        {kChaveRecebida});
  }
  // The tour's user may see company 44's documents.
  Executa(
      "insert into korda.usuario_empresa (username, codigo_empresa) select 'DEMO', 44 from dual where not exists "
      "(select 1 from korda.usuario_empresa where username = 'DEMO' and codigo_empresa = 44)");
  {
    auto* f = ui::Create<U_eDoc::TF_eDoc>(ui::Application());
    f->fncSetIdentificador(U_eDoc_Nativo::kIdentificadorNotaEntrada);
    std::string aberto;
    f->AbrirArquivo = [&aberto](const std::string& a) {
      aberto = a;
      return true;
    };
    auto usuario = ui::ScriptedUiDriver::FromText(
        "expect-form F_eDoc\nexpect-value LblDanfeDacte DANFE\n"
        "click btnPreview\nclose\n");
    ui::ScopedUiDriver scoped(usuario);
    try {
      f->gerenciarNFe(5621);
    } catch (...) {
      f->Free();
      throw;
    }
    f->Free();
    ui::Application()->ProcessMessages();
    if (aberto.empty()) throw std::runtime_error("a DANFE da NF-e recebida 5621 não foi aberta");
    fs::copy_file(aberto, saida / "danfe-recebida-5621.pdf", fs::copy_options::overwrite_existing);
    Linha("  NF-e recebida 5621 (aba \" NFe \"): Preview da DANFE do Gestor eDoc, " +
          fs::path(aberto).filename().string() + ": gerenciador-servidor/danfe-recebida-5621.pdf");
  }

  // "Documentos" on CT-e 49501 of company 495: the fuelling orders printed by the server screen.
  {
    U_eDoc_Nativo::TServicosPosFaturamento s = instalacao::ServicosPosFaturamento();
    std::vector<std::string> impressos;
    s.SaidaRelatorio = [&saida, &impressos](report::Report& r, const std::string& nome, bool) {
      const fs::path arquivo = saida / (nome + "-cte-49501.pdf");
      r.RenderPdf(arquivo.string());
      impressos.push_back(arquivo.filename().string());
    };
    auto* c = ui::Create<U_eDoc::TF_eDoc>(ui::Application());
    c->DefinirPassos(std::make_shared<U_eDoc_Nativo::TPassosPosFaturamento>(s));
    auto usuario = ui::ScriptedUiDriver::FromText(
        "expect-form F_eDocImpressaoDocumentos\nuncheck chkCartaFrete\nclick B_Imprime\n");
    ui::ScopedUiDriver scoped(usuario);
    try {
      AbreCTe(*c, 495, 49501);
      c->btnDocumentos->Click();
    } catch (...) {
      c->Free();
      throw;
    }
    c->Free();
    ui::Application()->ProcessMessages();
    if (impressos != std::vector<std::string>{"abastecimento-cte-49501.pdf"})
      throw std::runtime_error("as ordens de abastecimento do CT-e 49501 não foram impressas pela tela do servidor");
    Linha(
        "  Documentos do CT-e 49501 na tela do servidor: ordens de abastecimento 701 a 703 impressas, "
        "gerenciador-servidor/abastecimento-cte-49501.pdf");
  }
#else
  Linha("  Gestor eDoc de teste não disponível nesta compilação");
#endif
}

}  // namespace host
