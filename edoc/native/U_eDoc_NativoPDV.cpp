// The emission mode of the points of sale: the mode every active terminal of a company takes when
// one goes into or out of contingency, and the log of the change. The caller's texts travel as
// bound parameters.
#include "edoc/native/U_eDoc_Nativo.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"

namespace U_eDoc_Nativo {

namespace {

// The first n characters of a UTF-8 text (never a character cut in two).
std::string Inicio(const std::string& s, std::size_t n) {
  // Works from the lead byte of each character, whose range tells its length in bytes, so n counts
  // characters and not bytes. For "Emissão" and n = 6, five one-byte letters and the two bytes of
  // "ã" put i at 7, and the result is "Emissã".
  std::size_t i = 0;
  for (std::size_t c = 0; i < s.size(); ++c) {
    if (c == n) break;
    const unsigned char b = static_cast<unsigned char>(s[i]);
    i += b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  }
  // The step can pass the end when the last character is incomplete, hence the min. A text of n
  // characters or fewer comes back whole.
  return s.substr(0, std::min(i, s.size()));
}

}  // namespace

void TF_eDoc_Nativo::AtualizarTipoEmissaoPDVs(int TipoEmissao, Edoc::TTipoConexao, rtl::TDateTime Data_Contingencia,
                                              const std::string& Motivo_Contingencia, int Codigo_Empresa) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(
      "BEGIN\n"
      "  UPDATE KORDA_PDV.PDV SET TIPO_EMISSAO = :tipo_emissao,\n"
      "         CONTINGENCIA_DATA = KORDA_PDV.FORMAT_DATE_PDV(:data_contingencia),\n"
      "         CONTINGENCIA_MOTIVO = :motivo\n"
      "   WHERE CODIGO_EMPRESA = :codigo_empresa AND ATIVO = 1;\n"
      "  COMMIT;\n"
      "END;");
  q.ParamByName("tipo_emissao").SetAsInteger(TipoEmissao);
  // A zero or negative date means there is no contingency date, so an empty text is sent instead
  // of a date around 1899. In this mask "nn" is minutes, since "mm" is the month.
  q.ParamByName("data_contingencia")
      .SetAsString(Data_Contingencia <= 0 ? std::string() : rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", Data_Contingencia));
  q.ParamByName("motivo").SetAsString(Motivo_Contingencia);
  q.ParamByName("codigo_empresa").SetAsInteger(Codigo_Empresa);
  q.ExecSQL();
}

void TF_eDoc_Nativo::InserirLogTipoEmissao(const std::string& Motivo, const std::string& Usuario, Edoc::TTipoConexao,
                                           const std::string& ContingenciaForma, int CodigoEmpresa, double IdUsuario,
                                           int TipoEmissao, double SequencialPDV) {
  const std::string numero = rtl::FormatFloat("0", SequencialPDV);
  db::TQuery q("Data_Base");
  // Adds one log row for each active ONLINE terminal of the company, a narrower set than the
  // update touches. The date is read from the terminal's own row, so a log written before
  // AtualizarTipoEmissaoPDVs would carry the date stored earlier.
  q.SQL.SetText(
      "BEGIN\n"
      "  INSERT INTO KORDA_PDV.PDV_LOG_TIPO_EMISSAO (ID_PDV_LOG_TIPO_EMISSAO, SEQUENCIAL_PDV, DATA, MOTIVO,\n"
      "         TIPO_EMISSAO, USUARIO, ID_USUARIO, CONTINGENCIA_FORMA)\n"
      "  SELECT KORDA_PDV.SQ_PDV_LOG_TIPO_EMISSAO.NEXTVAL, P.SEQUENCIAL_PDV, NVL(P.CONTINGENCIA_DATA, SYSDATE),\n"
      "         CASE WHEN P.SEQUENCIAL_PDV = :sequencial_pdv THEN :motivo ELSE :motivo_outros END,\n"
      "         :tipo_emissao, :usuario, :id_usuario, :contingencia_forma\n"
      "    FROM KORDA_PDV.PDV P\n"
      "   WHERE P.CODIGO_EMPRESA = :codigo_empresa AND P.ATIVO = 1 AND P.MODO_INTEGRACAO = 'ONLINE';\n"
      "  COMMIT;\n"
      "END;");
  q.ParamByName("sequencial_pdv").SetAsFloat(SequencialPDV);
  q.ParamByName("motivo").SetAsString(Motivo);
  // The terminal that made the change keeps the bare reason; the others get this text naming it.
  // With number 12 the prefix takes 44 characters, which leaves 212 of the 256 for the reason.
  q.ParamByName("motivo_outros").SetAsString(Inicio("Tipo Emissão Alterado pelo PDV:  " + numero + " Motivo: " + Motivo, 256));
  q.ParamByName("tipo_emissao").SetAsInteger(TipoEmissao);
  q.ParamByName("usuario").SetAsString(Usuario);
  q.ParamByName("id_usuario").SetAsFloat(IdUsuario);
  q.ParamByName("contingencia_forma").SetAsString(ContingenciaForma);
  q.ParamByName("codigo_empresa").SetAsInteger(CodigoEmpresa);
  q.ExecSQL();
}

}  // namespace U_eDoc_Nativo
