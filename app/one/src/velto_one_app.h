#pragma once
// The suite's root screen: installs the app's light and dark themes, makes the root navigator
// and opens its first page, the account gate, whose signed-in child is the page registered as
// the home. Every page on the root navigator is laid into the text size, with the home's bar
// under it.
#include <QWidget>

namespace velto {

class Navigator;
class VeltoAccount;

class VeltoOneApp : public QWidget {
    Q_OBJECT
public:
    explicit VeltoOneApp(VeltoAccount& account, QWidget* parent = nullptr);
    ~VeltoOneApp() override;

    Navigator* navigator() const { return navigator_; }

    // The two themes, the one the system's light or dark setting picks, and Qt's palette from it.
    static void installThemes();

private:
    Navigator* navigator_;
};

}  // namespace velto
