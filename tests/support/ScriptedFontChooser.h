#pragma once
// The designer's font dialog answered from a queue, for window tests.

#include "designer/FontDialog.h"

#include <deque>
#include <optional>
#include <vector>

namespace lumadex::test {

// Answers from a queue (an empty queue answers Cancel) and records presets.
// Installs itself for its lifetime.
class ScriptedFontChooser : public FontChooser {
public:
    ScriptedFontChooser() { setFontChooser(this); }
    ~ScriptedFontChooser() override { setFontChooser(nullptr); }
    std::deque<std::optional<FontChoice>> answers;
    std::vector<FontChoice> presets;

    std::optional<FontChoice> chooseFont(QWidget*, const FontChoice& preset) override
    {
        presets.push_back(preset);
        if (answers.empty())
            return std::nullopt;
        const bool cancel = !answers.front();
        const FontChoice choice = cancel ? FontChoice() : *answers.front();
        answers.pop_front();
        if (cancel)
            return std::nullopt;
        return choice;
    }
};

} // namespace lumadex::test
