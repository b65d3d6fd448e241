/*
 * Answers the health probe without a token. Any method other than GET gets 405 with an Allow
 * header. Otherwise the status follows whether the database reports that it is reachable.
 */
#include "api/HealthCheck.h"

#include "storage/Database.h"

bool HealthCheck::serves(const QString& path) {
    return path == QLatin1String("/healthz");
}

ApiResponse HealthCheck::answer(const ApiRequest& request, Database& database) {
    if (request.method != "GET") {
        ApiResponse refusal = ApiResponse::error(405, QStringLiteral("Only GET is accepted here."));
        refusal.headers.emplaceBack("Allow", "GET");
        return refusal;
    }
    if (database.reachable()) {
        return ApiResponse::json({{"storage", "ok"}});
    }
    return ApiResponse::json({{"storage", "unavailable"}}, 503);
}
