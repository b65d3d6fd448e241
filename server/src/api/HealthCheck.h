#pragma once

#include "http/ApiRequest.h"
#include "http/ApiResponse.h"

class Database;

// "GET /healthz", for load balancers and supervisors: 200 {"storage":"ok"} when the database
// answers a trivial query, 503 {"storage":"unavailable"} when not. No token is needed, so the
// answer names nothing about the configuration.
class HealthCheck {
public:
    static bool serves(const QString& path);
    static ApiResponse answer(const ApiRequest& request, Database& database);
};
