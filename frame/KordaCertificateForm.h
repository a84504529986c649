#ifndef KORDA_CERTIFICATE_FORM_H
#define KORDA_CERTIFICATE_FORM_H
/* The C contract of the host's certificate form, part of the module's host interface
   (module/KordaHostApi.h includes it). It lives in the frame so that the certificate routines,
   which sit below the module's exports, can include it. */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The host's certificate form (transit guide or sanitary certificate of one plant edition),
   on whose text printer the print exports write. The host opens the print job before the call
   and closes it afterwards. */
typedef struct KordaCertificateForm KordaCertificateForm;
typedef struct KordaCertificateFormOps {
  uint32_t api_version;
  /* Value of a named field of the form as text ("" when the form has no such field). */
  const char* (*field)(KordaCertificateForm* form, const char* name);
  /* Writes text at a row and column of the current page (style: 0 normal, 1 bold, 2 condensed). */
  void (*print_text)(KordaCertificateForm* form, int row, int column, const char* text, int style);
  /* Starts a new page. */
  void (*new_page)(KordaCertificateForm* form);
} KordaCertificateFormOps;
struct KordaCertificateForm {
  const KordaCertificateFormOps* ops;
  void* host; /* the host's own form object */
};

/* ==== Certificate form contract, version 2  ====
   A form whose ops->api_version is KORDA_CERTIFICATE_FORM_VERSION hands the module a
   KordaCertificateFormOps2 (its first member is the version-1 table). Every call answers 0 when
   it worked; otherwise last_error(form) tells what failed (an unknown component, field, query or
   column, a database error), and the module raises that text. Texts are UTF-8, valid until the
   next call on the same form. Components are named as on the host's form: edits and memos
   ("edit_notas", "Memo1"), check boxes ("CheckBox2"), the radio group ("AdrockRadioGroup1"), the
   date and time editors ("edit_data_emissao", "AdrockDateTimeEdit3"), the queries ("Q_Empresa",
   "Q_RelatorioFrig", "Q_Pedidos", "Q_Verifica_Imprime_Dados", "Q_SIF"), the orders grid
   ("DBGrid2") and the text printers ("RDprint1", "RDprint2"). */
#define KORDA_CERTIFICATE_FORM_VERSION 2u

/* A value: a plain field, a query column or a grid cell. */
enum { KORDA_VALUE_NULL = 0, KORDA_VALUE_NUMBER = 1, KORDA_VALUE_TEXT = 2, KORDA_VALUE_DATE = 3 };
typedef struct KordaValue {
  int kind;         /* KORDA_VALUE_* */
  double number;    /* NUMBER (booleans 0/1), and DATE as days since 1899-12-30 */
  const char* text; /* TEXT */
} KordaValue;

/* Query operations. */
enum { KORDA_QUERY_OPEN = 0, KORDA_QUERY_CLOSE = 1, KORDA_QUERY_FIRST = 2, KORDA_QUERY_NEXT = 3 };
/* Page properties of a text printer; pitches and spacing by their index:
   LPP 0 six lines per inch, 1 eight; PITCH 0 5cpp, 1 10cpp, 2 12cpp, 3 17cpp, 4 20cpp, 5 15cpp. */
enum { KORDA_PRINTER_LINES = 0, KORDA_PRINTER_COLUMNS = 1, KORDA_PRINTER_LPP = 2, KORDA_PRINTER_PITCH = 3 };
/* Font attributes of a printed text, one bit each (an empty set prints in the job's default). */
enum {
  KORDA_FONT_BOLD = 1 << 0,
  KORDA_FONT_ITALIC = 1 << 1,
  KORDA_FONT_UNDERLINE = 1 << 2,
  KORDA_FONT_EXPANDED = 1 << 3,
  KORDA_FONT_NORMAL = 1 << 4,
  KORDA_FONT_COMP12 = 1 << 5,
  KORDA_FONT_COMP17 = 1 << 6,
  KORDA_FONT_COMP20 = 1 << 7,
  KORDA_FONT_COMP15 = 1 << 8
};

