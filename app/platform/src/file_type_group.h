#pragma once
// One filter of the platform's file dialogs: a label with the media types, uniform type
// identifiers and extensions it lets through. Platforms use the kinds they know (here: the
// extensions); an empty group lets every file through.
#include <QString>
#include <QStringList>

namespace velto {

struct FileTypeGroup {
    QString label;
    QStringList mimeTypes;
    QStringList uniformTypes;
    QStringList extensions;  // without the dot

    // "Contacts (vCard) (*.vcf *.vcard)": the form of a Qt file dialog's name filter.
    QString nameFilter() const {
        if (extensions.isEmpty()) return label + QStringLiteral(" (*)");
        QStringList patterns;
        for (const QString& extension : extensions) patterns.append(QStringLiteral("*.") + extension);
        return label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    bool operator==(const FileTypeGroup&) const = default;
};

}  // namespace velto
