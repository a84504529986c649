#pragma once
// Packed texts for the unpacking tests, made as they are packed: a text of a GiB is never held whole,
// only its Base64 gzip (zeros pack about 1000 to 1).
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/crypto/Base64.h"

// Base64 of the gzip of aInicio, aVezes copies of aUnidade, then aFim.
inline std::string EmpacotadoBase64(const std::string& aInicio, const std::string& aUnidade, std::uint64_t aVezes,
                                    const std::string& aFim) {
  z_stream zs{};
  // 15 + 16: a gzip header and trailer; run-length matching packs repeated units at full ratio, fast.
  if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_RLE) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::string gz;
  auto passo = [&](const std::string& aParte, int aFlush) {
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aParte.data()));
    zs.avail_in = static_cast<uInt>(aParte.size());
    char buf[65536];
    int rc;
    do {
      zs.next_out = reinterpret_cast<Bytef*>(buf);
      zs.avail_out = sizeof buf;
      rc = deflate(&zs, aFlush);
      gz.append(buf, sizeof buf - zs.avail_out);
    } while (zs.avail_out == 0 || (aFlush == Z_FINISH && rc != Z_STREAM_END));
  };
  passo(aInicio, Z_NO_FLUSH);
  // Units gathered into about 1 MiB a call.
  const std::uint64_t porBloco = aUnidade.empty() ? 1 : std::max<std::uint64_t>(1, (1u << 20) / aUnidade.size());
  std::string bloco;
  for (std::uint64_t i = 0; i < porBloco && i < aVezes; ++i) bloco += aUnidade;
  std::uint64_t feitas = 0;
  for (; feitas + porBloco <= aVezes; feitas += porBloco) passo(bloco, Z_NO_FLUSH);
  for (; feitas < aVezes; ++feitas) passo(aUnidade, Z_NO_FLUSH);
  passo(aFim, Z_FINISH);
  deflateEnd(&zs);
  return crypto::Base64Encode(gz);
}

// Base64 of the gzip of aBytes zero bytes (a bomb when aBytes is large).
inline std::string ZerosEmpacotados(std::uint64_t aBytes) {
  return EmpacotadoBase64(std::string(aBytes % (1u << 20), '\0'), std::string(1u << 20, '\0'), aBytes >> 20, "");
}

// A document of exactly aTamanho bytes: aInicio, filler elements "<xObs>aaa...</xObs>", aFim (the
// last filler shortened to fit; aTamanho leaves room for at least one).
inline std::string DocumentoEmpacotado(const std::string& aInicio, const std::string& aFim, std::uint64_t aTamanho) {
  const std::string unidade = "<xObs>" + std::string(1000, 'a') + "</xObs>";
  const std::uint64_t meio = aTamanho - aInicio.size() - aFim.size();
  const std::uint64_t vezes = meio / unidade.size() - 1;
  const std::string ultimo = "<xObs>" + std::string(meio - vezes * unidade.size() - 13, 'a') + "</xObs>";
  return EmpacotadoBase64(aInicio, unidade, vezes, ultimo + aFim);
}
