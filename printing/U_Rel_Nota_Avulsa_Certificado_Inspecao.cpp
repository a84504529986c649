/*
 * Prints an invoice's transit guide or sanitary certificate through an export function whose name
 * comes from the configuration. The click handler runs the report query, sizes the text printer
 * from a table keyed by that name, opens the printer and calls the export with a C handle to the
 * screen. The export writes its pages by calling back through the operations table, which reads
 * and changes the screen's edits, state fields, queries and printer. Once it returns, the printer
 * is closed and its pages go to the preview or to the application's printer. The ImprimeTotais
 * methods write the data block at fixed positions for each edition. The screen needs its company
 * and invoice fields set beforehand, and its show handler must run before printing.
 */
#include "printing/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

#include "forms/Componentes.h"
#include "frame/U_KORDA.h"
#include "frame/U_Utilitarios.h"
#include "platform/data/Field.h"
#include "platform/report/PrintJobs.h"
#include "platform/report/OutputDevice.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "printing/ImpressoraAplicacao.h"

namespace U_Rel_Nota_Avulsa_Certificado_Inspecao {

namespace {

const char* const kAlias = "Data_Base";

// Guards the table of exports. It is a function-local static, so it is built on first use and can
// be locked from another file's static initialiser.
std::mutex& Trava() {
  static std::mutex m;
  return m;
}
// Read or replaced only with Trava() held. While it is empty, exports are looked up in the running
// module instead.
TTabelaExportacoes& Tabela() {
  static TTabelaExportacoes t;
  return t;
}

// The invoice's items grouped for the certificate (one invoice: its number, its customer).
std::string SqlRelatorio(bool wiltam) {
  // In the wiltam form each row also carries product and establishment number as one code: product
  // 12 with SIF 4567 gives "12/4567". The same expression is repeated in GROUP BY, so the two must
  // stay identical. That form leaves out DATA_EMISSAO, and readers of the date must cope with its
  // absence.
  const std::string produto = wiltam ? "TO_CHAR(I.SEQUENCIAL_PRODUTO) || '/' || TO_CHAR(E.SIF)" : "";
  // The window functions run after the grouping: PESO_TOTAL is the weight of all groups and
  // QUANTIDADE_TOTAL the number of grouped rows, both repeated on each row, so they can be read
  // wherever the cursor stands. DECODE compares the lowest and highest value and prints the single
  // value when they agree, otherwise a range or "DIVERSOS". The left join keeps items without a
  // product, which fall back to their own description and unit.
  return std::string("SELECT ") + (wiltam ? produto + " CODIGO_PRODUTO_SIF,\n" : "") +
         "       NVL(P.DESCRICAO_CERTIFICADO, I.DESCRICAO) DESCRICAO, I.CODIGO_UNIDADE_MEDIDA VOLUME1,\n"
         "       E.CIDADE || ' - ' || E.UF PONTO_EMBARQUE, E.CIDADE, E.ENDERECO ENDERECO_ORIGEM,\n"
         "       E.RAZAO_SOCIAL REMETENTE, E.RAZAO_SOCIAL EMBARCADOR, NVL(MAX(N.MARCA), ' ') MARCA,\n"
         "       MIN(C.RAZAO_SOCIAL) CONSIGNATARIO_INI, MAX(C.RAZAO_SOCIAL) CONSIGNATARIO_FIM,\n"
         "       E.ESTABELECIMENTO_ORIGEM,\n"
         "       MIN(C.CIDADE || ' - ' || C.UF) DESTINO_INI, MAX(C.CIDADE || ' - ' || C.UF) DESTINO_FIM,\n"
         "       MIN(C.ENDERECO || ' ' || C.NUMERO) ENDERECO_DESTINO_INI, MAX(C.ENDERECO || ' ' || C.NUMERO) "
         "ENDERECO_DESTINO_FIM,\n"
         "       MIN(N.NOTA_SAIDA) NOTA_INI, MAX(N.NOTA_SAIDA) NOTA_FIM, SUM(I.QUANTIDADE) QUANTIDADE, SUM(I.PESO) PESO,\n" +
         (wiltam ? "" : "       N.DATA_EMISSAO,\n") +
         "       COUNT(*) OVER () QUANTIDADE_TOTAL, SUM(SUM(I.PESO)) OVER () PESO_TOTAL, P.NATUREZA_VOLUME VOLUME2,\n"
         "       TO_CHAR(E.SIF) SIF, I.SEQUENCIAL_PRODUTO PRODUTO, N.NOTA_SAIDA,\n"
         "       DECODE(MIN(N.NOTA_SAIDA), MAX(N.NOTA_SAIDA), TO_CHAR(MIN(N.NOTA_SAIDA)),\n"
         "              TO_CHAR(MIN(N.NOTA_SAIDA)) || ' a ' || TO_CHAR(MAX(N.NOTA_SAIDA))) NOTAS,\n"
         "       DECODE(MIN(C.RAZAO_SOCIAL), MAX(C.RAZAO_SOCIAL), MIN(C.RAZAO_SOCIAL), 'DIVERSOS') CONSIGNATARIO,\n"
         "       DECODE(MIN(C.CIDADE || ' - ' || C.UF), MAX(C.CIDADE || ' - ' || C.UF), MIN(C.CIDADE || ' - ' || C.UF),\n"
         "              'DIVERSOS') DESTINO,\n"
         "       DECODE(MIN(C.ENDERECO || ' ' || C.NUMERO), MAX(C.ENDERECO || ' ' || C.NUMERO),\n"
         "              MIN(C.ENDERECO || ' ' || C.NUMERO), 'DIVERSOS') ENDERECO_DESTINO,\n"
         "       NVL2(MAX(P.SEQUENCIAL_PRODUTO), P.NATUREZA_VOLUME, I.CODIGO_UNIDADE_MEDIDA) NATUREZA_VOLUME\n"
         "  FROM KORDA_MAT.ITEM_NOTA_SERVICO I\n"
         "  JOIN KORDA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA AND N.SITUACAO = 'I'\n"
         "  JOIN KORDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE\n"
         "  JOIN KORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
         "  LEFT JOIN KORDA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
         " WHERE N.SEQUENCIAL_NOTA_SAIDA = :NOTA_SAIDA\n"
         " GROUP BY " +
         (wiltam ? produto + ", " : "") +
         "NVL(P.DESCRICAO_CERTIFICADO, I.DESCRICAO), I.CODIGO_UNIDADE_MEDIDA, I.SEQUENCIAL_PRODUTO,\n"
         "       P.NATUREZA_VOLUME, E.CIDADE, E.UF, E.ENDERECO, E.RAZAO_SOCIAL, E.ESTABELECIMENTO_ORIGEM, E.SIF,\n"
         "       N.NOTA_SAIDA" +
         (wiltam ? "" : ", N.DATA_EMISSAO") + "\n ORDER BY DESCRICAO";
}

// The set-up tables: a row's names (exact), then lines, columns, lines per inch, characters per inch.
struct Linha {
  // Several exports can share one page set-up. The names are compared by content and case, so both
  // spellings, "ex_impressao_" and "ex_Impressao", must be listed exactly as configured.
  std::vector<const char*> nomes;
  TConfiguracaoPagina c;
};
// A value of -1 fails Aplica's "greater than zero" test, so RDprint1 keeps what it already holds;
// for lines and columns of a guide that is the 44 by 136 set just before. The fifth value asks for
// the edible-product check. The ardemo row carries nothing else because B_VisualizaClick replaces
// its set-up after that check.
const Linha kGuias[] = {
    {{"ex_impressao_guia_transito_zentor_norvi"}, {51, -1, -1, -1}},
    {{"ex_impressao_guia_transito_ostrel", "ex_ImpressaoGuiaTransitoOstrelDertu", "ex_impressao_guia_transito_ostrel_venro"},
     {57, 155, 8, 20}},
    {{"ex_impressao_guia_transito_dertu"}, {-1, -1, 6, 20}},
    {{"ex_impressao_guia_transito_yorfen"}, {64, 160, 8, 17}},
    {{"ex_impressao_guia_transito_lambrec"}, {51, 136, 6, 17}},
    {{"ex_ImpressaoGuiaTransitoPradex"}, {48, 133, 6, 17}},
    {{"ex_impressao_guia_transito_caldeno"}, {64, 133, 8, 17}},
    {{"ex_impressao_guia_transito_wiltam_brevona"}, {48, -1, -1, -1}},
    {{"ex_impressao_guia_transito_ardemo"}, {-1, -1, -1, -1, true}},
    {{"ex_impressao_guia_transito_gustrel"}, {44, 136, 6, 17, true}},
};
// Same layout as kGuias, but the edible-product flag is not read for certificates, so setting it
// here would have no effect.
const Linha kCertificados[] = {
    {{"ex_impressao_certificado_sanitario_quorvel", "ex_impressao_certificado_sanitario_zentor_norvi"}, {51, -1, -1, -1}},
    {{"ex_impressao_certificado_sanitario_ostrel", "ex_impressao_certificado_sanitario_kelvora",
      "ex_impressao_certificado_sanitario_ostrel_venro", "ex_ImpressaoCertificadoSanitarioOstrelDertu",
      "ex_impressao_certificado_sanitario_ostrel_calmira"},
     {57, 155, 8, 20}},
    {{"ex_impressao_certificado_sanitario_yorfen"}, {64, 160, 8, 17}},
    {{"ex_impressao_certificado_sanitario_pradex"}, {48, 133, 6, 17}},
    {{"ex_impressao_certificado_sanitario_caldeno"}, {64, 133, 8, 17}},
    {{"ex_impressao_certificado_sanitario_ardemo"}, {44, 136, 6, 17}},
    {{"ex_impressao_certificado_sanitario_gustrel"}, {48, 136, 6, 17}},
};

// The first row holding the name wins. An unknown or empty name gets the default passed in, so an
// export missing from the tables still prints with a page size.
template <std::size_t N>
TConfiguracaoPagina Procura(const Linha (&tabela)[N], const std::string& nome, TConfiguracaoPagina padrao) {
  for (const Linha& l : tabela)
    for (const char* n : l.nomes)
      if (nome == n) return l.c;
  return padrao;
}

// Trimmed, so a column holding only blanks counts as not configured.
std::string Configurada(const std::string& coluna) {
  return rtl::Trim(rtl::VarToStr(U_KORDA::ValorConfiguracao(coluna)));
}

// Returns Null for a column the query does not have, where the code would otherwise depend on
// which form of SqlRelatorio was opened. DATA_EMISSAO, for example, exists in one form only.
rtl::Variant Coluna(db::TQuery& q, const std::string& nome) {
  data::TField* f = q.FindField(nome);
  return f ? f->Value() : rtl::Variant::Null();
}

}  // namespace

// Finds the print function for a configured name, or null. A table set through
// DefineTabelaExportacoes decides alone: when it returns null, the module is not searched.
TExportacaoImpressao ExportacaoDoModulo(const std::string& nome) {
  {
    // The table is called with the lock held, and the mutex is not recursive. A table function
    // must therefore not call ExportacaoDoModulo or DefineTabelaExportacoes, or it would wait for
    // itself.
    std::lock_guard<std::mutex> l(Trava());
    if (Tabela()) return Tabela()(nome);
  }
  // Only the print exports take the certificate form: no other entry point is called with it.
  if (nome.rfind("ex_impressao_", 0) != 0 && nome.rfind("ex_Impressao", 0) != 0) return nullptr;
  // dladdr gives the path of the binary that contains this very function, so the search starts in
  // the right place whether the code was linked into a program or a shared library.
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ExportacaoDoModulo), &info) || !info.dli_fname) return nullptr;
  // RTLD_NOLOAD returns a handle only if the module is already loaded and never loads a second
  // one. The dlclose below merely gives back that extra reference; the module stays mapped because
  // this code is running from it, so the address found by dlsym remains valid.
  void* modulo = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  if (!modulo) return nullptr;
  void* f = dlsym(modulo, nome.c_str());
  dlclose(modulo);
  return reinterpret_cast<TExportacaoImpressao>(f);
}

