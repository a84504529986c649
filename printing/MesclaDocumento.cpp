/*
 * Fills <<NAME>> markers in an ODT or DOCX document with field values and answers the new
 * document's bytes. MesclaCampos puts the document in a temporary file, opens it as a zip, passes
 * each text-bearing XML entry through MesclaXml and reads the file back once the archive is
 * closed. Within an entry, Percorre finds the paragraphs and gives the text nodes of each to
 * SubstituiMarcadores together, since a marker may be split over several nodes. Markers with no
 * matching field stay as they are.
 */
#include "printing/MesclaDocumento.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace MesclaDocumento {

namespace {

// ASCII only: a byte of an accented UTF-8 letter ends the name, so such a marker is left in the
// text.
bool Nome(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

const char* NomeLocal(xmlNode* n) { return n && n->name ? reinterpret_cast<const char*>(n->name) : ""; }
std::string Prefixo(xmlNode* n) {
  return n && n->ns && n->ns->prefix ? reinterpret_cast<const char*>(n->ns->prefix) : "";
}

// The text nodes of a paragraph, in order (in DOCX only those of its w:t elements).
void Textos(xmlNode* n, bool docx, bool dentroDeT, std::vector<xmlNode*>& r) {
  for (xmlNode* c = n->children; c; c = c->next) {
    if (c->type == XML_TEXT_NODE) {
      if (!docx || dentroDeT) r.push_back(c);
    } else if (c->type == XML_ELEMENT_NODE) {
      Textos(c, docx, dentroDeT || (docx && std::string(NomeLocal(c)) == "t"), r);
    }
  }
}

bool Paragrafo(xmlNode* n, bool docx) {
  const std::string nome = NomeLocal(n), p = Prefixo(n);
  return docx ? (nome == "p" && p == "w") : ((nome == "p" || nome == "h") && p == "text");
}

void Percorre(xmlNode* n, bool docx, const std::map<std::string, std::string>& campos) {
  for (xmlNode* c = n; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    // A paragraph is not descended into again: Textos has already gathered the text at every depth
    // below it, nested paragraphs included.
    if (Paragrafo(c, docx)) {
      std::vector<xmlNode*> nos;
      Textos(c, docx, false, nos);
      std::vector<std::string> partes;
      for (xmlNode* t : nos) {
        xmlChar* s = xmlNodeGetContent(t);
        partes.emplace_back(s ? reinterpret_cast<const char*>(s) : "");
        xmlFree(s);
      }
      std::vector<std::string> antes = partes;
      SubstituiMarcadores(partes, campos);
      for (std::size_t i = 0; i < nos.size(); ++i)
        if (partes[i] != antes[i]) {
          // The node is emptied and then given the value as raw text, so "&" or "<" in a value
          // needs no escaping here; the serializer does it. Unchanged nodes are not touched.
          xmlNodeSetContent(nos[i], nullptr);
          xmlNodeAddContent(nos[i], BAD_CAST partes[i].c_str());
        }
    } else {
      Percorre(c->children, docx, campos);
    }
  }
}

std::string MesclaXml(const std::string& xml, bool docx, const std::map<std::string, std::string>& campos) {
  xmlDocPtr d = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "documento.xml", nullptr,
                              XML_PARSE_NONET);
  if (!d) throw rtl::Exception("O modelo do documento tem um XML inválido.");
  Percorre(xmlDocGetRootElement(d), docx, campos);
  xmlChar* saida = nullptr;
  int tamanho = 0;
  xmlDocDumpMemoryEnc(d, &saida, &tamanho, "UTF-8");
  std::string r(reinterpret_cast<const char*>(saida), static_cast<std::size_t>(tamanho));
  xmlFree(saida);
  xmlFreeDoc(d);
  return r;
}

std::string Le(zip_t* z, zip_int64_t i) {
  zip_stat_t st;
  zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
  zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
  if (!f) throw rtl::Exception("Não foi possível ler o modelo do documento.");
  std::string r(static_cast<std::size_t>(st.size), '\0');
  const zip_int64_t n = zip_fread(f, r.data(), st.size);
  zip_fclose(f);
  // A short read counts as a failure too, so a truncated entry is never merged.
  if (n < 0 || static_cast<zip_uint64_t>(n) != st.size) throw rtl::Exception("Não foi possível ler o modelo do documento.");
  return r;
}

}  // namespace

