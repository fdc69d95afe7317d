#pragma once
// The lists, sets and tables of text and numbers that nearly every file fills: their growing,
// rehashing and copying code is compiled once, in qt_containers.cpp, instead of once in every
// file. tasks.h includes this header, so nearly every file sees it before its first use; a file
// that fills one of these containers before that still compiles its own copy.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>

extern template struct QArrayDataPointer<QString>;
extern template struct QArrayDataPointer<qint64>;
extern template void QtPrivate::QMovableArrayOps<QString>::emplace<const QString&>(qsizetype, const QString&);
extern template void QtPrivate::QMovableArrayOps<QString>::emplace<QString>(qsizetype, QString&&);
extern template class QList<qint64>;

extern template struct QHashPrivate::Data<QHashPrivate::Node<QString, QHashDummyValue>>;
extern template struct QHashPrivate::Data<QHashPrivate::Node<qint64, QHashDummyValue>>;
extern template struct QHashPrivate::Data<QHashPrivate::Node<QString, QString>>;
extern template struct QHashPrivate::Data<QHashPrivate::Node<QString, qint64>>;
extern template struct QHashPrivate::Data<QHashPrivate::Node<QString, int>>;
extern template class QSet<QString>;
extern template class QSet<qint64>;
extern template class QHash<QString, QString>;
extern template class QHash<QString, qint64>;
