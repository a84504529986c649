#pragma once
// U_KORDA: the module's shared routines: session facts, configuration and one-field look-ups,
// sequences, IN-lists, audit log, message translation, rights, SQL markers, tax and product facts,
// the e-document return records, the shell/file/PDF/grid-export routines and a few text routines.
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

namespace ui {
class TDBGrid;
}

namespace U_KORDA {

// ---- E-document return records ----

// One document's result as the tax authority or the document server answered it.
struct TRetornoManager {
  double id_documento = 0;
  std::string recibo, protocolo, chaveAcesso, digitoChaveAcesso, formaEmissao, modeloDocumento, codigoRetorno,
      descricaoRetorno, situacao, descricaoSituacao, eMailEnviado, destinatariosEmail, descricaoFormaEmissao,
      dataCancelamento, dataAutorizacao, numero_documento, serie_documento, protocoloCancelamento, xmlDestinatario,
      dataEncerramento, protocoloEncerramento, retorno_completo;
  bool EPEC = false;
  // The whole answer, one line per answer line; a copy of the record shares the same list.
  std::shared_ptr<rtl::TStringList> XML;
};
using TArrayRetornoSefaz = std::vector<TRetornoManager>;

// The result of a receipt query for a batch.
struct TRetornoRecibo {
  std::string nRec, cStat, xMotivo, cUF, dhRecbto;
  // One entry per document of the batch, in the answer's order.
  TArrayRetornoSefaz protNFe;
};

// One registered event.
struct TRecEvento {
  std::string evento, codigoEvento, protocolo, situacao, retorno, data;
};
using TAEventos = std::vector<TRecEvento>;

// An event list and the whole answer (shared by copies).
struct TRetEventos {
  TAEventos Eventos;
  std::shared_ptr<rtl::TStringList> Xml;
};

// ---- Session and company ----

// The database server's current date and time.
rtl::TDateTime DataHoraServidor();
// The database user of the session.
std::string UsuarioAtual();
// The session's current company (an integer, Null when none is set).
rtl::Variant EmpresaAtual();
// The company's name in upper case; "<Todas>" for a code of 0 or below (no database access).
std::string NomeEmpresa(double empresa);
// The current company's logo as the stored bitmap bytes; empty when there is none or it is not a
// bitmap (never raises).
std::string LogotipoEmpresa();
// The company's line of business; empty when the company does not exist.
std::string RamoAtividadeEmpresa(double empresa);
// The database's name (upper case).
std::string NomeBancoDados();

// ---- Configuration and generic look-up ----

// The value of a column of the one configuration row; Null when the table has no row. The column
// name comes from the module's code and must be a plain identifier.
rtl::Variant ValorConfiguracao(const std::string& coluna);
// The first column of the first row of "SELECT field FROM table WHERE keyField = :1 [AND (condition)]",
// the key bound as text; Null when no row. Table and key field must be plain (optionally qualified,
// aliased, comma-separated for tables) identifiers from the module's code; the field may be an
// aggregate or function of the table's columns ("COUNT(1)", "SUM(Peso)"), checked token by token.
rtl::Variant BuscaValorCampo(const std::string& tabela, const std::string& campo, const std::string& campoChave,
                             const std::string& condicao, const rtl::Variant& valorChave);

// ---- Sequences ----

// The next value of a sequence; any failure raises "Sequence X não existe!".
double ProximoSequencial(const std::string& sequence);

// ---- Temporary IN-lists ----

// Empties the IN-list of a key.
void LimpaClausulaIn(int chave);
// Adds a value to the IN-list of a key: numbers go to NUMERO, dates to DATA, texts to CARACTER;
// any other kind raises "Tipo de dado inválido!" before anything runs.
void InsereClausulaIn(int chave, const rtl::Variant& valor);

// ---- Audit log ----

// The audit-log gate: opened when a list screen is created; nothing closes it.
extern bool LogAuditoriaLiberado;
// Writes one audit row (user, time, form, action, observation) when "ativa_log_auditoria" is 0,
// the user is not KORDA and the gate is open. The row is written and committed on a connection of
// its own, so the caller's pending work is neither committed nor rolled back with it; database
// errors of the write are swallowed.
void GravaLogAuditoria(const std::string& observacao, const std::string& acao, const std::string& form);

// ---- Messages and rights ----

// The database's translation of a message; the message itself when there is none.
std::string TraduzMensagemErro(const std::string& mensagem);
// True when the current user may perform the action on the form (denied only by a row of
// KORDA.PERMISSAO_USUARIO with PERMITE = 0; the schema owner may do everything).
bool VerificaPermissao(const std::string& acao, const std::string& form);
// Warns and ends the operation with a silent abort when the user may not issue CT-e.
void VerificaPermissaoCTe();

// ---- Dataset routines ----

// True when the query's current record has real changes.
bool DataSetModificado(db::TQuery* query);
// Switches the optional blocks of the query's SQL marked with each name on (ativar) or off.
void AlternaMarcadoresSQL(db::TQuery& query, const std::vector<std::string>& marcadores, bool ativar);
// The same on an SQL text (lines separated by CR LF).
std::string AlternaMarcadores(std::string sql, const std::vector<std::string>& marcadores, bool ativar);

// ---- Tax, product and customer look-ups ----

// The region code of the customer's state; empty when unknown.
std::string RegiaoCliente(double cliente);
// True for a monophasic ICMS situation whose code ends in 02, 15, 53 or 61 (at least 3 characters).
bool CSTMonofasica(const std::string& cst);
// The product's monophasic taxation (0 when none).
int TributacaoMonofasicaProduto(const std::string& tipo, double sequencialProduto);
// The taxable unit of the product's fiscal classification; empty when none.
std::string UnidadeTributavelProduto(double sequencialProduto);
// The fuel's ad-rem ICMS and blend index valid at the entry date (both 0 when none).
void DadosCombustivel(double codigoMaterial, rtl::TDateTime dataEntrada, double& adremIcms, double& indiceMistura);
// True when an integration API whose name contains the given one, with a URL, has the resource.
bool RecursoIntegracaoExiste(const std::string& nomeApi, const std::string& nomeRecurso);

// ---- Shell, file, PDF and grid export ----

// Opens an existing file with its associated program; false when the file does not exist.
bool AbreArquivo(const std::string& arquivo);
// Prints an existing file on the default printer; false when the file does not exist.
bool ImprimeArquivo(const std::string& arquivo);
// Runs a program with its parameters and waits for it; false when it could not be started.
bool ExecutaComoAdministrador(const std::string& programa, const std::string& parametros);
// Registers (or unregisters) a library that exports "DllRegisterServer" with the registration tool;
// tells the outcome when notify is set and always tells a failure.
void RegistraDLL(const std::string& regsvr32, const std::string& biblioteca, bool registrar, bool notificar);
// The system's program directory.
std::string DiretorioSistema();
// The path of a special folder by its Windows CSIDL number; empty when the platform has none.
std::string PastaEspecial(int csidl);
// The common application-data folder.
std::string PastaDadosComuns();
// True when the library can be loaded (it is unloaded again).
bool BibliotecaCarregavel(const std::string& biblioteca);
// Makes the system directory current and answers the registration tool's path there, or empty.
std::string CaminhoRegsvr32();
// Copies the PDF merge component's files to the common data folder and registers them.
void InstalaBibliotecaPDF(bool notificar);
// The text with each of " * / : < > ? \ | replaced by "-".
std::string NomeArquivoValido(const std::string& texto);
// Merges the PDF files, in order, into the temporary folder under the given name; answers its path.
std::string UneArquivosPDF(const std::vector<std::string>& arquivos, const std::string& nomeSaida);
// Asks for the file to export a grid to (xlsx or xls), confirming an overwrite; empty when cancelled.
std::string EscolheArquivoExportacao();
// Exports every row of the grid to an Excel file the user chooses.
void ExportaGridExcel(ui::TDBGrid& grid);

// ---- Text and variant routines ----

// The month's name (1-12).
std::string NomeMes(unsigned char mes);
// Every occurrence of `de` replaced by `para`, left to right, case-sensitive; an empty `de` changes nothing.
std::string SubstituiTexto(const std::string& texto, const std::string& de, const std::string& para);
// The lines, each trimmed, joined by single blanks (an empty line adds one more blank).
std::string JuntaLinhas(const std::string& texto);
// The value chosen by the condition (converted to a Boolean; Null raises the conversion error).
rtl::Variant Se(const rtl::Variant& condicao, const rtl::Variant& seVerdadeiro, const rtl::Variant& seFalso);
// The text without CR and LF, cut at each of the separator characters.
std::vector<std::string> SeparaLinhas(const std::string& texto, const std::string& separadores);

}  // namespace U_KORDA
