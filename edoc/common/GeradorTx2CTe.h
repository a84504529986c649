#pragma once
// The CT-e (model 57) TX2 text built from the ERP database: the main group of the CT-e's modal
// version ("4.00", "3.00" or an older layout) and its repeated groups (documents, value components,
// cargo, insurance, previous documents, multimodal documents, complemented CT-e with their
// components, toll vouchers, vehicles and drivers), and the check of a CT-e's vehicles and ICMS
// before it is sent. Both manager screens build each CT-e they send with it; it needs no screen.
#include <string>
#include <vector>

#include "edoc/common/ConsultasTx2CTe.h"
#include "edoc/common/EdocTypes.h"
#include "edoc/common/GruposTx2.h"
#include "edoc/common/ResponsavelTecnico.h"
#include "platform/rtl/StringList.h"

namespace db {
class TQuery;
}

namespace Edoc {

class TLogProgresso;

// What the builder reads from the CT-e component's settings.
using IConfiguracaoTx2CTe = IConfiguracaoResponsavelTecnico;

// How the screen that calls the builder is set up.
struct TOpcoesTx2CTe {
  // The document-server screen: the text ends with the parties' billing addresses
  // ("emaildestinatario=").
  bool modoServidor = false;
};

class TGeradorTx2CTe {
 public:
  // `alias` names the database connection the queries run on ("Data_Base" in the screens).
  TGeradorTx2CTe(std::string alias, const IConfiguracaoTx2CTe& configuracao, TLogProgresso& log,
                 TOpcoesTx2CTe opcoes = {});

  // Builds the text of documento.id_cte into a new documento.CTe, replaces documento.chave_acesso
  // with the key of the main group and stores the text with the CT-e (a failed store is logged in
  // red, the text stays). Raises rtl::Exception "Atenção! A Chave de acesso não foi gerada
  // corretamente!" when the CT-e gives no key (no row for its version block, no company
  // parameters); a database error of a group propagates. Nothing is stored then.
  void gerarTx2CTe(TCTe& documento);
  // The check before a send: logs every finding on the CT-e's vehicles (a capacity of more than six
  // characters, a plate or owner state that is no state) and on the ICMS values of its own version
  // block, naming `identificacao` (the key, or the number in a server batch). A CT-e without
  // vehicles gets a black warning only. False when any red finding was logged; `achados` (when
  // given) receives the red findings' texts.
  bool validarCTe(const std::string& identificacao, double idCte, std::vector<std::string>* achados = nullptr);
  // What a send builds: the text of a CT-e that passes validarCTe, appended to `lote` (whose
  // header the caller wrote). A CT-e with findings is not built and nothing is appended: false.
  bool montarTx2EnvioCTe(TCTe& documento, const std::string& identificacao, rtl::TStringList& lote);

  // The repeated groups, each appended to documento.CTe from its own query.
  void incluirDocumentosCTe(TCTe& documento);
  void incluirComponentesCTe(TCTe& documento);
  void incluirCargaCTe(TCTe& documento);
  void incluirSeguroCTe(TCTe& documento);
  void incluirDocumentoAnteriorCTe(TCTe& documento);
  void incluirMultimodalCTe(TCTe& documento);
  void incluirComplementosCTe(TCTe& documento);
  void incluirComponentesComplementoCTe(TCTe& documento, double idComplemento);
  void incluirValePedagioCTe(TCTe& documento);
  void incluirVeiculosCTe(TCTe& documento);
  void incluirMotoristasCTe(TCTe& documento);
  // Stores the text with the CT-e; a failure is logged in red and the text is still used (false).
  bool gravarTx2CTe(const TCTe& documento);

 private:
  // What the main group of a CT-e needs first: whether it exists, its version block, its hash.
  struct TCabecalho {
    bool existe = false;
    sql::TBlocoCTe bloco = sql::TBlocoCTe::anterior;
    std::string hash;
  };
  TCabecalho cabecalhoDoCTe(double idCte);
  db::TQuery* abrirCabecalho(double idCte, const TCabecalho& cabecalho);
  void adicionarEmailTx2CTe(TCTe& documento);

  std::string alias_;
  const IConfiguracaoTx2CTe& configuracao_;
  TLogProgresso& log_;
  TOpcoesTx2CTe opcoes_;
  TConsultasTx2 consultas_;
};

}  // namespace Edoc
