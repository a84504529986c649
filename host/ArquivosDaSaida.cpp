/*
 * Walks the output folder once, files each recent regular file under the first kind that accepts
 * it, and then turns the groups into text lines. Matching uses lower-case copies of the path and
 * extension, while the listed names keep their own case. The table kTipos drives both halves: its
 * order decides the match and the order of the captions, and its Lista value decides how much
 * detail is printed.
 */
#include "host/ArquivosDaSaida.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

namespace host {

namespace {

// Changes ASCII letters only; the bytes of accented characters stay as they are.
std::string Minusculas(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool Uma(const std::string& e, std::initializer_list<const char*> extensoes) {
  for (const char* x : extensoes)
    if (e == x) return true;
  return false;
}

// The kinds in the order they are listed; a file takes the first kind it fits. A kind of few files
// the user looks for lists each one; the others give one line per folder, and the working copies of
// schemas, templates and test certificates the steps set up only their count.
enum class Lista { cadaArquivo, porPasta, contagem };
// The predicate receives the path relative to the output folder and the extension with its dot,
// both already in lower case, so its literals must be lower case too.
struct Tipo {
  const char* titulo;
  Lista lista;
  bool (*cabe)(const std::string& caminho, const std::string& extensao);
};

bool Trabalho(const std::string& c, const std::string& e) {
  return Uma(e, {".xsd", ".pem", ".pfx", ".key", ".crl", ".ini"}) || c.find("esquemas/") != std::string::npos ||
         c.find("templates/") != std::string::npos || c.find("certs/") != std::string::npos;
}

// Order matters: a slip's PDF also fits the general PDF kind, so the slip entry must stand before
// it. The last entry accepts everything and must stay last, otherwise the entries after it would
// get no files.
const Tipo kTipos[] = {
    {"material de trabalho das etapas (cópias de esquemas, modelos, certificados de teste e configurações)",
     Lista::contagem, Trabalho},
    {"boletos (PDF, com o QR do PIX quando a conta gera PIX; também guardados no banco)", Lista::cadaArquivo,
     [](const std::string& c, const std::string& e) { return e == ".pdf" && c.find("boleto") != std::string::npos; }},
    {"imagens dos boletos (PNG em preto e branco, ao lado dos seus PDFs)", Lista::cadaArquivo,
     [](const std::string& c, const std::string& e) { return e == ".png" && c.find("boletos/") != std::string::npos; }},
    {"arquivos bancários (CNAB)", Lista::cadaArquivo,
     [](const std::string&, const std::string& e) {
       return Uma(e, {".rem", ".ret"});
     }},
    {"impressões em PDF (DANFE, DANFCE, DACTE, DAMDFE, cartas de correção, relatórios, certificados)", Lista::porPasta,
     [](const std::string&, const std::string& e) { return e == ".pdf"; }},
    {"documentos fiscais, eventos e retornos (XML)", Lista::porPasta,
     [](const std::string&, const std::string& e) { return e == ".xml"; }},
    {"e-mails enviados (EML)", Lista::porPasta, [](const std::string&, const std::string& e) { return e == ".eml"; }},
    {"textos, lotes TX2 e registros de erro", Lista::porPasta,
     [](const std::string&, const std::string& e) {
       return Uma(e, {".txt", ".tx2", ".log", ".csv"});
     }},
    {"outros", Lista::porPasta, [](const std::string&, const std::string&) { return true; }},
};
constexpr size_t kNumTipos = sizeof(kTipos) / sizeof(kTipos[0]);

// "a, b, c e mais N" of a folder's files.
std::string Nomes(const std::vector<std::string>& nomes) {
  std::string r;
  // Four names are shown in full, but five become three names "e mais 2", so the remainder is
  // never just one.
  const size_t mostrados = nomes.size() <= 4 ? nomes.size() : 3;
  for (size_t i = 0; i < mostrados; ++i) r += (i ? ", " : "") + nomes[i];
  if (mostrados < nomes.size()) r += " e mais " + std::to_string(nomes.size() - mostrados);
  return r;
}

}  // namespace

std::vector<std::string> ArquivosDaSaida(const fs::path& out, fs::file_time_type desde) {
  // Per kind: folder (relative to out, "" for out itself) -> file names.
  std::map<size_t, std::map<std::string, std::vector<std::string>>> porTipo;
  std::error_code ec;
  size_t total = 0;
  // When the folder cannot be opened the loop does not run and the list reports a total of 0. An
  // error while advancing ends the walk and keeps what was found so far.
  for (fs::recursive_directory_iterator it(out, ec), fim; !ec && it != fim; it.increment(ec)) {
    // A separate error code, so that one unreadable file is skipped without ending the walk, whose
    // condition tests ec.
    std::error_code ec2;
    if (!it->is_regular_file(ec2) || ec2) continue;
    const fs::file_time_type quando = it->last_write_time(ec2);
    if (ec2 || quando < desde) continue;
    const fs::path relativo = it->path().lexically_relative(out);
    const std::string nome = relativo.filename().string();
    // A prefix test, so files named after the database with a suffix, such as "korda.db-journal",
    // are left out too, in whichever folder they lie.
    if (Minusculas(nome).rfind("korda.db", 0) == 0) continue;
    const std::string extensao = Minusculas(relativo.extension().string());
    const std::string caminho = Minusculas(relativo.generic_string());
    for (size_t i = 0; i < kNumTipos; ++i)
      if (kTipos[i].cabe(caminho, extensao)) {
        porTipo[i][relativo.parent_path().generic_string()].push_back(nome);
        ++total;
        break;
      }
  }
  const std::string raiz = out.lexically_normal().generic_string();
  auto pasta = [&](const std::string& p) {
    return (p.empty() ? out : out / p).lexically_normal().generic_string() + (raiz.back() == '/' ? "" : "/");
  };
  std::vector<std::string> linhas{"arquivos gravados em " + raiz + ": " + std::to_string(total) + ", por tipo:"};
  // The kinds in their order, the ones given only by their count last.
  std::vector<std::pair<size_t, std::map<std::string, std::vector<std::string>>*>> ordem;
  // porTipo is keyed by the index in kTipos, so each pass already runs in table order; two passes
  // are enough to move the count-only kinds to the end. The stored pointers stay valid because the
  // map is not changed afterwards.
  for (auto& [i, pastas] : porTipo)
    if (kTipos[i].lista != Lista::contagem) ordem.emplace_back(i, &pastas);
  for (auto& [i, pastas] : porTipo)
    if (kTipos[i].lista == Lista::contagem) ordem.emplace_back(i, &pastas);
  for (auto& [i, ptr] : ordem) {
    auto& pastas = *ptr;
    size_t n = 0;
    for (auto& [p, nomes] : pastas) {
      // Directory iteration has no fixed order; sorting makes the list repeatable and decides
      // which three names Nomes shows.
      std::sort(nomes.begin(), nomes.end());
      n += nomes.size();
    }
    if (kTipos[i].lista == Lista::contagem) {
      linhas.push_back(std::string(kTipos[i].titulo) + ": " + std::to_string(n) + " em " +
                       std::to_string(pastas.size()) + " pasta(s)");
      continue;
    }
    linhas.push_back(std::string(kTipos[i].titulo) + ": " + std::to_string(n));
    for (const auto& [p, nomes] : pastas) {
      if (kTipos[i].lista == Lista::cadaArquivo)
        for (const std::string& a : nomes) linhas.push_back("  " + pasta(p) + a);
      else
        linhas.push_back("  " + pasta(p) + " (" + std::to_string(nomes.size()) + "): " + Nomes(nomes));
    }
  }
  return linhas;
}

}  // namespace host
