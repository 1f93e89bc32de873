#pragma once

#include <QString>

namespace vesk::standin {

class IdentityEndpoints;
class StandInService;

// Registers the routes described by <dir>/routes.json: a list of
//   {"method": "GET", "path": "/api/v1/...", "status": 200, "body": {...} | "bodyFile": "x.json"}
// Returns false with `problem` set when the file is missing or malformed.
bool loadSampleData(StandInService &service, const QString &dir, QString *problem);

// Registers the accounts of <dir>/accounts.json (when present), a list of
//   {"email": ..., "password": ..., "userId": ..., "name": ..., "mfaCode": ..., "refusal": ...}
bool loadSampleAccounts(IdentityEndpoints &identity, const QString &dir, QString *problem);

} // namespace vesk::standin