// Works on the joined text and maps each marker back to its parts. The keys of `campos` must be
// upper case. For "Sr. <<NO" and "ME>>!" the parts start at 0 and 8 and the marker spans 4 to 12;
// the first part becomes "Sr. " plus the value and the second keeps "!".
void SubstituiMarcadores(std::vector<std::string>& partes, const std::map<std::string, std::string>& campos) {
  std::string todo;
  std::vector<std::size_t> inicio;
  for (const auto& p : partes) {
    inicio.push_back(todo.size());
    todo += p;
  }
  // Which part holds the byte at a position of the whole paragraph.
  auto parte = [&](std::size_t pos) {
    // The last part starting at or before the position wins, which passes over empty parts sharing
    // that start.
    std::size_t k = 0;
    while (k + 1 < inicio.size() && inicio[k + 1] <= pos) ++k;
    return k;
  };
  struct Troca {
    std::size_t de, ate;
    std::string valor;
  };
  std::vector<Troca> trocas;
  // After a failed match the search moves on by one byte, so "<<<NOME>>" still matches from its
  // second "<". Values are not searched, so a marker inside a value stays as text.
  for (std::size_t p = todo.find("<<"); p != std::string::npos; p = todo.find("<<", p + 1)) {
    std::size_t q = p + 2;
    while (q < todo.size() && Nome(todo[q])) ++q;
    if (q == p + 2 || todo.compare(q, 2, ">>") != 0) continue;
    auto it = campos.find(rtl::UpperCase(todo.substr(p + 2, q - p - 2)));
    if (it == campos.end()) continue;
    trocas.push_back({p, q + 2, it->second});
    p = q + 1;
  }
  // From the last marker back, so the earlier positions stay right.
  for (auto t = trocas.rbegin(); t != trocas.rend(); ++t) {
    const std::size_t a = parte(t->de), b = parte(t->ate - 1);
    std::string& primeira = partes[a];
    const std::size_t ia = t->de - inicio[a];
    if (a == b) {
      primeira.replace(ia, t->ate - t->de, t->valor);
      continue;
    }
    // The value goes whole into the first part and takes that node's formatting; the parts in
    // between lie entirely inside the marker.
    primeira.replace(ia, std::string::npos, t->valor);
    for (std::size_t k = a + 1; k < b; ++k) partes[k].clear();
    partes[b].erase(0, t->ate - inicio[b]);
  }
}

std::string MesclaCampos(const std::string& documento, const std::map<std::string, std::string>& campos) {
  std::map<std::string, std::string> maiusculas;
  // Keys differing only in case fall together, and the later in map order wins: "nome" over
  // "NOME".
  for (const auto& [k, v] : campos) maiusculas[rtl::UpperCase(k)] = v;
  char caminho[] = "/tmp/korda-mescla-XXXXXX";
  const int fd = mkstemp(caminho);
  if (fd < 0) throw rtl::Exception("Não foi possível preparar o documento.");
  close(fd);
  // Deletes the temporary file on every way out, exceptions included.
  struct Remove {
    const char* c;
    ~Remove() { std::remove(c); }
  } remove{caminho};
  std::ofstream(caminho, std::ios::binary) << documento;
  int erro = 0;
  zip_t* z = zip_open(caminho, 0, &erro);
  if (!z) throw rtl::Exception("O modelo do documento não é um arquivo ODT ou DOCX.");
  const bool docx = zip_name_locate(z, "word/document.xml", 0) >= 0;
  if (!docx && zip_name_locate(z, "content.xml", 0) < 0) {
    zip_discard(z);
    throw rtl::Exception("O modelo do documento não é um arquivo ODT ou DOCX.");
  }
  // The merged texts live until the archive is written.
  std::vector<std::unique_ptr<std::string>> textos;
  try {
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
      const std::string nome = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
      // "word/header" plus ".xml" is 15 characters, so a longer name such as "word/header1.xml"
      // (16) is required.
      const bool texto = docx ? (nome == "word/document.xml" || (nome.rfind("word/header", 0) == 0 && nome.size() > 15) ||
                                 (nome.rfind("word/footer", 0) == 0 && nome.size() > 15))
                              : (nome == "content.xml" || nome == "styles.xml");
      if (!texto) continue;
      textos.push_back(std::make_unique<std::string>(MesclaXml(Le(z, i), docx, maiusculas)));
      // With the last argument 0 libzip neither copies nor frees the buffer, and reads it only in
      // zip_close. Each string sits behind its own pointer so that growth of the vector cannot
      // move its bytes.
      zip_source_t* s = zip_source_buffer(z, textos.back()->data(), textos.back()->size(), 0);
      if (!s || zip_file_replace(z, static_cast<zip_uint64_t>(i), s, 0) < 0) {
        // The archive owns the source only once the replacement succeeds; until then it must be
        // freed here.
        if (s) zip_source_free(s);
        throw rtl::Exception("Não foi possível gravar o documento mesclado.");
      }
    }
  } catch (...) {
    zip_discard(z);
    throw;
  }
  // The changes are written only here; when that fails the handle stays open and still has to be
  // discarded.
  if (zip_close(z) != 0) {
    zip_discard(z);
    throw rtl::Exception("Não foi possível gravar o documento mesclado.");
  }
  std::ifstream f(caminho, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace MesclaDocumento