// Passing an empty table brings back the lookup in the running module.
void DefineTabelaExportacoes(TTabelaExportacoes tabela) {
  std::lock_guard<std::mutex> l(Trava());
  Tabela() = std::move(tabela);
}

// An unlisted guide gets 44 lines by 136 columns and leaves line and character pitch alone; an
// unlisted certificate sets the 44 lines only.
TConfiguracaoPagina ConfiguracaoGuia(const std::string& e) { return Procura(kGuias, e, {44, 136, -1, -1}); }
TConfiguracaoPagina ConfiguracaoCertificado(const std::string& e) { return Procura(kCertificados, e, {44, -1, -1, -1}); }

// ---- The screen behind the certificate-form contract: its edits, memo, radio group, seal time,
// state fields, queries and text printer; nothing else. ----
struct FormularioParametros {
  using Tela = TF_Rel_Nota_Avulsa_Certificado_Inspecao;
  // The handle's host is the screen itself, stored by the constructor. Each callback starts from
  // here, so a handle must not be used after its screen is gone.
  static Tela& T(KordaCertificateForm* f) { return *static_cast<Tela*>(f->host); }
  // Records which control the export asked for and returns 1, so callers can write "return
  // Falta(...)". The export can read the text through LastError.
  static int Falta(Tela& t, const std::string& tipo, const char* nome) {
    t.erro_ = "O formulário \"Parâmetros de Impressão do Certificado / Guia\" não possui " + tipo + " \"" +
              std::string(nome ? nome : "") + "\" que esta edição usa.";
    return 1;
  }
  // Wraps the callbacks that can fail, because an exception must not cross the C contract. The
  // result is 0 on success and 1 on failure, with the message kept in erro_. A success does not
  // clear an earlier message, so LastError means something only after a 1.
  template <typename F>
  static int Guarda(KordaCertificateForm* f, F&& fn) {
    try {
      return fn(T(f));
    } catch (const std::exception& e) {
      T(f).erro_ = e.what();
      return 1;
    }
  }
  // Looks the edit up by its component name, which makes the names given in the constructor part
  // of the contract: renaming an edit breaks the exports that ask for it.
  static ui::TEdit* Edit(Tela& t, const std::string& n) {
    for (ui::TEdit* e : {t.edSerie, t.edGrau1, t.edGrau2, t.edNumeroLacre, t.edtEstabelecimentoOrigem,
                         t.edMeioTransporte, t.edPlaca, t.EdtSif, static_cast<ui::TEdit*>(t.edVias),
                         static_cast<ui::TEdit*>(t.edHoraLacre)})
      if (e->Name() == n) return e;
    return nullptr;
  }
  static db::TQuery* Query(Tela& t, const std::string& n) {
    if (n == "Q_Relatorio") return &t.Q_Relatorio;
    if (n == "Q_Verifica_Imprime_Dados") return &t.Q_Verifica_Imprime_Dados;
    if (n == "Q_Parametro_Impressao") return &t.Q_Parametro_Impressao;
    return nullptr;
  }
  // Converts a variant to the contract's value; null and empty both become KORDA_VALUE_NULL. Dates
  // are tested before numbers so that they keep their own kind.
  static void Valor(Tela& t, const rtl::Variant& v, KordaValue* out) {
    *out = KordaValue{KORDA_VALUE_NULL, 0, nullptr};
    if (v.IsNullOrEmpty()) return;
    if (v.Type() == rtl::VarType::Date) *out = KordaValue{KORDA_VALUE_DATE, v.AsDateTime(), nullptr};
    else if (v.IsNumeric()) *out = KordaValue{KORDA_VALUE_NUMBER, v.AsFloat(), nullptr};
    else {
      // The text must outlive this call, so it is parked in the screen's texto_. The next text
      // value, memo or state field read through the handle overwrites it, and an export that needs
      // two texts at once must copy the first.
      t.texto_ = v.AsString();
      *out = KordaValue{KORDA_VALUE_TEXT, 0, t.texto_.c_str()};
    }
  }
  // The plain fields: numbers, texts and flags of the screen.
  static bool Campo(Tela& t, const std::string& n, rtl::Variant* ler, const rtl::Variant* gravar) {
    // The maps point at the screen's own members, so a write changes the value that the data
    // blocks use. A state field missing from these four maps cannot be reached by an export.
    std::map<std::string, int*> inteiros = {{"LinIni", &t.LinIni}, {"Lin", &t.Lin}, {"Col", &t.Col},
                                            {"layout_comestivel", &t.layout_comestivel}};
    std::map<std::string, double*> reais = {{"Total_Quantidade", &t.Total_Quantidade}, {"Total_Peso", &t.Total_Peso},
                                            {"Total_Formulario_Qtde", &t.Total_Formulario_Qtde},
                                            {"Total_Formulario_Peso", &t.Total_Formulario_Peso}};
    std::map<std::string, std::string*> textos = {{"Consignatario_Ini", &t.Consignatario_Ini},
                                                  {"Consignatario_Fim", &t.Consignatario_Fim},
                                                  {"Destino_Ini", &t.Destino_Ini}, {"Destino_Fim", &t.Destino_Fim}};
    std::map<std::string, bool*> flags = {{"ImprimeDiversos", &t.ImprimeDiversos}, {"ChecouDiversos", &t.ChecouDiversos}};
    // Null and empty are written as zero. Integer fields drop the fraction, so 12.7 is stored as
    // 12, and flags become true for anything but zero.
    auto num = [&](const rtl::Variant& v) { return v.IsNullOrEmpty() ? 0.0 : v.AsFloat(); };
    if (auto i = inteiros.find(n); i != inteiros.end()) {
      if (ler) *ler = rtl::Variant(static_cast<double>(*i->second));
      if (gravar) *i->second = static_cast<int>(num(*gravar));
    } else if (auto r = reais.find(n); r != reais.end()) {
      if (ler) *ler = rtl::Variant(*r->second);
      if (gravar) *r->second = num(*gravar);
    } else if (auto s = textos.find(n); s != textos.end()) {
      if (ler) *ler = rtl::Variant(*s->second);
      if (gravar) *s->second = rtl::VarToStr(*gravar);
    } else if (auto b = flags.find(n); b != flags.end()) {
      if (ler) *ler = rtl::Variant(*b->second ? 1.0 : 0.0);
      if (gravar) *b->second = num(*gravar) != 0;
    } else {
      return false;
    }
    return true;
  }

