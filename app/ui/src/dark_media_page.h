#pragma once
// A page that shows photos or videos on the black media surface in either mode: the media
// viewer, a video on a page of its own. It takes the dark theme, so the parts on it draw light on
// black, and stacks them edge to edge in column(): a bar on top, the picture below.
//
//     auto* page = new DarkMediaPage;
//     page->column()->addWidget(new MediaTopBar(page, page));
//     page->column()->addWidget(picture, 1);
#include <QWidget>

class QVBoxLayout;

namespace velto {

class DarkMediaPage : public QWidget {
    Q_OBJECT
public:
    explicit DarkMediaPage(QWidget* parent = nullptr);

    QVBoxLayout* column() const { return column_; }

private:
    QVBoxLayout* column_;
};

}  // namespace velto
