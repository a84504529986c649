#pragma once
// Demo rows of the order integrations: the webhook API "QuenmarWebhooks" (API 71) with its
// reclassification resource and the load manifest 9801 of company 1 whose orders 98011 and 98012
// ship batches booked under other products; the card checkout API 72 with its resources, the card
// charge species 72 and order 98021, pre-authorized at 10,00 through link "lk-98021" as checkout
// order "ON-98021", billed at 9,00. Company 3 sends traceability documents: the load manifest 9803
// holds its order 98031 of customer 9830, two boxes of one invoice, deboned from a quarter of
// animal 21 of slaughter batch 3 of the farm "Fazenda Santa Luzia". The registry rows carry no address port and no password:
// whoever runs them points them at the services.
#include "platform/db/Database.h"

namespace erpdb {

void SeedPedidos(db::TDatabase& db);
// The resources of a card checkout API, one per operation and "Token", ids from `primeiroId` on;
// their paths are those of the loopback checkout service of the tests.
void SeedRecursosCheckout(db::TDatabase& db, int idApi, int primeiroId);

}  // namespace erpdb