  // The older text-only read: an edit first, then a state field. An unknown name gives an empty
  // string with no error recorded, unlike Text and GetField.
  static const char* Field(KordaCertificateForm* f, const char* n) {
    Tela& t = T(f);
    const std::string nome = n ? n : "";
    if (ui::TEdit* e = Edit(t, nome)) return e->Text().c_str();
    rtl::Variant v;
    if (Campo(t, nome, &v, nullptr)) return (t.texto_ = rtl::VarToStr(v)).c_str();
    return "";
  }
  // Style 1 is bold, style 2 is comp17, and other values print with no font option. Row and column
  // go to the printer as given, without adding the screen's Col.
  static void PrintText(KordaCertificateForm* f, int row, int col, const char* text, int style) {
    report::TTipoFonte fontes;
    if (style == 1) fontes.Include(report::TFonte::negrito);
    if (style == 2) fontes.Include(report::TFonte::comp17);
    T(f).RDprint1.ImpF(row, col, text ? text : "", fontes);
  }
  static void NewPage(KordaCertificateForm* f) { T(f).RDprint1.Novapagina(); }
  static const char* LastError(KordaCertificateForm* f) { return T(f).erro_.c_str(); }
  static int Text(KordaCertificateForm* f, const char* c, const char** out) {
    return Guarda(f, [&](Tela& t) {
      // The memo is copied into texto_, so the pointer handed out stays good until texto_ is next
      // written.
      if (c && std::string(c) == "Memo1") {
        t.texto_ = t.Memo1->Text();
        *out = t.texto_.c_str();
        return 0;
      }
      ui::TEdit* e = Edit(t, c ? c : "");
      if (!e) return Falta(t, "o campo", c);
      *out = e->Text().c_str();
      return 0;
    });
  }
  // The screen has no check boxes, so this fails for each name and leaves the output untouched.
  // The grid callbacks below do the same.
  static int Checked(KordaCertificateForm* f, const char* c, int*) { return Falta(T(f), "a caixa de seleção", c); }
  static int ItemIndex(KordaCertificateForm* f, const char* c, int* out) {
    return Guarda(f, [&](Tela& t) {
      if (!c || std::string(c) != "rgTipoDocumento") return Falta(t, "o grupo de opções", c);
      *out = t.rgTipoDocumento->ItemIndex();
      return 0;
    });
  }
  static int DateTime(KordaCertificateForm* f, const char* c, double* out) {
    return Guarda(f, [&](Tela& t) {
      if (!c || std::string(c) != "edHoraLacre") return Falta(t, "o campo de data ou hora", c);
      // Both numbers must be readable: "14:30" gives that time, while a blank mask gives 0. An
      // export therefore cannot tell an empty time from midnight.
      int h = 0, m = 0;
      *out = std::sscanf(t.edHoraLacre->Text().c_str(), "%d:%d", &h, &m) == 2 ? rtl::EncodeTime(h, m, 0, 0) : 0;
      return 0;
    });
  }
  static int GetField(KordaCertificateForm* f, const char* n, KordaValue* out) {
    return Guarda(f, [&](Tela& t) {
      rtl::Variant v;
      if (!Campo(t, n ? n : "", &v, nullptr)) return Falta(t, "o campo", n);
      Valor(t, v, out);
      return 0;
    });
  }
  static int SetField(KordaCertificateForm* f, const char* n, const KordaValue* v) {
    return Guarda(f, [&](Tela& t) {
      // A date arrives as its number, just like a plain number; only text and null need their own
      // case.
      const rtl::Variant valor = v->kind == KORDA_VALUE_TEXT ? rtl::Variant(std::string(v->text ? v->text : ""))
                                 : v->kind == KORDA_VALUE_NULL ? rtl::Variant::Null()
                                                               : rtl::Variant(v->number);
      if (!Campo(t, n ? n : "", nullptr, &valor)) return Falta(t, "o campo", n);
      return 0;
    });
  }
  static int QueryOp(KordaCertificateForm* f, const char* n, int op) {
    return Guarda(f, [&](Tela& t) {
      db::TQuery* q = Query(t, n ? n : "");
      if (!q) return Falta(t, "a consulta", n);
      switch (op) {
        case KORDA_QUERY_OPEN: q->Open(); break;
        case KORDA_QUERY_CLOSE: q->Close(); break;
        case KORDA_QUERY_FIRST: q->First(); break;
        case KORDA_QUERY_NEXT: q->Next(); break;
        // Turned into a return of 1 by Guarda, so an unknown operation reaches the export as an
        // error.
        default: throw rtl::Exception("Operação de consulta desconhecida.");
      }
      return 0;
    });
  }
  static int QueryEof(KordaCertificateForm* f, const char* n, int* out) {
    return Guarda(f, [&](Tela& t) {
      db::TQuery* q = Query(t, n ? n : "");
      if (!q) return Falta(t, "a consulta", n);
      *out = q->Eof() ? 1 : 0;
      return 0;
    });
  }
  static int QueryField(KordaCertificateForm* f, const char* n, const char* c, KordaValue* out) {
    return Guarda(f, [&](Tela& t) {
      db::TQuery* q = Query(t, n ? n : "");
      if (!q) return Falta(t, "a consulta", n);
      // FieldByName is used here rather than Coluna, so asking for a column that is not in the
      // query is an error and not a null value.
      Valor(t, q->FieldByName(c ? c : "")->Value(), out);
      return 0;
    });
  }
  static int QuerySetSql(KordaCertificateForm* f, const char* n, const char* sql) {
    return Guarda(f, [&](Tela& t) {
      db::TQuery* q = Query(t, n ? n : "");
      if (!q) return Falta(t, "a consulta", n);
      // The query is left closed with its new text. The export has to run KORDA_QUERY_OPEN before
      // reading from it again.
      q->Close();
      q->SQL.SetText(sql ? sql : "");
      return 0;
    });
  }
  static int GridCount(KordaCertificateForm* f, const char* g, int*) { return Falta(T(f), "a grade", g); }
  static int GridField(KordaCertificateForm* f, const char* g, int, const char*, KordaValue*) {
    return Falta(T(f), "a grade", g);
  }
  // Returns 0 when the name is "RDprint1", the screen's one printer. A null or different name
  // records the error and returns 1, which the callers pass on.
  static int Printer(Tela& t, const char* p) { return p && std::string(p) == "RDprint1" ? 0 : Falta(t, "a impressora", p); }
  static int PrinterPrint(KordaCertificateForm* f, const char* p, int row, int col, const char* text, unsigned fonts) {
    return Guarda(f, [&](Tela& t) {
      if (Printer(t, p)) return 1;
      report::TTipoFonte tf;
      // Bit k of the mask stands for the TFonte member with value k, up to comp15 inclusive; a
      // mask of 5 selects members 0 and 2. Reordering TFonte would change what existing exports
      // print.
      for (unsigned k = 0; k <= static_cast<unsigned>(report::TFonte::comp15); ++k)
        if (fonts & (1u << k)) tf.Include(static_cast<report::TFonte>(k));
      t.RDprint1.ImpF(row, col, text ? text : "", tf);
      return 0;
    });
  }
  static int PrinterNewPage(KordaCertificateForm* f, const char* p) {
    return Guarda(f, [&](Tela& t) {
      if (Printer(t, p)) return 1;
      t.RDprint1.Novapagina();
      return 0;
    });
  }
  static int PrinterGet(KordaCertificateForm* f, const char* p, int prop, int* out) {
    return Guarda(f, [&](Tela& t) {
      if (Printer(t, p)) return 1;
      // Lines and columns are plain counts, but line pitch and character pitch are returned as the
      // numeric value of their enumerations, not as lines or characters per inch. A property other
      // than the first three is answered with the character pitch.
      auto& r = t.RDprint1;
      *out = prop == KORDA_PRINTER_LINES     ? r.TamanhoQteLinhas
             : prop == KORDA_PRINTER_COLUMNS ? r.TamanhoQteColunas
             : prop == KORDA_PRINTER_LPP     ? static_cast<int>(r.TamanhoQteLPP)
                                             : static_cast<int>(r.FonteTamanhoPadrao);
      return 0;
    });
  }
  static int PrinterSet(KordaCertificateForm* f, const char* p, int prop, int v) {
    return Guarda(f, [&](Tela& t) {
      if (Printer(t, p)) return 1;
      TConfiguracaoPagina c;
      (prop == KORDA_PRINTER_LINES ? c.linhas : prop == KORDA_PRINTER_COLUMNS ? c.colunas
                                              : prop == KORDA_PRINTER_LPP     ? c.lpp
                                                                              : c.cpp) = v;
      // The export passes an enumeration value while Aplica expects lines per inch, so 1 becomes 8
      // and other values become 6.
      if (prop == KORDA_PRINTER_LPP) c.lpp = v == 1 ? 8 : 6;
      // Character pitch is stored directly because Aplica understands 17 or 20 characters per
      // inch, not the enumeration value that the export sends.
      if (prop == KORDA_PRINTER_PITCH) {
        t.RDprint1.FonteTamanhoPadrao = static_cast<report::TFonteTamanhoPadrao>(v);
        return 0;
      }
      t.Aplica(c);
      return 0;
    });
  }
  // One table shared by all screens; what differs between them is the host in each handle.
  static const KordaCertificateFormOps2 kOps;
};

