/*
 * Decodes the service-hub reply: decodeServiceHubModel hands the reply to decodeModel, which calls
 * ServiceHubModel::decode, whose list field decodes each entry through Servicehublist::decode.
 */
#include "net/ServiceHubModel.h"

Servicehublist Servicehublist::decode(ModelDecoder& d) {
  Servicehublist h;
  h.servicehubId = d.integer("servicehubId");
  h.servicehubName = d.text("servicehubName");
  return h;
}

ServiceHubModel ServiceHubModel::decode(ModelDecoder& d) {
  ServiceHubModel m;
  m.status = d.text("status");
  m.totalRecords = d.integer("totalRecords");
  m.servicehublist = d.list<Servicehublist>("servicehublist");
  return m;
}

kit::Result<ServiceHubModel> decodeServiceHubModel(const ServerReply& reply) {
  return decodeModel<ServiceHubModel>(reply);
}
