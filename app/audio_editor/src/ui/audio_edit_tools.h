#pragma once
// The audio editor's "Edit" and "Effects" cards: every tool runs through the page's one action
// at a time (its runner), and every tool that changes the sound renders a step of the page's
// history.
#include <QObject>
#include <QString>
#include <vector>

class QPushButton;
class QWidget;

namespace velto {

class AudioEditPage;
class AudioEditRunner;
class VeltoFoldCard;

class AudioEditTools : public QObject {
    Q_OBJECT
public:
    AudioEditTools(AudioEditPage& page, AudioEditRunner& runner, QWidget* parent);

    VeltoFoldCard* editCard() const { return editCard_; }
    VeltoFoldCard* effectsCard() const { return effectsCard_; }
    void redraw();

    // The tools, as their buttons run them.
    void copy(bool thenDelete);
    void paste();
    void removeSelection();
    void keepSelection();
    void silenceSelection();
    void putInSilence();
    void addSound();
    void split();
    void selectionAsNew();
    void fade(bool in);
    void effect(const QString& label, const QString& filter);
    void louderOrQuieter();
    void bassAndTreble();
    void speed();
    void makeMono();

private:
    QPushButton* tool(QWidget* parent, const QString& icon, const QString& label, std::function<void()> action);
    void needSelection();
    void insert(const QString& label, const QString& path);
    QWidget* editBody(QWidget* parent);
    QWidget* effectsBody(QWidget* parent);

    AudioEditPage& page_;
    AudioEditRunner& runner_;
    VeltoFoldCard* editCard_;
    VeltoFoldCard* effectsCard_;
    std::vector<QPushButton*> tools_;
    QPushButton* mono_ = nullptr;
};

}  // namespace velto
