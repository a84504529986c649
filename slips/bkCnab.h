#pragma once
// Remittance and return layouts (CNAB 400 of banks 341/653, CNAB 240 and 400 of bank 104).
#include <string>
#include <vector>

#include "slips/bkBancos.h"

namespace bkCobranca {

class TbkCobranca;
class TbkLinhasRetorno;

// CNAB 400 remittance shared by banks 341 and 653 (bank code and name as quoted in messages).
bool GerarRemessaCnab400Itau(const std::string& codigo, const std::string& nome, TbkCobranca& ACobranca,
                             std::vector<std::string>& Remessa);
// CNAB 400 return shared by banks 341 and 653, from its lines or read from its file block by block.
bool LerRetornoCnab400Itau(const std::string& codigo, const std::string& nome, TbkCobranca& ACobranca,
                           const TbkLinhas& Retorno);
bool LerRetornoCnab400Itau(const std::string& codigo, const std::string& nome, TbkCobranca& ACobranca,
                           TbkLinhasRetorno& Retorno);
// CNAB 240 remittance of bank 104.
bool GerarRemessaCNAB240(TbkCobranca& ACobranca, std::vector<std::string>& Remessa);
// CNAB 240 return of bank 104.
bool LerRetornoCNAB240(TbkCobranca& ACobranca, const TbkLinhas& Retorno);
// CNAB 400 remittance of bank 104.
bool GerarRemessaCNAB400(TbkCobranca& ACobranca, std::vector<std::string>& Remessa);
// CNAB 400 return of bank 104, from its lines or read from its file block by block.
bool LerRetornoCNAB400(TbkCobranca& ACobranca, const TbkLinhas& Retorno);
bool LerRetornoCNAB400(TbkCobranca& ACobranca, TbkLinhasRetorno& Retorno);

}  // namespace bkCobranca
