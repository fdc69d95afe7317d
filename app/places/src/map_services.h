#pragma once
// Where the map's outside services live: the raster tile server, the geocoder, the map data
// publisher's attribution page, and the names the suite gives itself in their "User-Agent"
// headers. Each has a built-in address that an environment variable replaces, as the service's
// address does: tests and local runs point them at the local test service.
#include <QByteArray>
#include <QString>

namespace velto::map_services {

// VELTO_TILE_URL: the base of "/{z}/{x}/{y}.png", without a trailing slash.
QString tileServerUrl();
// VELTO_GEOCODER_URL: the base of "/search" and "/reverse", without a trailing slash.
QString geocoderUrl();
// VELTO_MAP_ATTRIBUTION_URL.
QString attributionUrl();
// VELTO_WEB_URL: the suite's web address, named in the geocoder's "User-Agent".
QString webAddress();
// VELTO_APP_ID: the application's identifier, named in the tile requests' "User-Agent".
QString appIdentifier();

// "VeltoOne/1.0 (<web address>)".
QByteArray geocoderUserAgent();
// "VeltoMapView/1.0 (<app identifier>)".
QByteArray tileUserAgent();

}  // namespace velto::map_services
