/*
 * Turns a stored document model into printed or previewed pages. ImprimeDocumentoSemTela loads a
 * model, opens its queries with the caller's parameters and then takes one of two paths: type "R"
 * goes to the report engine with the open data sets as pipelines, while other types are merged
 * into one file per row, converted to PDF and sent out as PDF jobs. The open data sets in fontes_
 * are the state both paths share, so criarFontesModelo has to run before imprimirModeloRelatorio
 * or mesclarCampos. Failures in loading, checking, merging or converting are raised as
 * rtl::Exception, whereas a missing office suite ends in a message and an empty result.
 */
#include "printing/U_ImprimeDocumento.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "forms/U_Preview.h"
#include "platform/data/Field.h"
#include "platform/report/DataSetPipeline.h"
#include "platform/report/OutputDevice.h"
#include "platform/report/Report.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "printing/ImpressoraAplicacao.h"
#include "printing/MesclaDocumento.h"
#include "printing/ModeloRelatorio.h"
#include "printing/ProgramaExterno.h"

namespace U_ImprimeDocumento {

namespace fs = std::filesystem;

namespace {

const char* const kAlias = "Data_Base";

// A KORDA_SOFFICE that is set and not empty is final: if Localiza finds nothing for it, the result
// is empty and the two default names are not tried.
std::string Suite() {
  const char* v = std::getenv("KORDA_SOFFICE");
  if (v && *v) return ProgramaExterno::Localiza(v);
  for (const char* p : {"soffice", "libreoffice"}) {
    std::string c = ProgramaExterno::Localiza(p);
    if (!c.empty()) return c;
  }
  return {};
}

// Binary mode matters because the content is PDF: a text-mode read could translate line ends on
// some platforms and damage it.
std::string Le(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// ASCII letters, digits and underscore only, because a query's name is appended to "RBviz_",
// "RBds_" and "RBpp_" to form the names by which data sets and pipelines are found.
bool Identificador(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

}  // namespace

std::string detectarSoftware() { return Suite().empty() ? "NENHUM" : "OPENOFFICE"; }

// Splits the statement into upper-case words, stepping over quoted text and comments, then judges
// the words alone. Words are compared whole: "FOR UPDATE" is refused through UPDATE, while a
// column DATA_UPDATE passes because the underscore belongs to the word. An unquoted column called
// LOCK is refused too.
bool ConsultaSomenteLeitura(const std::string& sql) {
  std::vector<std::string> palavras;
  std::string palavra;
  bool fim = false;  // a ";" was seen: only blanks may follow
  auto fecha = [&] {
    if (!palavra.empty()) palavras.push_back(rtl::UpperCase(palavra));
    palavra.clear();
  };
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    // After the ";" even a comment is refused: "SELECT 1 FROM DUAL; -- fim" fails at the first
    // "-".
    if (fim && !(c == ' ' || c == '\t' || c == '\r' || c == '\n')) return false;
    if (c == '\'' || c == '"') {
      fecha();
      std::size_t j = i + 1;
      for (; j < sql.size(); ++j)
        if (sql[j] == c) {
          // A doubled quote is a literal quote inside the text: in 'D''AVILA' the scan skips both
          // middle quotes and stops at the last one. Without this the rest of the text would be
          // read as words.
          if (j + 1 < sql.size() && sql[j + 1] == c) ++j;
          else break;
        }
      // Text that never closes is refused, since the end of the statement can't be determined.
      if (j >= sql.size()) return false;
      i = j;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      fecha();
      while (i < sql.size() && sql[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      fecha();
      const std::size_t j = sql.find("*/", i + 2);
      if (j == std::string::npos) return false;
      // Leaves i on the closing "/", and the loop's own increment moves past it.
      i = j + 1;
    } else if (c == ';') {
      fecha();
      fim = true;
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
               c == '#') {
      palavra += c;
    } else {
      fecha();
    }
  }
  // A statement may end without a separator, so its last word is still pending here and would
  // otherwise escape the check.
  fecha();
  if (palavras.empty() || (palavras[0] != "SELECT" && palavras[0] != "WITH")) return false;
  static const char* const kProibidas[] = {"INSERT", "UPDATE",  "DELETE",   "MERGE",  "CREATE",  "DROP",
                                           "ALTER",  "TRUNCATE", "GRANT",   "REVOKE", "BEGIN",   "DECLARE",
                                           "EXEC",   "EXECUTE", "CALL",     "COMMIT", "ROLLBACK", "SAVEPOINT",
                                           "LOCK",   "PRAGMA",  "ATTACH",   "DETACH", "VACUUM",  "REINDEX"};
  for (const auto& p : palavras)
    for (const char* x : kProibidas)
      if (p == x) return false;
  return true;
}

// The output is matched to its input by stem alone, "contrato-2.odt" giving "contrato-2.pdf", so
// the inputs need distinct stems even when they come from different folders. A missing suite
// raises even for an empty list, because that check comes first.
std::vector<std::string> ConvertePdf(const std::vector<std::string>& arquivos) {
  const std::string suite = Suite();
  if (suite.empty()) throw rtl::Exception("O LibreOffice não está instalado.");
  if (arquivos.empty()) return {};
  ProgramaExterno::TPastaTemporaria pasta("korda-office");
  const fs::path saida = pasta.Caminho() / "pdf";
  fs::create_directories(saida);
  // A profile of its own: the user's open office session and settings are never touched.
  std::vector<std::string> args = {"-env:UserInstallation=file://" + (pasta.Caminho() / "perfil").string(),
                                   "--headless", "--norestore", "--nolockcheck", "--convert-to", "pdf",
                                   "--outdir", saida.string()};
  args.insert(args.end(), arquivos.begin(), arquivos.end());
  const int rc = ProgramaExterno::Executa(suite, args, 300);
  std::vector<std::string> pdfs;
  // One exit code covers the whole run, so a non-zero code raises naming the first document,
  // whichever one caused it. Existence is tested for each file as well, so a zero code with a
  // missing PDF is also an error.
  for (const auto& a : arquivos) {
    const fs::path pdf = saida / (fs::path(a).stem().string() + ".pdf");
    if (rc != 0 || !fs::exists(pdf))
      throw rtl::Exception("O LibreOffice não converteu o documento \"" + fs::path(a).filename().string() +
                           "\" em PDF (código " + std::to_string(rc) + ").");
    // The bytes are kept rather than the path, because the PDFs lie in the temporary folder owned
    // by this call.
    pdfs.push_back(Le(pdf));
  }
  return pdfs;
}

// With the suffix "-2", "C:\modelos\contrato.odt" becomes "contrato-2.odt" and a name without
// extension, "contrato", becomes "contrato-2". Leading dots and blanks are dropped, so ".." ends
// up empty and is replaced by "documento".
std::string NomeArquivoModelo(const std::string& nome, const std::string& sufixo) {
  // The name comes from the database: only its last element, with "\" as a separator too.
  std::string base = nome;
  const std::size_t barra = base.find_last_of("/\\");
  if (barra != std::string::npos) base = base.substr(barra + 1);
  while (!base.empty() && (base.front() == '.' || base.front() == ' ')) base.erase(base.begin());
  std::string limpo;
  // The unsigned type keeps accented letters: as signed values their bytes would be negative, fall
  // below 0x20 and turn into "_".
  for (unsigned char c : base) limpo += c < 0x20 || c == ':' ? '_' : static_cast<char>(c);
  if (limpo.empty()) limpo = "documento";
  const std::size_t ponto = limpo.rfind('.');
  if (ponto == std::string::npos || ponto == 0) return limpo + sufixo;
  return limpo.substr(0, ponto) + sufixo + limpo.substr(ponto);
}

// Sleeps before the first look, so even a limit of 0 costs one step and one reading of the queue.
// With a limit of 30000 and a step of 500 there are at most 60 sleeps. The step must be positive,
// or the elapsed time would never reach the limit. The sleep is passed in, so the loop itself
// doesn't depend on a real clock.
int AguardaFila(const std::function<std::vector<std::string>()>& fila, const std::vector<std::string>& antes,
                int limiteMs, int passoMs, const std::function<void(int)>& dorme) {
  auto nossos = [&] {
    int n = 0;
    for (const auto& t : fila())
      if (std::find(antes.begin(), antes.end(), t) == antes.end()) ++n;
    return n;
  };
  int esperado = passoMs;
  dorme(passoMs);
  int n = nossos();
  while (n > 0 && esperado < limiteMs) {
    dorme(passoMs);
    esperado += passoMs;
    n = nossos();
  }
  return n;
}

// Each job is known by the first word of its line in the listing. A missing spooler or a failing
// lpstat gives an empty list, which AguardaFila reads as nothing left to wait for.
std::vector<std::string> TrabalhosImpressao() {
  std::vector<std::string> r;
  const auto& p = ImpressoraAplicacao::Printer();
  if (ProgramaExterno::Localiza(p.Spooler).empty()) return r;
  std::string saida;
  std::vector<std::string> args = {"-o"};
  if (!p.Nome.empty()) args.push_back(p.Nome);
  if (ProgramaExterno::Executa("lpstat", args, 10, &saida) != 0) return r;
  std::istringstream linhas(saida);
  for (std::string l; std::getline(linhas, l);) {
    const std::size_t fim = l.find_first_of(" \t");
    if (!l.empty()) r.push_back(l.substr(0, fim));
  }
  return r;
}

// "45" gives 45000 and "-5" gives 0; text that is no number, or one too large for an int, falls
// back to 30 seconds.
int LimiteEsperaFila() {
  const char* v = std::getenv("KORDA_ESPERA_IMPRESSAO");
  int s = 30;
  if (v && *v) {
    try {
      s = std::stoi(v);
    } catch (const std::exception&) {
      s = 30;
    }
  }
  return std::max(0, s) * 1000;
}

void AvisoSemSoftware() {
  ui::Application()->MessageBox(
      "Não existe nenhum Software necessário para visualizar o documento!\rVerifique a instalação do Microsoft Office "
      "ou OpenOffice",
      ".:: Advertência ::.", ui::MB_OK | ui::MB_ICONERROR);
}

// Every query is checked while loading, so one bad name or statement rejects the whole model
// before any of its queries runs.
TModeloDocumento::TModeloDocumento(double idModelo) : id_(idModelo) {
  db::TQuery m(kAlias);
  m.SQL.Add(
      "SELECT DESCRICAO, NOME_ARQUIVO, MODELO, TIPO FROM KORDA.MODELO_DOCUMENTO WHERE ID_MODELO_DOCUMENTO = :ID");
  m.ParamByName("ID").SetAsFloat(idModelo);
  m.Open();
  if (m.IsEmpty()) throw rtl::Exception("Modelo de documento " + rtl::FloatToStr(idModelo) + " não cadastrado.");
  descricao_ = m.FieldByName("DESCRICAO")->AsString();
  nomeArquivo_ = m.FieldByName("NOME_ARQUIVO")->AsString();
  modelo_ = m.FieldByName("MODELO")->AsString();
  tipo_ = m.FieldByName("TIPO")->AsString();
  db::TQuery q(kAlias);
  q.SQL.Add(
      "SELECT ID_MODELO_DOCUMENTO_QUERY, NOME, COMANDO_SQL, ID_QUERY_MASTER FROM KORDA.MODELO_DOCUMENTO_QUERY "
      "WHERE ID_MODELO_DOCUMENTO = :ID AND NVL(PESQUISA, 0) = 0 ORDER BY ID_MODELO_DOCUMENTO_QUERY");
  q.ParamByName("ID").SetAsFloat(idModelo);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    TConsulta c;
    c.id = q.FieldByName("ID_MODELO_DOCUMENTO_QUERY")->AsFloat();
    c.nome = rtl::Trim(q.FieldByName("NOME")->AsString());
    c.sql = q.FieldByName("COMANDO_SQL")->AsString();
    // 0 stands for "no master" from here on; criarFontesModelo tests for it.
    c.master = q.FieldByName("ID_QUERY_MASTER")->IsNull() ? 0 : q.FieldByName("ID_QUERY_MASTER")->AsFloat();
    if (!Identificador(c.nome))
      throw rtl::Exception("A consulta \"" + c.nome + "\" do modelo \"" + descricao_ + "\" tem um nome inválido.");
    if (!ConsultaSomenteLeitura(c.sql))
      throw rtl::Exception("A consulta \"" + c.nome + "\" do modelo \"" + descricao_ +
                           "\" não é um único SELECT; o modelo só pode ler dados e a consulta não foi executada.");
    consultas_.push_back(std::move(c));
  }
}

// Can be called again with other parameters, as the sources of the previous call are dropped
// first. The opening order is also the order in fontes_, and destruirFontesModelo relies on it:
// removing from the back takes details before their masters.
void TModeloDocumento::criarFontesModelo(const std::map<std::string, rtl::Variant>& parametros) {
  destruirFontesModelo();
  // Masters before their details, whatever their order in the model.
  std::vector<const TConsulta*> ordem;
  std::vector<double> feitas;
  // Each round takes the queries whose master is already placed. If query 5 is a detail of query
  // 9, the first round skips 5 and takes 9, and the second takes 5.
  while (ordem.size() < consultas_.size()) {
    const std::size_t antes = ordem.size();
    for (const auto& c : consultas_) {
      if (std::find(feitas.begin(), feitas.end(), c.id) != feitas.end()) continue;
      if (c.master != 0 && std::find(feitas.begin(), feitas.end(), c.master) == feitas.end()) continue;
      ordem.push_back(&c);
      feitas.push_back(c.id);
    }
    // A round that places nothing would repeat forever. It happens when a master is absent, when
    // it is a search query left out by the constructor, or when queries name each other as master.
    if (ordem.size() == antes)
      throw rtl::Exception("O modelo \"" + descricao_ + "\" tem uma consulta cujo mestre não existe.");
  }
  for (const TConsulta* c : ordem) {
    TFonte f;
    f.nome = c->nome;
    // Held by pointer so the data set and its source keep their addresses when f is moved into
    // fontes_ and when that vector grows; details and sources refer to them by raw pointer.
    f.dados = std::make_unique<db::TQuery>(kAlias);
    f.dados->SetName("RBviz_" + c->nome);
    f.dados->SQL.SetText(c->sql);
    f.origem = std::make_unique<data::TDataSource>();
    f.origem->Name = "RBds_" + c->nome;
    f.origem->SetDataSet(f.dados.get());
    // Names are compared without regard to case. A parameter the caller didn't supply is left
    // alone here, which is how a detail's link to its master stays free to be filled from the
    // master's source.
    for (int i = 0; i < f.dados->ParamCount(); ++i) {
      db::TParam& p = f.dados->Params()[i];
      for (const auto& [nome, valor] : parametros)
        if (rtl::SameText(nome, p.Name())) p.SetValue(valor);
    }
    if (c->master != 0)
      for (const auto& outra : consultas_)
        if (outra.id == c->master)
          for (auto& m : fontes_)
            if (m.nome == outra.nome) {
              f.mestre = m.nome;
              // The master is already open in fontes_ thanks to the ordering above. The link has
              // to be made before Open, since the detail's parameters come from it.
              f.dados->SetDataSource(m.origem.get());
            }
    f.dados->Open();
    fontes_.push_back(std::move(f));
  }
}

std::string TModeloDocumento::imprimirModeloRelatorio(bool visualizar) {
  std::vector<std::string> pipelines;
  for (const auto& f : fontes_) pipelines.push_back("RBpp_" + f.nome);
  report::Report relatorio(ModeloRelatorio::Carrega(descricao_, modelo_, pipelines));
  if (fontes_.empty()) throw rtl::Exception("O modelo \"" + descricao_ + "\" não tem consultas.");
  // The source named by the template's own pipeline drives the report, and the first one opened
  // does so when none matches. The remaining sources are attached as details, whatever their
  // master.
  TFonte* principal = &fontes_.front();
  for (auto& f : fontes_)
    if (rtl::SameText("RBpp_" + f.nome, relatorio.Definition().pipeline)) principal = &f;
  report::DataSetPipeline dados(*principal->dados);
  for (auto& f : fontes_)
    if (&f != principal) dados.AddDetail("RBpp_" + f.nome, *f.dados);
  relatorio.SetPipeline(&dados);
  principal->dados->First();
  if (!visualizar) return ImpressoraAplicacao::Printer().ImprimeRelatorio(relatorio);
  // The preview form is freed on both the normal and the failing path, and the exception still
  // reaches the caller. A preview answers an empty string, as no file is written.
  auto* p = ui::Create<U_Preview::TF_Preview>(ui::Application());
  try {
    p->Execute(relatorio);
  } catch (...) {
    p->Free();
    throw;
  }
  p->Free();
  return {};
}

// Detail queries produce no documents of their own. Values are taken as display text, so the
// field's formatting appears in the document, and a null becomes empty text. Field names are
// upper-cased to give the merge one spelling for its markers.
std::vector<std::string> TModeloDocumento::mesclarCampos(const std::string& pasta, const std::string& sufixo) {
  std::vector<std::string> documentos;
  for (auto& f : fontes_) {
    if (!f.mestre.empty()) continue;
    db::TQuery& q = *f.dados;
    q.Close();
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
      std::map<std::string, std::string> campos;
      for (int i = 0; i < q.FieldCount(); ++i)
        campos[rtl::UpperCase(q.Fields(i)->FieldName())] = q.Fields(i)->IsNull() ? std::string() : q.Fields(i)->DisplayText();
      // Numbering runs on across all top-level queries, so no two documents share a name: with an
      // empty suffix, "contrato.odt" is followed by "contrato-2.odt" and "contrato-3.odt".
      const std::string n = documentos.empty() ? sufixo : sufixo + "-" + std::to_string(documentos.size() + 1);
      const fs::path caminho = fs::path(pasta) / NomeArquivoModelo(nomeArquivo_, n);
      const std::string mesclado = MesclaDocumento::MesclaCampos(modelo_, campos);
      rtl::SaveFileBytesOr<rtl::Exception>(caminho.string(), mesclado,
                                           "Não foi possível gravar o documento \"" + caminho.string() + "\".");
      documentos.push_back(caminho.string());
    }
  }
  return documentos;
}

std::vector<std::string> TF_ImprimeDocumento::ImprimeDocumentos(const std::vector<std::string>& arquivos,
                                                                 bool visualizar) {
  std::vector<std::string> gravados;
  // Everything is converted before the first job is sent, so a failed conversion raises with
  // nothing printed.
  const std::vector<std::string> pdfs = ConvertePdf(arquivos);
  auto& impressora = ImpressoraAplicacao::Printer();
  for (std::size_t i = 0; i < pdfs.size(); ++i) {
    ImpressoraAplicacao::TPdfJob job(fs::path(arquivos[i]).stem().string(), pdfs[i]);
    if (visualizar) {
      // A copy, so switching the device to the screen doesn't alter the application printer's own
      // settings.
      report::PrintSettings s = impressora.Configuracao();
      s.device = "Screen";
      const std::string r = report::Print(job, s);
      if (!r.empty()) gravados.push_back(r);
      continue;
    }
    // Documents reach the printer one after another: the wait counts this run's jobs only and
    // never lasts past the setting.
    const std::vector<std::string> antes = TrabalhosImpressao();
    const std::string r = impressora.Imprime(job);
    if (!r.empty()) gravados.push_back(r);
    // The queue snapshot has to precede Imprime, or the new job would count as an old one and not
    // be waited for. The number still queued is ignored: after the limit the next document is sent
    // anyway, and its fresh snapshot treats the leftover job as old.
    AguardaFila(&TrabalhosImpressao, antes, LimiteEsperaFila(), 500,
                [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
  }
  return gravados;
}

std::vector<std::string> TF_ImprimeDocumento::ImprimeDocumentoSemTela(
    const std::map<std::string, rtl::Variant>& parametros, bool visualizar, double idModelo) {
  TModeloDocumento modelo(idModelo);
  modelo.criarFontesModelo(parametros);
  if (modelo.Tipo() == "R") {
    const std::string r = modelo.imprimirModeloRelatorio(visualizar);
    return r.empty() ? std::vector<std::string>{} : std::vector<std::string>{r};
  }
  // Checked only after the report branch, because report models need no office suite, and before
  // any merged file is written.
  if (detectarSoftware() == "NENHUM") {
    AvisoSemSoftware();
    return {};
  }
  // Must stay alive until ImprimeDocumentos returns, because the conversion reads the merged files
  // from this folder.
  ProgramaExterno::TPastaTemporaria pasta("korda-modelo");
  return ImprimeDocumentos(modelo.mesclarCampos(pasta.Caminho().string(), ""), visualizar);
}

}  // namespace U_ImprimeDocumento
