#include "toolkit_core/src/listenable.h"

namespace velto {

Listenable* Listenable::merge(std::initializer_list<Listenable*> sources, QObject* owner) {
    auto* merged = new Listenable(owner);
    for (Listenable* source : sources) {
        if (source) connect(source, &Listenable::changed, merged, &Listenable::changed);
    }
    return merged;
}

}  // namespace velto
