/*
 * Resolves each address or name from the environment at every call, falling back to the built-in
 * value, and builds the two "User-Agent" headers from the results.
 */
#include "places/src/map_services.h"

namespace velto::map_services {

namespace {

// Trimming comes before the emptiness test, so a variable of blanks counts as unset. Trailing
// slashes go last, from either source, so callers can append "/search" without doubling the slash.
QString setting(const char* variable, const QString& builtIn) {
    QString value = qEnvironmentVariable(variable).trimmed();
    if (value.isEmpty()) value = builtIn;
    while (value.endsWith('/')) value.chop(1);
    return value;
}

}  // namespace

QString tileServerUrl() { return setting("VELTO_TILE_URL", QStringLiteral("https://tile.openstreetmap.org")); }

QString geocoderUrl() { return setting("VELTO_GEOCODER_URL", QStringLiteral("https://nominatim.openstreetmap.org")); }

QString attributionUrl() {
    return setting("VELTO_MAP_ATTRIBUTION_URL", QStringLiteral("https://www.openstreetmap.org/copyright"));
}

QString webAddress() { return setting("VELTO_WEB_URL", QStringLiteral("https://velto.one")); }

QString appIdentifier() { return setting("VELTO_APP_ID", QStringLiteral("one.velto.app")); }

QByteArray geocoderUserAgent() { return QStringLiteral("VeltoOne/1.0 (%1)").arg(webAddress()).toUtf8(); }

QByteArray tileUserAgent() { return QStringLiteral("VeltoMapView/1.0 (%1)").arg(appIdentifier()).toUtf8(); }

}  // namespace velto::map_services