// The initialiser is positional, so the order must follow KordaCertificateFormOps2 exactly. Two
// callbacks with the same signature, such as Checked and ItemIndex, could be swapped without the
// compiler noticing.
const KordaCertificateFormOps2 FormularioParametros::kOps = {
    {KORDA_CERTIFICATE_FORM_VERSION, &FormularioParametros::Field, &FormularioParametros::PrintText,
     &FormularioParametros::NewPage},
    &FormularioParametros::LastError,   &FormularioParametros::Text,        &FormularioParametros::Checked,
    &FormularioParametros::ItemIndex,   &FormularioParametros::DateTime,    &FormularioParametros::GetField,
    &FormularioParametros::SetField,    &FormularioParametros::QueryOp,     &FormularioParametros::QueryEof,
    &FormularioParametros::QueryField,  &FormularioParametros::QuerySetSql, &FormularioParametros::GridCount,
    &FormularioParametros::GridField,   &FormularioParametros::PrinterPrint, &FormularioParametros::PrinterNewPage,
    &FormularioParametros::PrinterGet,  &FormularioParametros::PrinterSet};

// Builds the controls, prepares the handle given to the exports and sets the printer's starting
// page. The three queries get their connection here but no SQL until the screen is shown or a
// print begins.
TF_Rel_Nota_Avulsa_Certificado_Inspecao::TF_Rel_Nota_Avulsa_Certificado_Inspecao(ui::TComponent* AOwner)
    : C_Print_Form::TF_Print_Form(AOwner), Q_Relatorio(kAlias), Q_Verifica_Imprime_Dados(kAlias),
      Q_Parametro_Impressao(kAlias) {
  // One screen per invoice: a second one open at the same time goes unnamed.
  if (!AOwner || !AOwner->FindComponent("F_Rel_Nota_Avulsa_Certificado_Inspecao"))
    SetName("F_Rel_Nota_Avulsa_Certificado_Inspecao");
  Caption = "Parâmetros de Impressão do Certificado / Guia";
  // The handle holds the address of the base table and of this object. It stays valid as long as
  // the screen is alive and is not moved.
  handle_.ops = &FormularioParametros::kOps.base;
  handle_.host = this;
  rgTipoDocumento = Componentes::Novo<ui::TRadioGroup>(this, "rgTipoDocumento", this);
  rgTipoDocumento->Caption = "Tipo Documento";
  rgTipoDocumento->Items = {"Guia Trânsito", "Certificado Sanitário"};
  // Creates a label named "lbl" plus the edit's name, then the edit itself, so "edSerie" is paired
  // with "lbledSerie".
  auto edit = [this](const char* nome, const char* rotulo, const std::string& inicial, bool maiusculas = false) {
    auto* l = Componentes::Novo<ui::TLabel>(this, std::string("lbl") + nome, this);
    l->Caption = rotulo;
    auto* e = Componentes::Novo<ui::TEdit>(this, nome, this);
    e->SetText(inicial);
    if (maiusculas) e->CharCase = ui::TEditCharCase::ecUpperCase;
    return e;
  };
  edSerie = edit("edSerie", "Série", "1");
  edGrau1 = edit("edGrau1", "Graus", "0");
  edGrau2 = edit("edGrau2", "", "GRAUS");
  edVias = Componentes::Novo<NumEdit::TNumEdit>(this, "edVias", this);
  edVias->SetDecimals(0);
  edVias->SetValue(3);
  auto* lh = Componentes::Novo<ui::TLabel>(this, "lblHoraLacre", this);
  lh->Caption = "Hora Lacre";
  edHoraLacre = Componentes::Novo<ui::TMaskEdit>(this, "edHoraLacre", this);
  // The time is later read with "%d:%d", so the mask must keep the colon in the edit's text.
  edHoraLacre->EditMask = "!90:00;1;_";
  edNumeroLacre = edit("edNumeroLacre", "Número Lacre", "");
  edtEstabelecimentoOrigem = edit("edtEstabelecimentoOrigem", "Estabelecimento de Origem", "", true);
  edMeioTransporte = edit("edMeioTransporte", "Meio Transporte", "", true);
  edPlaca = edit("edPlaca", "Placa", "", true);
  auto* lm = Componentes::Novo<ui::TLabel>(this, "lblObservacoes", this);
  lm->Caption = "Observações";
  Memo1 = Componentes::Novo<ui::TMemo>(this, "Memo1", this);
  LblSIF = Componentes::Novo<ui::TLabel>(this, "LblSIF", this);
  LblSIF->Caption = "SIF";
  EdtSif = Componentes::Novo<ui::TEdit>(this, "EdtSif", this);
  RDprint1.TamanhoQteLinhas = 44;
  RDprint1.TamanhoQteColunas = 142;
  RDprint1.TamanhoQteLPP = report::TTamanhoQteLPP::Seis;
  RDprint1.FonteTamanhoPadrao = report::TFonteTamanhoPadrao::S17cpp;
  // Both buttons share one handler, which compares the sender with B_Visualiza to choose between
  // preview and printing.
  B_Visualiza->OnClick = [this](ui::TComponent* s) { B_VisualizaClick(s); };
  B_Imprime->OnClick = [this](ui::TComponent* s) { B_VisualizaClick(s); };
  ui::Chain(OnShow, [this](ui::TComponent* s) { FormShow(s); });
}

