#pragma once
// What "openssl speed rsa2048" gives on this core: RSA-2048 signatures per second (0 when the
// tool did not run or printed no such line), for the benchmarks that put signing beside it.
#include <cstdio>

namespace bench {

inline double OpensslSpeedRsa2048() {
  FILE* p = ::popen("openssl speed -seconds 1 -mr rsa2048 2>/dev/null", "r");
  if (!p) return 0;
  double porSegundo = 0;
  char linha[256];
  while (std::fgets(linha, sizeof linha, p)) {
    unsigned k = 0, bits = 0;
    double assinaturas = 0, verificacoes = 0;
    if (std::sscanf(linha, "+F2:%u:%u:%lf:%lf", &k, &bits, &assinaturas, &verificacoes) == 4 && bits == 2048)
      porSegundo = assinaturas;
  }
  ::pclose(p);
  return porSegundo;
}

}  // namespace bench
