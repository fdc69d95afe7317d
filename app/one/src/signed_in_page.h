#pragma once
// The page behind the account gate until the home screen is built: the app's name and that the
// member is signed in.
#include "ui/src/page_frame.h"

namespace velto {

class SignedInPage : public PageFrame {
    Q_OBJECT
public:
    explicit SignedInPage(QWidget* parent = nullptr);
};

}  // namespace velto