TF_Rel_Nota_Avulsa_Certificado_Inspecao::~TF_Rel_Nota_Avulsa_Certificado_Inspecao() = default;

// Loads the company's print parameters and fills the edits from them, so each show replaces what
// was typed in series, degrees, copies and SIF. CodigoEmpresa must be set first.
// Q_Verifica_Imprime_Dados is left open because ImprimeBloco reads it while printing.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::FormShow(ui::TComponent*) {
  Q_Verifica_Imprime_Dados.Close();
  Q_Verifica_Imprime_Dados.SQL.SetText(
      "SELECT NVL(IMPRIME_DADOS_CERTIFICADO, 0) IMPRIME_DADOS_CERTIFICADO FROM KORDA_VEN.PARAMETROS "
      "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
  Q_Verifica_Imprime_Dados.ParamByName("CODIGO_EMPRESA").SetAsFloat(CodigoEmpresa);
  Q_Verifica_Imprime_Dados.Open();
  Q_Parametro_Impressao.Close();
  Q_Parametro_Impressao.SQL.SetText(
      "SELECT NVL(SERIE_CERTIFICADO, '1') SERIE, NVL(GRAUS_CERTIFICADO, '0') GRAUS, NVL(VIAS_CERTIFICADO, 3) VIAS, "
      "INFORMAR_NUMERO_SIF FROM KORDA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
  Q_Parametro_Impressao.ParamByName("CODIGO_EMPRESA").SetAsFloat(CodigoEmpresa);
  Q_Parametro_Impressao.Open();
  // A company without parameters reads the defaults.
  const bool ha = !Q_Parametro_Impressao.IsEmpty();
  edSerie->SetText(ha ? Q_Parametro_Impressao.FieldByName("SERIE")->AsString() : "1");
  edGrau1->SetText(ha ? Q_Parametro_Impressao.FieldByName("GRAUS")->AsString() : "0");
  edVias->SetValue(ha ? Q_Parametro_Impressao.FieldByName("VIAS")->AsFloat() : 3);
  // The SIF edit is shown and filled only when the parameter is 1. Otherwise it is hidden and
  // stays empty, and the blocks print an empty number.
  const bool sif = ha && Q_Parametro_Impressao.FieldByName("INFORMAR_NUMERO_SIF")->AsInteger() == 1;
  EdtSif->Clear();
  EdtSif->Visible = sif;
  LblSIF->Visible = sif;
  if (sif) {
    db::TQuery e(kAlias);
    e.SQL.Add("SELECT SIF FROM KORDA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :EMPRESA");
    e.ParamByName("EMPRESA").SetValue(U_KORDA::EmpresaAtual());
    e.Open();
    if (!e.IsEmpty() && !e.Fields(0)->IsNull()) EdtSif->SetText(e.Fields(0)->AsString());
  }
}

// Changes only the settings greater than zero. Line pitch is 8 or else 6, character pitch 20 or
// else 17, so an lpp of 7 would give six lines per inch.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::Aplica(const TConfiguracaoPagina& c) {
  if (c.linhas > 0) RDprint1.TamanhoQteLinhas = c.linhas;
  if (c.colunas > 0) RDprint1.TamanhoQteColunas = c.colunas;
  if (c.lpp > 0) RDprint1.TamanhoQteLPP = c.lpp == 8 ? report::TTamanhoQteLPP::Oito : report::TTamanhoQteLPP::Seis;
  if (c.cpp > 0)
    RDprint1.FonteTamanhoPadrao = c.cpp == 20 ? report::TFonteTamanhoPadrao::S20cpp : report::TFonteTamanhoPadrao::S17cpp;
}

