#pragma once
// A column of parts, each known by a key and built again only when what it shows changes, so a
// once-a-second redraw keeps the maps, the focus and the other parts as they are.
#include "toolkit/src/ui/keyed_row_list.h"

#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <vector>

namespace velto {

struct FindSection {
    QString key;
    QStringList shows;
    std::function<QWidget*(QWidget* parent)> build;
};

class FindSections : public KeyedRowList {
    Q_OBJECT
public:
    explicit FindSections(QWidget* parent = nullptr) : KeyedRowList(parent) {}
    void show(const std::vector<FindSection>& sections);
};

}  // namespace velto
