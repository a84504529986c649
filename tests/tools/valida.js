// Runs the outside validators on slip codes and PIX payloads; prints one line per value and exits 1
// when any fails.
//   node valida.js boleto <bar code or digitable line>...
//   node valida.js pix <BR Code>...
'use strict';
const path = require('path');
const modulos = path.join(__dirname, 'node_modules');
const { boletoBancarioCodigoBarras, boletoBancarioLinhaDigitavel } = require(path.join(modulos, 'boleto-brasileiro-validator'));
const { parsePix, hasError } = require(path.join(modulos, 'pix-utils'));

const [tipo, ...valores] = process.argv.slice(2);
let falhou = valores.length === 0;
for (const v of valores) {
  let ok = false;
  let detalhe = '';
  if (tipo === 'boleto') {
    const digitos = v.replace(/\D/g, '');
    ok = digitos.length === 44 ? boletoBancarioCodigoBarras(v) : boletoBancarioLinhaDigitavel(v);
  } else if (tipo === 'pix') {
    const pix = parsePix(v);
    ok = !hasError(pix);
    detalhe = hasError(pix) ? ' ' + JSON.stringify(pix) : ' ' + pix.type + (pix.url ? ' ' + pix.url : '');
  }
  if (!ok) falhou = true;
  console.log((ok ? 'ok ' : 'falha ') + v + detalhe);
}
process.exit(falhou ? 1 : 0);