// Returns the highest COMESTIVEL among the invoice's products: an invoice mixing 0 and 1 yields
// rows 1, 0 and counts as 1. Items without a product drop out of the join, and when nothing is
// left the user is told and the print is aborted. It filters by the invoice number in NotaSaida,
// while the report uses SequencialNotaSaida, so both fields have to be set.
int TF_Rel_Nota_Avulsa_Certificado_Inspecao::VerificaProdutoComestivelNaoComestivel() {
  db::TQuery q(kAlias);
  q.SQL.Add(
      "SELECT DISTINCT NVL(P.COMESTIVEL, 0) COMESTIVEL FROM KORDA_MAT.ITEM_NOTA_SERVICO I, KORDA_MAT.NOTA_SAIDA N, "
      "KORDA_VEN.PRODUTO P WHERE I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA AND P.SEQUENCIAL_PRODUTO = "
      "I.SEQUENCIAL_PRODUTO AND N.NOTA_SAIDA = :NOTA_SAIDA ORDER BY 1 DESC");
  q.ParamByName("NOTA_SAIDA").SetAsFloat(NotaSaida);
  q.Open();
  if (q.IsEmpty()) {
    ui::MessageDlg("Não há produtos para imprimir!", ui::TMsgDlgType::mtError, ui::mbOK);
    throw rtl::EAbort();
  }
  return q.Fields(0)->AsInteger();
}

// Refreshes the final consignee and destination from the current row on each call, but settles
// ImprimeDiversos only on the first call of a print. The flag is set when both consignee and
// destination differ from the first row's values.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::VerificaDiversos() {
  Consignatario_Fim = rtl::VarToStr(Coluna(Q_Relatorio, "CONSIGNATARIO"));
  Destino_Fim = rtl::VarToStr(Coluna(Q_Relatorio, "DESTINO"));
  if (ChecouDiversos) return;
  ImprimeDiversos = Consignatario_Fim != Consignatario_Ini && Destino_Fim != Destino_Ini;
  ChecouDiversos = true;
}

// Replaces line breaks with blanks, one for one, so the length does not change. The loop covers as
// many characters as the trimmed text has, counted from the start: in "A\r\nB\r\n" that is four,
// which gives "A  B" and leaves the final break in place.
std::string TF_Rel_Nota_Avulsa_Certificado_Inspecao::RemoveChar(const std::string& Line) {
  std::string r = Line;
  const std::size_t n = rtl::Trim(Line).size();
  for (std::size_t i = 0; i < n && i < r.size(); ++i)
    if (r[i] == '\r' || r[i] == '\n') r[i] = ' ';
  return r;
}

// Resolves the configured export and runs it. An empty setting and a name that cannot be found are
// treated alike: the given message is shown and false is returned. An exception from the export
// passes through to the caller.
bool TF_Rel_Nota_Avulsa_Certificado_Inspecao::ExecutaExportacao(const std::string& coluna, const std::string& mensagem) {
  const std::string nome = Configurada(coluna);
  TExportacaoImpressao f = nome.empty() ? nullptr : ExportacaoDoModulo(nome);
  if (!f) {
    ui::MessageDlg(mensagem, ui::TMsgDlgType::mtError, ui::mbOK);
    return false;
  }
  // The export receives a pointer to this local pointer. If it assigns to it, only the local
  // changes and the screen's handle stays intact.
  KordaCertificateForm* formulario = &handle_;
  f(&formulario);
  return true;
}

