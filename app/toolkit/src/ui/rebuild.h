#pragma once
// Re-runs a build whenever a listenable changes and shows what it built in place of the last
// result. A child that must keep its identity (a video view, a field being typed into) is kept
// out of the teardown and handed to every build to be placed again.
//
//     auto* kept = new VideoView;
//     new Rebuild(&TextSize::current(), [=](QWidget* child) { return framed(child); }, kept, parent);
#include <QPointer>
#include <QWidget>
#include <functional>

namespace velto {

class Listenable;

class Rebuild : public QWidget {
    Q_OBJECT
public:
    // `build` makes the content; it receives `keptChild` (may be null) to place inside it.
    using Builder = std::function<QWidget*(QWidget* keptChild)>;
    Rebuild(Listenable* listenable, Builder build, QWidget* keptChild = nullptr, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    void rebuild();

private:
    Builder build_;
    QPointer<QWidget> kept_;
    QWidget* content_ = nullptr;
};

}  // namespace velto
