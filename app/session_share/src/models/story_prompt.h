#pragma once
// What the hub asks a guest to tell about a shared contact. On the wire a prompt is its name;
// any other text reads as tellStory.
#include <QString>

namespace velto {

enum class StoryPrompt { tellStory, howYouMet };

namespace storyPrompt {

inline QString name(StoryPrompt prompt) {
    return prompt == StoryPrompt::howYouMet ? QStringLiteral("howYouMet") : QStringLiteral("tellStory");
}

inline StoryPrompt parse(const QString& name) {
    return name == QLatin1String("howYouMet") ? StoryPrompt::howYouMet : StoryPrompt::tellStory;
}

}  // namespace storyPrompt
}  // namespace velto