// Runs one print from query to output. The report must be open on its first row before the initial
// consignee and destination are taken, the page must be set up before the printer is opened, and
// the printer must be closed before its pages are turned into a job.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::B_VisualizaClick(ui::TComponent* Sender) {
  const int tipo = rgTipoDocumento->ItemIndex();
  if (tipo < 0) {
    ui::MessageDlg("Informe o tipo de Documento para imprimir!", ui::TMsgDlgType::mtInformation, ui::mbOK);
    return;
  }
  const std::string guia = Configurada("imprime_guia_transito");
  Q_Relatorio.Close();
  // The query form depends on the configured guide even when a certificate is being printed,
  // because the setting is read whatever the document type.
  Q_Relatorio.SQL.SetText(SqlRelatorio(guia == "ex_impressao_guia_transito_dertu"));
  Q_Relatorio.ParamByName("NOTA_SAIDA").SetAsFloat(SequencialNotaSaida);
  Q_Relatorio.Open();
  if (Q_Relatorio.IsEmpty()) {
    ui::MessageDlg("Não há produtos para imprimir!", ui::TMsgDlgType::mtError, ui::mbOK);
    throw rtl::EAbort();
  }
  Preview = Sender == B_Visualiza;
  // Taken from the first row, as the values VerificaDiversos compares with. Both flags are cleared
  // so that a second print from the same screen decides afresh.
  Consignatario_Ini = rtl::VarToStr(Coluna(Q_Relatorio, "CONSIGNATARIO"));
  Destino_Ini = rtl::VarToStr(Coluna(Q_Relatorio, "DESTINO"));
  ChecouDiversos = false;
  ImprimeDiversos = false;
  if (tipo == 0) {
    // Puts the guide's base size back before each print. Without it, a table row with -1 would
    // inherit lines or columns changed by an earlier export.
    RDprint1.TamanhoQteLinhas = 44;
    RDprint1.TamanhoQteColunas = 136;
    TConfiguracaoPagina c = ConfiguracaoGuia(guia);
    if (c.verificaComestivel) {
      // The result is kept in layout_comestivel, which the export can read as a state field. For
      // ardemo it also picks the page: 63 by 140 at 8 lines per inch when it is 1, otherwise 44 by
      // 136 at 6.
      layout_comestivel = VerificaProdutoComestivelNaoComestivel();
      if (guia == "ex_impressao_guia_transito_ardemo")
        c = layout_comestivel == 1 ? TConfiguracaoPagina{63, 140, 8, 17} : TConfiguracaoPagina{44, 136, 6, 17};
    }
    Aplica(c);
  } else {
    Aplica(ConfiguracaoCertificado(Configurada("imprime_certificado_inspecao")));
  }
  RDprint1.Abrir();
  bool executou = false;
  try {
    executou = tipo == 0 ? ExecutaExportacao("imprime_guia_transito",
                                             "Não foi possível executar a impressão da(s) guia(s) de transito!")
                         : ExecutaExportacao("imprime_certificado_inspecao",
                                             "Não foi possível executar a impressão do(s) certificado(s) sanitário!");
  } catch (...) {
    // The printer is closed on failure too, so that the next print does not find it still open;
    // then the error goes on to the caller.
    RDprint1.Fechar();
    throw;
  }
  RDprint1.Fechar();
  // No export ran, and its message has already been shown, so there is nothing to preview or
  // print.
  if (!executou) return;
  report::TextPrinterJob job(RDprint1, tipo == 0 ? "Guia de Trânsito" : "Certificado Sanitário");
  auto& p = ImpressoraAplicacao::Printer();
  if (Preview) {
    // A copy of the printer's settings, so directing this job to the screen does not change where
    // later jobs go.
    report::PrintSettings s = p.Configuracao();
    s.device = "Screen";
    report::Print(job, s);
  } else {
    p.Imprime(job);
  }
}