typedef struct KordaCertificateFormOps2 {
  KordaCertificateFormOps base; /* base.api_version = KORDA_CERTIFICATE_FORM_VERSION */
  const char* (*last_error)(KordaCertificateForm* form);
  /* Edits and memos: their text. */
  int (*text)(KordaCertificateForm* form, const char* component, const char** out);
  /* Check boxes: 1 when ticked. */
  int (*checked)(KordaCertificateForm* form, const char* component, int* out);
  /* Radio groups: the selected item's index (-1 for none). */
  int (*item_index)(KordaCertificateForm* form, const char* component, int* out);
  /* Date and time editors: their value (days since 1899-12-30; 0 when empty). */
  int (*date_time)(KordaCertificateForm* form, const char* component, double* out);
  /* Plain fields of the form, read and written back. */
  int (*get_field)(KordaCertificateForm* form, const char* name, KordaValue* out);
  int (*set_field)(KordaCertificateForm* form, const char* name, const KordaValue* value);
  /* Queries: open, close, first, next; end test; a column of the current row by name. */
  int (*query_op)(KordaCertificateForm* form, const char* query, int op);
  int (*query_eof)(KordaCertificateForm* form, const char* query, int* out);
  int (*query_field)(KordaCertificateForm* form, const char* query, const char* column, KordaValue* out);
  /* Replaces a query's statement (the query is closed). */
  int (*query_set_sql)(KordaCertificateForm* form, const char* query, const char* sql);
  /* A grid's selected rows: their count, and a column of the i-th (from 0). */
  int (*grid_selected_count)(KordaCertificateForm* form, const char* grid, int* out);
  int (*grid_selected_field)(KordaCertificateForm* form, const char* grid, int index, const char* column,
                             KordaValue* out);
  /* Text printers: print at a row and column with fonts (KORDA_FONT_* bits), start a new page,
     read and set page properties (KORDA_PRINTER_*). */
  int (*printer_print)(KordaCertificateForm* form, const char* printer, int row, int column, const char* text,
                       unsigned fonts);
  int (*printer_new_page)(KordaCertificateForm* form, const char* printer);
  int (*printer_get)(KordaCertificateForm* form, const char* printer, int property, int* out);
  int (*printer_set)(KordaCertificateForm* form, const char* printer, int property, int value);
} KordaCertificateFormOps2;
/* ==== The stand-alone certificate form (TF_CertificadoInspecaoAvulsa) ====
   The stand-alone exports (ex_impressao_certificado_sanitario_avulso_tolvane and the stand-alone
   transit guide) get the host's stand-alone form through the same handle and version-2 table. Its
   components, named as on the host's screen, with the screen's labels:
     edits (text):  "Edit1" Marca ou Letreiro, "Edit2" Consignatário, "Edit3" Meio de Transporte,
                    "Edit4" Destino, "Edit5" Hora de Lacração do veículo (as typed), "Edit6" Nº do
                    Lacre, "Edit7" Quantidade de via(s) (as typed), "Edit8" Nota Fiscal Nº,
                    "Edit9" Série, "Edit10" Graus, "Edit11" the temperature's unit, "Edit12" Ponto de
                    Embarque, "Edit13" Remetente, "Edit14" Estabelecimento de Origem, "Edit15"
                    Embarcador;
     memo (text):   "Memo1" Observação (lines joined by CR LF);
     query:         "Q_Certificado_Avulsa", the product grid typed by the user, open before the
                    call: one row per product, columns DESCRICAO (text), PESO and VOLUME (numbers)
                    and NATUREZA (text);
     text printer:  "RDprint1", its job opened by the host before the call and ended after it.
   The form has no plain fields, check boxes, radio groups, date editors or grids: asking for any
   other component fails through last_error. */
/* ==== end of the certificate form contract ==== */

#ifdef __cplusplus
}
#endif

#endif /* KORDA_CERTIFICATE_FORM_H */
