#pragma once
// Dates and times of the fiscal XML ("YYYY-MM-DD", "YYYY-MM-DDTHH:mm:ssTZD", xsd:dateTime) as date
// values and as printable Brazilian texts ("dd/mm/yyyy", "hh:mm:ss").
#include <string>

#include "platform/rtl/Types.h"

namespace vizCodes {
// Reads an xsd:dateTime or xsd:date as the wall-clock time written (zone ignored); false when
// its numbers do not form a date and time.
bool TryXsdDateTimeToDateTime(const std::string& aXsdDateTime, rtl::TDateTime& aResult);
}  // namespace vizCodes

namespace vizNFeUtils {
// The date of characters 1-4, 6-7 and 9-10 of an XML date; raises EvizNFEConvertDateException
// ("... dia inválido", "mês inválido", "ano inválido", "data inválida").
rtl::TDateTime StrToDataNFe(const std::string& aData, const std::string& aPathLog = "");
// "YYYY-MM-DD" as "DD/MM/YYYY"; empty for a blank text; raises EvizNFEConvertDateException.
std::string ConverterData(const std::string& aData, const std::string& aPathLog = "");
// As ConverterData, with the length the layout expects ("2.00": 10, "3.10": 25, others: any).
std::string ConverterDataPorVersao(const std::string& aData, const std::string& aVersao,
                                   const std::string& aPathLog = "");
// "hh:mm:ss" of a 25-character XML date-time; empty for a blank text; raises
// EvizNFEConvertHoraException.
std::string ConverterHora(const std::string& aDataHora, const std::string& aPathLog = "");
}  // namespace vizNFeUtils

namespace vizNFCeUtils {
// As the NF-e routine, raising EvizNFCeConvertDateException.
rtl::TDateTime StrToDataNFe(const std::string& aData, const std::string& aPathLog = "");
// "DD/MM/YYYY" of a 10-character date, or "DD/MM/YYYY hh:mm:ss" of a 25-character date-time;
// empty for a blank text; raises EvizNFCeConvertDateException.
std::string ConverterDataPorVersao(const std::string& aData, const std::string& aPathLog = "");
// "hh:mm:ss" of a 25-character XML date-time; raises EvizNFCeConvertDateException.
std::string ConverterHora(const std::string& aDataHora, const std::string& aPathLog = "");
// True when the text has the mask's length and, position by position, "#" is a digit, "&" a
// lower-case letter, "@" an upper-case letter and any other mask character itself.
bool SeguePadrao(const std::string& aStr, const std::string& aPadrao);
// True for a blank text, an XML date-time (with or without offset) or a date-time of the locale.
bool ValidarDataHoraEvento(const std::string& aDataHora);
// The trimmed text when it is an XML date-time; else now (blank text) or the locale date-time
// as "yyyy-mm-ddThh:nn:ss"; raises rtl::EConvertError for an unreadable text.
std::string FormataDataHoraEvento(const std::string& aDataHora);
}  // namespace vizNFCeUtils

namespace vizCTeUtils {
// The wall-clock date-time written in an xsd:dateTime or xsd:date (zone ignored); raises
// EvizCTeCheckParams "Data esta vazia!" or EvizCTeException for a malformed text.
rtl::TDateTime XsdDateTimeToDateTime(const std::string& aXsdDateTime, const std::string& aPathLog = "");
}  // namespace vizCTeUtils