// ---- The data blocks. Each column is counted from Col; "comp17" unless the date line. ----

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeBloco(int edicao) {
  // Positions by edition: 0 the certificate (other billing method), 1 the certificate ("METODO_C"),
  // 2/3 the Wiltam guide, 4 Brevona, 5 the Yorfen certificate, 6 the Yorfen guide, 7 Lambrec.
  const bool metodoC = U_KORDA::ValorConfiguracao("calculo_faturamento").AsString() == "METODO_C";
  const report::TTipoFonte c17{report::TFonte::comp17}, normal{report::TFonte::normal};
  // Shifts each column by the screen's Col, which an export can change to move the whole block
  // sideways.
  auto imp = [&](int l, int c, const std::string& t, const report::TTipoFonte& f) { RDprint1.ImpF(l, Col + c, t, f); };
  // Without a parameter row the company counts as not printing the data, and the block takes the
  // shorter wording below.
  const bool dados = !Q_Verifica_Imprime_Dados.IsEmpty() &&
                     Q_Verifica_Imprime_Dados.FieldByName("IMPRIME_DADOS_CERTIFICADO")->AsInteger() == 1;
  struct Pos {
    int l, c;
  };
  struct Bloco {
    // The rows of kBlocos fill these members by position, so a member added or moved here means
    // changing all eight rows in the same place.
    Pos notas, serie, peso, qtde, graus, ponto, remetente, embarcador, cidade, empresa, firma, consig, diversosConsig,
        inspecao, inspecaoEmpresa, transporte, rodoviario, destino, diversosDestino, hora, lacre, vias, dia, mes, ano;
    bool totais, anoCurto, cidadeData;
  };
  // A position with row 0 is not printed by that edition.
  static const Bloco kBlocos[] = {
      {{23, 32}, {23, 60}, {23, 76}, {23, 97}, {23, 113}, {0, 0}, {0, 0}, {0, 0}, {26, 37}, {26, 103}, {27, 33},
       {26, 95}, {27, 103}, {28, 47}, {28, 103}, {29, 35}, {29, 39}, {29, 96}, {29, 96}, {30, 47}, {30, 100},
       {31, 87}, {34, 94}, {34, 106}, {34, 135}, true, false, false},
      {{23, 24}, {23, 44}, {23, 66}, {23, 87}, {23, 103}, {26, 31}, {26, 95}, {28, 97}, {26, 37}, {26, 103}, {27, 25},
       {27, 99}, {27, 89}, {28, 47}, {28, 103}, {29, 28}, {29, 39}, {29, 92}, {29, 96}, {30, 38}, {30, 89},
       {31, 79}, {34, 87}, {34, 97}, {34, 122}, true, false, false},
      {{23, 32}, {23, 60}, {23, 76}, {23, 97}, {23, 113}, {0, 0}, {0, 0}, {0, 0}, {26, 37}, {26, 103}, {27, 33},
       {26, 95}, {27, 103}, {28, 47}, {28, 103}, {29, 35}, {29, 39}, {29, 96}, {29, 96}, {30, 47}, {30, 100},
       {31, 87}, {32, 94}, {32, 106}, {32, 135}, true, false, false},
      {{23, 24}, {23, 44}, {23, 66}, {23, 87}, {23, 103}, {25, 31}, {25, 95}, {28, 97}, {26, 37}, {26, 103}, {27, 25},
       {27, 99}, {27, 89}, {28, 47}, {28, 103}, {29, 28}, {29, 39}, {29, 92}, {29, 96}, {30, 38}, {30, 89},
       {31, 79}, {32, 87}, {32, 97}, {32, 122}, true, false, true},
      {{23, 24}, {23, 44}, {23, 66}, {23, 87}, {23, 103}, {25, 31}, {25, 95}, {28, 97}, {26, 37}, {26, 103}, {27, 25},
       {27, 99}, {27, 89}, {28, 47}, {28, 103}, {29, 28}, {29, 39}, {29, 92}, {29, 96}, {30, 38}, {30, 89},
       {31, 79}, {32, 87}, {32, 97}, {32, 122}, true, true, true},
      {{38, 20}, {38, 60}, {38, 76}, {0, 0}, {40, 20}, {42, 20}, {42, 90}, {44, 90}, {0, 0}, {0, 0}, {0, 0},
       {44, 20}, {44, 20}, {46, 20}, {46, 90}, {48, 20}, {48, 20}, {48, 90}, {48, 90}, {49, 20}, {49, 60},
       {49, 110}, {51, 90}, {51, 100}, {51, 125}, false, false, true},
      {{38, 20}, {38, 60}, {38, 76}, {0, 0}, {40, 20}, {42, 20}, {42, 90}, {44, 90}, {0, 0}, {0, 0}, {0, 0},
       {44, 20}, {44, 20}, {46, 20}, {46, 90}, {48, 20}, {48, 20}, {48, 90}, {48, 90}, {49, 20}, {49, 60},
       {49, 110}, {51, 90}, {51, 100}, {51, 125}, false, false, true},
      {{24, 20}, {24, 60}, {24, 76}, {24, 97}, {24, 113}, {26, 20}, {26, 90}, {27, 90}, {0, 0}, {0, 0}, {28, 20},
       {29, 20}, {29, 20}, {30, 20}, {30, 90}, {31, 20}, {31, 20}, {31, 90}, {31, 90}, {32, 20}, {32, 60},
       {33, 110}, {35, 90}, {35, 100}, {35, 125}, true, false, false},
  };
  // The index is not checked; it must be 0 to 7, which the ImprimeTotais methods below respect.
  const Bloco& b = kBlocos[edicao];
  // Row 0 marks a field the edition lacks, so the calls below can be made without asking which
  // edition is printing.
  auto em = [&](const Pos& p, const std::string& t, const report::TTipoFonte& f) {
    if (p.l > 0) imp(p.l, p.c, t, f);
  };
  auto col = [&](const char* nome) { return rtl::VarToStr(Coluna(Q_Relatorio, nome)); };
  auto num = [&](const char* nome) {
    rtl::Variant v = Coluna(Q_Relatorio, nome);
    return v.IsNullOrEmpty() ? 0.0 : v.AsFloat();
  };
  em(b.notas, col("NOTAS"), c17);
  em(b.serie, edSerie->Text(), c17);
  // Editions 5 and 6 have totais false and print the weight without the quantity.
  if (b.totais) {
    em(b.peso, U_Utilitarios::AlinhaDireita(rtl::FormatFloat(",0.000", num("PESO_TOTAL")), 15), c17);
    em(b.qtde, U_Utilitarios::AlinhaDireita(rtl::FormatFloat(",0.00", num("QUANTIDADE_TOTAL")), 10), c17);
  } else {
    em(b.peso, U_Utilitarios::AlinhaDireita(rtl::FormatFloat(",0.000", num("PESO_TOTAL")), 15), c17);
  }
  em(b.graus, edGrau1->Text() + " " + edGrau2->Text(), c17);
  // Editions 0 and 2 are left out; their positions for these three fields are row 0 anyway.
  const bool segundo = edicao == 1 || edicao == 3 || edicao == 4 || edicao >= 5;
  if (segundo || edicao == 7) {
    em(b.ponto, col("PONTO_EMBARQUE"), c17);
    em(b.remetente, col("REMETENTE"), c17);
    em(b.embarcador, col("EMBARCADOR"), c17);
  }
  if (dados && edicao <= 4) {
    em(b.cidade, col("CIDADE"), c17);
    em(b.empresa, col("REMETENTE"), c17);
  }
  if (edicao <= 4) em(b.firma, "WILTAM", c17);
  if (edicao == 7) em(b.firma, "FRIGORIFICO LAMBREC - S.I.F. 4567", c17);
  // The two positions can differ: edition 1 puts "DIVERSOS" at column 89 and a single consignee's
  // name at column 99.
  if (ImprimeDiversos) em(b.diversosConsig, "DIVERSOS", c17);
  else em(b.consig, Consignatario_Ini, c17);
  // With the company's data enabled, the inspection line shows the SIF number and the company
  // name, and the transport gets the "Rodoviário - " prefix at its own position. Otherwise the
  // typed establishment of origin stands beside the SIF, and the transport is printed as typed.
  if (dados) {
    em(b.inspecao, "S.I.F. Nº " + EdtSif->Text(), c17);
    em(b.inspecaoEmpresa, col("REMETENTE"), c17);
    em(b.rodoviario, "Rodoviário - " + edMeioTransporte->Text(), c17);
  } else {
    em(b.inspecao, edtEstabelecimentoOrigem->Text() + " - S.I.F " + EdtSif->Text(), c17);
    em(b.transporte, edMeioTransporte->Text(), c17);
  }
  if (ImprimeDiversos) em(b.diversosDestino, "DIVERSOS", c17);
  else em(b.destino, col("DESTINO"), c17);
  int h = 0, m = 0;
  // An incomplete time prints nothing. The values are padded to two digits, so 7 and 5 come out as
  // "07:05".
  if (std::sscanf(edHoraLacre->Text().c_str(), "%d:%d", &h, &m) == 2) {
    char hora[8];
    std::snprintf(hora, sizeof hora, "%02d:%02d", h, m);
    em(b.hora, hora, c17);
  }
  em(b.lacre, edNumeroLacre->Text(), c17);
  em(b.vias, rtl::FormatFloat("00", edVias->Value()), c17);
  rtl::Variant d = Coluna(Q_Relatorio, "DATA_EMISSAO");
  // The wiltam form of the query has no issue date, so those documents carry the server's date.
  const rtl::TDateTime data = d.IsNullOrEmpty() ? U_KORDA::DataHoraServidor() : d.AsDateTime();
  // Editions 5 and 6 print the city before the date in all cases; the method test matters for
  // edition 4, since edition 3 is chosen only under "METODO_C". The city takes 24 columns and the
  // comma one, so the text ends right before the day: with the day at column 87 it starts at 62
  // and the comma falls on 86.
  if (b.cidadeData && (edicao >= 5 || metodoC))
    imp(b.dia.l, b.dia.c - 25, U_Utilitarios::AlinhaDireita(col("CIDADE"), 24) + ",", normal);
  em(b.dia, rtl::FormatDateTime("DD", data), normal);
  int ano = 0, mes = 0, dia = 0;
  rtl::DecodeDate(data, ano, mes, dia);
  em(b.mes, U_KORDA::NomeMes(static_cast<unsigned char>(mes)), normal);
  // Edition 4 prints two digits, 2031 as "31"; the others print all four.
  em(b.ano, rtl::FormatDateTime(b.anoCurto ? "YY" : "YYYY", data), normal);
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisCertificadoSanitario() {
  // The billing method selects between two sets of positions for the same certificate; the Wiltam
  // guide below does likewise with 3 and 2.
  ImprimeBloco(U_KORDA::ValorConfiguracao("calculo_faturamento").AsString() == "METODO_C" ? 1 : 0);
}
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoWiltam() {
  ImprimeBloco(U_KORDA::ValorConfiguracao("calculo_faturamento").AsString() == "METODO_C" ? 3 : 2);
}
// This edition and the three below have one set of positions each, whatever the billing method.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoWiltamBrevona() { ImprimeBloco(4); }
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisCertificadoSanitarioYorfen() { ImprimeBloco(5); }
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoYorfen() { ImprimeBloco(6); }
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoLambrec() { ImprimeBloco(7); }

}  // namespace U_Rel_Nota_Avulsa_Certificado_Inspecao
