#pragma once
// The contact search of every contact list: the lower-cased words of a query, each of which must
// be found in a contact's names or numbers; a word made of digits and phone punctuation also
// matches the digits of a number however it was written.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velto {

class SearchTerms {
public:
    explicit SearchTerms(const QString& query);

    const QStringList& terms() const { return terms_; }
    // Lower-cased, split at runs of white space, without empty words.
    static QStringList split(const QString& query);
    // True when every term is found; an empty query matches everything.
    bool matches(const QList<std::optional<QString>>& names, const QStringList& numbers) const;

private:
    // A term with its digits when it is number-like (else empty), worked out once per query:
    // a list filters thousands of contacts with one query.
    struct Term {
        QString text;
        QString digits;
    };
    static QString digitsIfNumberish(const QString& term);

    QStringList terms_;
    QList<Term> prepared_;
};

}  // namespace velto
