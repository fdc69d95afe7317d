#include "one/src/home/zavevid_bottom_bar.h"

#include "chat_ui/src/page/velto_chat_page.h"
#include "one/src/home/zavevid_home.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/bottom_bar.h"
#include "ui/src/scroll_behavior.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QVBoxLayout>

namespace velto {

namespace {

// The bar's place under a page: empty while no home has finished its start.
class BarSlot : public QWidget {
public:
    explicit BarSlot(QWidget* parent) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        connect(&ZavevidBottomBar::changes(), &Listenable::changed, this, [this] { redraw(); });
        for (const Listenable* source : std::initializer_list<const Listenable*>{
                 &FullScreen::holds(), &ZavevidBottomBar::keyboardInset(), &VeltoChatPage::composerFocused(),
                 &VeltoChatPage::fullEditorFocused()}) {
            connect(source, &Listenable::changed, this, [this] { redraw(); });
        }
        redraw();
    }

private:
    void redraw() {
        ZavevidHome* home = ZavevidBottomBar::home();
        // A build without any place has nothing for the bar to offer; a full-screen view (a
        // video, a call) takes the bottom edge too.
        if (!home || home->barItems().empty() || FullScreen::holds().value() > 0 || ZavevidBottomBar::keyboardCoversComposer()) {
            delete bar_;
            bar_ = nullptr;
            hide();
            return;
        }
        auto select = guardedCallback(home, [home](int index) { home->goTo(index); });
        if (!bar_) {
            bar_ = new VeltoBottomBar(home->barItems(), home->selectedIndex(), select, this);
            layout()->addWidget(bar_);
        } else {
            bar_->setItems(home->barItems(), home->selectedIndex());
        }
        show();
    }

    VeltoBottomBar* bar_ = nullptr;
};

}  // namespace

QPointer<ZavevidHome>& ZavevidBottomBar::home() {
    static QPointer<ZavevidHome> home;
    return home;
}

ValueNotifier<int>& ZavevidBottomBar::changes() {
    static ValueNotifier<int> counter;
    return counter;
}

ValueNotifier<int>& ZavevidBottomBar::keyboardInset() {
    static ValueNotifier<int> inset{0};
    static bool following = false;
    if (!following && qGuiApp) {
        following = true;
        QInputMethod* keyboard = QGuiApplication::inputMethod();
        const auto follow = [keyboard] {
            inset.setValue(keyboard->isVisible() ? int(keyboard->keyboardRectangle().height()) : 0);
        };
        QObject::connect(keyboard, &QInputMethod::keyboardRectangleChanged, &inset, follow);
        QObject::connect(keyboard, &QInputMethod::visibleChanged, &inset, follow);
    }
    return inset;
}

bool ZavevidBottomBar::keyboardCoversComposer() {
    const bool composing = VeltoChatPage::composerFocused().value() || VeltoChatPage::fullEditorFocused().value();
    return composing && keyboardInset().value() > 0;
}

void ZavevidBottomBar::changed() { changes().setValue(changes().value() + 1); }

QWidget* ZavevidBottomBar::wrap(const std::function<QWidget*(QWidget* parent)>& page, QWidget* parent) {
    auto* column = new QWidget(parent);
    QVBoxLayout* layout = flushColumn(column);
    QWidget* content = page(column);
    if (!content) content = new QWidget(column);
    layout->addWidget(content, 1);
    layout->addWidget(new BarSlot(column));
    return column;
}

}  // namespace velto
