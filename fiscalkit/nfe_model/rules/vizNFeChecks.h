#pragma once
// The checks that the NF-e rule classes and the NFC-e rule tables share: each reads the fields it
// is given through the rule's field reader and answers true when the document fails. The rule
// that calls it raises its own failure (its exception, code, message and field), so the same
// check serves rules whose rejections differ.
#include <functional>
#include <string>

namespace vizNFeModel::checks {

// The text of a field at its group's current record, by the field's name.
using TLeitorCampo = std::function<const std::string&(const std::string&)>;

// The municipality code of the field is not a valid one (check digit, known code).
bool MunicipioInvalido(const TLeitorCampo& t, const char* aMun);
// The municipality code's first two digits differ from the state code in aCodigoUF.
bool MunicipioForaDoCodigoUF(const TLeitorCampo& t, const char* aMun, const char* aCodigoUF);
// The municipality code of the field is given and is not a valid one.
bool MunicipioInformadoInvalido(const TLeitorCampo& t, const char* aMun);
// The place is in Brazil (the state abbreviation in aUF is not "EX") and the municipality code's
// first two digits differ from that state's code.
bool MunicipioForaDaSiglaUF(const TLeitorCampo& t, const char* aMun, const char* aUF);
// The place is abroad ("EX") and its municipality is not 9999999.
bool ExteriorSemMunicipio9999999(const TLeitorCampo& t, const char* aUF, const char* aMun);
// The state is given, is not "EX" (in any case), and the municipality code is not a valid one.
bool MunicipioDoLocalInvalido(const TLeitorCampo& t, const char* aUF, const char* aMun);

// Whether the text "NULL" (in any case) stands for an absent identification.
enum class TNuloAusente { Nao, Sim };
// The CNPJ / CPF of the field is given and its check digits are wrong.
bool CNPJInvalido(const TLeitorCampo& t, const char* aCampo, TNuloAusente aNulo);
bool CPFInvalido(const TLeitorCampo& t, const char* aCampo, TNuloAusente aNulo);

// The field is empty.
bool CampoAusente(const TLeitorCampo& t, const char* aCampo);
// A document issued by the tax authority (procEmi_B26 1 or 2) with an emission type other than 1.
bool AvulsaComEmissaoNaoNormal(const TLeitorCampo& t);
// An incoming document (tpNF_B11 0) whose item has an outgoing CFOP (first digit 5, 6 or 7).
bool CFOPDeSaidaEmNotaDeEntrada(const TLeitorCampo& t);
// ICMS relieved for the Manaus free-trade zone (motDesICMS_N28 7) without the recipient's SUFRAMA
// registration (ISUF_E18).
bool IsencaoZonaFrancaSemSuframa(const TLeitorCampo& t);

}  // namespace vizNFeModel::checks
