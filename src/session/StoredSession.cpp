/*
 * Turns a checklogin reply into a session: the technician's fields come from "tech_details", and
 * the device id comes from the reply's top level.
 */
#include "session/StoredSession.h"

std::optional<LoginSession> sessionFromLoginReply(const ServerReply& reply) {
  JsonValue details = reply["tech_details"];
  if (!details.isObject()) return std::nullopt;
  auto id = details["id"].text();
  if (!id || id->empty()) return std::nullopt;
  LoginSession session;
  session.techId = *id;
  // Missing names read as empty, so a record with neither name gives a user name of a single
  // space.
  session.userName =
      details["tech_first_name"].text().value_or("") + " " + details["tech_last_name"].text().value_or("");
  session.techContact = details["tech_phone"].text().value_or("");
  session.deviceId = reply.text("device_id").value_or("");
  session.techImage = details["tech_image"].text().value_or("");
  return session;
}
