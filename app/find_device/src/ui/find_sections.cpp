#include "find_device/src/ui/find_sections.h"

#include <QPointer>

namespace velto {

namespace {

class SectionHolder : public QWidget {
public:
    SectionHolder() {
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(0, 0, 0, 0);
    }
    void fill(const FindSection& section) {
        if (content_ && section.shows == shown_) return;
        // A press on the old content may be what asked for the new one: it goes once the
        // press is over.
        if (content_) {
            content_->hide();
            content_->deleteLater();
        }
        shown_ = section.shows;
        content_ = section.build(this);
        column_->addWidget(content_);
    }

private:
    QVBoxLayout* column_;
    QPointer<QWidget> content_;
    QStringList shown_;
};

}  // namespace

void FindSections::show(const std::vector<FindSection>& sections) {
    setItems(
        sections, [](const FindSection& section) { return section.key; }, [](const FindSection&) { return new SectionHolder; },
        [](QWidget* holder, const FindSection& section) { static_cast<SectionHolder*>(holder)->fill(section); });
}

}  // namespace velto
