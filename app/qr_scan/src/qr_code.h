#pragma once
// A QR code of a text as a square of dark and light modules, made with libqrencode at the
// library's usual error correction; the pin pages draw it and the tests read it back.
#include <QImage>
#include <QString>
#include <vector>

namespace velto {

class QrCode {
public:
    // An empty code (size 0) when the text cannot be encoded.
    static QrCode of(const QString& text);

    int size() const { return size_; }  // modules per side
    bool isEmpty() const { return size_ == 0; }
    bool dark(int x, int y) const { return modules_[size_t(y) * size_t(size_) + size_t(x)]; }
    // Black modules on white, `module` pixels each, with a light margin of `margin` modules.
    QImage image(int module, int margin = 4) const;

private:
    int size_ = 0;
    std::vector<bool> modules_;
};

}  // namespace velto
