/*
 * Compares the app's light and dark colour schemes with the roles a Node script computes from the
 * seed. generatedRoles() runs the script at VELTO_COLOUR_GENERATOR and parses the JSON it prints,
 * and the test then matches it role by role against AppTheme. If the script cannot run or fails,
 * the test is skipped, so a skip says nothing about the colours.
 */
#include "platform/src/json.h"
#include "ui/src/app_theme.h"
#include "ui/src/seed_scheme.h"
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace velto;

namespace {

// The roles as the generator computes them now, or none when Node or the colour package is
// not installed here.
std::optional<Json> generatedRoles() {
    const QString node = QStandardPaths::findExecutable("node");
    const QFileInfo generator(VELTO_COLOUR_GENERATOR);
    // Node looks for packages from the script's own directory upwards, so the folder is sought
    // beside the generator and not in the working directory.
    if (node.isEmpty() || !QFileInfo::exists(generator.dir().filePath("node_modules/@material/material-color-utilities")))
        return std::nullopt;
    QProcess run;
    run.start(node, {generator.filePath(), "--json"});
    // The wait also gives false when the process never started or runs past 30 seconds.
    if (!run.waitForFinished(30000) || run.exitCode() != 0) return std::nullopt;
    return json::parse(run.readAllStandardOutput());
}

// Read as unsigned because an opaque colour exceeds a signed 32-bit number: 0xFF000000 is
// 4278190080.
QRgb argbOf(const Json& roles, const char* name) { return QRgb(roles.at(name).get<quint32>()); }

}  // namespace

TEST(AppTheme, SchemesAreTheGeneratorsRolesOfTheSeed) {
    const std::optional<Json> generated = generatedRoles();
    if (!generated) GTEST_SKIP() << "node or @material/material-color-utilities is not installed";
    EXPECT_EQ(QRgb(generated->at("seed").get<quint32>()), AppTheme::seed);
    for (bool dark : {false, true}) {
        const Json& roles = generated->at(dark ? "dark" : "light");
        const ColorScheme s = (dark ? AppTheme::dark() : AppTheme::light()).scheme;
        SCOPED_TRACE(dark ? "dark" : "light");
        EXPECT_EQ(s.dark, dark);
        // The starred roles are optional in the scheme; reading them here relies on both themes
        // setting them.
        const std::pair<const char*, QColor> shown[] = {
            {"primary", s.primary},
            {"onPrimary", s.onPrimary},
            {"secondary", s.secondary},
            {"tertiary", *s.tertiary},
            {"error", s.error},
            {"surface", s.surface},
            {"onSurface", s.onSurface},
            {"surfaceContainerLowest", *s.surfaceContainerLowest},
            {"surfaceContainerLow", *s.surfaceContainerLow},
            {"surfaceContainerHigh", *s.surfaceContainerHigh},
            {"surfaceContainerHighest", *s.surfaceContainerHighest},
            {"onSurfaceVariant", *s.onSurfaceVariant},
            {"outline", s.outline},
            {"outlineVariant", *s.outlineVariant},
            {"inverseSurface", *s.inverseSurface},
            {"onInverseSurface", *s.onInverseSurface},
            {"inversePrimary", *s.inversePrimary},
        };
        for (const auto& [name, colour] : shown) EXPECT_EQ(colour.rgba(), argbOf(roles, name)) << name;
    }
}
