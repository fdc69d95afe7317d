#pragma once
// The kit's bottom sheets: veltoSheet opens any sheet on the root navigator (it may take the
// whole height; content that does not scroll by itself is put in a scroll view of at most 85
// percent of the window), and VeltoPinnedSheet lays out a sheet whose header stays in place
// above its scrolling children.
#include "toolkit/src/sheet_route.h"
#include <QMargins>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

struct VeltoSheetOptions {
    bool dismissible = true;
    bool dragHandle = false;
    bool draggable = true;
    bool scrollable = false;  // the content scrolls by itself
};

// The sheet's content is made by `builder` under a parent that carries the theme.
using SheetBuilder = std::function<QWidget*(QWidget* parent)>;

std::unique_ptr<SheetRoute> veltoSheetRoute(SheetBuilder builder, VeltoSheetOptions options, QWidget* themeSource);

// Completes with the value the sheet is closed with, or none when it is dismissed.
QCoro::Task<std::optional<QVariant>> veltoSheet(const QWidget* context, SheetBuilder builder,
                                                VeltoSheetOptions options = {});
template <typename T>
QCoro::Task<std::optional<T>> veltoSheet(const QWidget* context, SheetBuilder builder, VeltoSheetOptions options = {}) {
    std::optional<QVariant> value = co_await veltoSheet(context, std::move(builder), options);
    if (!value || !value->canConvert<T>()) co_return std::nullopt;
    co_return value->value<T>();
}

class VeltoPinnedSheet : public QWidget {
    Q_OBJECT
public:
    VeltoPinnedSheet(QWidget* header, std::vector<QWidget*> children, QMargins insets,
                     Qt::Alignment alignment = {}, QWidget* parent = nullptr);
    QWidget* header() const { return header_; }

private:
    QWidget* header_;
};

}  // namespace velto
