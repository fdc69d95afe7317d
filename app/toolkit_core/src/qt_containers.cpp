/*
 * Holds the single instantiation of each container template that the header declares extern, so
 * the two lists must stay in step.
 */
#include "toolkit_core/src/qt_containers.h"

template struct QArrayDataPointer<QString>;
template struct QArrayDataPointer<qint64>;
template void QtPrivate::QMovableArrayOps<QString>::emplace<const QString&>(qsizetype, const QString&);
template void QtPrivate::QMovableArrayOps<QString>::emplace<QString>(qsizetype, QString&&);
template class QList<qint64>;

// QHashDummyValue is the value type QSet stores beside its keys, so these first two tables serve
// the sets below.
template struct QHashPrivate::Data<QHashPrivate::Node<QString, QHashDummyValue>>;
template struct QHashPrivate::Data<QHashPrivate::Node<qint64, QHashDummyValue>>;
template struct QHashPrivate::Data<QHashPrivate::Node<QString, QString>>;
template struct QHashPrivate::Data<QHashPrivate::Node<QString, qint64>>;
template struct QHashPrivate::Data<QHashPrivate::Node<QString, int>>;
template class QSet<QString>;
template class QSet<qint64>;
template class QHash<QString, QString>;
template class QHash<QString, qint64>;
