#pragma once
// The studio's sheet for the post's own words: its title, its words and the links that go under
// them. It edits the project in place and calls the change callback after every change; it is
// not closed by dragging, so a slip of the finger does not close it over half-typed words.
#include "create/src/create_project.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

QCoro::Task<> editWordsAndLinks(const QWidget* context, CreateProject& project, std::function<void()> onChanged);

// The address check of a link: "A web address starting with https://" unless the trimmed text
// reads as an http or https address whose host has a dot.
std::optional<QString> badUrl(const QString& text);

}  // namespace velto
